/*
 * Fixes the event's identity; its eventName differs from the class name.
 */
#include "services/analytics/KXActionRecordEnterOutline.h"

KXActionRecordEnterOutline::KXActionRecordEnterOutline()
{
    typeId = 12;
    eventName = QStringLiteral("client_course_info");
    authRequired = true;
}
