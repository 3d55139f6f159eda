/*
 * Gives the first-launch event its identity, with authRequired written as false.
 */
#include "services/analytics/KXActionRecordInstall.h"

KXActionRecordInstall::KXActionRecordInstall()
{
    typeId = 43;
    eventName = QStringLiteral("first_launch_app");
    authRequired = false;
}
