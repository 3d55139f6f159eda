#pragma once

#include "services/ZorvanCourse.h"
#include "services/ZorvanCourseMember.h"

#include <QList>

// A lesson of a teacher's timetable with its teacher and students.
struct ZorvanTeacherCourse : public ZorvanCourse
{
    ZorvanCourseMember teacher;
    QList<ZorvanCourseMember> students;

    void fromJson(const QString &text) override;
};
