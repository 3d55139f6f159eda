/*
 * Gives the answer event its identity; the answer itself is in the members.
 */
#include "services/analytics/KXActionRecordGotoReviewChoice.h"

KXActionRecordGotoReviewChoice::KXActionRecordGotoReviewChoice()
{
    typeId = 41;
    eventName = QStringLiteral("client_gotoreview_choice");
    authRequired = false;
}
