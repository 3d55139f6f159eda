/*
 * Presets the type id, event name and authorization flag for "restart_class".
 */
#include "services/KXActionRecordRestartClass.h"

KXActionRecordRestartClass::KXActionRecordRestartClass()
{
    typeId = 5;
    eventName = QStringLiteral("restart_class");
    authRequired = true;
}
