/*
 * Links one scored answer to its room, record and question through public members, each exposed as
 * a Qt property of the same name. They mirror those of the end_exercise event, but the two classes
 * share only the base, so a field added to one does not appear in the other.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 9 "answer_error": scoring an answer of a review exercise failed or ended.
class KXActionRecordErrorInExercise : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(QString record_id MEMBER record_id)
    Q_PROPERTY(QString question_id MEMBER question_id)
    Q_PROPERTY(int question_type MEMBER question_type)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString model MEMBER model)
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(QString courseware_version MEMBER courseware_version)
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
public:
    KXActionRecordErrorInExercise();

    QString room_id;
    QString record_id;
    // Text here, unlike the int of the end_exercise event, so it starts empty and not as 0.
    QString question_id;
    int question_type = 0;
    QString lul;
    int course_type = 0;
    QString model;
    bool success = false;
    QString fail_reason;
    QString courseware_version;
    QString fail_reason_type;
};
