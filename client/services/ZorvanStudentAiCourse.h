#pragma once

#include "services/ZorvanStudentCourse.h"

// An AI course of the student's timetable.
struct ZorvanStudentAiCourse : public ZorvanStudentCourse
{
    QString courseLabel;
    QString teacherName;
    QString teacherPicUrl;
    qint64 unlockTime = 0;
    int courseStatus = 0;

    void fromJson(const QString &text) override;
};
