#pragma once

#include "services/ZorvanCourse.h"

#include <QAbstractListModel>
#include <QVariant>
#include <QVector>

class CClassManager;

// The lessons of one stage (main or intensive) for the lesson lists. The
// rows share the schedule's course records, which are read-only snapshots:
// the evaluated flag lives in the model (taken from the record at the reset,
// changed by SetEvaluated) and the `evaluated` role reads it until the next
// reset. GUI thread only.
class CCourseListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        CourseIdRole = Qt::UserRole + 1,
        CourseTypeRole,
        CourseTypeDescRole,
        LevelRole,
        UnitRole,
        RealUnitRole,
        LessonRole,
        ClassStartTimeRole,
        ClassEndTimeRole,
        TeacherIdRole,
        TopicRole,
        EvaluatedRole,
        CertificateRole,
        BrowseCourseTypeRole,
        LastCourseRole = BrowseCourseTypeRole,
    };

    explicit CCourseListModel(CClassManager *manager);

    Q_INVOKABLE int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every row's course object as the course list carried it, in row order.
    Q_INVOKABLE QVariant GetCourseListData() const;
    // False for a row out of range; otherwise the row's flag and one
    // dataChanged for that row.
    Q_INVOKABLE bool SetEvaluated(int nIndex, bool bEvaluated);

    // A model reset onto `courses`.
    void resetCourses(const ZorvanCourseList &courses);
    ZorvanCourseList courses() const { return m_courses; }

protected:
    // The value of a role of the lesson table for one row.
    QVariant courseData(int row, int role) const;

    CClassManager *m_manager = nullptr;
    ZorvanCourseList m_courses;
    QVector<bool> m_evaluated;
};
