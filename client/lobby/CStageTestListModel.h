#pragma once

#include "services/ZorvanScheduleItems.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

class CClassManager;

// The stage and level tests of the schedule, held by value. GUI thread only.
class CStageTestListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        NameRole,
        StateRole,
        CurrentRole,
        TypeRole,
        UrlRole,
        ResultRole,
    };

    explicit CStageTestListModel(CClassManager *manager);

    Q_INVOKABLE int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every test's JSON object as received, in row order.
    Q_INVOKABLE QVariant GetStageTestListData() const;

    // A model reset onto `tests`.
    void resetTests(const QList<ZorvanStageTest> &tests);

private:
    CClassManager *m_manager = nullptr;
    QList<ZorvanStageTest> m_tests;
};
