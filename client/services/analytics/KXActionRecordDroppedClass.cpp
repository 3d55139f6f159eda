/*
 * Fixes the event's identity; the class details keep their header defaults.
 */
#include "services/analytics/KXActionRecordDroppedClass.h"

KXActionRecordDroppedClass::KXActionRecordDroppedClass()
{
    typeId = 6;
    eventName = QStringLiteral("dropped_class");
    authRequired = true;
}
