/*
 * Clears authRequired, so the upload passes an empty login instead of the cookies.
 */
#include "services/analytics/KXActionRecordUserRegister.h"

KXActionRecordUserRegister::KXActionRecordUserRegister()
{
    typeId = 16;
    eventName = QStringLiteral("client_register");
    authRequired = false;
}
