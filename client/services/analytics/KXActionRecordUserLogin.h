/*
 * Carries one sign-in's outcome, failed attempts included, with the number used.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 15 "client_login": the answer of a sign-in arrived.
class KXActionRecordUserLogin : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString phone_number MEMBER phone_number)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
    Q_PROPERTY(bool success MEMBER success)
public:
    KXActionRecordUserLogin();

    // Goes into the record and its queue file as set; the worker's log lines show only an event's
    // name, time and return code.
    QString phone_number;
    QString fail_reason;
    QString fail_reason_type;
    bool success = false;
};
