/*
 * Clears authRequired, so a sign-in is reported without needing a stored login.
 */
#include "services/analytics/KXActionRecordUserLogin.h"

KXActionRecordUserLogin::KXActionRecordUserLogin()
{
    typeId = 15;
    eventName = QStringLiteral("client_login");
    authRequired = false;
}
