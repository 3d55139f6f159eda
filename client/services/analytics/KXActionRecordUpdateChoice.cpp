/*
 * Identifies the event as number 28, uploaded together with the login.
 */
#include "services/analytics/KXActionRecordUpdateChoice.h"

KXActionRecordUpdateChoice::KXActionRecordUpdateChoice()
{
    typeId = 28;
    eventName = QStringLiteral("client_update_choice");
    authRequired = true;
}
