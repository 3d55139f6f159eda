/*
 * Sets the name and authRequired flag that toJson puts at the top level.
 */
#include "services/analytics/KXActionRecordEyeProtection.h"

KXActionRecordEyeProtection::KXActionRecordEyeProtection()
{
    typeId = 39;
    eventName = QStringLiteral("eye_protection");
    authRequired = true;
}
