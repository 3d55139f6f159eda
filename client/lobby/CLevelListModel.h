#pragma once

#include "services/ZorvanScheduleItems.h"

#include <QAbstractListModel>
#include <QList>
#include <QSharedPointer>

class CClassManager;
class ZorvanStudentClassSchedule;

// The levels of the student's schedule with their stages: the main levels
// (kind 0) for the course map, the intensive level list (kind 1, one level 0)
// for the intensive stage row.
//
// The model shows the schedule snapshot it was last reset with, so that an
// update of another list type never changes its rows without a reset; it
// has no rows before the first reset. GUI thread only.
class CLevelListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Kind { MainLevels = 0, IntensiveLevels = 1 };
    enum Roles { LevelNameRole = Qt::UserRole + 1, LevelActiveRole, StageListRole };

    CLevelListModel(CClassManager *manager, int kind);

    Q_INVOKABLE int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A model reset onto `schedule` (null: no rows).
    void resetSchedule(const QSharedPointer<ZorvanStudentClassSchedule> &schedule);
    int kind() const { return m_kind; }

private:
    CClassManager *m_manager = nullptr;
    int m_kind = MainLevels;
    QList<ZorvanLevelItem> m_levels; // of the last reset
};
