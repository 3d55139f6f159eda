/*
 * Gives the microphone event its identity, with authRequired written as true.
 */
#include "services/analytics/KXActionRecordLowMicDetected.h"

KXActionRecordLowMicDetected::KXActionRecordLowMicDetected()
{
    typeId = 26;
    eventName = QStringLiteral("low_mic_sound_detected");
    authRequired = true;
}
