#pragma once

#include <QHash>
#include <QStandardItemModel>
#include <QStringList>

// A QStandardItemModel that a QML table or list uses directly: column i of a
// row reads through the role number 306 + i, named after the i-th entry of
// `roles`, and scripts read any cell and any custom role with indexData.
// Lives on the GUI thread.
class JQmlTableModel : public QStandardItemModel
{
    Q_OBJECT
    // Writing an empty list keeps the previous one.
    Q_PROPERTY(QStringList roles READ roles WRITE setRoles)
public:
    // Roles stored on items with setData (on a row's first item).
    enum CustomRole {
        kSearchRole = 257, // search key of an entry row
        kTextPixelSizeRole = 258, // pixel size of the row's text
        kVisiableRole = 286, // declared, unused
        kNoSelectRole = 287, // above 0: the row cannot be chosen
        kEmptyHintRole = 288, // declared, unused
    };
    Q_ENUM(CustomRole)

    // Role number of column 0.
    static constexpr int kColumnRoleBase = 306;

    explicit JQmlTableModel(QObject *parent = nullptr);

    QStringList roles() const { return m_roles; }
    void setRoles(const QStringList &roles);

    // Column roles give the display value of that column of the row; other
    // roles the cell's own stored data.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariant indexData(int row, int col, int role) const;
    Q_INVOKABLE QVariant indexData(int row, int col) const;

private:
    QStringList m_roles;
};
