// Joining and leaving a class in the class window with our own courseware
// page in the real browser engine, the real worker signed in at the school
// server, the door keeper, and the channel of the RTC layer driven through
// its own test controls: the client and class information, the normal and
// the preview join, the time-out reasons, the renderer's death, the leave
// reasons with what each reports, and the secrets the client log must not
// hold. One process: the engine starts once.
//
// The suite runs from a temporary copy of its program, so that
// config/interface.ini (the school server, the shortened [classroom]
// intervals) is its own.
#include "../agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "AnalyticsEvents.h"
#include "BaseWindow/CCommonPopup.h"
#include "ClassPageScript.h"
#include "ClassTestMain.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadManager.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "QCefView.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
#include "WorkerSignIn.h"
#include "XLogFiles.h"
#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "server/AsyncTask.h"
#include "services/LastErrorTag.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanUser.h"

#include <rtc/RtcEngine.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QtTest>

#include <csignal>
#include <memory>

using PageScript::eventNames;
using PageScript::js;

namespace {
const int kLoad = 30000; // the first start of the engine takes a moment
// The path serves twice in lateTokenAnswerDropped: to script the delayed answer and to read the
// captured requests back. Both must name the same endpoint, or the test would wait for a late
// answer that never comes.
const char *const kToken = "/client/classroom/token/v2";

agora::rtc::ISimControl *simControl()
{
    return SimJournal::control();
}

// Text that is not JSON, or whose top level is not an object, gives an empty object. A missing
// answer then shows up as a failed comparison on a default value (0, false, empty string) instead
// of stopping the test at the parsing.
QJsonObject jsonObject(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// True means that every byte of the body was accepted by the file. The result of mkpath needs no
// check of its own, because a folder that could not be made lets the open fail. An existing file
// is cut to nothing first, so no old tail survives a shorter body.
bool writeFile(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(body) == body.size();
}
} // namespace

class TestClassJoin : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    // Created in initTestCase and shared by all tests. The door keeper is given the bare pointer,
    // so cleanupTestCase takes it back there before this owner deletes the object.
    std::unique_ptr<AsyncTask> m_worker;
    ClientLogReader m_clientLog; // what the client logged so far
    qlonglong m_start = 0; // the lesson's start as the timetable gives it
    // Read once after the sign-in. clientInfo expects it as the page's passToken, and normalJoin
    // searches the client log for it.
    QString m_signInToken;
    // The base settings that every test starts from. They are set once the server's address is
    // known and are never changed afterwards, so a call of writeIni without an argument restores
    // them.
    QByteArray m_ini;

    // The file is rewritten whole as base plus extra, so the extra of an earlier call is gone. The
    // extra may open a section that the base already has, as normalJoin does with [RtcSim] and
    // developmentPages with [region]. A failed QVERIFY here marks the test as failed but returns
    // from this helper alone, not from the calling test.
    void writeIni(const QByteArray &extra = QByteArray())
    {
        QVERIFY(writeFile(QCoreApplication::applicationDirPath() + "/config/interface.ini", m_ini + extra));
    }

    // Reads the detail of the latest event of that name in the page's own list. With two
    // GetClassInfo events, pop picks the second. With none the script answers '{}', which gives an
    // empty object. The name is pasted between single quotes in the script, so it must not contain
    // one.
    static QJsonObject eventValue(CCourvaleClassWindow &window, const QString &name)
    {
        const QString text = js(window,
                                QStringLiteral("(function () { var e = lesson.events.filter(function (e) {"
                                               " return e.name === '%1'; }).pop();"
                                               " return e ? JSON.stringify(e.detail) : '{}'; })()")
                                    .arg(name))
                                 .toString();
        return jsonObject(text);
    }

    // The page initialises the class once its class information is there
    // (where the class state is not answered yet, the test does it for it).
    static void initialiseClass(CCourvaleClassWindow &window, bool log = true, bool init = true)
    {
        // The event to wait for depends on the kind of join: a preview page never asks for the
        // class information, so waiting for GetClassInfo there would run into the time-out.
        QTRY_VERIFY_WITH_TIMEOUT(
            eventNames(window).contains(window.isPreview() ? "GetClientInfo" : "GetClassInfo"), kLoad);
        // The calls are made only while no GetClassState event is in the page's list; otherwise
        // the page does them itself and a second InitClass would follow. With log true and init
        // false the script sends the Log call alone, which is how joinTimeOut gets a page that
        // logs but never initialises. The closing "true" gives the script a plain result.
        js(window,
           QStringLiteral("if (!lesson.events.some(function (e) { return e.name === 'GetClassState'; })) {"
                          " %1 %2 } true")
               .arg(log ? "lesson.call('Log', 'test lesson ready');" : "",
                    init ? "lesson.call('InitClass');" : ""));
    }

    // Needs m_start from initTestCase. rendererDeathRejoins reads these values back from the
    // rejoin, so they belong together: courseType 1, level 1, realUnit 2, lesson 3, topic
    // "Colours", certificate false. No window is passed; each test builds its window before it
    // calls this.
    void join(bool preview = false)
    {
        ClassroomDoorKeeper::GetInstance()->JoinCourse("cls-1001", 1, 1, 2, 3, m_start, "Colours", false,
                                                       preview);
    }

    // A class joined through the door keeper and shown.
    void joinAndShow(CCourvaleClassWindow &window, QSignalSpy &finished)
    {
        // The order matters: the browser must exist before scripts can run in it, and the class
        // must be initialised before the window shows. The caller creates the spy beforehand and
        // hands it over empty, because exactly one finished join is expected. A spy that has
        // already seen a join would fail here.
        join();
        QTRY_VERIFY_WITH_TIMEOUT(window.cefWindow(), kLoad);
        initialiseClass(window);
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), kLoad);
        QTRY_COMPARE(finished.count(), 1);
    }

private slots:
    void initTestCase()
    {
        // The log reader is opened first so that nothing the client logs later is missed. The
        // server has to be started before the settings are put together, since its address becomes
        // the domain, and the settings must be on disk before the objects below are created.
        QVERIFY(m_clientLog.open());
        QVERIFY(m_server.start(false));
        // The tests' own waits lean on these intervals. joinInterval 8000 lies below the 12000 ms
        // by which joinTimeOut delays the class state and below its 20000 ms wait for the
        // time-out. joinQuitInterval 1500 fits into the 5000 ms that follow a time-out. Whoever
        // changes one must check those numbers too.
        m_ini = "[region]\ndomain=" + m_server.url().toUtf8()
            + "\n[analytics]\nsendInterval=100\n[RtcSim]\nPatternCamera=1\n"
              "[classroom]\njoinInterval=8000\njoinQuitInterval=1500\nleaveChannelInterval=400\n"
              "channelStateInterval=200\n";
        writeIni();
        initTovrelQmlResources();
        CGlobalLanguage::installTranslation(1);
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        DownloadManager::instance();
        m_worker.reset(new AsyncTask);
        AsyncTask *t = m_worker.get();
        QString loginInfo;
        QCOMPARE(signInWorker(t, "tst_classjoin/1.0", &loginInfo), 0);
        // The sign-in as the account manager keeps it.
        testApp()->center->SetUserLoginInfo(loginInfo);
        // The token exists only after the login information was handed to the data centre. The
        // length check below matters for normalJoin: an empty string is contained in every text,
        // and a very short one could turn up in the log by chance.
        m_signInToken = testApp()->center->GetUser()->token;
        QVERIFY(m_signInToken.size() > 8);
        // m_start stays 0 when the course is not in the list yet, and that 0 is what sends the
        // code on to ask the server for the list.
        for (const QSharedPointer<ZorvanCourse> &c : testApp()->center->GetCourseList()) {
            if (c->courseId == "cls-1001")
                m_start = c->startTime;
        }
        // The spy is set before the request so that a quick answer is not missed. The request is
        // queued to the worker's own thread, and the waiting macro keeps this thread's event loop
        // running until the answer arrives. After that the list is read again from the data
        // centre, not from the signal.
        if (m_start == 0) {
            // The timetable's lesson, as the lobby lists it.
            QSignalSpy list(t, &AsyncTask::responseGetCourseList);
            QMetaObject::invokeMethod(t, "GetCourseList", Qt::QueuedConnection, Q_ARG(bool, false),
                                      Q_ARG(int, 1));
            QTRY_VERIFY_WITH_TIMEOUT(list.count() > 0, 30000);
            for (const QSharedPointer<ZorvanCourse> &c : testApp()->center->GetCourseList()) {
                if (c->courseId == "cls-1001")
                    m_start = c->startTime;
            }
        }
        // Without the lesson's start no join can be made the way the timetable describes it, so
        // the whole suite stops here rather than in each test.
        QVERIFY(m_start != 0);
        // The worker is handed over only now that it is signed in, because the joins of the tests
        // go through the door keeper and need a token from the school server.
        ClassroomDoorKeeper::GetInstance()->setWorker(t);
        DownloadManager::instance()->startSchedule();
        CCourvaleClassWindow::setScreenAreaFunction(nullptr);
    }

    // Undoes what the test before may have left, even if it failed half-way: scripted server
    // answers, analytics records, the last error tag, scripted results of the RTC layer and the
    // stored window state, which rendererDeathRejoins sets to minimized. The log is cleared last,
    // so the exact counts in the tests cover their own lines alone.
    void init()
    {
        QVERIFY(m_server.reset());
        AnalyticsEvents::clear(m_server);
        LastErrorTag::instance().take();
        simControl()->clearResults();
        CConfigManager::GetInstance()->SetWindowState(Qt::WindowNoState);
        m_clientLog.clear();
    }

    // The function set in clientInfo captures a local variable by reference, so it must not
    // outlive that test. It is removed here because this also runs after a failed check. The short
    // wait keeps the event loop turning, so that queued work is handled before the next test
    // starts.
    void cleanup()
    {
        CCourvaleClassWindow::setScreenAreaFunction(nullptr);
        QTest::qWait(200);
    }

    // The door keeper lets go of the worker first; in the other order it would hold a pointer to a
    // deleted object for a moment.
    void cleanupTestCase()
    {
        ClassroomDoorKeeper::GetInstance()->setWorker(nullptr);
        m_worker.reset();
    }

    // ---- client and class information ----------------------------------

    void clientInfo_data()
    {
        // The states are the values of Qt::WindowState: 0 is no state and 2 is maximized. A normal
        // window is expected to report the size calculated for the work area of 1920 by 1040, a
        // maximized one the whole area.
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("stateText");
        const ZoomInfo normal = CommonFunc::calcZoomInfo(QRect(0, 0, 1920, 1040));
        QTest::newRow("normal") << 0 << normal.width << normal.height << "normal";
        QTest::newRow("maximized") << 2 << 1920 << 1040 << "maximum";
    }

    void clientInfo()
    {
        QFETCH(int, state);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, stateText);
        QPoint asked;
        // Stands in for the real screen, so that the result does not depend on the monitor. It
        // also keeps the point it was asked about, from which the test sees which spot of the
        // window decides the screen.
        CCourvaleClassWindow::setScreenAreaFunction([&asked](const QPoint &p) {
            asked = p;
            return QRect(0, 0, 1920, 1040);
        });
        CConfigManager::GetInstance()->SetWindowState(Qt::WindowState(state));
        CCourvaleClassWindow window(nullptr, nullptr);
        window.setGeometry(100, 50, 800, 450);
        const QJsonObject info = jsonObject(window.clientInfoJson());
        // The middle is position plus half the size: 100 + 800 / 2 = 500 and 50 + 450 / 2 = 275.
        // QRect::center would give (499, 274) for the same window, since it works with the last
        // pixel inside.
        QCOMPARE(asked, QPoint(500, 275));
        QCOMPARE(info.value("width").toInt(), width);
        QCOMPARE(info.value("height").toInt(), height);
        QCOMPARE(info.value("state").toString(), stateText);
        QCOMPARE(info.value("device").toString(), QString("windows"));
        QCOMPARE(info.value("closeConfirm").toBool(), true);
        QCOMPARE(info.value("userId").toInt(), 20001);
        QCOMPARE(info.value("passToken").toString(), m_signInToken);
        // No reminder in the triggers: no key at all.
        QVERIFY(!info.contains("reminder"));
        // The shared zoom information is the one calculated for the work area in both rows, also
        // when the maximized window reports the full area as its size.
        QCOMPARE(CommonFunc::globalZoomInfo().width, CommonFunc::calcZoomInfo(QRect(0, 0, 1920, 1040)).width);
        const QJsonObject equip = info.value("equip").toObject();
        // These values depend on the computer the suite runs on, so the test can ask no more than
        // that they are filled in.
        QVERIFY(!equip.value("system").toString().isEmpty());
        QVERIFY(!equip.value("cpu").toString().isEmpty());
        QVERIFY(!equip.value("memory").toString().isEmpty());
        QVERIFY(!equip.value("appVersion").toString().isEmpty());
    }

    // The rows fit two rules. isPreClass holds when the local setting is on, or when the course
    // has gameConfig and the trigger winInteractive is set. OSVersion holds when the local setting
    // is on or winGame is set. So "both" gives true and false, and "game but no interaction" gives
    // false and true.
    void preClass_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("gameConfig");
        QTest::addColumn<bool>("winInteractive");
        QTest::addColumn<bool>("winGame");
        QTest::addColumn<bool>("isPreClass");
        QTest::addColumn<bool>("osVersion");
        QTest::newRow("local override") << true << false << false << false << true << true;
        QTest::newRow("game but no interaction") << false << true << false << true << false << true;
        QTest::newRow("both") << false << true << true << false << true << false;
        QTest::newRow("no game") << false << false << true << false << false << false;
    }

    void preClass()
    {
        QFETCH(bool, local);
        QFETCH(bool, gameConfig);
        QFETCH(bool, winInteractive);
        QFETCH(bool, winGame);
        QFETCH(bool, isPreClass);
        QFETCH(bool, osVersion);
        // Written before the window is built, so that the window meets the local setting from its
        // start. The row without the override still rewrites the file, which leaves the base
        // settings in place.
        writeIni(local ? "[preclass]\nenable=1\n" : "");
        CCourvaleClassWindow window(nullptr, nullptr);
        ZorvanServerTriggers triggers;
        triggers.winInteractive = winInteractive;
        triggers.winGame = winGame;
        // The trigger carries the reminder as JSON text, yet the page must receive it as an
        // object. The check further down therefore reads its "text" key instead of comparing
        // strings.
        triggers.reminder = "{\"text\": \"soon\"}";
        window.SetServerTriggers(triggers);
        auto course = QSharedPointer<ZorvanCourse>::create();
        course->courseId = "cls-1001";
        course->gameConfigFlag = gameConfig;
        window.DoorKeerperJoinClass(course);
        const QJsonObject info = jsonObject(window.clientInfoJson());
        QCOMPARE(info.value("isPreClass").toBool(), isPreClass);
        QCOMPARE(info.value("OSVersion").toBool(), osVersion);
        QCOMPARE(info.value("reminder").toObject().value("text").toString(), QString("soon"));
        QCOMPARE(m_clientLog.count(local ? "[CLIENT] preclass use local" : "[CLIENT] preclass use remote"),
                 1);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        writeIni();
    }

    // The rows run one after another on the same window, so each expectation includes what the
    // rows before left behind. Reordering them or inserting one changes the expected values of
    // those that follow.
    void classInfoAnswers()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        // Between classes nothing is taken.
        window.onResponseGetClassInfo(0, QString(), "{\"id\": 5, \"role\": \"teacher\"}");
        QCOMPARE(window.userId(), 0);
        auto course = QSharedPointer<ZorvanCourse>::create();
        course->courseId = "cls-1001";
        window.DoorKeerperJoinClass(course);
        struct Row
        {
            const char *answer;
            int code;
            int id;
            CCourvaleClassWindow::RoleType role;
            int level;
        };
        // Traced: the level is 1 from the first row and stays 1 when "3" comes as a string or the
        // key is missing. The unknown role "pilot" leaves teacher. Code 500 and broken text change
        // nothing, so the id stays 9. Valid JSON that is no object sets the id to 0 but keeps role
        // and level. The last row shows that a level of 0 is taken as a real value.
        const Row rows[] = {
            { R"({"id": 7, "role": "observer", "deviceLevel": 1})", 0, 7, CCourvaleClassWindow::Role_Observer,
              1 },
            { R"({"id": 8, "role": "teacher", "deviceLevel": "3"})", 0, 8, CCourvaleClassWindow::Role_Teacher,
              1 },
            { R"({"id": 9, "role": "pilot"})", 0, 9, CCourvaleClassWindow::Role_Teacher, 1 },
            { R"({"id": 10, "role": "student"})", 500, 9, CCourvaleClassWindow::Role_Teacher, 1 },
            { R"(not json)", 0, 9, CCourvaleClassWindow::Role_Teacher, 1 },
            { R"([1, 2, 3])", 0, 0, CCourvaleClassWindow::Role_Teacher, 1 },
            { R"("text")", 0, 0, CCourvaleClassWindow::Role_Teacher, 1 },
            { R"({"id": 11, "role": "student", "deviceLevel": 0})", 0, 11, CCourvaleClassWindow::Role_Student,
              0 },
        };
        for (const Row &row : rows) {
            window.onResponseGetClassInfo(row.code, QString(), QString::fromUtf8(row.answer));
            QVERIFY2(window.userId() == row.id, row.answer);
            QVERIFY2(window.roleType() == row.role, row.answer);
            QVERIFY2(window.deviceLevel() == row.level, row.answer);
        }
        // init has already taken any tag of an earlier test, so this one comes from the answers
        // above.
        QCOMPARE(LastErrorTag::instance().take(), QString("2_0"));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        QCOMPARE(window.roleType(), CCourvaleClassWindow::Role_Student);
    }

    // The token request carries the course; an answer of the class before
    // the last hand-over changes nothing of the next.
    void lateTokenAnswerDropped()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QSignalSpy asked(&window, &CCourvaleClassWindow::signalGetUserClassRoomToken);
        // The scenario is good for one request: the first waits 2500 ms and would make the user a
        // teacher with id 4242, while the second gets the server's ordinary answer. If the late
        // answer were taken, the checks of id and role below would show exactly these values.
        QVERIFY(
            m_server.addScenario({ { "path", kToken },
                                   { "times", 1 },
                                   { "delayMs", 2500 },
                                   { "options", QJsonObject { { "role", "teacher" }, { "id", 4242 } } } }));
        auto first = QSharedPointer<ZorvanCourse>::create();
        first->courseId = "cls-1001";
        first->courseType = 1;
        window.DoorKeerperJoinClass(first);
        window.onGetClassInfo({});
        // Gives the first request time to reach the server and use up the scenario. Without the
        // pause the second request could get the delayed answer instead.
        QTest::qWait(300);
        auto second = QSharedPointer<ZorvanCourse>::create();
        second->courseId = "cls-1002";
        second->courseType = 1;
        window.DoorKeerperJoinClass(second);
        window.onGetClassInfo({});
        // The id and role are checked only after the log tells that the late answer came and was
        // dropped. Checked earlier, they would be right simply because that answer was still on
        // its way.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_clientLog.count("[CLIENT] class token answer of an earlier class dropped") == 1, 10000);
        QTRY_COMPARE(window.userId(), 20001);
        QCOMPARE(window.roleType(), CCourvaleClassWindow::Role_Student);
        // Each request carried a record of its own, never the window's.
        QCOMPARE(asked.count(), 2);
        const auto firstAsked = asked.at(0).at(0).value<QSharedPointer<ZorvanCourse>>();
        // A different pointer means that the window can change or replace its course while the
        // request is running without changing what the request asks for.
        QVERIFY(firstAsked != first);
        QCOMPARE(firstAsked->courseId, QString("cls-1001"));
        QCOMPARE(asked.at(1).at(0).value<QSharedPointer<ZorvanCourse>>()->courseId, QString("cls-1002"));
        const QJsonArray requests = m_server.captured(kToken);
        QCOMPARE(requests.size(), 2);
        QStringList rooms;
        for (const QJsonValue &v : requests) {
            const QUrlQuery query(v.toObject().value("query").toString());
            rooms << query.queryItemValue("classroomId");
            QCOMPARE(query.queryItemValue("courseType"), QString("1"));
        }
        // Sorted because the order in which the server recorded the two requests is not what this
        // test is about.
        rooms.sort();
        QCOMPARE(rooms, QStringList({ "cls-1001", "cls-1002" }));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // A leave that keeps the window visible keeps the page marks; the next
    // hand-over starts without them.
    void handOverStartsClean()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinAndShow(window, finished);
        js(window, "lesson.call('SetCurrentPage', JSON.stringify({ current: 2, total: 3 })); true");
        QTRY_VERIFY(m_clientLog.count("[CLIENT] onSetCurrentPage") >= 1);
        QVERIFY(window.webLogged());
        QVERIFY(window.classInitialised());
        // This reason keeps the window on the screen, and with it the marks that the page logged
        // and initialised. The hand-over below is then the step that must clear them.
        window.OfflineClass(CCourvaleClassWindow::Offline_Restart);
        QVERIFY(window.isVisible());
        QVERIFY(window.webLogged());
        // The hand-over gets a copy, so the window is not given its own current record back as the
        // new course.
        auto course = QSharedPointer<ZorvanCourse>::create(window.course());
        window.DoorKeerperJoinClass(course);
        QVERIFY(!window.webLogged());
        QVERIFY(!window.classInitialised());
        QVERIFY(window.muteTipView());
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        QVERIFY(!window.isVisible());
        // Channel states as the tests meet them: 0 is no channel, 2 is joined and 3 is being left.
        // Tests that joined wait for 0 at their end, because the RTC engine is shared and an
        // unfinished leave would reach into the next test.
        QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 0, 5000);
    }

    void loadWatch()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        auto course = QSharedPointer<ZorvanCourse>::create();
        course->courseId = "cls-1001";
        window.DoorKeerperJoinClass(course);
        QVERIFY(window.cefWindow());
        // The load timer is found by its place in timers(), so a timer inserted before it in the
        // window makes this test watch the wrong one.
        QTimer *load = window.timers().at(9);
        CCefWindow::StatusChangedDataType state;
        // One more than the window's own browser id stands for a state change of some other
        // browser, which must not start this window's load watch.
        state.browserId = window.cefWindow()->browserId() + 1; // another browser
        state.isLoading = true;
        window.onLoadingStateChanged(state);
        QVERIFY(!load->isActive());
        state.browserId = window.cefWindow()->browserId();
        window.onLoadingStateChanged(state);
        QVERIFY(load->isActive());
        // Loading that ends with an empty address means that no page came up. The timer stops, and
        // the window reports a cef_error with the reason cef_exe_injured.
        state.isLoading = false;
        state.url.clear();
        window.onLoadingStateChanged(state);
        QVERIFY(!load->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("cef_error"), 10000);
        QCOMPARE(AnalyticsEvents::all(m_server).first().second.value("fail_reason").toString(),
                 QString("cef_exe_injured"));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // ---- joining -------------------------------------------------------

    void normalJoin()
    {
        // Adds a scenario to the simulated channel, so that other members join after us. It must
        // be on disk before the join.
        writeIni(QByteArray("[RtcSim]\nScenario=") + TestEnv::binDir().toUtf8()
                 + "/schoolserver-data/rtc/demo.json\n");
        CCourvaleClassWindow window(nullptr, nullptr);
        window.setGeometry(0, 0, 1280, 720);
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        QSignalSpy shown(&window, &CCourvaleClassWindow::signalShowClass);
        // Created before the join, since members of the scenario may arrive while the test is
        // still busy with its other checks.
        QSignalSpy remote(AgoraEngine::GetInstance(), &AgoraEngine::userJoined);
        joinAndShow(window, finished);
        QCOMPARE(finished.first().at(0).toInt(), 0);
        QCOMPARE(shown.first().at(0).toBool(), true);
        QCOMPARE(window.channelState(), 2);
        QCOMPARE(window.userId(), 20001);
        QTRY_VERIFY(eventNames(window).contains("callback_VideoEngineReady"));
        const QJsonObject info = eventValue(window, "GetClassInfo");
        QCOMPARE(info.value("success").toBool(), true);
        QCOMPARE(info.value("value").toObject().value("role").toString(), QString("student"));
        const QString classToken = info.value("value").toObject().value("token").toString();
        QVERIFY(classToken.size() > 8);
        QCOMPARE(m_clientLog.count("[CLIENT] AgoraEngine joinChannel:cls-1001, user_id:20001"), 1);
        QVERIFY(window.pageUrl().contains("/demo.html?rand="));

        // The enter-class record: success, with its steps.
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("enter_class"), 10000);
        // The records of several events arrive mixed, so the loop picks out enter_class. The wait
        // above has made sure that there is at least one, otherwise the checks in the loop would
        // be skipped without notice.
        for (const auto &e : AnalyticsEvents::all(m_server)) {
            if (e.first != "enter_class")
                continue;
            QCOMPARE(e.second.value("success").toBool(), true);
            QCOMPARE(e.second.value("fail_reason_type").toString(), QString());
            QVERIFY(e.second.value("enter_class_classtoken").toInt() >= 0);
            QVERIFY(e.second.value("timestamp_join_agora").toDouble() > 0);
        }

        // The teacher and the classmate of the demo class join the channel.
        QTRY_VERIFY_WITH_TIMEOUT(window.isExposed(), 5000);
        // Ids are compared in the order of arrival: 3001 first, then 20002. The full second
        // afterwards gives the videos time to be drawn before the picture is taken.
        QTRY_COMPARE_WITH_TIMEOUT(remote.count(), 2, 15000);
        QCOMPARE(remote.at(0).at(0).toUInt(), 3001u);
        QCOMPARE(remote.at(1).at(0).toUInt(), 20002u);
        QTest::qWait(1000);
        // Grabs the area from the screen instead of rendering the widget, so that what the browser
        // and the video surfaces show is in the picture. That is also why the window had to be
        // exposed first.
        const QImage grab = window.screen()
                                ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
                                .toImage();
        QVERIFY(GrabKeep::keep(grab, "classjoin-class.png"));

        // The page ends the class.
        js(window, "lesson.call('Close', 1); true");
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!window.inClassRoom());
        QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 0, 5000);
        QCOMPARE(m_clientLog.count("Receive leave channel success signal"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("agora_leave_channel"), 10000);
        QVERIFY(AnalyticsEvents::names(m_server).contains("leave_class"));

        // Neither token reached the client's log.
        QVERIFY(!m_clientLog.text().contains(m_signInToken));
        QVERIFY(!m_clientLog.text().contains(classToken));
        writeIni();
    }

    // A preview opens the page without the class behind it: no class information, hence user id 0
    // and the default role, and no channel. The leave must then not start to disconnect a channel
    // that was never joined, which the last check reads from the log.
    void previewJoin()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        join(true);
        QTRY_VERIFY_WITH_TIMEOUT(window.cefWindow(), kLoad);
        initialiseClass(window);
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), kLoad);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(eventValue(window, "GetClientInfo").value("value").toObject().value("preview").toBool(),
                 true);
        QVERIFY(!eventNames(window).contains("GetClassInfo"));
        QCOMPARE(window.userId(), 0);
        QCOMPARE(window.roleType(), CCourvaleClassWindow::Role_Student);
        QCOMPARE(window.channelState(), 0);
        QCOMPARE(m_clientLog.count("[CLIENT] AgoraEngine joinChannel"), 0);
        window.OfflineClass(CCourvaleClassWindow::Offline_Normal);
        QVERIFY(!window.isVisible());
        QCOMPARE(m_clientLog.count("Change agora channel state to AGORA_CHANNEL_STATE_DISCONNECTING"), 0);
    }

    // Each row breaks one later step of the join than the row before, apart from the last, which
    // fails on the class left before. The number steers the set-up in the test, and the reason is
    // the name that the page, the log and the analytics record must agree on.
    void joinTimeOut_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("reason");
        QTest::newRow("page never logs") << 0 << "CefLoadFailed";
        QTest::newRow("no InitClass") << 1 << "NoInitClass";
        QTest::newRow("join refused by the layer") << 2 << "AgoraJoinChannelFailed";
        QTest::newRow("old leave never answered") << 3 << "AgoraLeaveChannelFailed";
    }

    void joinTimeOut()
    {
        QFETCH(int, row);
        QFETCH(QString, reason);
        CCourvaleClassWindow window(nullptr, nullptr);
        if (row == 3) {
            // A class whose channel leave the layer never answers.
            QSignalSpy first(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
            joinAndShow(window, first);
            // The layer now accepts the leave but never confirms it, so the channel stays at 3 and
            // the next InitClass has nothing to go on with until the join times out.
            simControl()->setResult("leaveChannel", 0);
            window.OfflineClass(CCourvaleClassWindow::Offline_Normal);
            QCOMPARE(window.channelState(), 3);
        }
        if (row == 2)
            simControl()->setResult("joinChannel", -17);
        if (row < 2) {
            // The page logs and initialises the class once its class state
            // is answered: that answer comes only after the time-out, so
            // that the page never logs or never initialises by itself.
            QVERIFY(m_server.addScenario(
                { { "path", "/client/classroom/status/v2" }, { "times", 1 }, { "delayMs", 12000 } }));
        }
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        join();
        QTRY_VERIFY_WITH_TIMEOUT(window.cefWindow(), kLoad);
        // Row 0 sends neither call, row 1 only the log, rows 2 and 3 both. The first two would be
        // pointless if the page could do it itself, hence the delayed class state above.
        initialiseClass(window, row != 0, row > 1);
        QTRY_VERIFY_WITH_TIMEOUT(eventNames(window).contains("SendDisconnectWS"), 20000);
        QCOMPARE(eventValue(window, "SendDisconnectWS").value("type").toString(), reason);
        QCOMPARE(m_clientLog.count("[CLIENT] TimeOut reason: " + reason), 1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(finished.first().at(0).toInt(), 1);
        QCOMPARE(finished.first().at(1).toString(), QString::fromUtf8("进入课堂超时"));
        QVERIFY(!window.isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("enter_class"), 10000);
        for (const auto &e : AnalyticsEvents::all(m_server)) {
            // Limited to failed records because row 3 joined successfully before, and that join
            // may have left an enter_class record of its own.
            if (e.first == "enter_class" && !e.second.value("success").toBool()) {
                QCOMPARE(e.second.value("fail_reason").toString(), "11000_" + reason);
                QCOMPARE(e.second.value("fail_reason_type").toString(), QString("COR_60s"));
                if (row == 0)
                    QVERIFY(e.second.value("enter_class_initbrowser").toInt() < 60000);
            }
        }
        // The scripted results must go before the leave below, or the layer would keep silent
        // again and the channel would never return to 0.
        simControl()->clearResults();
        if (row == 3) {
            // The layer forgets the channel it never left.
            AgoraEngine::GetInstance()->leaveChannel();
            QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 0, 5000);
        }
    }

    // Joined and shown, a second InitClass shows the window again; a
    // time-out now names the joined channel.
    void afterTheJoin()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinAndShow(window, finished);
        // Called by hand as the page would do it. The channel is at 2 already, so the window is
        // shown again, the second ShowClassWindow in the log, without a new join and without a
        // second finished signal.
        window.onInitClass({});
        QCOMPARE(m_clientLog.count("checkChannelState current state is:2"), 1);
        QCOMPARE(m_clientLog.count("[CLIENT] ShowClassWindow"), 2);
        QCOMPARE(finished.count(), 1);
        // The handler is called directly, which spares the 8 seconds of the timer and reaches a
        // case that does not come up by itself: a time-out after the join has succeeded.
        window.onJoinClassTimeOut();
        QCOMPARE(m_clientLog.count("[CLIENT] TimeOut reason: AgoraJoinSuccessButNoTimeLeft"), 1);
        QTRY_VERIFY(eventNames(window).contains("SendDisconnectWS"));
        QCOMPARE(eventValue(window, "SendDisconnectWS").value("type").toString(),
                 QString("AgoraJoinSuccessButNoTimeLeft"));
        // The quit timer leaves with the time-out.
        QTRY_VERIFY_WITH_TIMEOUT(!window.cefWindow(), 5000);
        QCOMPARE(
            m_clientLog.count("[CLIENT] offline class: \n\tmodel:-4, \n\tinfo:IDS_OUTLINECLASS_INIT_TIMEOUT"),
            1);
        // The leave with -4 closed the browser but keeps the window visible, so a second leave is
        // needed to hide it.
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        QVERIFY(!window.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 0, 5000);
    }

    // InitClass while the last channel is still being left waits for it.
    void initClassWaitsForTheLeave()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinAndShow(window, finished);
        window.OfflineClass(CCourvaleClassWindow::Offline_Normal);
        QCOMPARE(window.channelState(), 3);
        // The copy is taken after the leave, so the course id is set again instead of relying on
        // what the leave kept.
        auto course = QSharedPointer<ZorvanCourse>::create(window.course());
        course->courseId = "cls-1001";
        window.DoorKeerperJoinClass(course);
        window.onInitClass({});
        // One look at the channel happens within the InitClass call itself. The second count,
        // after the join, proves that the window looked again on its own while the old channel was
        // still being left, and joined only when it was free.
        QVERIFY(m_clientLog.count("checkChannelState current state is:3") >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 2, 10000);
        QVERIFY(m_clientLog.count("checkChannelState current state is:3") >= 2);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 0, 5000);
    }

    void rendererDeathRejoins()
    {
        // Stored before the window is built, because the class takes its opening state from there.
        CConfigManager::GetInstance()->SetWindowState(Qt::WindowMinimized);
        CCourvaleClassWindow window(nullptr, nullptr);
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinAndShow(window, finished);
        // A stored minimized state opens the class maximized.
        QCOMPARE(window.classWindowState(), Qt::WindowMaximized);
        // The blank page before any navigation is no class page.
        window.onRenderProcessTerminated("about:blank");
        QVERIFY(window.inClassRoom());
        // Set after the first join, so the one start it counts is the rejoin that follows the
        // renderer's death.
        QSignalSpy started(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinStarted);
        const qint64 pid = window.cefWindow()->renderProcessPid();
        // Must hold before the kill: a pid of 0 would send the signal to the whole process group
        // of the test, and -1 to every process it may signal.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, kLoad);
        QCOMPARE(m_clientLog.count("[CLIENT] offline class: \n\tmodel:-3, \n\tinfo:IDS_OUTLINECLASS_RENDER"),
                 1);
        const auto course = started.first().at(0).value<QSharedPointer<ZorvanCourse>>();
        QCOMPARE(course->courseId, QString("cls-1001"));
        QCOMPARE(course->courseType, 1);
        QCOMPARE(course->level, 1);
        QCOMPARE(course->realUnit, 2);
        QCOMPARE(course->lesson, 3);
        QCOMPARE(course->startTime, m_start);
        QCOMPARE(course->topic, QString("Colours"));
        QCOMPARE(course->certificate, false);
        QCOMPARE(started.first().at(1).toBool(), false);
        // The rejoin comes through the door keeper and joins again.
        QTRY_VERIFY_WITH_TIMEOUT(window.cefWindow(), kLoad);
        initialiseClass(window);
        // The spy still holds the first join, so the rejoin makes it two.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kLoad);
        QCOMPARE(finished.last().at(0).toInt(), 0);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 0, 5000);
    }

    void joinSuccessAfterCancel()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        join();
        QTRY_VERIFY_WITH_TIMEOUT(window.cefWindow(), kLoad);
        ClassroomDoorKeeper::GetInstance()->CancelJoinCourse();
        QVERIFY(!window.inClassRoom());
        // Plays the layer's answer arriving after the cancel, with channel, user id and elapsed
        // time. It must be noticed in the log but must not show the window or count as an entered
        // class.
        window.onJoinChannelSuccess("cls-1001", 20001, 5);
        QCOMPARE(m_clientLog.count("User have canceled join classroom"), 1);
        QVERIFY(!window.isVisible());
        // Waiting for the offline_class record first gives the missing enter_class its meaning;
        // asked at once, no record at all might have arrived yet.
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("offline_class"), 10000);
        QVERIFY(!AnalyticsEvents::names(m_server).contains("enter_class"));
    }

    void developmentPages()
    {
        writeIni("[region]\ndevelop=1\n");
        // The develop setting is read through a data centre created after the file was written, so
        // a second one takes the place of the first. The signed-in one is held here and put back
        // at the end, since the following tests need its user and course list.
        const QSharedPointer<ZorvanDataCenter> signedIn = testApp()->center;
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        QVERIFY(testApp()->center->IsDevelop());
        QVERIFY(writeFile(CCourvaleClassWindow::developPagePath(), "<p>dev</p>"));
        QVERIFY(writeFile(CCourvaleClassWindow::developReloadPagePath(), "<p>reload</p>"));
        CCourvaleClassWindow window(nullptr, nullptr);
        auto course = QSharedPointer<ZorvanCourse>::create();
        course->courseId = "cls-1001";
        window.DoorKeerperJoinClass(course);
        // The address ends in a changing number, so only its beginning can be compared.
        // canonicalFilePath resolves links in the path and is empty for a missing file, which is
        // why both pages are written before the window is used.
        QVERIFY(window.pageUrl().startsWith(
            QUrl::fromLocalFile(QFileInfo(CCourvaleClassWindow::developPagePath()).canonicalFilePath())
                .toString()
            + "?rand="));
        window.onLoadTimeOut();
        QVERIFY(window.pageUrl().startsWith(
            QUrl::fromLocalFile(QFileInfo(CCourvaleClassWindow::developReloadPagePath()).canonicalFilePath())
                .toString()
            + "?rand="));
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        testApp()->center = signedIn;
        writeIni();
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("cef_error"), 10000);
    }

    // ---- leaving -------------------------------------------------------

    void leaveReasons_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("code"); // to the door keeper during a join
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("popup"); // after a join, in class
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("record");
        QTest::newRow("-5 cancel") << -5 << 0 << "" << false << true << "";
        QTest::newRow("-4 time-out") << -4 << 1 << "进入课堂超时" << false << false << "";
        QTest::newRow("-3 renderer") << -3 << 1 << "课堂加载失败，请重试" << true << false << "dropped_class";
        QTest::newRow("-1 new join") << -1 << 1 << "IDS_OUTLINECLASS_STATE" << false << false << "";
        QTest::newRow("0 closed") << 0 << 0 << "" << false << true << "leave_class";
        QTest::newRow("1 normal") << 1 << 0 << "" << false << true << "leave_class";
        QTest::newRow("2 class over") << 2 << 1 << "课程已经结束" << true << false << "dropped_class";
        QTest::newRow("3 page init") << 3 << 1 << "课堂初始化失败，请重试" << true << false << "";
        QTest::newRow("4 connection") << 4 << 1 << "课堂连接失败，请重试" << true << false << "dropped_class";
        QTest::newRow("6 restart") << 6 << 1 << "IDS_OUTLINECLASS_RESTART" << false << false
                                   << "restart_class";
        QTest::newRow("7 token") << 7 << 1 << "IDS_OUTLINECLASS_TOKEN" << false << false << "";
        QTest::newRow("9 client init") << 9 << 1 << "进入课堂超时" << false << false << "";
        QTest::newRow("10 clean-up") << 10 << 1 << "IDS_OUTLINECLASS_PREVIEW" << false << false << "";
    }

    // Each reason is tried twice on one window, first while the join is still running and then in
    // class, since the two differ in who hears of it. For 2, the door keeper first gets code 1
    // with the text; in class, the popup opens and dropped_class is recorded.
    void leaveReasons()
    {
        QFETCH(int, reason);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(bool, popup);
        QFETCH(bool, hidden);
        QFETCH(QString, record);
        CCourvaleClassWindow window(nullptr, nullptr);
        // During a join the door keeper hears the code and the text.
        QSignalSpy joinEnd(&window, &CCourvaleClassWindow::signalDoorKeeperJoinFinished);
        auto course = QSharedPointer<ZorvanCourse>::create();
        course->courseId = "cls-1001";
        window.DoorKeerperJoinClass(course);
        window.OfflineClass(reason);
        QCOMPARE(joinEnd.count(), 1);
        QCOMPARE(joinEnd.first().at(1).toInt(), code);
        QCOMPARE(joinEnd.first().at(2).toString(), text);
        QVERIFY(!window.inClassRoom()); // hidden all along: reset at once

        // In class: the popup, the window, the channel, the records.
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinAndShow(window, finished);
        // The first half has left the class too, so its records are cleared before the reason is
        // tried in class.
        AnalyticsEvents::clear(m_server);
        window.OfflineClass(reason);
        QCOMPARE(window.channelState(), 3);
        QCOMPARE(window.isVisible(), !hidden);
        QCOMPARE(window.leavePopup()->isVisible(), popup);
        QVERIFY(!window.cefWindow());
        // A window that stays visible stays in its class, even though its browser is already gone.
        // The class is reset when the window is hidden, which the leave at the end brings about
        // for every row.
        QCOMPARE(window.inClassRoom(), !hidden);
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("offline_class"), 10000);
        if (!record.isEmpty())
            QVERIFY(AnalyticsEvents::names(m_server).contains(record));
        for (const auto &e : AnalyticsEvents::all(m_server)) {
            if (e.first == "offline_class")
                QCOMPARE(e.second.value("offline_reason").toInt(), reason);
        }
        if (popup) {
            // Its confirmation leaves with 0 and hides the window.
            window.onLeaveClassRoom();
            QVERIFY(!window.isVisible());
        }
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.inClassRoom());
        QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 0, 5000);
    }

    void timeOutsInARow()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QSignalSpy joinEnd(&window, &CCourvaleClassWindow::signalDoorKeeperJoinFinished);
        auto course = QSharedPointer<ZorvanCourse>::create();
        course->courseId = "cls-1001";
        // Reasons -4 and 9 feed the same count, and a new hand-over does not reset it. The first
        // two report code 1; the third reaches the limit and reports 11000 with its own text, and
        // so does the fourth.
        const int reasons[] = { -4, 9, -4, -4 };
        for (int reason : reasons) {
            window.DoorKeerperJoinClass(course);
            window.OfflineClass(reason);
        }
        QCOMPARE(joinEnd.count(), 4);
        QCOMPARE(joinEnd.at(0).at(1).toInt(), 1);
        QCOMPARE(joinEnd.at(1).at(1).toInt(), 1);
        QCOMPARE(joinEnd.at(2).at(1).toInt(), 11000);
        QCOMPARE(joinEnd.at(2).at(2).toString(), QString("enter class failed 11000 many time"));
        QCOMPARE(joinEnd.at(3).at(1).toInt(), 11000);
        // A join that succeeds starts the count again.
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinAndShow(window, finished);
        QCOMPARE(window.joinTimeoutCount(), 0);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        window.DoorKeerperJoinClass(course);
        // With the count back at 0 after the successful join, this is a first time-out again and
        // reports 1. Without the reset it would be one more in the row and report 11000.
        window.OfflineClass(-4);
        QCOMPARE(joinEnd.last().at(1).toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 0, 5000);
    }

    void leaveChannelOnly()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinAndShow(window, finished);
        // The one reason here that gives up the channel alone: page, window and class stay as they
        // are while the channel goes to 3.
        window.OfflineClass(CCourvaleClassWindow::Offline_LeaveChannel);
        QVERIFY(window.isVisible());
        QVERIFY(window.cefWindow());
        QVERIFY(window.inClassRoom());
        QCOMPARE(window.channelState(), 3);
        // A leave during the follow-up keeps the channel leaving.
        window.OfflineClass(CCourvaleClassWindow::Offline_Normal);
        QCOMPARE(window.channelState(), 3);
        // A single log line for two leaves shows that the second one did not start another
        // disconnect on a channel already being left. The wait below then proves that the first
        // disconnect still ends normally at 0.
        QCOMPARE(m_clientLog.count("Change agora channel state to AGORA_CHANNEL_STATE_DISCONNECTING"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(window.channelState(), 0, 5000);
        QVERIFY(!window.isVisible());
    }
};

CLASS_FIXTURE_MAIN(TestClassJoin)

#include "tst_classjoin.moc"
