/*
 * Carries one registration's outcome, with the same four fields as the sign-in event.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 16 "client_register": the answer of a phone registration arrived.
class KXActionRecordUserRegister : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString phone_number MEMBER phone_number)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
public:
    KXActionRecordUserRegister();

    QString phone_number;
    QString fail_reason;
    // Starts false, so only an explicit true reports a success; the two reason texts stay empty
    // unless the recorder fills them.
    bool success = false;
    QString fail_reason_type;
};
