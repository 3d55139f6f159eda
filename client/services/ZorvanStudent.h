#pragma once

#include "services/ZorvanUser.h"

// A student and its profile. Every reader call overwrites every profile
// field, so the built-in birth date of 1970-1-1 holds only until the first
// user-info reply.
struct ZorvanStudent : public ZorvanUser
{
    int studentUserId = 0; // studentInfo.userId; never replaces the sign-in user id
    int age = 0;
    int level = 0;
    int campRemain = 0;
    int mainRemain = 0;
    int interestRemain = 0;
    bool isNew = false;
    int birthYear = 1970;
    int birthMonth = 1;
    int birthDay = 1; // studentInfo.birthday, sent as a decimal text
    QString nickName;
    QString selfTestUrl;
    QString rankLevelUrl;
    QString vipInfo;

    void fromJson(const QString &text) override;
};
