/*
 * Fixes the event's identity and sets authRequired, as download_file does.
 */
#include "services/analytics/KXActionRecordExtractCourseware.h"

KXActionRecordExtractCourseware::KXActionRecordExtractCourseware()
{
    typeId = 23;
    eventName = QStringLiteral("extract_file");
    authRequired = true;
}
