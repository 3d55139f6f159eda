/*
 * Ties a detection to a user and a room; both become keys in "data", with userId as a bare number.
 */
#pragma once

#include "services/analytics/KXActionRecordModelBase.h"

// Analytics event 26 "low_mic_sound_detected": the low-microphone detector fired.
class KXActionRecordLowMicDetected : public KXActionRecordModelBase
{
    Q_OBJECT
    Q_PROPERTY(int userId MEMBER userId)
    Q_PROPERTY(QString room_id MEMBER room_id)
public:
    KXActionRecordLowMicDetected();

    int userId = 0;
    QString room_id;
};
