/*
 * Reads one user-info reply into a student record in two layers: the common user part through the
 * base reader, then the student fields from the top level and from the nested `studentInfo`
 * object.
 */
#include "services/ZorvanStudent.h"

#include "DownloadManager/JsonRead.h"
#include "common/CommonFunc.h"

#include <QJsonObject>

void ZorvanStudent::fromJson(const QString &text)
{
    // The base reader gets the same full text and runs first, so student values are written last.
    ZorvanUser::fromJson(text);
    const QJsonObject reply = CommonFunc::jsonObjectFromString(text);
    selfTestUrl = reply.value(QLatin1String("selfTestUrl")).toString();
    rankLevelUrl = reply.value(QLatin1String("rankLevelUrl")).toString();
    vipInfo = reply.value(QLatin1String("vipInfo")).toString();

    // If this is missing or no object, the fields below are still overwritten, not kept.
    const QJsonObject info = reply.value(QLatin1String("studentInfo")).toObject();
    age = JsonRead::toInt(info.value(QLatin1String("age")));
    birthYear = JsonRead::toInt(info.value(QLatin1String("birthYear")));
    birthMonth = JsonRead::toInt(info.value(QLatin1String("birthMonth")));
    // A text that is no decimal number gives 0; so does a JSON number.
    birthDay = info.value(QLatin1String("birthday")).toString().toInt();
    campRemain = JsonRead::toInt(info.value(QLatin1String("campRemain")));
    interestRemain = JsonRead::toInt(info.value(QLatin1String("interestRemain")));
    mainRemain = JsonRead::toInt(info.value(QLatin1String("mainRemain")));
    isNew = info.value(QLatin1String("isNew")).toBool();
    level = JsonRead::toInt(info.value(QLatin1String("level")));
    nickName = info.value(QLatin1String("nickName")).toString();
    // Stored apart from the `userId` that SetUserLoginInfo takes from the sign-in answer.
    studentUserId = JsonRead::toInt(info.value(QLatin1String("userId")));
}
