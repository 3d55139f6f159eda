/*
 * Describes the preview that was left, the position in it and whether it succeeded. The recorder
 * fills the members, and the JSON writer turns each property into a key of "data".
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 14 "client_prepare": a lesson preview was left.
class KXActionRecordLeavePreview : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString lul MEMBER lul)
    Q_PROPERTY(int course_type MEMBER course_type)
    Q_PROPERTY(QString courseware_version MEMBER courseware_version)
    Q_PROPERTY(int prepare_map_id MEMBER prepare_map_id)
    Q_PROPERTY(int prepare_index MEMBER prepare_index)
    Q_PROPERTY(int question_type MEMBER question_type)
    Q_PROPERTY(bool success MEMBER success)
    Q_PROPERTY(QString fail_reason MEMBER fail_reason)
    Q_PROPERTY(QString fail_reason_type MEMBER fail_reason_type)
public:
    KXActionRecordLeavePreview();

    QString lul;
    int course_type = 0;
    QString courseware_version;
    int prepare_map_id = 0;
    int prepare_index = 0;
    int question_type = 0;
    // Starts as false, so an event whose recorder never sets it reports a failure with both reason
    // strings empty.
    bool success = false;
    QString fail_reason;
    QString fail_reason_type;
};
