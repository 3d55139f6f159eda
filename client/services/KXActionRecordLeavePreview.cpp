/*
 * Presets the type id, event name and authorization flag for "client_prepare".
 */
#include "services/KXActionRecordLeavePreview.h"

KXActionRecordLeavePreview::KXActionRecordLeavePreview()
{
    typeId = 14;
    eventName = QStringLiteral("client_prepare");
    authRequired = true;
}
