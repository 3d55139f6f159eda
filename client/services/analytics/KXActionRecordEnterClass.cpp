/*
 * Fixes the event's identity; source alone starts at a nonzero number.
 */
#include "services/analytics/KXActionRecordEnterClass.h"

KXActionRecordEnterClass::KXActionRecordEnterClass()
{
    typeId = 4;
    eventName = QStringLiteral("enter_class");
    authRequired = true;
}
