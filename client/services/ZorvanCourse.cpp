/*
 * Fills a lesson from several server replies, each covering its own part. fromJson sets the
 * timetable fields, ReadCoursewareInfo the packages and pasters, ReadCheckInfo the check rules. As
 * they touch different fields, a later courseware query completes a parsed lesson without
 * disturbing its times or ids.
 */
#include "services/ZorvanCourse.h"

#include "DownloadManager/JsonRead.h"
#include "common/CommonFunc.h"

#include <QJsonDocument>

void ZorvanCourse::fromJson(const QString &text)
{
    // The whole object is kept next to the fields read from it.
    rawJson = CommonFunc::jsonObjectFromString(text);
    topic = rawJson.value(QLatin1String("topic")).toString();
    startTime = JsonRead::toInt64(rawJson.value(QLatin1String("class_start_time")));
    endTime = JsonRead::toInt64(rawJson.value(QLatin1String("class_end_time")));
    courseType = JsonRead::toInt(rawJson.value(QLatin1String("course_type")));
    courseId = rawJson.value(QLatin1String("course_id")).toString();
    level = JsonRead::toInt(rawJson.value(QLatin1String("level")));
    realUnit = JsonRead::toInt(rawJson.value(QLatin1String("real_unit")));
    lesson = JsonRead::toInt(rawJson.value(QLatin1String("lesson")));
    unit = JsonRead::toInt(rawJson.value(QLatin1String("unit")));
    courseTypeDesc = rawJson.value(QLatin1String("course_type_desc")).toString();
    // Level 2, unit 3, lesson 4 give "2-3-4". The number in the middle is realUnit, not unit.
    if (courseTypeDesc.isEmpty())
        courseTypeDesc = QStringLiteral("%1-%2-%3").arg(level).arg(realUnit).arg(lesson);
}

// One reply carries both halves: the nested classroom object goes through fromJson, so rawJson
// holds only that object, and the courseware parts are read from the top level of the full text.
void ZorvanCourse::ReadClassroomInfo(const QString &text)
{
    const QJsonObject reply = CommonFunc::jsonObjectFromString(text);
    const QJsonObject classroom = reply.value(QLatin1String("classroom")).toObject();
    fromJson(QString::fromUtf8(QJsonDocument(classroom).toJson(QJsonDocument::Compact)));
    ReadCoursewareInfo(text);
}

// Replaces every courseware field. A part missing from the reply becomes empty instead of keeping
// its old value.
void ZorvanCourse::ReadCoursewareInfo(const QString &text)
{
    const QJsonObject reply = CommonFunc::jsonObjectFromString(text);
    tag = reply.value(QLatin1String("tag")).toString();
    const QJsonObject courseware = reply.value(QLatin1String("courseware")).toObject();
    coursewareVersion = courseware.value(QLatin1String("version")).toString();
    coursewareSource.fromJsonObject(courseware);
    const QJsonObject code = reply.value(QLatin1String("code")).toObject();
    codeVersion = code.value(QLatin1String("codeVersion")).toString();
    codeSource.fromJsonObject(code);
    // Only a JSON true counts; a number 1 reads as false.
    gameConfigFlag = reply.value(QLatin1String("gameConfigFlag")).toBool();
    // The same lesson can be queried again; without this its pasters would pile up.
    pasters.clear();
    const QJsonArray list = reply.value(QLatin1String("resourceList")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject element = value.toObject();
        ZorvanPaster paster;
        paster.pasterId = JsonRead::toInt(element.value(QLatin1String("pasterId")));
        paster.source.fromJsonObject(element);
        pasters.append(paster);
    }
}

void ZorvanCourse::ReadCheckInfo(const QString &text)
{
    const QJsonObject reply = CommonFunc::jsonObjectFromString(text);
    // checkInfo is a string that itself contains a JSON array, so it is taken out as text here and
    // parsed a second time below.
    const QString codeText
        = reply.value(QLatin1String("codeVersionBo")).toObject().value(QLatin1String("checkInfo")).toString();
    const QString coursewareText
        = reply.value(QLatin1String("versionBo")).toObject().value(QLatin1String("checkInfo")).toString();
    coursewareRules = CommonFunc::jsonArrayFromString(coursewareText);
    codeRules = CommonFunc::jsonArrayFromString(codeText);
}

void ZorvanCourse::Reset()
{
    // Assigns the base part only: a variant keeps its own fields.
    *this = ZorvanCourse();
}
