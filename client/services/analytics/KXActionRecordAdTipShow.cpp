/*
 * Fixes the event's identity; adOrigin starts as "client", the numbers as 0.
 */
#include "services/analytics/KXActionRecordAdTipShow.h"

KXActionRecordAdTipShow::KXActionRecordAdTipShow()
{
    typeId = 37;
    eventName = QStringLiteral("ad_show");
    authRequired = true;
}
