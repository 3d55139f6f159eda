/*
 * Reports under the name "client_verify" and goes out with an empty login.
 */
#include "services/analytics/KXActionRecordUserShortMsg.h"

KXActionRecordUserShortMsg::KXActionRecordUserShortMsg()
{
    typeId = 17;
    eventName = QStringLiteral("client_verify");
    authRequired = false;
}
