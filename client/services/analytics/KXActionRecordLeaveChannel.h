#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 25 "agora_leave_channel": the RTC channel of a class was left.
class KXActionRecordLeaveChannel : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(QString room_id MEMBER room_id)
    Q_PROPERTY(int userId MEMBER userId)
    Q_PROPERTY(int duration MEMBER duration)
public:
    KXActionRecordLeaveChannel();

    QString room_id;
    int userId = 0;
    int duration = 0;
};
