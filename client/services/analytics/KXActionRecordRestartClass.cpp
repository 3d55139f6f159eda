/*
 * Names event 5; authRequired travels in its JSON and selects the login.
 */
#include "services/analytics/KXActionRecordRestartClass.h"

KXActionRecordRestartClass::KXActionRecordRestartClass()
{
    typeId = 5;
    eventName = QStringLiteral("restart_class");
    authRequired = true;
}
