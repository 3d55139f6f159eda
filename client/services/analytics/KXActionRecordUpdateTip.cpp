/*
 * Fixes number 27 and the name; the worker adds its cookies on upload.
 */
#include "services/analytics/KXActionRecordUpdateTip.h"

KXActionRecordUpdateTip::KXActionRecordUpdateTip()
{
    typeId = 27;
    eventName = QStringLiteral("client_update_tip");
    authRequired = true;
}
