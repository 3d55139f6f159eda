/*
 * Fills one lesson member from its JSON object; a repeated read overwrites all four fields.
 */
#include "services/ZorvanCourseMember.h"

#include "DownloadManager/JsonRead.h"

void ZorvanCourseMember::fromJsonObject(const QJsonObject &object)
{
    headImgUrl = object.value(QLatin1String("head_img_url")).toString();
    name = object.value(QLatin1String("name")).toString();
    age = object.value(QLatin1String("age")).toString();
    // Presence decides, not value: a null `student_id` still hides `teacher_id`.
    const QLatin1String idKey(object.contains(QLatin1String("student_id")) ? "student_id" : "teacher_id");
    id = JsonRead::toInt(object.value(idKey));
}
