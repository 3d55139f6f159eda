/*
 * Fixes number 42 and the name; its upload needs the login.
 */
#include "services/analytics/KXActionRecordStreamType.h"

KXActionRecordStreamType::KXActionRecordStreamType()
{
    typeId = 42;
    eventName = QStringLiteral("stream_type");
    authRequired = true;
}
