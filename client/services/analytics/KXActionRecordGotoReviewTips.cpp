/*
 * Gives the tip event its identity, with authRequired written as false.
 */
#include "services/analytics/KXActionRecordGotoReviewTips.h"

KXActionRecordGotoReviewTips::KXActionRecordGotoReviewTips()
{
    typeId = 40;
    eventName = QStringLiteral("client_gotoreview_tip");
    authRequired = false;
}
