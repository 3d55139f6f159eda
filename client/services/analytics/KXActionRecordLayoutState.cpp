/*
 * Gives the window-state event its identity, with authRequired written as true.
 */
#include "services/analytics/KXActionRecordLayoutState.h"

KXActionRecordLayoutState::KXActionRecordLayoutState()
{
    typeId = 11;
    eventName = QStringLiteral("layout_state");
    authRequired = true;
}
