#pragma once

#include "services/ZorvanCourse.h"

// A lesson of the student's timetable.
struct ZorvanStudentCourse : public ZorvanCourse
{
    bool evaluated = false;
    bool certificateAvailable = false; // `certificate` of the reply
    bool locked = false; // `lock`
    int type = 0;
    int teacherId = 0;
    int browseCourseType = 0;

    void fromJson(const QString &text) override;
};
