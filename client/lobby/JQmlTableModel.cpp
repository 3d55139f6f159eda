/*
 * Maps QML role numbers onto table columns: a role of 306 or more reads another cell of the same
 * row, while smaller roles go to the base model unchanged.
 */
#include "lobby/JQmlTableModel.h"

JQmlTableModel::JQmlTableModel(QObject *parent)
    : QStandardItemModel(parent)
{
}

void JQmlTableModel::setRoles(const QStringList &roles)
{
    if (roles.isEmpty())
        return;
    m_roles = roles;
}

QVariant JQmlTableModel::data(const QModelIndex &index, int role) const
{
    if (role >= kColumnRoleBase) {
        if (!index.isValid())
            return QVariant();
        // Role 308 asked of a cell in row 4 reads column 308 - 306 = 2 of row 4; a column past the
        // end gives an empty QVariant.
        const QModelIndex cell = this->index(index.row(), role - kColumnRoleBase, index.parent());
        return cell.isValid() ? QStandardItemModel::data(cell, Qt::DisplayRole) : QVariant();
    }
    return QStandardItemModel::data(index, role);
}

QHash<int, QByteArray> JQmlTableModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(kColumnRoleBase + i, m_roles.at(i).toUtf8());
    return names;
}

QVariant JQmlTableModel::indexData(int row, int col, int role) const
{
    return data(index(row, col), role);
}

QVariant JQmlTableModel::indexData(int row, int col) const
{
    return indexData(row, col, Qt::DisplayRole);
}
