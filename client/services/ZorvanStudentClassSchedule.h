#pragma once

#include "services/ZorvanClassSchedule.h"
#include "services/ZorvanScheduleItems.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The student's timetable: current level and phase, the regular and the
// intensive levels with their lessons, AI courses, other courses and stage
// tests. Accessors return copies; course lists share the course objects.
class ZorvanStudentClassSchedule : public ZorvanClassSchedule
{
public:
    void fromJson(const QString &text) override;
    // Regular lessons by level and phase, then intensive, AI and other ones.
    ZorvanCourseList GetCourseList() const override;

    int GetCurrentLevel() const { return m_currentLevel; }
    int GetCurrentPhase() const { return m_currentPhase; }
    int GetCurrentIntensiveLevel() const { return m_currentIntensiveLevel; }
    int GetCurrentIntensivePhase() const { return m_currentIntensivePhase; }
    bool GetAiStatus() const { return m_aiStatus; }
    QList<ZorvanLevelItem> GetLevelList() const { return m_levels; }
    QList<ZorvanLevelNode> GetIntensiveList() const { return m_intensiveLevels; }
    ZorvanCourseList GetAiCourseList() const { return m_aiCourses; }
    ZorvanCourseList GetOtherCourseList() const { return m_otherCourses; }
    QList<ZorvanStageTest> GetStageTestList() const { return m_stageTests; }
    QJsonObject GetRawReply() const { return m_rawReply; }

    // Lessons of the first phase numbered `phase` in the first level numbered
    // `level`; empty when none matches.
    ZorvanCourseList GetPhaseCourseList(int level, int phase) const;
    // Lessons of the first intensive phase whose own level and phase match.
    ZorvanCourseList GetIntensivePhaseCourseList(int level, int phase) const;

private:
    // The defaults hold only until the first reply.
    int m_currentLevel = 1;
    int m_currentPhase = 1;
    int m_currentIntensiveLevel = 1;
    int m_currentIntensivePhase = 1;
    bool m_aiStatus = false;
    QList<ZorvanLevelItem> m_levels;
    QList<ZorvanLevelNode> m_intensiveLevels;
    ZorvanCourseList m_aiCourses;
    ZorvanCourseList m_otherCourses;
    QList<ZorvanStageTest> m_stageTests;
    QJsonObject m_rawReply;
    QJsonArray m_rawLevelList;
    QJsonArray m_rawIntensiveList;
    QJsonArray m_rawAiList;
    QJsonArray m_rawOtherList;
    QJsonArray m_rawStageTestList;
};
