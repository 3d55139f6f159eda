/*
 * Gives the channel-leave event its identity, with authRequired written as true.
 */
#include "services/analytics/KXActionRecordLeaveChannel.h"

KXActionRecordLeaveChannel::KXActionRecordLeaveChannel()
{
    typeId = 25;
    eventName = QStringLiteral("agora_leave_channel");
    authRequired = true;
}
