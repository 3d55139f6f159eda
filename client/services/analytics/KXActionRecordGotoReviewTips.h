#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 40 "client_gotoreview_tip": the go-to-review tip of a finished lesson was shown.
class KXActionRecordGotoReviewTips : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString userId MEMBER userId)
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(qlonglong class_start_time MEMBER class_start_time)
public:
    KXActionRecordGotoReviewTips();

    QString userId;
    QString room_id;
    qlonglong class_start_time = 0;
};
