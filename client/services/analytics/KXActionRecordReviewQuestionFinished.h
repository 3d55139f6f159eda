/*
 * Describes one finished question by its class, its courseware and the question itself. The
 * members are written directly and read back through the Qt properties when the event is
 * serialised.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 34 "review_question_finished": a question of the review exercises was finished.
class KXActionRecordReviewQuestionFinished : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(QString record_id MEMBER record_id)
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString model MEMBER model)
    Q_PROPERTY(int question_id MEMBER question_id)
    Q_PROPERTY(int question_type MEMBER question_type)
    Q_PROPERTY(QString courseware_version MEMBER courseware_version)
    Q_PROPERTY(int count MEMBER count)
public:
    // Sets the base's identity fields only; the values below keep their initialisers until the
    // recorder writes them.
    KXActionRecordReviewQuestionFinished();

    QString room_id;
    QString record_id;
    QString lul;
    int course_type = 0;
    QString model;
    int question_id = 0;
    int question_type = 0;
    QString courseware_version;
    // An unset count is reported as 0, the same as a real zero.
    int count = 0;
};
