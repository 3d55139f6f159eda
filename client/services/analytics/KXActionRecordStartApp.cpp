/*
 * Replaces the default authRequired with false, so no login goes with it.
 */
#include "services/analytics/KXActionRecordStartApp.h"

KXActionRecordStartApp::KXActionRecordStartApp()
{
    typeId = 1;
    eventName = QStringLiteral("$AppStart");
    authRequired = false;
}
