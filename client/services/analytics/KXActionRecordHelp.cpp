/*
 * Gives the help event its identity, with authRequired written as true.
 */
#include "services/analytics/KXActionRecordHelp.h"

KXActionRecordHelp::KXActionRecordHelp()
{
    typeId = 35;
    eventName = QStringLiteral("click_help");
    authRequired = true;
}
