/*
 * Extends the base course model with five roles for AI courses. Requests for any other role go to
 * the base class, and the rows are the shared `m_courses` list, whose entries are cast to the AI
 * record type on each read.
 */
#include "lobby/CAiCourseListModel.h"

#include "services/ZorvanStudentAiCourse.h"

CAiCourseListModel::CAiCourseListModel(CClassManager *manager)
    : CCourseListModel(manager)
{
}

QVariant CAiCourseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_courses.size())
        return QVariant();
    // The range test relies on the AI roles being consecutive, from CourseLabelRole to
    // CourseStatusRole.
    if (role < CourseLabelRole || role > CourseStatusRole)
        return courseData(index.row(), role);
    // Stands in for a row that holds no AI record, so its AI roles yield default field values.
    static const ZorvanStudentAiCourse noAiFields;
    const auto *found = dynamic_cast<const ZorvanStudentAiCourse *>(m_courses.at(index.row()).data());
    const ZorvanStudentAiCourse &ai = found ? *found : noAiFields;
    switch (role) {
    case CourseLabelRole:
        return ai.courseLabel;
    case TeacherNameRole:
        return ai.teacherName;
    case TeacherPicUrlRole:
        return ai.teacherPicUrl;
    case UnlockTimeRole:
        return ai.unlockTime;
    default:
        return ai.courseStatus;
    }
}

QHash<int, QByteArray> CAiCourseListModel::roleNames() const
{
    QHash<int, QByteArray> names = CCourseListModel::roleNames();
    names.insert(CourseLabelRole, "course_label");
    names.insert(TeacherNameRole, "teacher_name");
    names.insert(TeacherPicUrlRole, "teacher_pic_url");
    names.insert(UnlockTimeRole, "unlock_time");
    names.insert(CourseStatusRole, "course_status");
    return names;
}
