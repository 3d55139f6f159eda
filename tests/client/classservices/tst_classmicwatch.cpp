// The teacher's microphone watch and the quality reports, on a class window
// whose page is our own courseware page in the real browser engine: level
// sequences with short intervals through the server triggers, the student
// client left out, the report timers by their switches, the RAM figures and
// the statistics the RTC layer raises, and the stage events the page gets.
// One process: the engine starts once.
#include "../../client/agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "ClassPageScript.h"
#include "ClassTestMain.h"
#include "ClassWindow/CLowAudioPromptWidget.h"
#include "ClassWindowTestAccess.h"
#include "DownloadManager/CoursewarePackage.h"
#include "QCefView.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "XLogFiles.h"
#include "services/WsDataAVQuality.h"
#include "services/WsDataNetworkMachine.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Access = ClassWindowTestAccess;
using Window = CCourvaleClassWindow;
const int kLoad = 30000;
// These two uids are also written out as 71000 and 71001 in the JSON texts of videoQuality and
// stageEvents, so change them together.
constexpr int kTeacher = 71000;
constexpr int kStudent = 71001;
// Must stay shorter than kSilenceMs: a row that goes silent in class expects the low-mic prompt,
// due after 300 ms, as well as the silence warning, due after 400 ms.
constexpr int kLowMs = 300;
// The waits are derived from this value: a "pause" step lasts 600 ms and the tests that expect
// nothing wait 800 ms, both longer than either interval.
constexpr int kSilenceMs = 400;

bool copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy refuses to overwrite, so a copy left in the course folder by an earlier run has
    // to go first. Removing a file that does not exist does no harm.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// By default only the microphone watch is on. The microphone intervals are in milliseconds, the
// report intervals in seconds.
ZorvanServerTriggers triggers(bool lowMic = true, bool netMachine = false, double netInterval = 0,
                              bool videoQuality = false, double videoInterval = 0)
{
    ZorvanServerTriggers t;
    t.lowMicDetectEnable = lowMic;
    t.lowMicThreshold = 25;
    t.lowMicInterval = kLowMs;
    t.nonMicThreshold = 0;
    t.nonMicInterval = kSilenceMs;
    t.netMachine = netMachine;
    t.netMachineInterval = netInterval;
    t.videoQuality = videoQuality;
    t.videoQualityInterval = videoInterval;
    return t;
}
} // namespace

using PageScript::demoCourse;

// All tests share one joined window. init() clears what the previous test or data row left on the
// window, the page and the log, and each test then calls setUp() with the role and switches it
// needs. Handlers are called directly or reached through raised statistics, and results are read
// from the page's event list, the log or the quality records.
class TestClassMicWatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_logs;
    QScopedPointer<Window> m_window;
    QString m_log;

    // The log is closed to be read and opened again under the same name, so lines written later
    // are caught too. The text is appended to m_log because a line taken once would otherwise be
    // lost to the next count.
    void takeLog()
    {
        m_log += XLogFiles::closeAndTake(m_logs.path()).join('\n');
        xlog::appenderOpen(m_logs.path().toStdString(), "micwatch", std::string());
    }
    // Counts since init() cleared the text, not since the last call. That lets a polling check
    // find a line and the final check of the same test still see it.
    int logCount(const QString &text)
    {
        takeLog();
        return m_log.count(text);
    }

    QVariant js(const QString &script) { return PageScript::js(*m_window, script); }
    // The details of the page's events of one name, in order.
    QVariantList events(const QString &name)
    {
        return js(QStringLiteral("lesson.events.filter(function (e) { return e.name === '%1'; })"
                                 ".map(function (e) { return e.detail; })")
                      .arg(name))
            .toList();
    }
    // Reduces each soundDetect event to its flag: a detail of {"value": {"voiceless": true}}
    // becomes true. Order and repeats are kept.
    QVariantList voiceless()
    {
        QVariantList out;
        for (const QVariant &e : events("soundDetect"))
            out << e.toMap().value("value").toMap().value("voiceless");
        return out;
    }

    // The local user and the teacher's tile (with its sound on or off).
    void setUp(Window::RoleType role, const ZorvanServerTriggers &t, bool teacherAudio = true)
    {
        Window &w = *m_window;
        w.SetServerTriggers(t);
        Access::setLocalUser(w, role == Window::Role_Teacher ? kTeacher : kStudent, role);
        // addTiles appends students to the window's lists and overwrites the teacher's pointers,
        // so without this the tiles of the previous test would pile up.
        Access::dropTiles(w);
        RoleFuncInfo func = tileFunc(0);
        func.audio_enable = teacherAudio;
        Access::addTiles(w, tileBase(kTeacher, eTeacher, role == Window::Role_Teacher, eTeacherClient), func);
        Access::addTiles(w, tileBase(kStudent, eStudent, role == Window::Role_Student), tileFunc(1));
        // Starts the statistics afresh. statisticsSwitchedOff depends on it: it expects no local
        // video and a CPU figure of 0 although earlier tests raised both.
        w.createQualityRecords();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(xlog::appenderOpen(m_logs.path().toStdString(), "micwatch", std::string()));
        xlog::setLevel(0);
        initTovrelQmlResources();
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        // The page must be in the course folder before the join, which loads it from there. It is
        // copied unchanged, unlike the page ClassPage::preparePage writes, which skips its own Log
        // and InitClass calls.
        const QString folder = CoursewareFolderPath(*demoCourse());
        const QString sources = QStringLiteral(PACKAGE_SOURCES);
        QVERIFY(copyFile(sources + "/code/demo.html", folder + "/demo.html"));
        QVERIFY(copyFile(sources + "/code/demo.js", folder + "/demo.js"));
        QVERIFY(
            copyFile(sources + "/lesson-1_1_2_3/courseware/lesson.json", folder + "/courseware/lesson.json"));
        m_window.reset(new Window(nullptr, nullptr));
        m_window->DoorKeerperJoinClass(demoCourse());
        QVERIFY(m_window->cefWindow());
        QTRY_VERIFY_WITH_TIMEOUT(PageScript::pageReady(*m_window), kLoad);
        // Sets the in-classroom and logged-in flags directly and leaves preview off, so the
        // handlers can be driven without the rest of a real login.
        Access::enterClass(*m_window);
        // The statistics as the join connects them.
        AgoraEngine *engine = AgoraEngine::GetInstance();
        // Connected once for the whole suite because the window is shared. Doing this in setUp()
        // would add a connection per test, and each figure would then be delivered several times.
        connect(engine, &AgoraEngine::signalRtcStats, m_window.data(), &Window::onRtcStats);
        connect(engine, &AgoraEngine::localVideoStats, m_window.data(), &Window::onLocalVideoStats);
        connect(engine, &AgoraEngine::remoteAudioStats, m_window.data(), &Window::onRemoteAudioStats);
        connect(engine, &AgoraEngine::remoteVideoStats, m_window.data(), &Window::onRemoteVideoStats);
    }

    void init()
    {
        // The timers stop first, and a round trip to the page lets an event
        // still on its way from the last test land before the list is cleared.
        for (QTimer *timer : m_window->timers())
            timer->stop();
        js("true");
        // Setting the length empties the array in place, so the page goes on adding to the same
        // list that the tests read.
        js("lesson.events.length = 0; true");
        // Takes the previous test's remaining lines out of the log files first; clearing m_log
        // alone would let them turn up in this test's counts.
        takeLog();
        m_log.clear();
        // The last test's class state and a prompt it left open would otherwise carry over:
        // levelSequence compares the prompt's visibility in every row, also where it must be
        // hidden.
        m_window->onClassStateChanged(ClassState_None);
        m_window->lowAudioPrompt()->safe_hide();
        // Stopped a second time because the state change above runs the window's own handler after
        // the first stop, and studentNeverWatched requires that no timer is active.
        for (QTimer *timer : m_window->timers())
            timer->stop();
        // netMachine replaces this process-wide source, so each test starts again from 3 GB used
        // of 8.
        Window::ramUsageSource() = [] { return QStringLiteral("RAM: 3.000/8.000 GB"); };
    }

    void cleanupTestCase()
    {
        // Tiles and window go while the application object still exists; main creates it before
        // the test object.
        Access::dropTiles(*m_window);
        m_window.reset();
    }

    // Levels on a teacher client, lowMicThreshold 25, nonMicThreshold 0.
    // Steps: a level, "N*k" (k reports of N, 100 ms apart), "low" (wait for
    // the low-mic trigger), "voiceless" (wait for a silence warning) or
    // "pause" (one silence interval and a half without reports).
    void levelSequence_data()
    {
        QTest::addColumn<int>("classState");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("lowMic");
        QTest::addColumn<QVariantList>("warnings"); // soundDetect values, repeats folded
        // The low level counts in class state 1 already, so this watch does not depend on the
        // lesson having begun.
        QTest::newRow("low for the interval")
            << 1 << QStringList { "30", "10", "low" } << true << QVariantList {};
        // 25 equals the threshold and is not low. Each 25 cancels the 10 before it, so after the
        // last one the 600 ms pause passes without a trigger.
        QTest::newRow("25 in between restarts it")
            << 1 << QStringList { "30", "10", "25", "10", "25", "pause" } << false << QVariantList {};
        // A 0 is below 25 as well, so the low-mic prompt is still due; only the silence warning is
        // withheld in this state.
        QTest::newRow("before the class, silence not timed")
            << 1 << QStringList { "30", "0", "pause" } << true << QVariantList {};
        // The low-mic prompt comes 300 ms after the 0 and the warning after 400 ms, so waiting for
        // the warning covers both. The voice afterwards takes the warning back with a false.
        QTest::newRow("silence in class, then a voice")
            << 2 << QStringList { "30", "0", "voiceless", "30" } << true << QVariantList { true, false };
        // The 30 follows at once, before either interval has passed. The end of the silence is
        // reported all the same, so a false can arrive with no true before it.
        QTest::newRow("a silence that ends early")
            << 2 << QStringList { "30", "0", "30" } << false << QVariantList { false };
        // Eight reports 100 ms apart keep level 1 up for 800 ms, longer than both intervals: low
        // enough for the prompt, yet not silence.
        QTest::newRow("only 0 is silence") << 2 << QStringList { "30", "1*8" } << true << QVariantList {};
        // Missing reports count as silence once 400 ms have passed, but not as a low level, since
        // nothing below 25 was reported.
        QTest::newRow("no reports any more")
            << 2 << QStringList { "30", "voiceless" } << false << QVariantList { true };
    }

    void levelSequence()
    {
        QFETCH(int, classState);
        QFETCH(QStringList, steps);
        QFETCH(bool, lowMic);
        QFETCH(QVariantList, warnings);
        setUp(Window::Role_Teacher, triggers());
        // Comes after setUp() so that the watch sees the new triggers, role and tiles when the
        // state changes.
        m_window->onClassStateChanged(ClassState(classState));
        for (const QString &step : steps) {
            if (step == "low")
                QTRY_VERIFY(logCount("[CLIENT] Low Mic Sound Detected") >= 1);
            else if (step == "voiceless")
                QTRY_VERIFY(voiceless().contains(true));
            else if (step == "pause")
                QTest::qWait(kSilenceMs * 3 / 2);
            else if (step.contains('*'))
                for (int i = 0; i < step.section('*', 1).toInt(); ++i) {
                    // In "1*8" the part before the star is the level and the part after it the
                    // number of reports. A plain number is sent once with no wait after it.
                    m_window->onLocalRecorderStateChanged(step.section('*', 0, 0).toInt());
                    QTest::qWait(100);
                }
            else
                m_window->onLocalRecorderStateChanged(step.toInt());
        }
        QCOMPARE(logCount("[CLIENT] Low Mic Sound Detected") > 0, lowMic);
        QCOMPARE(m_window->lowAudioPrompt()->isVisible(), lowMic);
        // How often a warning repeats depends on timing, so only changes are compared: true, true,
        // false becomes true, false.
        QVariantList folded;
        for (const QVariant &v : voiceless())
            if (folded.isEmpty() || folded.last() != v)
                folded << v;
        QCOMPARE(folded, warnings);
    }

    // The triggers do nothing while the teacher's sound is off on the tile.
    void teacherSoundOff()
    {
        // Same levels and state as a case that would trigger; the one difference is the teacher's
        // tile with its sound off.
        setUp(Window::Role_Teacher, triggers(), false);
        m_window->onClassStateChanged(ClassState_InClass);
        m_window->onLocalRecorderStateChanged(30);
        m_window->onLocalRecorderStateChanged(0);
        // 800 ms is past both intervals, so a timer started by the 0 would have fired by now.
        QTest::qWait(kSilenceMs * 2);
        QCOMPARE(logCount("[CLIENT] Low Mic Sound Detected"), 0);
        QCOMPARE(voiceless(), QVariantList {});
    }

    // A student client's levels never reach the watch: no timer, no event.
    void studentNeverWatched()
    {
        setUp(Window::Role_Student, triggers());
        m_window->onClassStateChanged(ClassState_InClass);
        // The sequence holds a voice, a low level and two silences, enough to set off both watches
        // on a teacher client.
        for (int level : { 30, 0, 10, 0 })
            m_window->onLocalRecorderStateChanged(level);
        // Checked before the wait: no timer may even be started. The wait then shows that nothing
        // arrives by another way either.
        for (QTimer *timer : m_window->timers())
            QVERIFY(!timer->isActive());
        QTest::qWait(kSilenceMs * 2);
        QCOMPARE(logCount("[CLIENT] Low Mic Sound Detected"), 0);
        QCOMPARE(events("soundDetect"), QVariantList {});
    }

    // The machine report's timer only with its switch on and an interval
    // above 0; its RAM figures from the usage text.
    void netMachine_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<double>("interval");
        QTest::addColumn<QString>("ram");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("free");
        QTest::newRow("interval 0") << true << 0.0 << "RAM: 3.000/8.000 GB" << false << 0.0 << 0.0;
        QTest::newRow("switch off") << false << 0.2 << "RAM: 3.000/8.000 GB" << false << 0.0 << 0.0;
        // The free figure is derived: the text gives 3 used of 8, so the total is 8 and 8 - 3 = 5
        // is free.
        QTest::newRow("0.2 s") << true << 0.2 << "RAM: 3.000/8.000 GB" << true << 8.0 << 5.0;
        // A text without figures must not hold the report back; it goes out with both values 0.
        QTest::newRow("Unknown RAM") << true << 0.2 << "Unknown RAM" << true << 0.0 << 0.0;
    }

    void netMachine()
    {
        QFETCH(bool, on);
        QFETCH(double, interval);
        QFETCH(QString, ram);
        QFETCH(bool, timer);
        QFETCH(double, total);
        QFETCH(double, free);
        // Captured by value because the function stays installed after this test returns, until
        // the next init() replaces it.
        Window::ramUsageSource() = [ram] { return ram; };
        setUp(Window::Role_Student, triggers(false, on, interval));
        // Has to follow setUp(), which hands over the switch and the interval that decide whether
        // a timer starts.
        m_window->startDataCollectionTimers();
        // Raised right after the start, ahead of the first tick at 200 ms, so that the first
        // report already carries the CPU figures.
        SimJournal::control()->raise("onRtcStats", "[{\"cpuAppUsage\": 12.5, \"cpuTotalUsage\": 40.25}]");
        if (!timer) {
            // Two and a half times the 0.2 s interval of the other rows, long enough for a wrongly
            // started timer to show.
            QTest::qWait(500);
            QCOMPARE(events("dataCollection"), QVariantList {});
            return;
        }
        QTRY_VERIFY(!events("dataCollection").isEmpty());
        // The timer may fire again while the page is being read, so only the first report is
        // examined.
        const QVariantMap event = events("dataCollection").first().toMap();
        QCOMPARE(event.value("type").toString(), QString("netMachine"));
        QVERIFY(!event.contains("success"));
        QVERIFY(event.value("clientSendTime").toString().toLongLong() > 0);
        // The figures travel as JSON text inside the event, so "data" has to be parsed a second
        // time.
        const QJsonObject data = QJsonDocument::fromJson(event.value("data").toString().toUtf8()).object();
        QCOMPARE(data.value("RAMT").toDouble(), total);
        QCOMPARE(data.value("RAML").toDouble(), free);
        QCOMPARE(data.value("id").toInt(), kStudent);
        QCOMPARE(data.value("cpuA").toDouble(), 12.5);
        QCOMPARE(data.value("cpuT").toDouble(), 40.25);
    }

    // Video quality: the local record first, then one per remote user by
    // uid; a user with audio statistics only has every video figure -1.
    void videoQuality()
    {
        // The interval is 0 and the timers are not started here, so reports come only from the
        // direct calls below.
        setUp(Window::Role_Student, triggers(false, false, 0, true, 0));
        // Its effect shows at the end: were anything sent now, the total would be more than three.
        m_window->onCollectDataVideoQuality(); // no local record yet: nothing
        SimJournal::control()->raise("onRemoteAudioStats",
                                     "[{\"uid\": 71000, \"quality\": 4, \"networkTransportDelay\": 30, "
                                     "\"receivedSampleRate\": 48000}]");
        SimJournal::control()->raise("onRemoteVideoStats",
                                     "[{\"uid\": 71001, \"width\": 320, \"height\": 240}]");
        SimJournal::control()->raise("onLocalVideoStats",
                                     "[{\"sentBitrate\": 300, \"encodedFrameWidth\": 640}]");
        // The figures must have reached the records before the collection is called, as it reports
        // what is there at that moment.
        QTRY_VERIFY(m_window->avQualityData()->localVideo());
        // One record per uid: 71000 comes from the audio figures alone and 71001 from the video
        // figures alone.
        QTRY_COMPARE(m_window->avQualityData()->remoteVideos().size(), 2);
        m_window->onCollectDataVideoQuality();
        // One local report and two remote ones.
        QTRY_COMPARE(events("dataCollection").size(), 3);
        const QVariantList sent = events("dataCollection");
        QStringList types;
        QList<QJsonObject> data;
        for (const QVariant &e : sent) {
            types << e.toMap().value("type").toString();
            data << QJsonDocument::fromJson(e.toMap().value("data").toString().toUtf8()).object();
        }
        QCOMPARE(types, (QStringList { "localVideoStats", "remoteVideoStats", "remoteVideoStats" }));
        QCOMPARE(data.at(0).value("bit").toInt(), 300);
        QCOMPARE(data.at(0).value("eFrameW").toInt(), 640);
        QCOMPARE(data.at(0).value("id").toInt(), kStudent);
        // The teacher: audio only, not a student tile.
        QCOMPARE(data.at(1).value("rId").toInt(), kTeacher);
        // Role 0 stands for the teacher and 1 for a student; "r" keys describe the remote user and
        // "l" keys the local one.
        QCOMPARE(data.at(1).value("rRole").toInt(), 0);
        QCOMPARE(data.at(1).value("lRole").toInt(), 1);
        QCOMPARE(data.at(1).value("lId").toInt(), kStudent);
        QCOMPARE(data.at(1).value("aQuality").toInt(), 4);
        QCOMPARE(data.at(1).value("aSample").toInt(), 48000);
        // -1 marks a figure that was not received, which keeps it apart from a measured 0.
        for (const char *key : { "vWidth", "vHeight", "vRxBit", "vDFrame", "vRFrame", "vLoss", "vStream",
                                 "vTFrozen", "vFrozen" })
            QCOMPARE(data.at(1).value(key).toInt(), -1);
        // The student's record comes second because 71001 is above 71000, although it has no audio
        // figures.
        QCOMPARE(data.at(2).value("rRole").toInt(), 1);
        QCOMPARE(data.at(2).value("vWidth").toInt(), 320);
        QCOMPARE(data.at(2).value("aQuality").toInt(), -1);
    }

    // The page receives the stage's events as the Part's forms say: the
    // sticker report without "success", the class state under the name of
    // the page's last question, the tiles' messages unchanged.
    void stageEvents()
    {
        // The microphone watch is off, so the only soundDetect event is the one sent by hand at
        // the end.
        setUp(Window::Role_Student, triggers(false));
        // A sticker with nothing but an id: the report must still go out, with an empty resource
        // list.
        ZorvanPaster missing;
        missing.pasterId = 1002;
        Access::setPasters(*m_window, { missing });
        m_window->onInteractiveMode({ QStringLiteral("{\"mode\": 1}") });
        QTRY_COMPARE(events("PasterResource").size(), 1);
        const QVariantMap paster = events("PasterResource").first().toMap();
        QVERIFY(!paster.contains("success"));
        QCOMPARE(paster.value("value").toMap().value("resource").toList(), QVariantList {});
        m_window->onInteractiveMode({ QStringLiteral("{\"mode\": 0}") });

        // The false marks the waiting text as not belonging to a get question, and the event name
        // expected below follows from that.
        Access::setLastClassState(*m_window, QStringLiteral("{\"state\": 2}"), false);
        m_window->SendClassStateToWeb();
        QTRY_COMPARE(events("UpdateClassState").size(), 1);
        QCOMPARE(events("UpdateClassState").first().toMap().value("value").toMap().value("state").toInt(), 2);
        QCOMPARE(events("UpdateClassState").first().toMap().value("success").toBool(), true);
        // The waiting answer is used up by sending it, so a second call would not repeat it.
        QVERIFY(Access::lastClassState(*m_window).isEmpty());

        // The message is handed over as text, and the page finds it parsed under "value".
        m_window->SendSingleMsg(QStringLiteral("{\"type\": \"SetAudioEnable\", \"target\": 71001}"));
        m_window->SendVoicelessWarning(true);
        QTRY_COMPARE(events("SendSingleMsg").size(), 1);
        QCOMPARE(events("SendSingleMsg").first().toMap().value("value").toMap().value("type").toString(),
                 QString("SetAudioEnable"));
        QTRY_COMPARE(voiceless(), QVariantList { true });
    }

    // With the switch off the statistics are not kept.
    void statisticsSwitchedOff()
    {
        setUp(Window::Role_Student, triggers(false, false, 0, false, 0));
        SimJournal::control()->raise("onLocalVideoStats", "[{\"sentBitrate\": 300}]");
        SimJournal::control()->raise("onRtcStats", "[{\"cpuAppUsage\": 12.5, \"cpuTotalUsage\": 40.25}]");
        // Nothing is expected to change, so there is no condition to poll for; a fixed wait gives
        // the figures time to arrive.
        QTest::qWait(200);
        QVERIFY(!m_window->avQualityData()->localVideo());
        QCOMPARE(m_window->netMachineData()->cpuA, 0.0);
    }
};

int main(int argc, char **argv)
{
    // The browser engine has to be set up before the application object is constructed, so this
    // stays the first call.
    QCefView::initializeBeforeApplication();
    TestApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    // Declared after the application so that the window and the temporary log folder it owns are
    // destroyed first.
    TestClassMicWatch test;
    return execClassSuite(&test, argc, argv);
}

#include "tst_classmicwatch.moc"
