/*
 * Combines which exercises were opened with how the opening went, so one record gives both the
 * lesson and the outcome.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 8 "start_exercise": the review exercises of a lesson started.
class KXActionRecordStartExercise : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString model MEMBER model)
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(qlonglong duration MEMBER duration)
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
public:
    KXActionRecordStartExercise();

    QString room_id;
    QString lul;
    int course_type = 0;
    QString model;
    // Set this for a successful start; untouched, it reports a failure with empty reasons.
    bool success = false;
    QString fail_reason;
    // 64-bit, so a value above 2147483647 still fits.
    qlonglong duration = 0;
    QString fail_reason_type;
};
