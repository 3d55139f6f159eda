/*
 * Fixes number 30 and the name; setData supplies the whole content.
 */
#include "services/analytics/KXActionRecordWebInternal.h"

KXActionRecordWebInternal::KXActionRecordWebInternal()
{
    typeId = 30;
    eventName = QStringLiteral("courseware_internal");
    authRequired = true;
}
