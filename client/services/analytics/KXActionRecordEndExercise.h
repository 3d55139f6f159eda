/*
 * Carries the outcome of the exercises next to the lesson they belong to, in public members
 * mirrored by Qt properties. The type does not tie the members together: a caller that sets
 * success also decides whether the failure texts stay empty.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 10 "end_exercise": the review exercises of a lesson ended.
class KXActionRecordEndExercise : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(QString record_id MEMBER record_id)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString model MEMBER model)
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(int question_id MEMBER question_id)
    Q_PROPERTY(int question_type MEMBER question_type)
    Q_PROPERTY(QString courseware_version MEMBER courseware_version)
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
public:
    KXActionRecordEndExercise();

    QString room_id;
    QString record_id;
    QString lul;
    int course_type = 0;
    QString model;
    bool success = false;
    QString fail_reason;
    // A number here, while the answer_error event keeps question_id as text; code that fills both
    // has to convert.
    int question_id = 0;
    int question_type = 0;
    QString courseware_version;
    QString fail_reason_type;
};
