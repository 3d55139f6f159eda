/*
 * Gives the request event its identity, with authRequired written as false.
 */
#include "services/analytics/KXActionRecordHttpRequestResult.h"

KXActionRecordHttpRequestResult::KXActionRecordHttpRequestResult()
{
    typeId = 22;
    eventName = QStringLiteral("client_buried_point");
    authRequired = false;
}
