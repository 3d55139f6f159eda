/*
 * Clears authRequired, unlike the cef_error event; the text fields start empty.
 */
#include "services/analytics/KXActionRecordClientCrash.h"

KXActionRecordClientCrash::KXActionRecordClientCrash()
{
    typeId = 29;
    eventName = QStringLiteral("client_crash");
    authRequired = false;
}
