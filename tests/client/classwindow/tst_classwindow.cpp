// The class window object and its class analytics: the fresh window, the
// trigger copy, the close event, the windows that follow its geometry, the
// stored answers, the [classroom] intervals, the recorder's release, the
// leave records, and the enter-class record. Events are read back from the
// school server, to which the analytics pipeline uploads them.
//
// The suite runs from a temporary copy of its program, so that
// config/interface.ini is its own.
#include "AnalyticsEvents.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "ProgramCopy.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "kxHttps.h"
#include "services/LastErrorTag.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanUser.h"

#include <QCloseEvent>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {
// Keeps the order in which the events were stored, which the comparisons rely on.
QStringList names(const QList<QPair<QString, QJsonObject>> &events)
{
    QStringList list;
    for (const auto &e : events)
        list << e.first;
    return list;
}
} // namespace

// One school server serves all tests. init() empties its events before each of them, so a test may
// compare the full list of names with what it caused itself.
class TestClassWindow : public QObject
{
    Q_OBJECT

    SchoolServer m_server;

    // Events stored so far, once `count` are there (or after the wait).
    QList<QPair<QString, QJsonObject>> waitEvents(int count, int timeoutMs = 10000)
    {
        // Polls every 50 ms and does not fail on a time-out: it returns whatever is there, which
        // may be fewer or more than count. Callers therefore compare the size or the names
        // themselves.
        QElapsedTimer timer;
        timer.start();
        while (AnalyticsEvents::all(m_server).size() < count && timer.elapsed() < timeoutMs)
            QTest::qWait(50);
        return AnalyticsEvents::all(m_server);
    }

    // Replaces the whole file, so each caller has to repeat the region and analytics sections
    // along with its own. The file is closed when the function returns, before a window can read
    // it.
    static void writeIni(const QByteArray &extra)
    {
        QFile f(ProgramCopy::folder() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(extra);
    }

private slots:
    void initTestCase()
    {
        // The order matters: the settings need the server's address, and the discovery below needs
        // the settings to find that server.
        QVERIFY(m_server.start(false));
        writeIni("[region]\ndomain=" + m_server.url().toUtf8() + "\n[analytics]\nsendInterval=100\n");
        initTovrelQmlResources();
        // Stays for the whole suite; cefErrorNamesTheUser() later logs a user into it.
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        // Discovery first, as the worker does at start-up: the analytics
        // pipeline's request object copies the discovered hosts.
        std::string hostData;
        QCOMPARE(kxHttp::InitInterface("tst_classwindow/1.0", "device", std::string(), UserType_Student,
                                       hostData, nullptr),
                 0);
    }

    void init()
    {
        AnalyticsEvents::clear(m_server);
        // Taking the tag empties it. Otherwise the text that the time-out row of offlineRecords()
        // sets could turn up as the fail reason of a later test.
        LastErrorTag::instance().take();
    }

    // Pins the defaults that hold without a [classroom] section and before any triggers arrive.
    // None of the 12 timers may run yet, as no class has been joined.
    void freshWindow()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QCOMPARE(window.title(), QString("Tovrel Class"));
        QVERIFY(!window.isVisible());
        QCOMPARE(window.roleType(), CCourvaleClassWindow::Role_Student);
        QCOMPARE(window.role(), QString("student"));
        QCOMPARE(window.timers().size(), 12);
        for (QTimer *timer : window.timers())
            QVERIFY(!timer->isActive());
        QVERIFY(window.audioRecorder());
        QCOMPARE(window.intervals().join, 100000);
        QCOMPARE(window.intervals().notice, 5000);
        QCOMPARE(window.networkConfig().period, 10);
        QCOMPARE(window.lowMicConfig().lowMicInterval, 30000);
        QCOMPARE(window.othersMicVolumeConfig().downStageMicVolume, 50);
    }

    void intervalsFromSettings()
    {
        // Written before the window is created, so that its constructor finds these values.
        writeIni(
            "[region]\ndomain=" + m_server.url().toUtf8()
            + "\n[analytics]\nsendInterval=100\n[classroom]\njoinInterval=1500\njoinQuitInterval=700\n"
              "loadInterval=0\nchannelStateInterval=-3\nleaveChannelInterval=250\nmuteGuideInterval=300\n"
              "noticeInterval=400\n");
        CCourvaleClassWindow window(nullptr, nullptr);
        const ClassroomIntervals i = window.intervals();
        QCOMPARE(i.join, 1500);
        QCOMPARE(i.joinQuit, 700);
        // The stored 0 falls back to 10000, and the -3 below falls back to 1000; values from 1
        // upwards are taken as they are.
        QCOMPARE(i.load, 10000); // below 1: the default
        QCOMPARE(i.channelState, 1000);
        QCOMPARE(i.leaveChannel, 250);
        QCOMPARE(i.muteGuide, 300);
        QCOMPARE(i.notice, 400);
        // The setting must reach the timer as well as the struct: the timer at index 2 carries the
        // join interval and fires once.
        QCOMPARE(window.timers().at(2)->interval(), 1500);
        QVERIFY(window.timers().at(2)->isSingleShot());
        // Puts the plain settings back, since windows created by later tests read the same file.
        writeIni("[region]\ndomain=" + m_server.url().toUtf8() + "\n[analytics]\nsendInterval=100\n");
    }

    // The values are copied into the configs at once, but no timer is started or changed by them.
    void serverTriggersRestartNothing()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        ZorvanServerTriggers triggers;
        triggers.networkPeriod = 3;
        triggers.lowMicInterval = 1234;
        triggers.netMachineInterval = 2.5;
        triggers.upStageMicVolume = 90;
        triggers.reminder = "{\"a\":1}";
        window.SetServerTriggers(triggers);
        QCOMPARE(window.networkConfig().period, 3);
        QCOMPARE(window.lowMicConfig().lowMicInterval, 1234);
        QCOMPARE(window.dataCollectionConfig().netMachineInterval, 2.5);
        QCOMPARE(window.othersMicVolumeConfig().upStageMicVolume, 90);
        QCOMPARE(window.reminderJson(), QString("{\"a\":1}"));
        for (QTimer *timer : window.timers())
            QVERIFY(!timer->isActive());
        // Running timers keep their intervals until they start again.
        QCOMPARE(window.timers().at(6)->interval(), 30000);
    }

    void closeEventLeavesAndKeepsTheWindow()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy shown(&window, &CCourvaleClassWindow::signalShowClass);
        QCloseEvent close;
        // Delivered directly, so the results can be checked on the next lines without waiting.
        QCoreApplication::sendEvent(&window, &close);
        // An accepted close would let Qt close the window; it is refused and the window only hides
        // itself, ready for the next class.
        QVERIFY(!close.isAccepted());
        // Reason 0 with the window visible: the lobby comes back, the window hides.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().at(0).toBool(), false);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.title(), QString("Tovrel Class"));
    }

    // The two flags of addPopupWindow() choose separately whether a window follows the position
    // and the size. One window for each combination shows that neither flag affects the other.
    void followingWindows()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.setGeometry(100, 100, 800, 450);
        QWindow both, moveOnly, resizeOnly, neither;
        window.addPopupWindow(&both, true, true);
        window.addPopupWindow(&moveOnly, true, false);
        window.addPopupWindow(&resizeOnly, false, true);
        window.addPopupWindow(&neither, false, false);
        // Set after the windows were added, so the values checked at the end are ones the class
        // window did not give them.
        neither.setGeometry(5, 5, 50, 50);
        resizeOnly.setGeometry(7, 7, 70, 70);
        QCOMPARE(both.geometry(), window.geometry()); // at once
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setPosition(180, 160);
        // Moves and resizes come back through the window system, so the followers catch up a
        // little later.
        QTRY_COMPARE(moveOnly.position(), QPoint(180, 160));
        QTRY_COMPARE(both.position(), QPoint(180, 160));
        window.resize(900, 500);
        QTRY_COMPARE(resizeOnly.size(), QSize(900, 500));
        QTRY_COMPARE(both.size(), QSize(900, 500));
        // The followers have moved and resized by now, so a wrong change to these two would
        // already show.
        QCOMPARE(neither.geometry(), QRect(5, 5, 50, 50));
        QCOMPARE(resizeOnly.position(), QPoint(7, 7));
        window.hide();
    }

    // The three answers treat failure differently. A tag list is ignored when its first argument
    // is false and cleared on an error code; an issue list is cleared on an error code; a teacher
    // certificate keeps its last good text.
    void storedAnswers()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.onResponseGetUserTagList(true, 0, "", "[1,2]");
        QCOMPARE(window.tagList(), QString("[1,2]"));
        window.onResponseGetUserTagList(false, 0, "", "[9]");
        QCOMPARE(window.tagList(), QString("[1,2]"));
        window.onResponseGetUserTagList(true, 5, "bad", "[3]");
        QVERIFY(window.tagList().isEmpty());
        window.onResponseGetUserIssueList(0, "", "[\"a\"]");
        QCOMPARE(window.issueList(), QString("[\"a\"]"));
        window.onResponseGetUserIssueList(3, "bad", "[\"b\"]");
        QVERIFY(window.issueList().isEmpty());
        window.onResponseTeacherCertificate(0, "", "{\"teacherName\":\"T\"}");
        window.onResponseTeacherCertificate(4, "bad", "{}");
        QCOMPARE(window.teacherCertificate(), QString("{\"teacherName\":\"T\"}"));
    }

    // Both areas fit a 1440 by 810 window: role 0 has a strip at the right edge (1140 + 300 =
    // 1440) and role 1 one along the bottom (610 + 200 = 810). Another role gives a null
    // rectangle.
    void homeAreas()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QCOMPARE(window.GetHotAreaByRole(0), QRect(1140, 0, 300, 810));
        QCOMPARE(window.GetHotAreaByRole(1), QRect(0, 610, 1440, 200));
        QVERIFY(window.GetHotAreaByRole(2).isNull());
        QVERIFY(!window.GetStageStatus());
    }

    // A window that never began a join has nothing to report, even when destroyed. The inner scope
    // ends its life before the wait, which leaves time for an upload to show up.
    void destructionWritesNoRecords()
    {
        {
            CCourvaleClassWindow window(nullptr, nullptr);
            QVERIFY(window.audioRecorder());
        }
        QTest::qWait(800);
        QCOMPARE(AnalyticsEvents::names(m_server), QStringList());
    }

    // A reason is normally a step and a code joined by an underscore. Step 2 names the classroom
    // info call and step 3 the class state call; codes 28, 93 and 1 add "_out", while 500 does
    // not. An unknown step leaves the name empty, giving "API__out". Anything without exactly two
    // parts is "local_reason", apart from "0" for success and the listed time-out text.
    void failReasonType_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("type");
        QTest::newRow("time-out") << "11000_CefLoadFailed"
                                  << "COR_60s";
        QTest::newRow("success") << "0"
                                 << "";
        QTest::newRow("classroom transport") << "2_28"
                                             << "API_Get_Classroom_Info_out";
        QTest::newRow("classroom status") << "2_500"
                                          << "API_Get_Classroom_Info";
        QTest::newRow("unknown step") << "7_1"
                                      << "API__out";
        // The spelling "Staus" is part of the reported value and must match exactly.
        QTest::newRow("class state") << "3_93"
                                     << "API_Get_Classroom_Staus_out";
        QTest::newRow("no underscore") << "abc"
                                       << "local_reason";
        QTest::newRow("three parts") << "1_2_3"
                                     << "local_reason";
    }

    void failReasonType()
    {
        QFETCH(QString, reason);
        QFETCH(QString, type);
        QCOMPARE(CCourvaleClassWindow::enterClassFailReasonType(reason), type);
    }

    // Reasons 0 and 1 count as leaving, 2, 4 and -3 as being dropped, 6 as a restart, and 3 and -4
    // as a failed entry. Reasons -5 and -1 add nothing of their own. In every row offline_class
    // comes last, and the test takes it from there.
    void offlineRecords_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("cancel") << -5 << QStringList { "offline_class" };
        QTest::newRow("taskbar") << 0 << QStringList { "leave_class", "offline_class" };
        QTest::newRow("normal") << 1 << QStringList { "leave_class", "offline_class" };
        QTest::newRow("class over") << 2 << QStringList { "dropped_class", "offline_class" };
        QTest::newRow("connection") << 4 << QStringList { "dropped_class", "offline_class" };
        QTest::newRow("render") << -3 << QStringList { "dropped_class", "offline_class" };
        QTest::newRow("restart") << 6 << QStringList { "restart_class", "offline_class" };
        QTest::newRow("web init") << 3 << QStringList { "enter_class", "offline_class" };
        QTest::newRow("time-out") << -4 << QStringList { "enter_class", "offline_class" };
        QTest::newRow("state") << -1 << QStringList { "offline_class" };
    }

    // A join that the door keeper started and the user (or a failure) ends.
    void offlineRecords()
    {
        QFETCH(int, reason);
        QFETCH(QStringList, events);
        CCourvaleClassWindow window(nullptr, nullptr);
        auto course = QSharedPointer<ZorvanCourse>::create();
        course->courseId = "cls-1001";
        course->courseType = 1;
        course->level = 1;
        course->realUnit = 2;
        course->lesson = 3;
        course->startTime = 1767255000000LL;
        window.DoorKeerperJoinStarted(course, false);
        // The start of the join stores an event too. It must have arrived before the clear, or it
        // would turn up among the leave records.
        QCOMPARE(waitEvents(1).size(), 1);
        AnalyticsEvents::clear(m_server);
        // The time-out takes its fail reason from this tag, so it has to be set before the window
        // goes offline.
        if (reason == -4)
            LastErrorTag::instance().set("11000_CefLoadFailed");
        window.OfflineClass(reason);
        // Waits for the expected number, then a little longer, so that an extra event would also
        // be caught by the comparison.
        const auto stored = waitEvents(events.size());
        QTest::qWait(300);
        QCOMPARE(AnalyticsEvents::names(m_server), events);
        const QJsonObject offline = stored.last().second;
        QCOMPARE(offline.value("offline_reason").toInt(), reason);
        QCOMPARE(offline.value("mode").toString(), QString("normal"));
        if (events.first() == "dropped_class")
            QCOMPARE(stored.first().second.value("dropped_type").toInt(), reason);
        if (reason == 3)
            QCOMPARE(stored.first().second.value("fail_reason").toString(), QString("web_InitError"));
        if (reason == -4) {
            QCOMPARE(stored.first().second.value("fail_reason").toString(), QString("11000_CefLoadFailed"));
            QCOMPARE(stored.first().second.value("fail_reason_type").toString(), QString("COR_60s"));
        }
        // The exit's leave after it reports nothing more.
        AnalyticsEvents::clear(m_server);
        // The first call used up the join, so a second one has nothing left to report, whatever
        // its reason.
        window.OfflineClass(0);
        QTest::qWait(500);
        QVERIFY(AnalyticsEvents::all(m_server).isEmpty());
    }

    // Follows one record from start to close without a real join. Passing true makes it a preview,
    // and the events must arrive with the start first.
    void enterClassRecord()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        auto course = QSharedPointer<ZorvanCourse>::create();
        course->courseId = "cls-1001";
        course->startTime = 1767255000000LL;
        window.startEnterClassRecord(course, true);
        QVERIFY(window.enterClassSteps());
        // An opened step that never closes reports its mark.
        EnterClassSteps::open(window.enterClassSteps()->initBrowser, 1234);
        // A step that is opened and closed reports the difference: 160 - 100 = 60.
        EnterClassSteps::open(window.enterClassSteps()->classToken, 100);
        EnterClassSteps::close(window.enterClassSteps()->classToken, 160);
        // The first close decides the outcome: "2_28" makes success false with the type
        // API_Get_Classroom_Info_out, and the "0" after it can neither change that nor add an
        // event.
        window.stopEnterClassRecord("2_28");
        window.stopEnterClassRecord("0"); // the second close is ignored
        const auto stored = waitEvents(2);
        QTest::qWait(300);
        QCOMPARE(AnalyticsEvents::names(m_server), (QStringList { "start_enter_class", "enter_class" }));
        QCOMPARE(stored.first().second.value("mode").toString(), QString("preview"));
        QCOMPARE(stored.first().second.value("room_id").toString(), QString("cls-1001"));
        const QJsonObject enter = stored.at(1).second;
        QCOMPARE(enter.value("success").toBool(), false);
        QCOMPARE(enter.value("fail_reason_type").toString(), QString("API_Get_Classroom_Info_out"));
        QCOMPARE(enter.value("enter_class_initbrowser").toInt(), 1234);
        QCOMPARE(enter.value("enter_class_classtoken").toInt(), 60);
        QCOMPARE(enter.value("source").toInt(), 3);
    }

    void cefErrorNamesTheUser()
    {
        // The id arrives as a JSON number and must leave as text. The check of the variant's type
        // below would fail if the event still carried the number 123.
        testApp()->center->SetUserLoginInfo("{\"userId\":123}");
        QCOMPARE(testApp()->center->GetUser()->userId, 123);
        CCourvaleClassWindow window(nullptr, nullptr);
        window.recordCefError("load_timeout");
        const auto stored = waitEvents(1);
        QCOMPARE(names(stored), QStringList { "cef_error" });
        QCOMPARE(stored.first().second.value("userId").toVariant().type(), QVariant::String);
        QCOMPARE(stored.first().second.value("userId").toString(), QString("123"));
        QCOMPARE(stored.first().second.value("fail_reason").toString(), QString("load_timeout"));
    }
};

int main(int argc, char **argv)
{
    // In the first process relaunch() returns true after the copy has run, and its exit code is
    // passed on. In the copy it returns false and the tests run. This comes before the application
    // object, so only the copy creates one.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    TestClassWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_classwindow.moc"
