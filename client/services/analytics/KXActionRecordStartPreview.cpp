/*
 * Uses an event name that differs from the class name; the login is sent.
 */
#include "services/analytics/KXActionRecordStartPreview.h"

KXActionRecordStartPreview::KXActionRecordStartPreview()
{
    typeId = 13;
    eventName = QStringLiteral("client_start_prepare");
    authRequired = true;
}
