/*
 * Fixes the event's identity; userId and fail_reason start empty.
 */
#include "services/analytics/KXActionRecordCefError.h"

KXActionRecordCefError::KXActionRecordCefError()
{
    typeId = 31;
    eventName = QStringLiteral("cef_error");
    authRequired = true;
}
