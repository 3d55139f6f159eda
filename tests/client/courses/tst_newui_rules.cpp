// The rules of the course screens, as functions of their script files run in
// a QML engine: lesson card states and counters, the train position and
// arrows, the drive-in, stage cards, the stage-test train, the AI dates and
// badges, the lock texts and the stage-status answer.
#include "ProgramCopy.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
#include "common/CConfigManager.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {
// Milliseconds since the epoch, the fixed point the lesson and stage card tables count from. The
// tested functions receive "now" as an argument, so no row depends on the real clock.
constexpr qint64 kStart = 1767254400000LL; // a class start
constexpr qint64 kMinute = 60000;
// Passed to the script functions as an argument. The card counts as open from exactly this long
// before the start.
constexpr qint64 kPrepare = 30 * kMinute;
// Built from local date and time, because the AI rows compare local calendar days. Mid-June keeps
// "yesterday" inside the same year, so only the row of an earlier year may show a year.
const qint64 kMidYear = QDateTime(QDate(2026, 6, 15), QTime(10, 0)).toMSecsSinceEpoch();

// Builds the lesson map the script functions read. Zero times stand for a lesson without a
// schedule, and an empty topic for one whose topic is not set.
QVariantMap lesson(const QString &topic, qint64 start, qint64 end)
{
    // JavaScript numbers are doubles. Millisecond times of about 1.8e12 lie far below 2^53, so the
    // conversion is exact and the one-millisecond boundary rows stay meaningful.
    return { { "topic", topic }, { "class_start_time", double(start) }, { "class_end_time", double(end) } };
}
} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, and QFETCH reads
// the columns by name, so names and types must agree in both. All slots share one engine and reach
// the scripts through js(). Apart from the drive-in slot, which depends on what CConfigManager
// remembers, the expectations follow from the arguments alone.
class TestNewUiRules : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // One wrapper object per script file, keyed by the bare file name and filled by js() on first
    // use. The map owns the objects through raw pointers.
    QHash<QString, QObject *> m_scripts;

    // Calls `function` of qrc:/qml/NewUi/<file>.js with `args`.
    QVariant js(const QString &file, const QString &function, const QVariantList &args = {})
    {
        // A reference into the hash, so the assignment below stores the new wrapper in the cache.
        // Nothing may insert into m_scripts while it is in use, since a rehash could invalidate
        // it.
        QObject *&script = m_scripts[file];
        if (!script) {
            QQmlComponent component(&m_engine);
            // C++ cannot call a function of an imported script directly, so a small QML object
            // does it: the script is imported as Api, the function is looked up by name, and
            // apply() spreads the list into separate arguments. The URL only names this inline
            // document; the script import is absolute.
            component.setData(
                QStringLiteral(
                    "import QtQml 2.0\nimport \"qrc:/qml/NewUi/%1.js\" as Api\n"
                    "QtObject { function call(name, args) { return Api[name].apply(null, args) } }")
                    .arg(file)
                    .toUtf8(),
                QUrl("qrc:/rules.qml"));
            // create() without a context uses the root context of the engine, where initTestCase()
            // has set ConfigMgr. The caller owns the returned object.
            script = component.create();
            // A script that does not load leaves null in the cache, so the next call tries again.
            // The caller gets an invalid QVariant, and the warning carries the QML error.
            if (!script) {
                qWarning() << component.errorString();
                return QVariant();
            }
        }
        QVariant result;
        // Untyped QML functions appear to the meta-object system with QVariant parameters and a
        // QVariant result, so each argument must be passed as exactly that type or the method is
        // not found. The list is wrapped into a single QVariant to arrive as the one parameter
        // "args".
        QMetaObject::invokeMethod(script, "call", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, function),
                                  Q_ARG(QVariant, QVariant(args)));
        // Script arrays and objects can come back wrapped in a QJSValue. Unwrapping turns them
        // into QVariantList and QVariantMap, which the toList() and toMap() calls of the tests
        // need.
        if (result.userType() == qMetaTypeId<QJSValue>())
            result = result.value<QJSValue>().toVariant();
        return result;
    }

private slots:
    void initTestCase()
    {
        // Must come before the first js() call, as the wrapper imports its script from qrc.
        initTovrelQmlResources();
        m_engine.rootContext()->setContextProperty("ConfigMgr", CConfigManager::GetInstance());
    }

    // Runs after the last test, while m_engine still exists; the wrappers must not outlive their
    // engine.
    void cleanupTestCase() { qDeleteAll(m_scripts); }

    void lessonCardState_data()
    {
        QTest::addColumn<QVariantMap>("course");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("state");
        const qint64 end = kStart + 25 * kMinute;
        const QVariantMap c = lesson("Colours", kStart, end);
        // Both ends of the open period are inclusive: 30 minutes before the start and the end
        // itself give 4, while one millisecond outside gives 3 before and 5 after.
        QTest::newRow("S-P-1") << c << kStart - kPrepare - 1 << 3;
        QTest::newRow("S-P") << c << kStart - kPrepare << 4;
        QTest::newRow("S") << c << kStart << 4;
        QTest::newRow("E") << c << end << 4;
        QTest::newRow("E+1") << c << end + 1 << 5;
        // A missing topic outranks the clock: the state is 1 both ahead of the window and during
        // class.
        QTest::newRow("no topic") << lesson("", kStart, end) << kStart - kPrepare - 1 << 1;
        QTest::newRow("no topic, in class") << lesson("", kStart, end) << kStart << 1;
        // Zero times outrank everything in these rows. With an end of 0 alone, a plain comparison
        // would call the lesson finished (5), but 0 is expected.
        QTest::newRow("zero times") << lesson("Colours", 0, 0) << kStart << 0;
        QTest::newRow("zero end") << lesson("Colours", kStart, 0) << kStart << 0;
    }

    void lessonCardState()
    {
        QFETCH(QVariantMap, course);
        QFETCH(qint64, now);
        QFETCH(int, state);
        QCOMPARE(js("MainCourseApi", "courseState", { course, double(now), double(kPrepare) }).toInt(),
                 state);
        // The rows reach states 0, 1, 3, 4 and 5. The timer may stop only without a schedule (0)
        // or after the end (5); in the others it has to go on.
        QCOMPARE(js("MainCourseApi", "timerStops", { state }).toBool(), state == 0 || state == 5);
    }

    void lessonCardTexts_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("counter");
        // Before the start the counter runs down to it, afterwards it counts the time since. The
        // title changes with the direction.
        QTest::newRow("25 min before") << kStart - 25 * kMinute << "即将上课"
                                       << "25:00";
        // 70 minutes are 1:10:00. The counter has only minutes and seconds, so it shows 10:00.
        QTest::newRow("70 min in: hours dropped") << kStart + 70 * kMinute << "上课中"
                                                  << "10:00";
        // Part seconds are cut off: 59.999 s stays 00:59. The stage card rounds instead, see
        // stageCard_data().
        QTest::newRow("59 999 ms in") << kStart + 59999 << "上课中"
                                      << "00:59";
    }

    void lessonCardTexts()
    {
        QFETCH(qint64, now);
        QFETCH(QString, title);
        QFETCH(QString, counter);
        // A class of 100 minutes, so that the row 70 minutes in is still state 4.
        const QVariantMap c = lesson("Colours", kStart, kStart + 100 * kMinute);
        QCOMPARE(js("MainCourseApi", "courseState", { c, double(now), double(kPrepare) }).toInt(), 4);
        QCOMPARE(js("MainCourseApi", "enterTitle", { c, double(now) }).toString(), title);
        QCOMPARE(js("MainCourseApi", "enterCounter", { c, double(now) }).toString(), counter);
        // The expected text is formatted in local time too, so the check holds in any time zone.
        QCOMPARE(js("MainCourseApi", "startText", { c }).toString(),
                 QDateTime::fromMSecsSinceEpoch(kStart).toString("MM/dd hh:mm"));
    }

    void finishedCard_data()
    {
        QTest::addColumn<bool>("evaluated");
        QTest::addColumn<bool>("certificate");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("intensivePicture");
        QTest::newRow("not evaluated") << false << false << true << "去评价"
                                       << "NewUi/intensiveDetailListView/classStateReviewEvaluate.png";
        // The text depends on the evaluation alone, so it is already the certificate wording here
        // although the entry is hidden. The entry shows when the lesson is not evaluated or there
        // is a certificate.
        QTest::newRow("evaluated") << true << false << false << "老师资质"
                                   << "NewUi/intensiveDetailListView/classStateReview.png";
        QTest::newRow("evaluated, certificate")
            << true << true << true << "老师资质"
            << "NewUi/intensiveDetailListView/classStateReviewEvaluate.png";
    }

    void finishedCard()
    {
        QFETCH(bool, evaluated);
        QFETCH(bool, certificate);
        QFETCH(bool, entry);
        QFETCH(QString, text);
        QFETCH(QString, intensivePicture);
        QCOMPARE(js("MainCourseApi", "evaluateShown", { evaluated, certificate }).toBool(), entry);
        QCOMPARE(js("MainCourseApi", "evaluateText", { evaluated }).toString(), text);
        // State 5 is a finished lesson. With true as second argument the picture follows the
        // entry: the Evaluate variant appears exactly in the rows where the entry is shown.
        QCOMPARE(js("MainCourseApi", "statePicture", { 5, true, evaluated, certificate }).toString(),
                 intensivePicture);
        // With false, neither the evaluation nor the certificate changes the picture.
        QCOMPARE(js("MainCourseApi", "statePicture", { 5, false, evaluated, certificate }).toString(),
                 QString("NewUi/mainDetailListView/classStateReview.png"));
    }

    void trainPosition_data()
    {
        QTest::addColumn<QVariantList>("lessons");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("start");
        const qint64 now = kStart;
        // Places a lesson in minutes relative to now. An end of 0 minutes means "no end time", not
        // "ends now".
        auto at = [now](int startMin, int endMin) {
            return QVariant(lesson("L", now + startMin * kMinute, endMin ? now + endMin * kMinute : 0));
        };
        const QVariantList past { at(-300, -275), at(-200, -175), at(-100, -75), at(-50, -25) };
        // At 1920 the engine and two cars fit (617 + 2 * 535 = 1687) but a third does not (2222).
        // Starting at 2 therefore shows lessons 2 and 3, with the active one at the end.
        QTest::newRow("none matches: the last") << past << 3 << 1920 << 2;
        // The second lesson starts in 20 minutes, inside the 30-minute window, and is taken ahead
        // of the later one.
        QTest::newRow("in the prepare window")
            << QVariantList { at(-300, -275), at(20, 45), at(200, 225) } << 1 << 1920 << 0;
        // List order decides: the unscheduled lesson at index 2 is taken although the one at index
        // 3 is already in its prepare window.
        QTest::newRow("first unscheduled")
            << QVariantList { at(-300, -275), at(-200, -175), QVariant(lesson("L", 0, 0)), at(20, 45) } << 2
            << 1920 << 1;
        // All four cars fit, 617 + 4 * 535 = 2757 of 3000, so the train stays at its beginning.
        QTest::newRow("wide window: from the first") << past << 3 << 3000 << 0;
        QTest::newRow("empty") << QVariantList() << 0 << 1920 << 0;
    }

    void trainPosition()
    {
        QFETCH(QVariantList, lessons);
        QFETCH(int, active);
        QFETCH(int, width);
        QFETCH(int, start);
        // Only whole cars count: 1920 / 535 is about 3.6, giving 3. The map has no engine here, so
        // its width takes no part.
        const QVariant main
            = js("MainDetailListViewApi", "showCount", { 1920, 1, QVariantMap { { "car", 535 } } });
        QCOMPARE(main.toInt(), 3);
        QCOMPARE(
            js("MainDetailListViewApi", "activeIndex", { lessons, double(kStart), double(kPrepare) }).toInt(),
            active);
        const QVariantMap train { { "engine", 617 }, { "car", 535 }, { "tail", 0 } };
        // Fed with the expected index. It equals the computed one at this point, because QCOMPARE
        // leaves the function on a mismatch.
        QCOMPARE(js("MainDetailListViewApi", "startIndex", { active, width, 1, train }).toInt(), start);
    }

    void trainArrows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("left");
        // Five lessons, a window narrower than the engine and two cars.
        QTest::newRow("index 3 of 5: one step to the last") << 3 << 5 << 1600 << 1 << 3;
        // A click moves at most 3 cars. From index 0 four lessons lie ahead, yet the step is 3;
        // from index 3 only one is left, so it is 1.
        QTest::newRow("index 0 of 5") << 0 << 5 << 1600 << 3 << 0;
        QTest::newRow("index 1 of 5") << 1 << 5 << 1600 << 3 << 1;
        // To the left the same limit of 3 holds, even with four lessons before this one.
        QTest::newRow("index 4 of 5: fits") << 4 << 5 << 1600 << 0 << 3;
        // 617 + 2 * 535 = 1687 fits into 1920, so there is nothing to scroll to.
        QTest::newRow("all fit") << 0 << 2 << 1920 << 0 << 0;
    }

    void trainArrows()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(int, right);
        QFETCH(int, left);
        const QVariantMap train { { "engine", 617 }, { "car", 535 }, { "tail", 0 } };
        QCOMPARE(js("MainDetailListViewApi", "rightSteps", { index, count, width, 1, train }).toInt(), right);
        QCOMPARE(js("MainDetailListViewApi", "leftSteps", { index }).toInt(), left);
    }

    void driveInAtTheFirstOpeningOnly()
    {
        // The order of the calls matters: this one has to meet stage "1-2" unmarked in the
        // configuration object, and it leaves the mark that the second call finds.
        const QVariantMap first
            = js("MainDetailListViewApi", "placement",
                 { QVariant::fromValue<QObject *>(CConfigManager::GetInstance()), "1-2", 3, 2 })
                  .toMap();
        QCOMPARE(first.value("driveIn").toBool(), true);
        QCOMPARE(first.value("from").toInt(), 1);
        QCOMPARE(first.value("to").toInt(), 3);
        // placement() itself records the stage; the test never sets the mark.
        QVERIFY(CConfigManager::GetInstance()->GetStageAnimation("1-2"));
        const QVariantMap second
            = js("MainDetailListViewApi", "placement",
                 { QVariant::fromValue<QObject *>(CConfigManager::GetInstance()), "1-2", 3, 2 })
                  .toMap();
        // With the same arguments the train now begins at its target, 3, instead of travelling
        // there from 1.
        QCOMPARE(second.value("driveIn").toBool(), false);
        QCOMPARE(second.value("from").toInt(), 3);
        // Another stage drives in on its own first opening.
        QVERIFY(js("MainDetailListViewApi", "placement",
                   { QVariant::fromValue<QObject *>(CConfigManager::GetInstance()), "1-3", 0, 3 })
                    .toMap()
                    .value("driveIn")
                    .toBool());
    }

    void stageCard_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<QString>("text");
        // One second ahead of the prepare window, so the card gives the date and time rather than
        // a countdown.
        QTest::newRow("beyond the prepare time") << kStart - kPrepare
                - 1000 << "即将开始 " + QDateTime::fromMSecsSinceEpoch(kStart).toString("MM/dd hh:mm");
        // 125000 ms are 125 s, shown as 02:05.
        QTest::newRow("before the class") << kStart - 125000 << "距离上课还有 02:05";
        // 65.6 s round to 66 s, hence 01:06; cutting off would give 01:05.
        QTest::newRow("in class, rounded") << kStart + 65600 << "上课中 01:06";
    }

    void stageCard()
    {
        QFETCH(qint64, now);
        QFETCH(QString, text);
        // Colours stands last on purpose, so taking the first match in the list would fail. Done
        // has ended at every tested time, the lesson without a topic is passed over although it
        // starts earlier, and Later starts after Colours.
        const QVariantList lessons { lesson("Done", kStart - 100 * kMinute, kStart - 75 * kMinute),
                                     lesson("", kStart - 10 * kMinute, kStart + 10 * kMinute),
                                     lesson("Later", kStart + 60 * kMinute, kStart + 85 * kMinute),
                                     lesson("Colours", kStart, kStart + 25 * kMinute) };
        const QVariantMap chosen = js("MainStageCardApi", "chosenLesson", { lessons, double(now) }).toMap();
        QCOMPARE(chosen.value("topic").toString(), QString("Colours"));
        QCOMPARE(js("MainStageCardApi", "cardText", { chosen, double(now), double(kPrepare) }).toString(),
                 text);
        // Nothing ahead: hidden, the default card on the current stage only.
        QVERIFY(js("MainStageCardApi", "chosenLesson", { QVariantList { lessons.first() }, double(now) })
                    .isNull());
        // The pair after the lesson is compared with the last pair: 1, 2 against 1, 2 is the
        // current stage, while 1, 1 against 1, 2 is not.
        QCOMPARE(js("MainStageCardApi", "showsDefaultCard", { QVariant(), 1, 2, 1, 2 }).toBool(), true);
        QCOMPARE(js("MainStageCardApi", "showsDefaultCard", { QVariant(), 1, 1, 1, 2 }).toBool(), false);
    }

    void stageTestTrain_data()
    {
        QTest::addColumn<QVariantList>("current");
        QTest::addColumn<int>("start");
        // The train starts one test before the current one, but never below 0: index 4 gives 3,
        // index 0 gives 0.
        QTest::newRow("only the first current") << QVariantList { 1, 0, 0, 0, 0, 0 } << 0;
        QTest::newRow("the fifth current") << QVariantList { 0, 0, 0, 0, 1, 0 } << 3;
        QTest::newRow("none current") << QVariantList { 0, 0, 0 } << 0;
        QTest::newRow("the last of two marked wins") << QVariantList { 0, 1, 0, 1 } << 2;
    }

    void stageTestTrain()
    {
        QFETCH(QVariantList, current);
        QFETCH(int, start);
        QVariantList tests;
        // tests.size() is the index of the entry being added, so the types alternate 0, 1, 0, 1
        // from the first test on.
        for (const QVariant &c : current)
            tests << QVariantMap { { "current", c }, { "type", tests.size() % 2 } };
        QCOMPARE(js("StageTestListViewApi", "startIndex", { QVariant(tests) }).toInt(), start);
        // Type 0 is 540 wide and type 1 is 580. With alternating types, an odd count has one more
        // of type 0: three tests give 2 * 540 + 580 = 1660.
        QCOMPARE(js("StageTestListViewApi", "listWidth", { QVariant(tests) }).toInt(),
                 (current.size() + 1) / 2 * 540 + current.size() / 2 * 580);
        // The three results fit a train that ends with two tests in view: of 6 the last start is
        // 4, so 3 leaves one step and 4 none, while the four steps left from 0 are limited to 3.
        QCOMPARE(js("StageTestListViewApi", "rightSteps", { 0, 6 }).toInt(), 3);
        QCOMPARE(js("StageTestListViewApi", "rightSteps", { 3, 6 }).toInt(), 1);
        QCOMPARE(js("StageTestListViewApi", "rightSteps", { 4, 6 }).toInt(), 0);
        QCOMPARE(js("StageTestListViewApi", "leftSteps", { 2 }).toInt(), 2);
    }

    void stageTestPictures_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("grade");
        QTest::newRow("stage test to take") << 0 << 0 << ""
                                            << "NewUi/stageTestListView/stage_bg_test.png"
                                            << "";
        // States 1 and 2 both count as taken. The type selects the stage or level picture set, and
        // the grade letter enters the file name in lower case.
        QTest::newRow("level test taken, A") << 1 << 2 << "A"
                                             << "NewUi/stageTestListView/level_bg_res.png"
                                             << "NewUi/stageTestListView/level_res_a.png";
        QTest::newRow("stage test taken, S") << 0 << 1 << "S"
                                             << "NewUi/stageTestListView/stage_bg_res.png"
                                             << "NewUi/stageTestListView/stage_res_s.png";
        // A taken test without a result keeps the taken background but gets an empty grade path,
        // not a file name with the letter missing.
        QTest::newRow("taken, no result") << 0 << 1 << ""
                                          << "NewUi/stageTestListView/stage_bg_res.png"
                                          << "";
    }

    void stageTestPictures()
    {
        QFETCH(int, type);
        QFETCH(int, state);
        QFETCH(QString, result);
        QFETCH(QString, background);
        QFETCH(QString, grade);
        QCOMPARE(js("StageTestListViewApi", "backgroundPicture", { type, state }).toString(), background);
        QCOMPARE(js("StageTestListViewApi", "gradePicture", { type, state, result }).toString(), grade);
    }

    void aiDateAndBadges_data()
    {
        QTest::addColumn<qint64>("unlock");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("over");
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(kMidYear);
        // Half past midnight against a "now" of 10:00: what counts is the calendar day, not the
        // hours between.
        const qint64 todayEarly = QDateTime(now.date(), QTime(0, 30)).toMSecsSinceEpoch();
        const qint64 yearAgo = QDateTime(now.date().addYears(-1), QTime(9, 0)).toMSecsSinceEpoch();
        const qint64 yesterday = QDateTime(now.date().addDays(-1), QTime(9, 0)).toMSecsSinceEpoch();
        QTest::newRow("open today") << todayEarly << 0 << now.toString("MM-dd") << true << false;
        QTest::newRow("open since yesterday")
            << yesterday << 0 << now.date().addDays(-1).toString("MM-dd") << false << false;
        // Month and day equal today's, so a comparison without the year would wrongly show the
        // badge. The differing year also brings the long date form.
        QTest::newRow("same day of an earlier year")
            << yearAgo << 0 << now.date().addYears(-1).toString("yyyy-MM-dd") << false << false;
        // Status 1 suppresses the today badge even on the day of unlocking; the finished badge
        // takes its place.
        QTest::newRow("finished today") << todayEarly << 1 << now.toString("MM-dd") << false << true;
    }

    void aiDateAndBadges()
    {
        QFETCH(qint64, unlock);
        QFETCH(int, status);
        QFETCH(QString, date);
        QFETCH(bool, today);
        QFETCH(bool, over);
        QCOMPARE(js("AiDetailListViewApi", "dateText", { double(unlock), double(kMidYear) }).toString(),
                 date);
        QCOMPARE(
            js("AiDetailListViewApi", "openToday", { status, double(unlock), double(kMidYear) }).toBool(),
            today);
        QCOMPARE(js("AiDetailListViewApi", "finished", { status }).toBool(), over);
        QCOMPARE(js("AiDetailListViewApi", "reviewEnabled", { status }).toBool(), over);
    }

    void lockTexts_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("text");
        // Shown for islands before the current position: too easy for the child. The other text
        // asks the child to keep learning to get there.
        const QString easy = "这个岛对宝贝来说太简单啦~";
        const QString later = "坚持学习，就可以在这个岛屿上探索啦~";
        // The level is compared before the stage. Against the current 2, 2 this one is lower
        // despite its stage 5, and level 3, stage 1 is higher despite its low stage.
        QTest::newRow("lower level") << 1 << 5 << easy;
        QTest::newRow("same level, lower stage") << 2 << 1 << easy;
        // The current stage itself belongs to the "later" side; only what lies strictly before it
        // is too easy.
        QTest::newRow("the current stage") << 2 << 2 << later;
        QTest::newRow("after the current") << 2 << 3 << later;
        QTest::newRow("higher level") << 3 << 1 << later;
    }

    void lockTexts()
    {
        QFETCH(int, level);
        QFETCH(int, stage);
        QFETCH(QString, text);
        QCOMPARE(js("MainLevelListViewApi", "lockText", { level, stage, 2, 2 }).toString(), text);
        // The flag alone decides between opening the reservation view and a toast; level and stage
        // are not passed.
        QCOMPARE(js("MainLevelListViewApi", "lockAction", { true }).toString(), QString("ReserveClassView"));
        QCOMPARE(js("MainLevelListViewApi", "lockAction", { false }).toString(), QString("toast"));
    }

    void stageLayout()
    {
        // Few stages are drawn larger and many smaller. A count of 8, beyond the seven walked
        // through below, gets plain 1.
        const QList<QPair<int, double>> scales { { 1, 1.1 },  { 2, 1.1 }, { 3, 1 },    { 4, 1 },
                                                 { 5, 0.92 }, { 6, 0.8 }, { 7, 0.75 }, { 8, 1 } };
        for (const auto &s : scales)
            QCOMPARE(js("MainLevelListViewApi", "stageScale", { s.first }).toDouble(), s.second);
        // The arguments are level, number of stages on it, and stage; the result is a pair of
        // coordinates. The position depends on all three, so a level needs a set of places per
        // count.
        QCOMPARE(js("MainLevelListViewApi", "stagePosition", { 1, 2, 1 }).toList(),
                 QVariantList({ 401, 383 }));
        QCOMPARE(js("MainLevelListViewApi", "stagePosition", { 1, 2, 2 }).toList(),
                 QVariantList({ 968, 360 }));
        QCOMPARE(js("MainLevelListViewApi", "stagePosition", { 7, 1, 1 }).toList(),
                 QVariantList({ 692, 328 }));
        QCOMPARE(js("MainLevelListViewApi", "stageParts", { 7, 1, 1 }).toMap().value("card").toList(),
                 QVariantList({ 770, 340 }));
        // Every listed count on every level has a place for each stage.
        for (int level = 1; level <= 7; ++level) {
            // Stages run from 1 to the count, 28 combinations per level and 196 in all. The size
            // check asks for a full coordinate pair, not for particular values.
            for (int count = 1; count <= 7; ++count) {
                for (int stage = 1; stage <= count; ++stage)
                    QCOMPARE(
                        js("MainLevelListViewApi", "stagePosition", { level, count, stage }).toList().size(),
                        2);
            }
        }
        // The earlier stage lies on top of the later one where they overlap.
        QCOMPARE(js("MainLevelListViewApi", "stageZ", { 1 }).toInt(), 3);
        QCOMPARE(js("MainLevelListViewApi", "stageZ", { 2 }).toInt(), 2);
    }

    void intensiveStatusAnswer_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("action");
        // Code 0 means the request succeeded, and the status inside the JSON then selects the
        // action. A status without a rule, such as 9, must give "none".
        QTest::newRow("status 0") << 0 << R"({"status":0})"
                                  << "lessons";
        QTest::newRow("status 1") << 0 << R"({"status":1,"topic":"T","msg":"M","qrcode":"Q"})"
                                  << "qrcode";
        QTest::newRow("status 4") << 0 << R"({"status":4,"msg":"M"})"
                                  << "message";
        QTest::newRow("status 9") << 0 << R"({"status":9})"
                                  << "none";
        // Any JSON is out of play here: the message is the error text passed as second argument.
        QTest::newRow("error") << 7 << ""
                               << "message";
    }

    void intensiveStatusAnswer()
    {
        QFETCH(int, code);
        QFETCH(QString, result);
        QFETCH(QString, action);
        const QVariantMap answer
            = js("IntensiveLevelListViewApi", "statusAction", { code, "failed", result }).toMap();
        QCOMPARE(answer.value("action").toString(), action);
        // The names change on the way: topic becomes title, msg becomes text and qrcode becomes
        // source.
        if (action == "qrcode")
            QCOMPARE(QStringList({ answer.value("title").toString(), answer.value("text").toString(),
                                   answer.value("source").toString() }),
                     QStringList({ "T", "M", "Q" }));
        if (code != 0)
            QCOMPARE(answer.value("text").toString(), QString("failed"));
        // A negative state has no badge and yields an empty name. Otherwise the result is a bare
        // file name without a folder.
        QCOMPARE(js("IntensiveLevelListViewApi", "badgePicture", { -1 }).toString(), QString());
        QCOMPARE(js("IntensiveLevelListViewApi", "badgePicture", { 1 }).toString(), QString("state1.png"));
        // The explicit QVariant keeps the lessons together as one argument; without it the list
        // could be taken for the argument list itself. Numbering starts at 1, and no line break
        // follows the last entry.
        QCOMPARE(js("IntensiveLevelListViewApi", "scheduleText",
                    { QVariant(QVariantList { QVariantMap { { "topic_en", "Letter A" } },
                                              QVariantMap { { "topic_en", "Letter B" } } }) })
                     .toString(),
                 QString("1.Letter A\n2.Letter B"));
    }
};

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // A true result means the run has taken place elsewhere, so this process ends with the code
    // left in rc, before any application object exists.
    if (int rc = 0; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    QGuiApplication app(argc, argv);
    // Created after the application because its QQmlEngine member needs one, and destroyed before
    // it for the same reason.
    TestNewUiRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_newui_rules.moc"
