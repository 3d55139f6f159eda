// The courseware page's service calls on the class window, with our own
// courseware page in the real browser engine: Close with the evaluation
// first, the switches of the quality reports, the profile strings kept apart
// from the client's settings, the page's log and its join timings, help and
// help messages, Drag, the page's analytics record (read back at the school
// server) and the word strip. One process: the engine starts once.
//
// The suite runs from a temporary copy of its program, so that
// config/interface.ini is its own.
#include "AnalyticsEvents.h"
#include "ClassPageFixture.h"
#include "ClassTestMain.h"
#include "ClassWindow/CClassEvaluateView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CIssueView.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "ClassWindowTestAccess.h"
#include "ProgramCopy.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "TovrelQmlResources.h"
#include "common/CConfigManager.h"
#include "kxHttps.h"
#include "lobby/CClassManager.h"
#include "services/ZorvanDataCenter.h"

#include <QJsonObject>
#include <QQuickView>

using namespace ClassPage;

// Drives the client from the page's side: a test makes a class window, joins a course so that the
// page loads, lets the page's script call a service, and reads the effect from the window, the
// client's log, the events the page got back or the server. Page calls are answered
// asynchronously, so checks wait with the QTRY macros before they look at what must not have
// happened. initTestCase sets up the server, the settings, the data center and the page for all
// tests. The windows are local to their tests, while the log and the client's singletons are
// shared, which is why the log is cleared in between.
class TestClassPageCalls : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    // Cleared by init before each test and each data row, so the counts in the tests are absolute
    // and not differences.
    ClientLogReader m_log;
    QQuickView m_lobbyView;
    // Declared after m_lobbyView because it is given that view's address: members are destroyed in
    // reverse order, so the manager goes first.
    std::unique_ptr<CClassManager> m_classManager;

    // The timers are found by their position in the window's list. If that list gets a new order
    // or an entry before these two, both helpers must follow, or dataCollection looks at other
    // timers.
    QTimer *netMachineTimer(CCourvaleClassWindow &w) { return w.timers().at(10); }
    QTimer *videoQualityTimer(CCourvaleClassWindow &w) { return w.timers().at(11); }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase ends the run, and no test starts on a half-made setup.
        QVERIFY(m_log.open());
        // Started before the settings are written, because the domain entry needs the server's own
        // URL.
        QVERIFY(m_server.start(false));
        // The small sendInterval serves actionRecordReachesTheServer, which waits at most 15
        // seconds for the page's records to arrive.
        QVERIFY(
            writeFile(ProgramCopy::folder() + "/config/interface.ini",
                      "[region]\ndomain=" + m_server.url().toUtf8() + "\n[analytics]\nsendInterval=100\n"));
        initTovrelQmlResources();
        // The tests take the server time from this center to place a course's start, so it has to
        // exist before the first course is made.
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        std::string hostData;
        QCOMPARE(kxHttp::InitInterface("tst_classpagecalls/1.0", "device", std::string(), UserType_Student,
                                       hostData, nullptr),
                 0);
        QVERIFY(preparePage(QStringLiteral(PACKAGE_SOURCES)));
        m_classManager.reset(new CClassManager(&m_lobbyView));
    }

    void init() { m_log.clear(); }

    // Runs after a failed test too. The drag test installs a function that holds a reference to a
    // local list; left in place, it would outlive that list.
    void cleanup() { CCourvaleClassWindow::setSystemMoveFunction(nullptr); }

    // The first row meets the conditions for the evaluation, and the rows for a plain leave with 1
    // change one of them: time, tags or course type. With evaluationViewEndsTheClass, which still
    // gets the view at 26 minutes, the 20-minute row places the time limit between 20 and 26
    // minutes.
    void close_data()
    {
        QTest::addColumn<int>("courseType");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("tags");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("argument"); // as the page writes it
        QTest::addColumn<QString>("outcome"); // evaluation, leave, stay
        QTest::addColumn<QString>("logLine");

        // Model 11 is logged while the evaluation is shown and the page is kept; model 1 belongs
        // to the leave that takes the page away.
        QTest::newRow("1 at 30 min: evaluation") << 0 << 30 << true << false << "1"
                                                 << "evaluation"
                                                 << "[CLIENT] offline class: \n\tmodel:11";
        QTest::newRow("1 at 30 min, type 12") << 12 << 30 << true << false << "1"
                                              << "evaluation"
                                              << "[CLIENT] show evaluate view end.";
        QTest::newRow("1 at 20 min: leave 1") << 0 << 20 << true << false << "1"
                                              << "leave"
                                              << "[CLIENT] offline class: \n\tmodel:1";
        QTest::newRow("1 without tags: leave 1") << 0 << 30 << false << false << "1"
                                                 << "leave"
                                                 << "[CLIENT] offline class: \n\tmodel:1";
        QTest::newRow("1 in type 15: no view") << 15 << 30 << true << false << "1"
                                               << "leave"
                                               << "[CLIENT] offline class: \n\tmodel:1";
        QTest::newRow("2 at 30 min: class over") << 0 << 30 << true << false << "2"
                                                 << "leave"
                                                 << "[CLIENT] offline class: \n\tmodel:2";
        // The same argument works in a normal class, see reloadJoinsTheSameCourse; preview mode
        // makes the difference here.
        QTest::newRow("6 in preview: refused") << 0 << 30 << true << true << "6"
                                               << "stay"
                                               << "[CLIENT] Error preview call onClose reload:";
        // A number outside the accepted ones is treated like a wrong argument list: it is logged
        // and the class goes on.
        QTest::newRow("5") << 0 << 30 << true << false << "5"
                           << "stay"
                           << "[CLIENT] onClose argc error.";
        QTest::newRow("0") << 0 << 30 << true << false << "0"
                           << "stay"
                           << "[CLIENT] onClose argc error.";
        // The inner quotes are part of the script, so the page passes a string. Its digit is a
        // valid code, yet text is not converted to a number.
        QTest::newRow("\"1\" as text") << 0 << 30 << true << false << "'1'"
                                       << "stay"
                                       << "[CLIENT] onClose argc error.";
    }

    void close()
    {
        QFETCH(int, courseType);
        QFETCH(int, minutes);
        QFETCH(bool, tags);
        QFETCH(bool, preview);
        QFETCH(QString, argument);
        QFETCH(QString, outcome);
        QFETCH(QString, logLine);

        CCourvaleClassWindow window(nullptr, m_classManager.get());
        window.setGeometry(100, 100, 960, 540);
        auto course = demoCourse();
        course->courseType = courseType;
        // Start times are in milliseconds, so 30 minutes puts the start 1800000 ms before the
        // server's present time. The server's clock is used, not the local one.
        course->startTime = testApp()->center->GetServerTime() - qint64(minutes) * 60000;
        // A failed join prints the last 3000 characters of the client's log, since the join's
        // result alone does not tell which step stopped it.
        QVERIFY2(join(window, preview ? EnterClassMode_Preview : EnterClassMode_Normal, course),
                 qPrintable(m_log.text().right(3000)));
        // The tag list is handed to the window directly, so the row decides whether there is one,
        // whatever the server would answer.
        if (tags)
            window.onResponseGetUserTagList(true, 0, QString(), "{\"tags\":[1]}");
        // Drops what the join logged, so that the lines counted below come from Close.
        m_log.clear();
        // A leave takes the page away before the script can answer.
        window.cefWindow()->runJavaScript("lesson.call('Close', " + argument + ")");
        if (outcome == "leave") {
            // The window gives up its page object when it leaves, so a null cefWindow() is the
            // sign that the class has ended.
            QTRY_VERIFY(!window.cefWindow());
            QVERIFY(!window.evaluateView()->isVisible());
        } else if (outcome == "evaluation") {
            QTRY_VERIFY(window.evaluateView()->isVisible());
            // The evaluation has to cover the class window exactly, here 960 by 540 at 100,100.
            QCOMPARE(window.evaluateView()->geometry(), window.geometry());
            // Only the channel is left: the page stays until the view closes.
            QVERIFY(window.cefWindow());
            // The newline at the end matters: count looks for a piece of text, and "model:1" alone
            // would also be found in the "model:11" that this row expects.
            QVERIFY(m_log.count("[CLIENT] offline class: \n\tmodel:1\n") == 0);
        } else {
            // Waits for the log line first. A page that is still there proves nothing until the
            // call has been handled.
            QTRY_VERIFY(m_log.count(logLine) >= 1);
            QVERIFY(window.cefWindow());
            QVERIFY(!window.evaluateView()->isVisible());
        }
        QTRY_VERIFY(m_log.count(logLine) >= 1);
        // Shared by all outcomes. The evaluation and stay rows still have their page here and
        // leave now; for the leave rows the class is already over and this is a second leave.
        window.evaluateView()->safe_hide();
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // The second half of the evaluation path: Close with 1 opens the view and keeps the page, and
    // closing the view is what takes the page away. The test therefore needs no leave of its own
    // at the end.
    void evaluationViewEndsTheClass()
    {
        CCourvaleClassWindow window(nullptr, m_classManager.get());
        auto course = demoCourse();
        course->courseType = 0;
        // 26 minutes are 1560000 ms, nearer to the limit than the 30 minutes in the rows of close.
        course->startTime = testApp()->center->GetServerTime() - 26 * 60000;
        QVERIFY(join(window, EnterClassMode_Normal, course));
        window.onResponseGetUserTagList(true, 0, QString(), "{\"tags\":[1]}");
        call(window, "Close", "1");
        QTRY_VERIFY(window.evaluateView()->isVisible());
        QVERIFY(window.cefWindow());
        window.evaluateView()->hideView();
        QTRY_VERIFY(!window.cefWindow());
        QVERIFY(m_log.count("[CLIENT] offline class: \n\tmodel:1") >= 1);
    }

    // Close 6 leaves with the restart and asks the door keeper for the same
    // course again, as a class.
    void reloadJoinsTheSameCourse()
    {
        ClassroomDoorKeeper *keeper = ClassroomDoorKeeper::GetInstance();
        // Attached before the page calls Close, so that the join signal cannot be missed.
        QSignalSpy started(keeper, &ClassroomDoorKeeper::signalJoinStarted);
        CCourvaleClassWindow window(nullptr, nullptr);
        auto course = demoCourse();
        course->certificate = true;
        // A fixed start time and the certificate flag mark this course, so the comparisons below
        // show that the reload carries its details over and does not start from a blank course.
        course->startTime = 1767255000000LL;
        QVERIFY(join(window, EnterClassMode_Normal, course));
        // Run as plain script, because the leave takes the page away before the call could return
        // an answer.
        window.cefWindow()->runJavaScript("lesson.call('Close', 6)");
        QTRY_COMPARE(started.size(), 1);
        QVERIFY(m_log.count("[CLIENT] offline class: \n\tmodel:6") >= 1);
        const auto again = started.first().at(0).value<QSharedPointer<ZorvanCourse>>();
        QVERIFY(again);
        QCOMPARE(again->courseId, course->courseId);
        QCOMPARE(again->lesson, course->lesson);
        QCOMPARE(again->startTime, course->startTime);
        QCOMPARE(again->certificate, true);
        QCOMPARE(started.first().at(1).toBool(), false);
        // The door keeper is shared by the whole process. The join it has just begun must be
        // cancelled, or it would go on during the later tests.
        keeper->CancelJoinCourse();
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    // An interval of -1 belongs to a timer that is expected to be off, and dataCollection does not
    // compare it.
    void dataCollection_data()
    {
        QTest::addColumn<QString>("first"); // a switch before, or empty
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("netActive");
        QTest::addColumn<int>("netInterval");
        QTest::addColumn<bool>("videoActive");
        QTest::addColumn<int>("videoInterval");

        // Starts the netMachine timer alone, at 4 seconds. Rows that begin with it show whether
        // the second message leaves a running timer alone, as with 4000 ms below, or stops it.
        const QString both = "{\"isOpen\":1,\"type\":\"netMachine\",\"value\":4}";
        // The value is in seconds and may have a fraction: 2.5 becomes 2500 ms.
        QTest::newRow("video quality 2.5 s")
            << QString() << "{\"isOpen\": 1, \"type\": \"videoQuality\", \"value\": 2.5}" << false << -1
            << true << 2500;
        // 1e30 seconds do not fit a timer's int interval, so the result is held at 2147483647 ms,
        // about 24.8 days, and the timer still runs.
        QTest::newRow("video quality 1e30 s, held to the longest interval")
            << QString() << "{\"isOpen\": 1, \"type\": \"videoQuality\", \"value\": 1e30}" << false << -1
            << true << std::numeric_limits<int>::max();
        QTest::newRow("net machine 3 s")
            << QString() << "{\"isOpen\": 1, \"type\": \"netMachine\", \"value\": 3}" << true << 3000 << false
            << -1;
        // A switch acts on its own type: turning the video timer off leaves the other at its 4000
        // ms.
        QTest::newRow("video off, net on")
            << both << "{\"isOpen\": 0, \"type\": \"videoQuality\", \"value\": 5}" << true << 4000 << false
            << -1;
        // The type is compared with case, unlike the titles of help messages in
        // helpAndHelpMessages.
        QTest::newRow("NetMachine: nothing")
            << QString() << "{\"isOpen\": 1, \"type\": \"NetMachine\", \"value\": 3}" << false << -1 << false
            << -1;
        // isOpen has to be the number 1. A JSON true counts as off and even stops the timer that
        // was running.
        QTest::newRow("isOpen true is off")
            << both << "{\"isOpen\": true, \"type\": \"netMachine\", \"value\": 3}" << false << -1 << false
            << -1;
        // A zero interval would make a timer fire without pause, so the switch is taken as off.
        QTest::newRow("on with 0 s is off")
            << both << "{\"isOpen\": 1, \"type\": \"netMachine\", \"value\": 0}" << false << -1 << false
            << -1;
        // Text that cannot be parsed changes nothing: the timer from the first message keeps
        // running.
        QTest::newRow("not JSON") << both << "isOpen" << true << 4000 << false << -1;
    }

    // Calls the window's slot directly with the argument list a page would send, so no page is
    // loaded. The first message, if the row has one, sets the state that the second then changes.
    void dataCollection()
    {
        QFETCH(QString, first);
        QFETCH(QString, message);
        QFETCH(bool, netActive);
        QFETCH(int, netInterval);
        QFETCH(bool, videoActive);
        QFETCH(int, videoInterval);

        CCourvaleClassWindow window(nullptr, nullptr);
        window.DoorKeerperJoinClass(demoCourse());
        if (!first.isEmpty())
            window.onDataCollectConfig({ first });
        window.onDataCollectConfig({ message });
        QCOMPARE(netMachineTimer(window)->isActive(), netActive);
        QCOMPARE(videoQualityTimer(window)->isActive(), videoActive);
        if (netActive)
            QCOMPARE(netMachineTimer(window)->interval(), netInterval);
        if (videoActive)
            QCOMPARE(videoQualityTimer(window)->interval(), videoInterval);
        // The message is logged as it came, so the row with unreadable text has its line too.
        QVERIFY(m_log.count("[CLIENT] onDataCollectConfig message:" + message) == 1);
        // The argument forms: one text only.
        window.onDataCollectConfig({ 1 });
        window.onDataCollectConfig({ message, message });
        // The count has not grown after the two calls above: a number, or two texts, is dropped
        // before the message is logged.
        QCOMPARE(m_log.count("[CLIENT] onDataCollectConfig message:"), first.isEmpty() ? 1 : 2);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        // Leaving stops both timers even when no message has switched them off.
        QVERIFY(!netMachineTimer(window)->isActive());
        QVERIFY(!videoQualityTimer(window)->isActive());
    }

    void profileStrings()
    {
        CConfigManager *config = CConfigManager::GetInstance();
        // The client's own values are stored first, so that the page's writes under the same names
        // would show up as changes in them.
        config->SetWindowState(Qt::WindowMaximized);
        config->SetAccountInfo(QStringLiteral("{\"userId\":7}"));
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(join(window));
        // A key without a value is still answered, with an empty text, so the page does not wait
        // in vain.
        call(window, "GetWebProfileString", "'never_stored'");
        QTRY_COMPARE(eventCount(window, "callback_GetWebProfileString"), 1);
        QCOMPARE(events(window, "callback_GetWebProfileString").at(0).toMap().value("value").toString(),
                 QString());
        QVERIFY(!events(window, "callback_GetWebProfileString").at(0).toMap().contains("success"));

        // The page's keys that the client also uses stay the page's own.
        call(window, "SetWebProfileString", "'userinfo', 'page'");
        call(window, "SetWebProfileString", "'window_state', '0'");
        call(window, "GetWebProfileString", "'window_state'");
        // The two writes send no event back. With one read before and one now, the total is two.
        QTRY_COMPARE(eventCount(window, "callback_GetWebProfileString"), 2);
        QCOMPARE(events(window, "callback_GetWebProfileString").at(1).toMap().value("value").toString(),
                 QString("0"));
        // The page stored '0' under window_state, and the client still reads its maximized state.
        QCOMPARE(config->GetWindowState(), Qt::WindowMaximized);
        QString account;
        QVERIFY(config->GetAccountInfo(account));
        QCOMPARE(account, QString("{\"userId\":7}"));
        QCOMPARE(config->GetWebProfileString("userinfo"), QString("page"));
        // A number is no text: nothing is stored or sent.
        call(window, "SetWebProfileString", "'n', 5");
        call(window, "GetWebProfileString", "5");
        call(window, "GetWebProfileString", "'n'");
        // Three calls, one new event. The read with the number 5 is not answered, so the third
        // event belongs to 'n', and its empty value shows that the number 5 was not stored under
        // that key.
        QTRY_COMPARE(eventCount(window, "callback_GetWebProfileString"), 3);
        QCOMPARE(events(window, "callback_GetWebProfileString").at(2).toMap().value("value").toString(),
                 QString());
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void onlyTheFirstLogStampsTimings()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        auto course = demoCourse();
        // Begun before the join, so that the window has a set of join steps for the page's first
        // log line to complete.
        window.startEnterClassRecord(course, false);
        QVERIFY(join(window, EnterClassMode_Normal, course));
        EnterClassSteps *steps = window.enterClassSteps();
        QVERIFY(steps);
        const qint64 mark = window.enterClassElapsed();
        // Opens the browser step at a known moment. If mark is 800 and the first line comes at
        // 930, initBrowser should become the step's length, 130, while initCourseware counts from
        // the start of the record and must be at least 920.
        EnterClassSteps::open(steps->initBrowser, mark);
        QTest::qWait(120);
        // Together with the time taken after the line, this encloses the moment of the stamp:
        // coursewareLoadedTime has to be a server time between the two.
        const qint64 before = testApp()->center->GetServerTime();
        call(window, "Log", "'first line'");
        QTRY_COMPARE(m_log.count("[WEBLOG] first line"), 1);
        const qint64 after = testApp()->center->GetServerTime();
        QVERIFY2(steps->initBrowser >= 120 && steps->initBrowser < 10000,
                 qPrintable(QString::number(steps->initBrowser)));
        QVERIFY(steps->initCourseware >= mark + 120);
        QVERIFY(steps->coursewareLoadedTime >= before && steps->coursewareLoadedTime <= after);
        // A copy and not a second pointer, which would follow later changes and make the
        // comparisons below always true.
        const EnterClassSteps stamped = *steps;
        // Lets the clock move on, so that a second stamp would give different numbers.
        QTest::qWait(50);
        call(window, "Log", "'second line'");
        call(window, "Log", "3");
        QTRY_COMPARE(m_log.count("[WEBLOG] second line"), 1);
        QCOMPARE(steps->initBrowser, stamped.initBrowser);
        QCOMPARE(steps->initCourseware, stamped.initCourseware);
        QCOMPARE(steps->coursewareLoadedTime, stamped.coursewareLoadedTime);
        // The two texts make two lines; the number 3 is no text and leaves none.
        QCOMPARE(m_log.count("[WEBLOG] "), 2);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void helpAndHelpMessages()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(join(window));
        // Without the issue list nothing opens.
        call(window, "Help");
        // The log line shows that Help was handled; only then does a hidden view mean that it was
        // refused.
        QTRY_COMPARE(m_log.count("[CLIENT] onHelp"), 1);
        QVERIFY(!window.issueView()->isVisible());
        window.onResponseGetUserIssueList(0, QString(), "[{\"title\":\"NO_SOUND\"}]");
        call(window, "Help");
        QTRY_VERIFY(window.issueView()->isVisible());
        window.issueView()->hideView();

        // A blocked-camera message names uids without tiles: skipped.
        const QString blocked = "JSON.stringify({title: 'block_camera_entirely', studentList: "
                                "[{userId: 5, isViolationOfVideo: true}, {userId: 6}]})";
        call(window, "OnHelpMessage", blocked);
        // Uid 5 has the flag and is logged with 1. Uid 6 has none, and a missing flag counts as 0.
        QTRY_COMPARE(m_log.count("[CLIENT] onViolatedVideoMsg student:5 violated:1"), 1);
        QCOMPARE(m_log.count("[CLIENT] onViolatedVideoMsg student:6 violated:0"), 1);
        // Uid 7 has its tiles: both marked, and cleared again.
        ClassWindowTestAccess::addTiles(window, tileBase(7, eStudent), tileFunc(1));
        call(window, "OnHelpMessage",
             "JSON.stringify({title: 'BLOCK_CAMERA_ENTIRELY', studentList: [{userId: 7, isViolationOfVideo: "
             "true}]})");
        // The title is in capitals here and in mixed case in the next message: both are accepted,
        // so its case does not matter.
        QTRY_VERIFY(ClassWindowTestAccess::tile(window, 7)->funcInfo().bViolatedVideo);
        call(window, "OnHelpMessage",
             "JSON.stringify({title: 'Block_Camera_Entirely', studentList: [{userId: 7}]})");
        QTRY_VERIFY(!ClassWindowTestAccess::tile(window, 7)->funcInfo().bViolatedVideo);
        call(window, "OnHelpMessage", "JSON.stringify({title: 'NO_SOUND', studentList: [{userId: 5}]})");
        call(window, "OnHelpMessage", "'not json'");
        // Waits for the last message sent, so that the NO_SOUND message before it has been handled
        // when the lines are counted.
        QTRY_COMPARE(m_log.count("[CLIENT] recive help message: not json"), 1);
        // Four lines: uids 5 and 6 once, uid 7 twice. NO_SOUND names uid 5 as well but is not a
        // camera message, and text that is not JSON adds none.
        QCOMPARE(m_log.count("[CLIENT] onViolatedVideoMsg student:"), 4);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);

        CCourvaleClassWindow preview(nullptr, nullptr);
        QVERIFY(join(preview, EnterClassMode_Preview));
        // Gives the preview the same issue list that lets Help open the view in a normal class, so
        // the refusal comes from the mode and not from a missing list.
        preview.onResponseGetUserIssueList(0, QString(), "[{\"title\":\"NO_SOUND\"}]");
        call(preview, "Help");
        call(preview, "OnHelpMessage", blocked);
        QTRY_COMPARE(m_log.count("[CLIENT] Error preview call onHelpMessage!"), 1);
        QCOMPARE(m_log.count("[CLIENT] Error preview call onHelp!"), 1);
        QVERIFY(!preview.issueView()->isVisible());
        preview.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void dragMovesTheTopLevelWindow()
    {
        QList<QWindow *> moved;
        // Stands in for the window system and answers true, as if the move had begun, so no
        // refusal may be logged.
        CCourvaleClassWindow::setSystemMoveFunction([&moved](QWindow *w) {
            moved << w;
            return true;
        });
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(join(window));
        // Drag takes no arguments, and extra ones do not stop it.
        call(window, "Drag", "'ignored', 3");
        QTRY_COMPARE(moved.size(), 1);
        QCOMPARE(moved.first(), static_cast<QWindow *>(&window));
        QCOMPARE(m_log.count("refused to move the window"), 0);
        // Without a window manager (this display has none) the move is refused.
        CCourvaleClassWindow::setSystemMoveFunction(nullptr);
        // The real system move is asked for from here on, so the window is shown and exposed
        // first.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        call(window, "Drag");
        QTRY_COMPARE(m_log.count("[CLIENT] onDrag: the window system refused to move the window"), 1);
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void actionRecordReachesTheServer()
    {
        // Clears the records left by earlier tests. Late ones may still arrive, so the events are
        // also filtered by name below.
        AnalyticsEvents::clear(m_server);
        CCourvaleClassWindow window(nullptr, nullptr);
        QVERIFY(join(window));
        call(window, "WebActionRecord", "JSON.stringify({page: 3, action: 'tap'})");
        call(window, "WebActionRecord", "'not json'");
        call(window, "WebActionRecord", "7");
        // Only the page's events: the leaves of earlier windows may still come.
        auto pageEvents = [this] {
            QList<QPair<QString, QJsonObject>> out;
            for (const auto &event : AnalyticsEvents::all(m_server))
                if (event.first == "courseware_internal")
                    out << event;
            return out;
        };
        QList<QPair<QString, QJsonObject>> stored;
        // The list is fetched again at each retry, and the check accepts two or more, so that one
        // event too many reaches the exact comparison below.
        QTRY_VERIFY_WITH_TIMEOUT((stored = pageEvents()).size() >= 2, 15000);
        // Time for a wrong third event, from the call with the number 7, to arrive before the
        // exact count is checked.
        QTest::qWait(500);
        stored = pageEvents();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).first, QString("courseware_internal"));
        QCOMPARE(stored.at(0).second.value("page").toInt(), 3);
        QCOMPARE(stored.at(0).second.value("action").toString(), QString("tap"));
        QCOMPARE(stored.at(1).first, QString("courseware_internal"));
        // Text that is not JSON is still recorded as an event, but with an empty body.
        QVERIFY(stored.at(1).second.isEmpty());
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }

    void wordStrip()
    {
        CCourvaleClassWindow window(nullptr, nullptr);
        window.resize(1280, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(join(window));
        call(window, "showCorrectWords", "'apple'");
        QTRY_VERIFY(window.correctWords()->isVisible());
        QTRY_COMPARE(m_log.count("[CLIENT] onShowCorrectWords word=apple"), 1);
        // The two extra arguments are ignored, and the strip is hidden all the same.
        call(window, "hideCorrectWords", "1, 2");
        QTRY_VERIFY(!window.correctWords()->isVisible());
        call(window, "showCorrectWords", "3");
        // The third line shows that the call with the number 3 was handled; only then does the
        // hidden strip mean that a number shows nothing.
        QTRY_COMPARE(m_log.count("[CLIENT] onShowCorrectWords"), 3);
        QVERIFY(!window.correctWords()->isVisible());
        window.OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
    }
};

CLASS_FIXTURE_MAIN(TestClassPageCalls)

#include "tst_classpagecalls.moc"
