/*
 * Carries one reload's outcome: a flag, failure texts and a duration, which the base gathers into
 * the data object.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 2 "reload_course_list": a reload of the course list ended.
class KXActionRecordReloadCourselist : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(qlonglong duration MEMBER duration)
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
public:
    KXActionRecordReloadCourselist();

    // Must be set on success, or the reload is reported as failed.
    bool success = false;
    QString fail_reason;
    qlonglong duration = 0;
    QString fail_reason_type;
};
