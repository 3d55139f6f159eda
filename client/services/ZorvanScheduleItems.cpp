/*
 * Reads the nested schedule JSON from the top down: a level reads its phases, and a phase builds
 * its lessons. Lists are emptied before they are filled, so reading into a used record replaces
 * its content instead of adding to it. The raw arrays are stored next to the parsed records. The
 * readers are not virtual, so the static type of the record decides which one runs.
 */
#include "services/ZorvanScheduleItems.h"

#include "DownloadManager/JsonRead.h"
#include "services/ZorvanStudentCourse.h"

#include <QJsonDocument>

namespace {

int readInt(const QJsonObject &object, const char *key)
{
    return JsonRead::toInt(object.value(QLatin1String(key)));
}

QString readText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

bool readBool(const QJsonObject &object, const char *key)
{
    // Just a JSON true gives true; the number 1 or the text "true" reads as false.
    return object.value(QLatin1String(key)).toBool();
}

} // namespace

void ZorvanPhaseItem::fromJsonObject(const QJsonObject &object)
{
    locked = readBool(object, "locked");
    phase = readInt(object, "phase");
    phaseId = readInt(object, "phase_id");
    phaseActive = readBool(object, "phase_active");
    rawCourseList = object.value(QLatin1String("course_list")).toArray();
    courses.clear();
    // The const view keeps the loop from detaching the member array, which is shared with the
    // source object.
    for (const QJsonValue &value : qAsConst(rawCourseList)) {
        QSharedPointer<ZorvanCourse> course(new ZorvanStudentCourse);
        // The lesson reader takes text, so the object is written out again; the virtual call
        // reaches the student variant. An element that is no object becomes {} and still adds a
        // lesson, so `courses` and `rawCourseList` stay equal in length.
        course->fromJson(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
        courses.append(course);
    }
}

void ZorvanIntensivePhaseItem::fromJsonObject(const QJsonObject &object)
{
    // Reads the common phase fields and the lessons first; the derived reader hides this one, so
    // it must be called by name.
    ZorvanPhaseItem::fromJsonObject(object);
    level = readInt(object, "level");
    phaseTopicZh = readText(object, "phase_topic_zh");
    phaseTopicEn = readText(object, "phase_topic_en");
    phaseDesc = readText(object, "phase_desc");
    phaseIcon = readText(object, "phase_icon");
    phaseStatus = readInt(object, "phase_status");
    topics.clear();
    const QJsonArray list = object.value(QLatin1String("topic_list")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject element = value.toObject();
        // The braces fill the fields in declaration order, Chinese text first.
        topics.append({ readText(element, "topic_zh"), readText(element, "topic_en") });
    }
}

void ZorvanLevelItem::fromJsonObject(const QJsonObject &object)
{
    level = readInt(object, "level");
    levelActive = readBool(object, "level_active");
    phases.clear();
    rawPhaseList = object.value(QLatin1String("phase_list")).toArray();
    for (const QJsonValue &value : qAsConst(rawPhaseList)) {
        ZorvanPhaseItem phase;
        phase.fromJsonObject(value.toObject());
        phases.append(phase);
    }
}

void ZorvanLevelNode::fromJsonObject(const QJsonObject &object)
{
    // Repeats the level fields instead of calling the ZorvanLevelItem reader, which would fill
    // `phases` with regular phases and drop the topic data.
    level = readInt(object, "level");
    levelActive = readBool(object, "level_active");
    phases.clear();
    intensivePhases.clear();
    rawPhaseList = object.value(QLatin1String("phase_list")).toArray();
    for (const QJsonValue &value : qAsConst(rawPhaseList)) {
        ZorvanIntensivePhaseItem phase;
        phase.fromJsonObject(value.toObject());
        intensivePhases.append(phase);
    }
}

void ZorvanStageTest::fromJsonObject(const QJsonObject &object)
{
    id = readInt(object, "id");
    type = readInt(object, "type");
    state = readInt(object, "state");
    current = readInt(object, "current");
    name = readText(object, "name");
    url = readText(object, "url");
    result = readText(object, "result");
    // Keeps the whole object, including members not read above.
    raw = object;
}
