/*
 * Fixes number 33 and the name; the worker uploads it with its cookies.
 */
#include "services/analytics/KXActionRecordOfflineClass.h"

KXActionRecordOfflineClass::KXActionRecordOfflineClass()
{
    typeId = 33;
    eventName = QStringLiteral("offline_class");
    authRequired = true;
}
