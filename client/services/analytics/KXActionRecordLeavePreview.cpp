/*
 * Gives the preview event its identity, with authRequired written as true.
 */
#include "services/analytics/KXActionRecordLeavePreview.h"

KXActionRecordLeavePreview::KXActionRecordLeavePreview()
{
    typeId = 14;
    eventName = QStringLiteral("client_prepare");
    authRequired = true;
}
