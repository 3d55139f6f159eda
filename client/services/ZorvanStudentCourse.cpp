/*
 * Reads the student lesson's flags and numbers from rawJson after the base reader has run. A flag
 * is true only for a JSON true; a missing key gives false.
 */
#include "services/ZorvanStudentCourse.h"

#include "DownloadManager/JsonRead.h"

void ZorvanStudentCourse::fromJson(const QString &text)
{
    ZorvanCourse::fromJson(text);
    evaluated = rawJson.value(QLatin1String("evaluated")).toBool();
    certificateAvailable = rawJson.value(QLatin1String("certificate")).toBool();
    locked = rawJson.value(QLatin1String("lock")).toBool();
    type = JsonRead::toInt(rawJson.value(QLatin1String("type")));
    teacherId = JsonRead::toInt(rawJson.value(QLatin1String("teacher_id")));
    browseCourseType = JsonRead::toInt(rawJson.value(QLatin1String("browseCourseType")));
}
