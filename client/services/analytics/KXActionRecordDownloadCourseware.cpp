/*
 * Fixes the event's identity; the download's details keep their header defaults.
 */
#include "services/analytics/KXActionRecordDownloadCourseware.h"

KXActionRecordDownloadCourseware::KXActionRecordDownloadCourseware()
{
    typeId = 3;
    eventName = QStringLiteral("download_file");
    authRequired = true;
}
