/*
 * Keeps the reply text through the base reader, then parses the same text for the teacher's own
 * fields.
 */
#include "services/ZorvanTeacher.h"

#include "DownloadManager/JsonRead.h"
#include "common/CommonFunc.h"

#include <QJsonObject>

void ZorvanTeacher::fromJson(const QString &text)
{
    ZorvanUser::fromJson(text);
    const QJsonObject reply = CommonFunc::jsonObjectFromString(text);
    name = reply.value(QLatin1String("name")).toString();
    teacherStatus = JsonRead::toInt(reply.value(QLatin1String("teacherStatus")));
}
