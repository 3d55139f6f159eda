/*
 * Presents a schedule's levels as a flat list, one row per level, with the name, the active flag
 * and the raw stage list under named roles. The rows are whatever resetSchedule last stored;
 * rowCount and data read only that list and never go back to the schedule.
 */
#include "lobby/CLevelListModel.h"

#include "services/ZorvanStudentClassSchedule.h"

CLevelListModel::CLevelListModel(CClassManager *manager, int kind)
    : m_manager(manager)
    , m_kind(kind)
{
}

int CLevelListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a level, and levels have no child rows.
    return parent.isValid() ? 0 : m_levels.size();
}

QVariant CLevelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_levels.size())
        return QVariant();
    const ZorvanLevelItem &level = m_levels.at(index.row());
    switch (role) {
    case LevelNameRole:
        return level.level;
    case LevelActiveRole:
        return level.levelActive;
    case StageListRole:
        return QVariant(level.rawPhaseList);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> CLevelListModel::roleNames() const
{
    return { { LevelNameRole, "level_name" },
             { LevelActiveRole, "level_active" },
             { StageListRole, "stage_list" } };
}

void CLevelListModel::resetSchedule(const QSharedPointer<ZorvanStudentClassSchedule> &schedule)
{
    // The clear sits inside the reset, so a null schedule leaves the views empty instead of
    // showing the previous student levels.
    beginResetModel();
    m_levels.clear();
    if (schedule && m_kind == IntensiveLevels) {
        // Only the level part of an intensive level is shown: its raw phase
        // list carries the intensive stages.
        for (const ZorvanLevelNode &node : schedule->GetIntensiveList())
            m_levels.append(node);
    } else if (schedule) {
        m_levels = schedule->GetLevelList();
    }
    endResetModel();
}
