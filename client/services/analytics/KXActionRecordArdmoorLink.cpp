/*
 * Sets no eventName and, unlike the advert events, clears authRequired.
 */
#include "services/analytics/KXActionRecordArdmoorLink.h"

KXActionRecordArdmoorLink::KXActionRecordArdmoorLink()
{
    typeId = 46;
    authRequired = false;
}
