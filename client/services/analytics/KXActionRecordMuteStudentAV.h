/*
 * Holds one switch as five plain values with no setters or checks. The recorder fills them before
 * toJson, as later changes do not reach text already queued.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 24 "mute_student_av": the student's own audio or video was switched.
class KXActionRecordMuteStudentAV : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(QString mute_type MEMBER mute_type)
    Q_PROPERTY(QString mute_source MEMBER mute_source)
    Q_PROPERTY(QString mute_target MEMBER mute_target)
    Q_PROPERTY(bool mute_av_enable MEMBER mute_av_enable)
public:
    KXActionRecordMuteStudentAV();

    QString room_id;
    QString mute_type;
    QString mute_source;
    QString mute_target;
    // Reports false when left unset, not a missing value.
    bool mute_av_enable = false;
};
