/*
 * Carries the outcome of one code request and the number it was for; the code itself has no field
 * here.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 17 "client_verify": the answer of a registration-code request arrived.
class KXActionRecordUserShortMsg : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString phone_number MEMBER phone_number)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
public:
    KXActionRecordUserShortMsg();

    QString phone_number;
    QString fail_reason;
    // Stays false until the recorder sets it, so an event with no outcome reads as a failure.
    bool success = false;
    QString fail_reason_type;
};
