/*
 * Turns one timetable reply into typed lists and answers lesson lookups from them. fromJson
 * empties the lists and fills them again, so one schedule object can take reply after reply. AI
 * and other lessons are built by readCourses, while levels and stage tests read their JSON objects
 * themselves. The lookups walk the stored lists and hand out shared pointers, so a change made to
 * a lesson through one result shows in the others.
 */
#include "services/ZorvanStudentClassSchedule.h"

#include "DownloadManager/JsonRead.h"
#include "common/CommonFunc.h"
#include "services/ZorvanStudentAiCourse.h"
#include "services/ZorvanStudentCourse.h"

#include <QJsonDocument>

namespace {

// Makes one Course per array entry and keeps it under its base type; the virtual fromJson still
// picks the reader of Course. An entry that is not a JSON object becomes an empty object and still
// yields a lesson, so the result is as long as the array.
template<typename Course> ZorvanCourseList readCourses(const QJsonArray &list)
{
    ZorvanCourseList courses;
    for (const QJsonValue &value : list) {
        QSharedPointer<ZorvanCourse> course(new Course);
        // The lesson reader takes text, so the parsed object is written back as compact JSON
        // first.
        course->fromJson(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
        courses.append(course);
    }
    return courses;
}

} // namespace

void ZorvanStudentClassSchedule::fromJson(const QString &text)
{
    const QJsonObject reply = CommonFunc::jsonObjectFromString(text);
    m_rawReply = reply;
    // The loops below append, so without this clearing a second reply would add its levels and
    // tests to those of the first.
    m_levels.clear();
    m_intensiveLevels.clear();
    m_aiCourses.clear();
    m_otherCourses.clear();
    m_stageTests.clear();

    m_currentLevel = JsonRead::toInt(reply.value(QLatin1String("current_level")));
    m_currentPhase = JsonRead::toInt(reply.value(QLatin1String("current_phase")));
    // A missing key or a value of another type gives an empty array, which leaves the level list
    // empty.
    m_rawLevelList = reply.value(QLatin1String("level_list")).toArray();
    // qAsConst picks the const iterators; the plain member would detach its shared data for the
    // loop.
    for (const QJsonValue &value : qAsConst(m_rawLevelList)) {
        ZorvanLevelItem level;
        level.fromJsonObject(value.toObject());
        m_levels.append(level);
    }

    m_currentIntensiveLevel = JsonRead::toInt(reply.value(QLatin1String("current_intensive_level")));
    m_currentIntensivePhase = JsonRead::toInt(reply.value(QLatin1String("current_intensive_phase")));
    m_rawIntensiveList = reply.value(QLatin1String("intensive_list")).toArray();
    for (const QJsonValue &value : qAsConst(m_rawIntensiveList)) {
        ZorvanLevelNode level;
        level.fromJsonObject(value.toObject());
        m_intensiveLevels.append(level);
    }

    // Only a JSON true counts: a missing key, a number 1 or a text gives false.
    m_aiStatus = reply.value(QLatin1String("ai_status")).toBool();
    m_rawAiList = reply.value(QLatin1String("ai_list")).toArray();
    m_aiCourses = readCourses<ZorvanStudentAiCourse>(m_rawAiList);
    m_rawOtherList = reply.value(QLatin1String("other_course_list")).toArray();
    m_otherCourses = readCourses<ZorvanStudentCourse>(m_rawOtherList);

    m_rawStageTestList = reply.value(QLatin1String("StageTestList")).toArray();
    for (const QJsonValue &value : qAsConst(m_rawStageTestList)) {
        ZorvanStageTest test;
        test.fromJsonObject(value.toObject());
        m_stageTests.append(test);
    }
}

ZorvanCourseList ZorvanStudentClassSchedule::GetCourseList() const
{
    // The lists are joined without a check for duplicates: a lesson that stands in a phase and
    // again among the other courses is returned twice.
    ZorvanCourseList all;
    for (const ZorvanLevelItem &level : m_levels) {
        for (const ZorvanPhaseItem &phase : level.phases)
            all += phase.courses;
    }
    for (const ZorvanLevelNode &level : m_intensiveLevels) {
        for (const ZorvanIntensivePhaseItem &phase : level.intensivePhases)
            all += phase.courses;
    }
    all += m_aiCourses;
    all += m_otherCourses;
    return all;
}

ZorvanCourseList ZorvanStudentClassSchedule::GetPhaseCourseList(int level, int phase) const
{
    for (const ZorvanLevelItem &item : m_levels) {
        // With levels 1 and 2 stored, a call for (2, 3) skips level 1 and looks through the phases
        // of level 2 alone.
        if (item.level != level)
            continue;
        for (const ZorvanPhaseItem &phaseItem : item.phases) {
            if (phaseItem.phase == phase)
                return phaseItem.courses;
        }
        // Only the first level of that number counts.
        return ZorvanCourseList();
    }
    return ZorvanCourseList();
}

ZorvanCourseList ZorvanStudentClassSchedule::GetIntensivePhaseCourseList(int level, int phase) const
{
    for (const ZorvanLevelNode &item : m_intensiveLevels) {
        for (const ZorvanIntensivePhaseItem &phaseItem : item.intensivePhases) {
            // The level is compared on the phase, not on the node around it, so a miss in one node
            // goes on to the next.
            if (phaseItem.level == level && phaseItem.phase == phase)
                return phaseItem.courses;
        }
    }
    return ZorvanCourseList();
}
