#pragma once

#include "services/ZorvanCourse.h"

#include <QString>

// The class schedule kept by the data center: the student's or the teacher's
// timetable as the course-list reply describes it.
class ZorvanClassSchedule
{
public:
    virtual ~ZorvanClassSchedule() = default;

    // Replaces the whole contents from the reply text.
    virtual void fromJson(const QString &text) = 0;
    // Every lesson of the schedule; the list shares the course objects.
    virtual ZorvanCourseList GetCourseList() const = 0;
};
