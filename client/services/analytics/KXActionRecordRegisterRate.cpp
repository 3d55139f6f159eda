/*
 * Clears authRequired, so the worker uploads this event with an empty login.
 */
#include "services/analytics/KXActionRecordRegisterRate.h"

KXActionRecordRegisterRate::KXActionRecordRegisterRate()
{
    typeId = 45;
    eventName = QStringLiteral("client_register_rate");
    authRequired = false;
}
