/*
 * Serves a list of shared course records to views as a flat list model, with one role per field.
 * resetCourses fills two parallel containers, the records and their evaluated flags, and data
 * answers from both through courseData. The records are not written here, so SetEvaluated changes
 * the model's own flag alone. Fields that belong to student courses are read through studentPart,
 * which supplies defaults for any other kind of course.
 */
#include "lobby/CCourseListModel.h"

#include "services/ZorvanStudentCourse.h"

#include <QVariantList>

namespace {
// Returned by reference from studentPart, so it has to be a lasting object and not a local one.
const ZorvanStudentCourse kNoStudentFields;

const ZorvanStudentCourse &studentPart(const ZorvanCourse &course)
{
    // The result refers to the course itself or to the shared defaults; nothing is copied, so it
    // is valid only as long as the course is.
    const auto *student = dynamic_cast<const ZorvanStudentCourse *>(&course);
    return student ? *student : kNoStudentFields;
}
} // namespace

CCourseListModel::CCourseListModel(CClassManager *manager)
    : m_manager(manager)
{
}

int CCourseListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : m_courses.size();
}

QVariant CCourseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_courses.size())
        return QVariant();
    return courseData(index.row(), role);
}

QVariant CCourseListModel::courseData(int row, int role) const
{
    // Unchecked on purpose of speed or not, the row must already be in range, as data ensures;
    // resetCourses keeps null records out, so the dereference holds.
    const ZorvanCourse &course = *m_courses.at(row);
    const ZorvanStudentCourse &student = studentPart(course);
    switch (role) {
    case CourseIdRole:
        return course.courseId;
    case CourseTypeRole:
        return course.courseType;
    case CourseTypeDescRole:
        return course.courseTypeDesc;
    case LevelRole:
        return course.level;
    case UnitRole:
        return course.unit;
    case RealUnitRole:
        return course.realUnit;
    case LessonRole:
        return course.lesson;
    case ClassStartTimeRole:
        return course.startTime;
    case ClassEndTimeRole:
        return course.endTime;
    case TeacherIdRole:
        return student.teacherId;
    case TopicRole:
        return course.topic;
    case EvaluatedRole:
        return m_evaluated.at(row);
    case CertificateRole:
        return student.certificateAvailable;
    case BrowseCourseTypeRole:
        return student.browseCourseType;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> CCourseListModel::roleNames() const
{
    return { { CourseIdRole, "course_id" },
             { CourseTypeRole, "course_type" },
             { CourseTypeDescRole, "course_type_desc" },
             { LevelRole, "level" },
             { UnitRole, "unit" },
             { RealUnitRole, "real_unit" },
             { LessonRole, "lesson" },
             { ClassStartTimeRole, "class_start_time" },
             { ClassEndTimeRole, "class_end_time" },
             { TeacherIdRole, "teacher_id" },
             { TopicRole, "topic" },
             { EvaluatedRole, "evaluated" },
             { CertificateRole, "certificate" },
             { BrowseCourseTypeRole, "browseCourseType" } };
}

QVariant CCourseListModel::GetCourseListData() const
{
    QVariantList list;
    for (const QSharedPointer<ZorvanCourse> &course : m_courses)
        list.append(QVariant(course->rawJson));
    return list;
}

bool CCourseListModel::SetEvaluated(int nIndex, bool bEvaluated)
{
    if (nIndex < 0 || nIndex >= m_courses.size())
        return false;
    m_evaluated[nIndex] = bEvaluated;
    const QModelIndex at = index(nIndex);
    // The empty role list tells views that any role of the row may have changed.
    emit dataChanged(at, at, {});
    return true;
}

void CCourseListModel::resetCourses(const ZorvanCourseList &courses)
{
    beginResetModel();
    m_courses.clear();
    m_evaluated.clear();
    for (const QSharedPointer<ZorvanCourse> &course : courses) {
        // Skipping a null moves later records up: with a null second of three, the third becomes
        // row 1. Both containers are appended together, so one row number fits both.
        if (!course)
            continue;
        m_courses.append(course);
        m_evaluated.append(studentPart(*course).evaluated);
    }
    endResetModel();
}
