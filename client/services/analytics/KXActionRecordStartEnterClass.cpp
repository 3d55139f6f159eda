/*
 * Fixes number 32 and the name, with the login sent on upload.
 */
#include "services/analytics/KXActionRecordStartEnterClass.h"

KXActionRecordStartEnterClass::KXActionRecordStartEnterClass()
{
    typeId = 32;
    eventName = QStringLiteral("start_enter_class");
    authRequired = true;
}
