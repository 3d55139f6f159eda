/*
 * Holds the answer together with the user and lesson it belongs to; each property name becomes a
 * key in "data".
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 41 "client_gotoreview_choice": the user answered the go-to-review tip.
class KXActionRecordGotoReviewChoice : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(qlonglong class_start_time MEMBER class_start_time)
    Q_PROPERTY(bool gotoreview_choice MEMBER gotoreview_choice)
public:
    KXActionRecordGotoReviewChoice();

    QString userId;
    QString room_id;
    qlonglong class_start_time = 0;
    // Written even when unset, so a missing answer looks the same as false.
    bool gotoreview_choice = false;
};
