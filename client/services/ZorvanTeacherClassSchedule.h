#pragma once

#include "services/ZorvanClassSchedule.h"

// A teacher's timetable: a flat list of ZorvanTeacherCourse.
class ZorvanTeacherClassSchedule : public ZorvanClassSchedule
{
public:
    void fromJson(const QString &text) override;
    ZorvanCourseList GetCourseList() const override { return m_courses; }

private:
    ZorvanCourseList m_courses;
};
