/*
 * Adds the AI lesson's own fields once the student lesson reader has run; they come from the
 * inherited rawJson, so that call has to stay first.
 */
#include "services/ZorvanStudentAiCourse.h"

#include "DownloadManager/JsonRead.h"

void ZorvanStudentAiCourse::fromJson(const QString &text)
{
    ZorvanStudentCourse::fromJson(text);
    courseLabel = rawJson.value(QLatin1String("course_label")).toString();
    teacherName = rawJson.value(QLatin1String("teacher_name")).toString();
    teacherPicUrl = rawJson.value(QLatin1String("teacher_pic_url")).toString();
    unlockTime = JsonRead::toInt64(rawJson.value(QLatin1String("unlock_time")));
    courseStatus = JsonRead::toInt(rawJson.value(QLatin1String("course_status")));
}
