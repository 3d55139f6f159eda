// The upcoming-class tips over schedules in the data center, with the clock
// moved through the data center's clock difference and one onTimeout() per
// pass: the main tip texts before and during a class, ended lessons, the
// intensive and test durations, the hidden lobby, the review tip, equal
// starts, and stop.
#include "LobbyHost.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "lobby/CClassManager.h"
#include "lobby/CCourseTips.h"
#include "services/ZorvanDataCenter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {
// Server time of the lessons' reference point.
constexpr qint64 kBase = 1767254400000LL;
// Times here are milliseconds since the epoch, as the lesson fields and the clock difference use
// them, so a 25 minute lesson is 25 * 60,000 = 1,500,000 ms long.
constexpr qint64 kMinute = 60000;

// The times go in as double because a JSON number is one; values of this size lie far below 2^53,
// so they come back exact to the millisecond. The default type 1 suits the main list; the tests
// pass 3 for intensive lessons and 5 for other courses where the type matters.
QJsonObject lesson(const QString &id, const QString &topic, qint64 start, qint64 end, int type = 1)
{
    return QJsonObject { { "course_id", id },
                         { "course_type", type },
                         { "level", 1 },
                         { "real_unit", 2 },
                         { "unit", 2 },
                         { "lesson", 3 },
                         { "topic", topic },
                         { "class_start_time", double(start) },
                         { "class_end_time", double(end) } };
}

// A schedule text as the data center stores it: main lessons in one phase,
// intensive lessons in one intensive level 0, other courses.
QString scheduleText(const QJsonArray &main, const QJsonArray &intensive = {}, const QJsonArray &other = {})
{
    // The phase exists even when its course list is empty, so scheduleText({}) gives a well-formed
    // schedule without lessons rather than one without levels.
    const QJsonObject phase { { "phase", 1 }, { "phase_id", 101 }, { "course_list", main } };
    const QJsonObject intensivePhase {
        { "level", 1 }, { "phase", 1 }, { "phase_id", 501 }, { "course_list", intensive }
    };
    const QJsonObject reply {
        { "level_list",
          QJsonArray { QJsonObject { { "level", 1 }, { "phase_list", QJsonArray { phase } } } } },
        { "intensive_list",
          QJsonArray { QJsonObject { { "level", 0 }, { "phase_list", QJsonArray { intensivePhase } } } } },
        { "other_course_list", other },
    };
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// The time is formatted in the local time zone. The expected texts take it from here instead of a
// fixed string, so they hold in whatever zone the tests run.
QString startText(qint64 start)
{
    return QDateTime::fromMSecsSinceEpoch(start).toString("hh:mm");
}

// Every tip signal of the controller by name, in order, with its first argument.
class TipRecorder : public QObject
{
    Q_OBJECT
public:
    // The name recorder is attached before the text recorders, and direct connections run in the
    // order they were made, so a signal's name is stored before its text.
    explicit TipRecorder(CClassManager *mgr)
    {
        // Starting at methodOffset() skips the methods inherited from QObject. A further tip
        // signal is recorded without a change here if its name contains "Tips" and does not start
        // with "response".
        const QMetaObject *mo = mgr->metaObject();
        const QMetaMethod hit = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
            const QMetaMethod m = mo->method(i);
            const QByteArray name = m.name();
            if (m.methodType() == QMetaMethod::Signal && (name.contains("Tips"))
                && !name.startsWith("response"))
                connect(mgr, m, this, hit);
        }
        // Show signals fill both lists, while the update signals below add a text alone. Hence
        // courses counts shows, and an index into texts matches one into courses just until the
        // first update.
        connect(mgr, &CClassManager::signalShowTips, this, [this](QString tips, QVariant course, bool) {
            texts << tips;
            courses << course;
        });
        connect(mgr, &CClassManager::signalUpdateTips, this, [this](QString tips) { texts << tips; });
        connect(mgr, &CClassManager::signalShowIntensiveTips, this, [this](QString tips, QVariant course) {
            texts << tips;
            courses << course;
        });
        connect(mgr, &CClassManager::signalUpdateIntensiveTips, this,
                [this](QString tips) { texts << tips; });
        connect(mgr, &CClassManager::signalShowTestTips, this, [this](QString tips, QVariant course) {
            texts << tips;
            courses << course;
        });
        connect(mgr, &CClassManager::signalUpdateTestTips, this, [this](QString tips) { texts << tips; });
        // The review is replaced, not appended, and keeps the seven arguments in signal order, so
        // a test compares it with one list. It stays empty while no review tip came.
        connect(mgr, &CClassManager::signalReviewTips, this,
                [this](uint type, uint level, uint unit, uint lessonNo, qlonglong start, QString id,
                       QString topic) {
                    review = QVariantList { type, level, unit, lessonNo, start, id, topic };
                });
    }
    void clear()
    {
        names.clear();
        texts.clear();
        courses.clear();
        review.clear();
    }
    QStringList names;
    QStringList texts;
    QVariantList courses;
    QVariantList review;
public slots:
    // sender() and senderSignalIndex() are valid just inside a slot run by a signal, and not
    // across threads. The name must therefore be read here, at once; calling hit() directly would
    // leave sender() null.
    void hit() { names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};
} // namespace

class TestCourseTips : public QObject
{
    Q_OBJECT

    std::unique_ptr<LobbyHost> m_view;
    // The manager holds a raw pointer to the view, so it is declared after it: members are
    // destroyed in reverse order, and the view outlives the manager.
    std::unique_ptr<CClassManager> m_mgr;
    std::unique_ptr<TipRecorder> m_tips;

    QSharedPointer<ZorvanDataCenter> center() { return testApp()->center; }
    CCourseTips *tips() { return m_mgr->courseTips(); }

    // A fresh start: no tip on show, a new schedule (flags afresh).
    void load(const QString &schedule, qint64 prepare)
    {
        // Stopping hides a tip left by an earlier pass and so emits hide signals. The recorder is
        // cleared after it, or those signals would head the new test's list.
        tips()->stop();
        center()->SetClassSchedule(schedule);
        center()->SetPrepareTime(prepare);
        m_tips->clear();
        m_view->calls.clear();
    }

    // Server time `now` from here on.
    void setNow(qint64 now) { center()->SetDiffTime(QDateTime::currentMSecsSinceEpoch() - now); }

    // Only the difference is fixed, so server time runs on from `now` with the local clock and the
    // pass may see it some milliseconds later. Expectations must bear that delay; a case that
    // cannot goes through exactFirstPassAt().
    void passAt(qint64 now)
    {
        setNow(now);
        tips()->onTimeout();
    }

    // A first pass at exactly `now`: repeated from a fresh start until the
    // local clock did not move during the pass.
    bool exactFirstPassAt(const QString &schedule, qint64 prepare, qint64 now)
    {
        // Each attempt loads the schedule again, because a tip shown by a failed attempt would
        // turn the next pass into an update. False means that in 100 attempts the clock moved
        // during the pass each time.
        for (int attempt = 0; attempt < 100; ++attempt) {
            load(schedule, prepare);
            const qint64 before = QDateTime::currentMSecsSinceEpoch();
            // The difference comes from the reading kept in `before`, not from setNow(), which
            // reads the clock itself. If the clock still shows `before` after the pass, the pass
            // saw exactly before - (before - now) = now.
            center()->SetDiffTime(before - now);
            tips()->onTimeout();
            if (QDateTime::currentMSecsSinceEpoch() == before)
                return true;
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        // center() reads this pointer, so it must be set before a test or helper uses it, and the
        // manager is created after it too.
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        m_view.reset(new LobbyHost);
        m_view->resize(200, 100);
        m_view->show();
        // The lobby has to be on show: side and review tips depend on its visibility, as
        // hiddenLobby() checks.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        m_mgr.reset(new CClassManager(m_view.get(), nullptr));
        m_tips.reset(new TipRecorder(m_mgr.get()));
    }

    void cleanupTestCase()
    {
        m_tips.reset();
        m_mgr.reset();
    }

    void init()
    {
        // Qt Test runs this before each test function and each data row. A test that failed
        // between hide() and show(), or with the loading flag up, would otherwise spoil the ones
        // after it.
        if (!m_view->isVisible())
            m_view->show();
        center()->SetCourseListLoading(false);
    }

    void mainTipTexts_data()
    {
        QTest::addColumn<qint64>("offset"); // now minus the start
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        const QString lines = "\r\n课程: Colours\r\n时间: " + startText(kBase);
        // A few milliseconds after the 90 s mark about 89.99 s are left, and the text gives the
        // whole minutes in it: 1.
        QTest::newRow("90 s before") << -90000LL << "课程将在1分钟开始, 请提前进入教室." + lines << false;
        // The boundary case: with exactly 60,000 ms left the text still counts in seconds. A pass
        // one millisecond late would have less than 60 s left, so this row asks for the exact
        // pass.
        QTest::newRow("60 s before") << -60000LL << "课程将在60秒开始, 请提前进入教室." + lines << true;
        QTest::newRow("30 s in") << 30000LL << "课程已经开始30秒, 请进入教室." + lines << false;
        QTest::newRow("60 s in") << 60000LL << "课程已经开始1分钟, 请进入教室." + lines << false;
    }

    void mainTipTexts()
    {
        QFETCH(qint64, offset);
        QFETCH(QString, text);
        QFETCH(bool, exact);
        // The prepare time used with it, 600,000 ms, is ten minutes, so the rows from 90 s before
        // to 60 s after the start all fall where a tip is due.
        const QString schedule = scheduleText({ lesson("c1", "Colours", kBase, kBase + 25 * kMinute) });
        if (exact) {
            QVERIFY(exactFirstPassAt(schedule, 600000, kBase + offset));
        } else {
            load(schedule, 600000);
            passAt(kBase + offset);
        }
        QCOMPARE(m_tips->names, QStringList { "signalShowTips" });
        QCOMPARE(m_tips->texts, QStringList { text });
        const QJsonObject course = m_tips->courses.first().toJsonObject();
        QCOMPARE(course.value("course_id").toString(), QString("c1"));
        // Showing the main tip also calls the lobby view once, with the lesson as JSON and a
        // closing false. The update a second later must not call it again.
        QCOMPARE(m_view->calls.size(), 1);
        QVERIFY(m_view->calls.first().startsWith("ShowClassTipsView {"));
        QVERIFY(m_view->calls.first().contains("\"course_id\":\"c1\""));
        QVERIFY(m_view->calls.first().endsWith(" false"));

        // The next pass updates the same tip.
        passAt(kBase + offset + 1000);
        QCOMPARE(m_tips->names, QStringList({ "signalShowTips", "signalUpdateTips" }));
        QCOMPARE(m_view->calls.size(), 1);
    }

    // Expected course of one tip with a ten minute prepare time: 11 and 20 minutes before the
    // start give nothing, 5 minutes before a show, 5 minutes in a second show, 6 minutes in an
    // update, and one second past the end a hide.
    void mainTipLifecycle()
    {
        const qint64 end = kBase + 25 * kMinute;
        load(scheduleText({ lesson("c1", "Colours", kBase, end) }), 600000);
        // Beyond the prepare time: found, nothing shown yet.
        passAt(kBase - 11 * kMinute);
        passAt(kBase - 20 * kMinute);
        QVERIFY(m_tips->names.isEmpty());
        passAt(kBase - 5 * kMinute);
        passAt(kBase + 5 * kMinute); // into the class: a new show for the running tip
        passAt(kBase + 6 * kMinute);
        passAt(end + 1000);
        QCOMPARE(m_tips->names,
                 QStringList({ "signalShowTips", "signalShowTips", "signalUpdateTips", "signalHideTips" }));
        // Never again, the clock back in the class notwithstanding.
        passAt(kBase + 7 * kMinute);
        QCOMPARE(m_tips->names.size(), 4);
    }

    // The first pass comes a minute after the end, so the lesson is marked as ended without having
    // had a tip. Moving the clock back into the class must not revive it.
    void endedWhileClosed()
    {
        load(scheduleText({ lesson("c1", "Colours", kBase, kBase + 25 * kMinute) }), 600000);
        passAt(kBase + 26 * kMinute);
        passAt(kBase + 5 * kMinute);
        QVERIFY(m_tips->names.isEmpty());
    }

    void neverTipped_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::newRow("no topic") << "" << kBase << kBase + 25 * kMinute;
        QTest::newRow("zero times") << "Colours" << 0LL << 0LL;
        QTest::newRow("zero end") << "Colours" << kBase << 0LL;
    }

    void neverTipped()
    {
        QFETCH(QString, topic);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        // The same faulty lesson stands in the three lists at once, so an empty record proves that
        // neither the main slot nor a side slot took it.
        load(scheduleText({ lesson("c1", topic, start, end) }, { lesson("i1", topic, start, end) },
                          { lesson("o1", topic, start, end) }),
             600000);
        passAt(kBase + kMinute);
        QVERIFY(m_tips->names.isEmpty());
    }

    void sideDurations_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("text");
        // The half second is slack: 3,599,500 ms are 3599 whole seconds, which is 59:59, and a
        // pass up to 500 ms late still reads the same.
        QTest::newRow("59:59 before") << -3599500LL << 25 * kMinute << "距离上课还有 59:59";
        // 3,660,000 ms are 61 minutes, so the lesson is given 120 minutes to be still running
        // then.
        QTest::newRow("01:01:00 in") << 3660000LL << 120 * kMinute << "上课中 01:01:00";
        QTest::newRow("30 s in") << 30000LL << 25 * kMinute << "上课中 00:30";
    }

    void sideDurations()
    {
        QFETCH(qint64, offset);
        QFETCH(qint64, length);
        QFETCH(QString, text);
        for (bool intensive : { true, false }) {
            const QJsonArray one { lesson("s1", "Letter A", kBase, kBase + length, intensive ? 3 : 5) };
            // One hour of prepare time, so that the row with 59:59 left is already inside it.
            load(scheduleText({}, intensive ? one : QJsonArray(), intensive ? QJsonArray() : one), 3600000);
            passAt(kBase + offset);
            const QString show = intensive ? "signalShowIntensiveTips" : "signalShowTestTips";
            // The lesson is the main tip's too.
            QCOMPARE(m_tips->names, QStringList({ "signalShowTips", show }));
            // The main tip is shown first in a pass, so index 1 is the side tip's text and course.
            QCOMPARE(m_tips->texts.at(1), text);
            QCOMPARE(m_tips->courses.at(1).toJsonObject().value("course_id").toString(), QString("s1"));
            passAt(kBase + offset + 1000);
            QCOMPARE(m_tips->names.last(),
                     QString(intensive ? "signalUpdateIntensiveTips" : "signalUpdateTestTips"));
            // One second past the end the main tip ends as well, so the side slot's hide is looked
            // for anywhere in the list, not at its end.
            passAt(kBase + length + 1000);
            QVERIFY(m_tips->names.contains(intensive ? "signalHideIntensiveTips" : "signalHideTestTips"));
        }
    }

    void durationText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 999 ms") << 59999LL << "00:59";
        // Exactly one hour stays in the minute form. The hour form starts above 3,600,000 ms, so
        // the next row, with the same 3600 whole seconds, reads 01:00:00.
        QTest::newRow("one hour") << 3600000LL << "60:00";
        QTest::newRow("just over an hour") << 3600999LL << "01:00:00";
        QTest::newRow("zero") << 0LL << "00:00";
    }

    void durationText()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(CCourseTips::durationText(ms), text);
    }

    void hiddenLobby()
    {
        const QJsonArray intensive { lesson("i1", "Letter A", kBase, kBase + 25 * kMinute, 3) };
        // It starts a minute before the intensive lesson and so holds the main slot until it ends
        // at 20 minutes. The intensive lesson runs on to 25 and is still there for the pass at 22.
        const QJsonArray main { lesson("m1", "Colours", kBase - kMinute, kBase + 20 * kMinute) };
        load(scheduleText(main, intensive), 600000);
        m_view->hide();
        ZorvanCourse attended;
        attended.courseId = "done";
        attended.endTime = kBase - 60 * kMinute;
        tips()->rememberCourse(attended);
        passAt(kBase + kMinute);
        passAt(kBase + 2 * kMinute);
        // The list is exact, so it also shows that a hidden lobby gets no intensive tip and no
        // review tip, although a lesson for each is at hand.
        QCOMPARE(m_tips->names, QStringList({ "signalShowTips", "signalUpdateTips" }));
        passAt(kBase + 21 * kMinute);
        QCOMPARE(m_tips->names.last(), QString("signalHideTips"));
        m_view->show();
        m_tips->clear();
        passAt(kBase + 22 * kMinute);
        // The intensive lesson now holds the main slot too; then the side
        // tip, then the review tip (the main slot is not empty: none).
        QCOMPARE(m_tips->names, QStringList({ "signalShowTips", "signalShowIntensiveTips" }));
    }

    void reviewTip_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("endOffset"); // end minus now
        QTest::addColumn<bool>("tipped");
        QTest::newRow("type 0 ended") << 0 << -kMinute << true;
        QTest::newRow("type 12 ended") << 12 << -kMinute << true;
        QTest::newRow("type 4 ended") << 4 << -kMinute << false;
        QTest::newRow("type 0 still running") << 0 << kMinute << false;
    }

    void reviewTip()
    {
        QFETCH(int, type);
        QFETCH(qint64, endOffset);
        QFETCH(bool, tipped);
        // An empty schedule leaves the main slot empty, which the review tip needs.
        load(scheduleText({}), 600000);
        ZorvanCourse attended;
        attended.courseId = "cls-7";
        attended.courseType = type;
        attended.level = 1;
        attended.realUnit = 4;
        // Unit and real unit differ on purpose: the expected list carries 4, so the tip must hand
        // on the real unit.
        attended.unit = 5;
        attended.lesson = 6;
        attended.topic = "Rain";
        attended.startTime = kBase - 25 * kMinute;
        attended.endTime = kBase + endOffset;
        tips()->rememberCourse(attended);
        passAt(kBase);
        if (tipped)
            QCOMPARE(
                m_tips->review,
                QVariantList({ uint(type), 1u, 4u, 6u, qlonglong(kBase - 25 * kMinute), "cls-7", "Rain" }));
        else
            QVERIFY(m_tips->review.isEmpty());
        // Considered once: forgotten either way.
        m_tips->clear();
        // In the row still running at first, the lesson ended a minute after kBase and is over by
        // now. The silence shows that it was dropped by the first pass, not kept until its end.
        passAt(kBase + 2 * kMinute);
        QVERIFY(m_tips->review.isEmpty());
    }

    void equalStartsKeepTheFirst()
    {
        load(scheduleText({ lesson("first", "One", kBase, kBase + 25 * kMinute),
                            lesson("second", "Two", kBase, kBase + 25 * kMinute),
                            lesson("later", "Three", kBase + kMinute, kBase + 26 * kMinute) }),
             600000);
        // By now the three lessons are running. The later start loses, and of the two equal ones
        // the second does not displace the first.
        passAt(kBase + 2 * kMinute);
        QCOMPARE(m_tips->courses.first().toJsonObject().value("course_id").toString(), QString("first"));
        // An earlier start anywhere in the walk wins.
        load(scheduleText({ lesson("main", "One", kBase, kBase + 25 * kMinute) },
                          { lesson("intensive", "Two", kBase - kMinute, kBase + 25 * kMinute, 3) }),
             600000);
        passAt(kBase + 2 * kMinute);
        QCOMPARE(m_tips->courses.first().toJsonObject().value("course_id").toString(), QString("intensive"));
    }

    void otherCoursesOnlyWhenNothingElse()
    {
        load(scheduleText({ lesson("main", "One", kBase, kBase + 25 * kMinute) }, {},
                          { lesson("other", "Two", kBase - kMinute, kBase + 25 * kMinute, 5) }),
             600000);
        // The other course starts a minute earlier, yet the main slot goes to the main lesson; the
        // other course gets just the test tip.
        passAt(kBase + 2 * kMinute);
        QCOMPARE(m_tips->courses.first().toJsonObject().value("course_id").toString(), QString("main"));
        QCOMPARE(m_tips->names, QStringList({ "signalShowTips", "signalShowTestTips" }));
    }

    void stopHidesTheFilledSlotsInOrder()
    {
        load(scheduleText({ lesson("main", "One", kBase, kBase + 25 * kMinute) }, {},
                          { lesson("other", "Two", kBase, kBase + 25 * kMinute, 5) }),
             600000);
        passAt(kBase + kMinute);
        m_tips->clear();
        tips()->stop();
        QCOMPARE(m_tips->names, QStringList({ "signalHideTips", "signalHideTestTips" }));
        m_tips->clear();
        // The first stop emptied the slots, so a second one has nothing to hide and must stay
        // silent.
        tips()->stop();
        QVERIFY(m_tips->names.isEmpty());
        QVERIFY(!tips()->isRunning());
    }

    void waitsWhileTheListLoads()
    {
        load(scheduleText({ lesson("main", "One", kBase, kBase + 25 * kMinute) }), 600000);
        center()->SetCourseListLoading(true);
        passAt(kBase + kMinute);
        QVERIFY(m_tips->names.isEmpty());
        center()->SetCourseListLoading(false);
        // start() runs one pass at once and then every second.
        m_mgr->startDetect();
        QCOMPARE(m_tips->names, QStringList({ "signalShowTips" }));
        QVERIFY(tips()->isRunning());
        // The wait runs the event loop, which the one second timer needs; three seconds leave room
        // for a late tick.
        QTRY_VERIFY_WITH_TIMEOUT(m_tips->names.contains("signalUpdateTips"), 3000);
        m_mgr->stopDetect();
        QVERIFY(!tips()->isRunning());
        QCOMPARE(m_tips->names.last(), QString("signalHideTips"));
    }

    void newScheduleStartsTheFlagsAfresh()
    {
        const QString schedule = scheduleText({ lesson("c1", "Colours", kBase, kBase + 25 * kMinute) });
        load(schedule, 600000);
        passAt(kBase + kMinute);
        QCOMPARE(m_tips->names, QStringList({ "signalShowTips" }));
        // The same lesson in a new schedule is shown anew.
        load(schedule, 600000);
        passAt(kBase + 2 * kMinute);
        QCOMPARE(m_tips->names, QStringList({ "signalShowTips" }));
    }
};

// The test object is created after the application and so destroyed before it, together with the
// view it still owns.
int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    TestApp app(argc, argv);
    TestCourseTips test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_coursetips.moc"
