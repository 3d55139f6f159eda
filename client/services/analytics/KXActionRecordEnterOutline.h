/*
 * Reports whether the outline's load worked, with a reason text and its type for a failure.
 * Nothing clears those texts when success is set.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 12 "client_course_info": the lesson outline loaded the lesson's information.
class KXActionRecordEnterOutline : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString lul MEMBER lul)
public:
    KXActionRecordEnterOutline();

    QString fail_reason_type;
    QString fail_reason;
    bool success = false;
    QString lul;
};
