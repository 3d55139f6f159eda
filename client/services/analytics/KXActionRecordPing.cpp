/*
 * Turns off the base's default authRequired, so the upload passes an empty login.
 */
#include "services/analytics/KXActionRecordPing.h"

KXActionRecordPing::KXActionRecordPing()
{
    typeId = 36;
    eventName = QStringLiteral("start_ping");
    authRequired = false;
}
