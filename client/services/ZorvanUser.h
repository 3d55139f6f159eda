#pragma once

#include <QString>

// The signed-in user: identity and token from the sign-in answer (written by
// the data center) and the profile from the user-info reply (written by the
// variant's reader).
struct ZorvanUser
{
    virtual ~ZorvanUser() = default;

    int userId = 0;
    QString token;
    QString loginInfo; // the whole sign-in answer; holds the token
    QString userInfo; // the whole user-info reply

    // Base reader: keeps the reply text.
    virtual void fromJson(const QString &text);
};
