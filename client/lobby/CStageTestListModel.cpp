/*
 * Presents the schedule's tests as a flat, read-only Qt list: resetTests swaps in a whole new
 * list, and data and GetStageTestListData read that same copy, by role or as raw JSON.
 */
#include "lobby/CStageTestListModel.h"

#include <QVariantList>

CStageTestListModel::CStageTestListModel(CClassManager *manager)
    : m_manager(manager)
{
}

int CStageTestListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children here.
    return parent.isValid() ? 0 : m_tests.size();
}

QVariant CStageTestListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_tests.size())
        return QVariant();
    const ZorvanStageTest &test = m_tests.at(index.row());
    switch (role) {
    case IdRole:
        return test.id;
    case NameRole:
        return test.name;
    case StateRole:
        return test.state;
    case CurrentRole:
        return test.current;
    case TypeRole:
        return test.type;
    case UrlRole:
        return test.url;
    case ResultRole:
        return test.result;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> CStageTestListModel::roleNames() const
{
    return { { IdRole, "stagetest_id" },        { NameRole, "stagetest_name" },
             { StateRole, "stagetest_state" },  { CurrentRole, "stagetest_current" },
             { TypeRole, "stagetest_type" },    { UrlRole, "stagetest_url" },
             { ResultRole, "stagetest_result" } };
}

QVariant CStageTestListModel::GetStageTestListData() const
{
    QVariantList list;
    for (const ZorvanStageTest &test : m_tests)
        list.append(QVariant(test.raw));
    return list;
}

void CStageTestListModel::resetTests(const QList<ZorvanStageTest> &tests)
{
    // The assignment sits between the two calls so that attached views drop their old indexes and
    // read the new row count afterwards.
    beginResetModel();
    m_tests = tests;
    endResetModel();
}
