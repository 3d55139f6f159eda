#pragma once

#include "services/ZorvanUser.h"

// A teacher and its profile.
struct ZorvanTeacher : public ZorvanUser
{
    QString name;
    int teacherStatus = 0;

    void fromJson(const QString &text) override;
};
