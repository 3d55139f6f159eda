/*
 * Identifies the event as number 2 and keeps the login on its upload.
 */
#include "services/analytics/KXActionRecordReloadCourselist.h"

KXActionRecordReloadCourselist::KXActionRecordReloadCourselist()
{
    typeId = 2;
    eventName = QStringLiteral("reload_course_list");
    authRequired = true;
}
