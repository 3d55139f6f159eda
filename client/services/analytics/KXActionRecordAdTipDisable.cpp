/*
 * Fixes the event's identity; adId stays 0 until a caller sets it.
 */
#include "services/analytics/KXActionRecordAdTipDisable.h"

KXActionRecordAdTipDisable::KXActionRecordAdTipDisable()
{
    typeId = 38;
    eventName = QStringLiteral("ad_disable");
    authRequired = true;
}
