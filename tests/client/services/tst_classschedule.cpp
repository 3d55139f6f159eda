// The class schedules: the student's levels, phases, intensive phases, AI and
// other courses and stage tests, the teacher's course list, and the school
// server's demo timetable read the way the course-list call hands it over.

#include "services/ZorvanStudentAiCourse.h"
#include "services/ZorvanStudentClassSchedule.h"
#include "services/ZorvanTeacherClassSchedule.h"
#include "services/ZorvanTeacherCourse.h"

#include <QFile>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Builds the JSON of one lesson. The id is what the tests tell lessons apart by, while course type
// and lesson number stay fixed at 1.
QJsonObject lesson(const QString &id, int level = 1, int phase = 1)
{
    return {
        { "course_id", id }, { "course_type", 1 }, { "level", level }, { "real_unit", phase }, { "lesson", 1 }
    };
}

// Keeps the list order, so one comparison checks content, count and order together.
QStringList ids(const ZorvanCourseList &courses)
{
    QStringList out;
    for (const QSharedPointer<ZorvanCourse> &course : courses)
        out << course->courseId;
    return out;
}

// The schedules take a reply as text, so objects built in code pass through the same parsing as a
// real reply.
QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// One level with two phases of two lessons, one intensive level with one
// phase of one lesson, one AI course and one other course: seven lessons.
QJsonObject sixLessons()
{
    // Phase 2 is the one marked locked, and its lessons carry real_unit 2; phase 1 leaves the flag
    // out.
    const QJsonArray phases {
        QJsonObject { { "phase", 1 },
                      { "phase_id", 11 },
                      { "course_list", QJsonArray { lesson("L1"), lesson("L2") } } },
        QJsonObject { { "phase", 2 },
                      { "phase_id", 12 },
                      { "locked", true },
                      { "course_list", QJsonArray { lesson("L3", 1, 2), lesson("L4", 1, 2) } } },
    };
    // This phase states its own level 4, while the entry around it below says level 0. The
    // difference lets phaseLookups tell which of the two a lookup goes by.
    const QJsonArray intensivePhases { QJsonObject {
        { "level", 4 },
        { "phase", 1 },
        { "phase_topic_en", "Phonics" },
        { "phase_status", 2 },
        { "topic_list", QJsonArray { QJsonObject { { "topic_zh", "甲" }, { "topic_en", "A" } } } },
        { "course_list", QJsonArray { lesson("I1") } } } };
    // Current phase 2 and intensive level 4 differ from the 1 that a new schedule starts with, so
    // a parsed value can be told from a default.
    return {
        { "current_level", 1 },
        { "current_phase", 2 },
        { "current_intensive_level", 4 },
        { "current_intensive_phase", 1 },
        { "ai_status", true },
        { "level_list",
          QJsonArray { QJsonObject { { "level", 1 }, { "level_active", true }, { "phase_list", phases } } } },
        { "intensive_list",
          QJsonArray {
              QJsonObject { { "level", 0 }, { "level_active", true }, { "phase_list", intensivePhases } } } },
        { "ai_list",
          QJsonArray {
              QJsonObject { { "course_id", "A1" }, { "course_type", 15 }, { "course_label", "AI" } } } },
        { "other_course_list", QJsonArray { lesson("O1") } },
        { "StageTestList",
          QJsonArray { QJsonObject { { "id", 3 }, { "name", "Test" }, { "url", "u" }, { "state", 1 } } } },
    };
}

// Gives an empty array when the file can't be opened. SCHOOLSERVER_SEED_DATA must be defined as a
// string literal, since it is joined to the "/" at compile time.
QByteArray readSeed(const QString &name)
{
    QFile file(QStringLiteral(SCHOOLSERVER_SEED_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order declared and calls phaseLookups once for each row
// that phaseLookups_data adds. Each test builds its own schedule, so no state passes from one to
// the next.
class TestClassSchedule : public QObject
{
    Q_OBJECT
private slots:
    void freshStudentSchedule();
    void sixLessonsInOrder();
    void phaseLookups_data();
    void phaseLookups();
    void secondReplyReplacesEverything();
    void notJson();
    void teacherSchedule();
    void demoTimetable();
};

void TestClassSchedule::freshStudentSchedule()
{
    // The object is const, so the getters used here must be callable on a const schedule. The four
    // current values start at 1, unlike the 0 that a parsed reply gives for a missing key.
    const ZorvanStudentClassSchedule schedule;
    QCOMPARE(schedule.GetCurrentLevel(), 1);
    QCOMPARE(schedule.GetCurrentPhase(), 1);
    QCOMPARE(schedule.GetCurrentIntensiveLevel(), 1);
    QCOMPARE(schedule.GetCurrentIntensivePhase(), 1);
    QVERIFY(!schedule.GetAiStatus());
    QVERIFY(schedule.GetCourseList().isEmpty());
    QVERIFY(schedule.GetLevelList().isEmpty());
    QVERIFY(schedule.GetStageTestList().isEmpty());
}

void TestClassSchedule::sixLessonsInOrder()
{
    ZorvanStudentClassSchedule schedule;
    schedule.fromJson(text(sixLessons()));
    // Regular lessons by level and phase, then intensive, AI and other ones.
    QCOMPARE(ids(schedule.GetCourseList()), (QStringList { "L1", "L2", "L3", "L4", "I1", "A1", "O1" }));
    QCOMPARE(schedule.GetCurrentPhase(), 2);
    QCOMPARE(schedule.GetCurrentIntensiveLevel(), 4);
    QVERIFY(schedule.GetAiStatus());

    const QList<ZorvanLevelItem> levels = schedule.GetLevelList();
    QCOMPARE(levels.size(), 1);
    QVERIFY(levels[0].levelActive);
    QCOMPARE(levels[0].phases.size(), 2);
    QVERIFY(levels[0].phases[1].locked);
    QCOMPARE(levels[0].phases[1].phaseId, 12);
    QCOMPARE(levels[0].rawPhaseList.size(), 2);

    const QList<ZorvanLevelNode> intensive = schedule.GetIntensiveList();
    QCOMPARE(intensive.size(), 1);
    // An intensive level leaves phases empty and fills intensivePhases instead, though both kinds
    // arrive under the same phase_list key.
    QVERIFY(intensive[0].phases.isEmpty());
    QCOMPARE(intensive[0].intensivePhases.size(), 1);
    const ZorvanIntensivePhaseItem phase = intensive[0].intensivePhases[0];
    QCOMPARE(phase.level, 4);
    QCOMPARE(phase.phaseTopicEn, QString("Phonics"));
    QCOMPARE(phase.phaseStatus, 2);
    QCOMPARE(phase.topics.size(), 1);
    QCOMPARE(phase.topics[0].topicZh, QString::fromUtf8("甲"));

    // Lessons are student courses, AI courses their own variant; the lists
    // handed out share the schedule's course objects.
    QVERIFY(dynamic_cast<ZorvanStudentCourse *>(schedule.GetCourseList()[0].data()));
    auto ai = schedule.GetAiCourseList();
    QVERIFY(dynamic_cast<ZorvanStudentAiCourse *>(ai[0].data()));
    QCOMPARE(static_cast<ZorvanStudentAiCourse *>(ai[0].data())->courseLabel, QString("AI"));
    // Index 5 follows the four regular lessons and I1. Comparing raw pointers proves that both
    // lists hold the same object and not equal copies.
    QCOMPARE(schedule.GetCourseList()[5].data(), ai[0].data());

    const QList<ZorvanStageTest> tests = schedule.GetStageTestList();
    QCOMPARE(tests.size(), 1);
    QCOMPARE(tests[0].id, 3);
    QCOMPARE(tests[0].state, 1);
    QCOMPARE(tests[0].name, QString("Test"));
    // The address is read through raw, which keeps the element's own JSON beside the parsed
    // members.
    QCOMPARE(tests[0].raw.value("url").toString(), QString("u"));
}

// The rows run against sixLessons plus two levels, both numbered 2, that phaseLookups appends. The
// first has phase 1 with F1; the second has phase 1 with S1 and phase 5 with S5.
void TestClassSchedule::phaseLookups_data()
{
    QTest::addColumn<bool>("intensive");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("phase");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("level 1 phase 2") << false << 1 << 2 << QStringList { "L3", "L4" };
    QTest::newRow("phase that does not exist") << false << 1 << 3 << QStringList();
    QTest::newRow("level that does not exist") << false << 7 << 1 << QStringList();
    QTest::newRow("first of two levels of one number") << false << 2 << 1 << QStringList { "F1" };
    // Phase 5 exists in the second level 2 alone. The lookup stops at the first level with a
    // matching number, so S5 isn't found and the result is empty.
    QTest::newRow("first level only, even without the phase") << false << 2 << 5 << QStringList();
    QTest::newRow("intensive by the phase's own level") << true << 4 << 1 << QStringList { "I1" };
    // Level 0 is the number of the entry around the intensive phase, and the lookup doesn't go by
    // it.
    QTest::newRow("not by the enclosing level") << true << 0 << 1 << QStringList();
}

void TestClassSchedule::phaseLookups()
{
    QFETCH(bool, intensive);
    QFETCH(int, level);
    QFETCH(int, phase);
    QFETCH(QStringList, expected);
    QJsonObject reply = sixLessons();
    // Qt's JSON values are copies, so the array has to be taken out, extended and inserted again
    // for the reply to hold the new levels.
    QJsonArray levels = reply.value("level_list").toArray();
    levels.append(
        QJsonObject { { "level", 2 },
                      { "phase_list",
                        QJsonArray { QJsonObject { { "phase", 1 },
                                                   { "course_list", QJsonArray { lesson("F1", 2) } } } } } });
    levels.append(QJsonObject {
        { "level", 2 },
        { "phase_list",
          QJsonArray {
              QJsonObject { { "phase", 1 }, { "course_list", QJsonArray { lesson("S1", 2) } } },
              QJsonObject { { "phase", 5 }, { "course_list", QJsonArray { lesson("S5", 2) } } } } } });
    reply.insert("level_list", levels);
    ZorvanStudentClassSchedule schedule;
    schedule.fromJson(text(reply));
    // Both lookups take the same two numbers, but the intensive one matches the level stated by
    // the phase and the regular one that of the level entry.
    const ZorvanCourseList found = intensive ? schedule.GetIntensivePhaseCourseList(level, phase)
                                             : schedule.GetPhaseCourseList(level, phase);
    QCOMPARE(ids(found), expected);
}

// A reply replaces the whole schedule and isn't merged into it: keys it lacks fall back to 0,
// false or an empty list instead of keeping their earlier values.
void TestClassSchedule::secondReplyReplacesEverything()
{
    ZorvanStudentClassSchedule schedule;
    schedule.fromJson(text(sixLessons()));
    // The copied list holds shared pointers, so it keeps the seven lessons alive after the
    // schedule drops them.
    const ZorvanCourseList kept = schedule.GetCourseList();
    schedule.fromJson(
        text(QJsonObject { { "current_phase", 3 }, { "other_course_list", QJsonArray { lesson("O2") } } }));
    QCOMPARE(schedule.GetCurrentLevel(), 0); // missing: 0, not the default 1
    QCOMPARE(schedule.GetCurrentPhase(), 3);
    QVERIFY(!schedule.GetAiStatus());
    QVERIFY(schedule.GetAiCourseList().isEmpty());
    QVERIFY(schedule.GetLevelList().isEmpty());
    QVERIFY(schedule.GetStageTestList().isEmpty());
    QCOMPARE(ids(schedule.GetCourseList()), QStringList { "O2" });
    // Lessons of the earlier reply live on with whoever holds them.
    QCOMPARE(kept.size(), 7);
    QCOMPARE(kept[0]->courseId, QString("L1"));
}

void TestClassSchedule::notJson()
{
    ZorvanStudentClassSchedule schedule;
    schedule.fromJson(text(sixLessons()));
    // Truncated text fails to parse as a whole, so the readable current_level 3 isn't used either.
    // The values drop to 0 rather than staying as the reply before set them.
    schedule.fromJson("{\"current_level\": 3,");
    QCOMPARE(schedule.GetCurrentLevel(), 0);
    QCOMPARE(schedule.GetCurrentPhase(), 0);
    QCOMPARE(schedule.GetCurrentIntensiveLevel(), 0);
    QCOMPARE(schedule.GetCurrentIntensivePhase(), 0);
    QVERIFY(schedule.GetCourseList().isEmpty());

    // Lists and elements of the wrong JSON type.
    schedule.fromJson(R"({"level_list":{"level":1},"ai_list":"x","intensive_list":[3,{"phase_list":7}],
                          "other_course_list":[null,"y"],"StageTestList":[{"id":"1","name":2}]})");
    QVERIFY(schedule.GetLevelList().isEmpty());
    // Elements of the wrong type become empty entries and aren't skipped: the number 3 and the
    // object with a numeric phase_list give two levels.
    QCOMPARE(schedule.GetIntensiveList().size(), 2);
    QVERIFY(schedule.GetIntensiveList()[1].intensivePhases.isEmpty());
    QCOMPARE(schedule.GetOtherCourseList().size(), 2);
    // null and "y" likewise become courses with an empty id, so positions in the list still match
    // the reply.
    QCOMPARE(schedule.GetOtherCourseList()[0]->courseId, QString());
    // Nothing is converted between JSON types: the string "1" isn't read as the id 1, nor the
    // number 2 as a name.
    QCOMPARE(schedule.GetStageTestList()[0].id, 0);
    QCOMPARE(schedule.GetStageTestList()[0].name, QString());
}

void TestClassSchedule::teacherSchedule()
{
    ZorvanTeacherClassSchedule schedule;
    // The teacher value is JSON text inside a JSON string and needs a second parse, while
    // student_list is a plain array.
    schedule.fromJson(R"({"courses":[{"course_id":"T1","teacher":"{\"teacher_id\":5}",
                                      "student_list":[{"student_id":9}]},{"course_id":"T2"}]})");
    const ZorvanCourseList courses = schedule.GetCourseList();
    QCOMPARE(ids(courses), (QStringList { "T1", "T2" }));
    // dynamic_cast gives null for another course type, and the check below then ends the test
    // before the pointer is used.
    auto first = dynamic_cast<ZorvanTeacherCourse *>(courses[0].data());
    QVERIFY(first);
    QCOMPARE(first->teacher.id, 5);
    QCOMPARE(first->students.size(), 1);
    QCOMPARE(first->students[0].id, 9);

    schedule.fromJson("{}");
    QVERIFY(schedule.GetCourseList().isEmpty());
}

void TestClassSchedule::demoTimetable()
{
    // The server's course list and stage tests, merged as the course-list
    // call does: the intensive phases wrapped as one level 0.
    QJsonObject reply = QJsonDocument::fromJson(readSeed("timetable.json")).object();
    const QJsonObject stageTests = QJsonDocument::fromJson(readSeed("stagetests.json")).object();
    // A seed file that can't be read or parsed gives an empty object. Stopping here tells that
    // case apart from a wrong timetable.
    QVERIFY(!reply.isEmpty());
    QVERIFY(!stageTests.isEmpty());
    // isDouble is true for a JSON number and false for a missing key, so this checks both presence
    // and type.
    QVERIFY(reply.value("current_timestamp").isDouble());
    QVERIFY(reply.value("prepare_time_before_class_start").isDouble());
    // The argument reads the old intensive_list before insert replaces it, so the phases survive
    // when the wrapping level takes over their key.
    reply.insert("intensive_list",
                 QJsonArray { QJsonObject { { "level", 0 },
                                            { "level_active", true },
                                            { "phase_list", reply.value("intensive_list") } } });
    reply.insert("StageTestList", stageTests.value("StageTestList"));

    ZorvanStudentClassSchedule schedule;
    schedule.fromJson(text(reply));
    QCOMPARE(schedule.GetCurrentLevel(), 1);
    QCOMPARE(schedule.GetCurrentPhase(), 2);
    QVERIFY(schedule.GetAiStatus());
    QCOMPARE(schedule.GetLevelList().size(), 2);
    QCOMPARE(schedule.GetLevelList()[0].phases.size(), 3);
    QCOMPARE(schedule.GetStageTestList().size(), 2);
    QCOMPARE(schedule.GetIntensiveList().size(), 1);
    QCOMPARE(schedule.GetIntensiveList()[0].intensivePhases.size(), 2);
    QCOMPARE(schedule.GetIntensiveList()[0].intensivePhases[0].topics.size(), 2);
    // The level 1 asked for is the phase's own; the wrapper added above has level 0.
    QCOMPARE(schedule.GetIntensivePhaseCourseList(1, 1).size(), 1);

    // The demo lesson: next class, ten minutes after the server's clock.
    const ZorvanCourseList phase = schedule.GetPhaseCourseList(1, 2);
    QCOMPARE(phase.size(), 4);
    // staticCast doesn't check the type. It relies on lessons being ZorvanStudentCourse objects,
    // which sixLessonsInOrder verifies.
    const auto demo = phase[0].staticCast<ZorvanStudentCourse>();
    QCOMPARE(demo->courseId, QString("cls-1001"));
    QCOMPARE(demo->courseTypeDesc, QString("1-2-3"));
    // The expected gap is 600000 milliseconds. The timestamp passes through a double, which holds
    // whole numbers of this size exactly, so the subtraction is exact too.
    QCOMPARE(demo->startTime - qint64(reply.value("current_timestamp").toDouble()), qint64(10 * 60 * 1000));
    QVERIFY(demo->endTime > demo->startTime);
    QVERIFY(phase[1].staticCast<ZorvanStudentCourse>()->locked);

    const ZorvanCourseList all = schedule.GetCourseList();
    // Main 3 + 4, intensive 1 + 1, AI 2, other 1.
    QCOMPARE(all.size(), 7 + 2 + 2 + 1);
    // The nine main and intensive lessons take indexes 0 to 8, the AI courses 9 and 10, and the
    // other course 11.
    QCOMPARE(all[9]->courseType, 15);
    QCOMPARE(all[10]->courseType, 15);
    QCOMPARE(all[11]->courseTypeDesc, QString("Open class"));
    // A lesson without times keeps them 0.
    QCOMPARE(phase[3]->startTime, qint64(0));
    QCOMPARE(phase[3]->endTime, qint64(0));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestClassSchedule)
#include "tst_classschedule.moc"
