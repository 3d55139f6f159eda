// The whole class in one process, from the lobby's join to the rating: the
// school server's seed data with its demo lesson as a lesson of course type
// 0 (the in-class rating needs it), the real worker signed in, the door
// keeper with its downloads, the analytics, our courseware page in the real
// browser engine and the media engine over the RTC layer, whose test
// controls bring the teacher and the classmate of the demo class. The page
// is driven through its automation object (lesson.call, lesson.events); the
// phases run in order and share one class window:
//   enter, the page's services, stage and media, award and help, a run with
//   the class token's role "teacher", a run whose page never initialises the
//   class, and the leave with the rating at the server.
// At the end every page method was called, every event name reached the
// page, and the client's log holds neither token.
//
// The suite runs from a temporary copy of its program, so that
// config/interface.ini (the school server, the demo class, the shortened
// [classroom] intervals) is its own.
#include "../agora/AgoraFixture.h"
#include "Agora/AgoraEngine.h"
#include "AnalyticsEvents.h"
#include "BaseWindow/CCommonPopup.h"
#include "CCefWindow.h"
#include "ClassPageScript.h"
#include "ClassWindow/CClassEvaluateView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "ClassWindow/CIssueView.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/CTrophyWidget.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "ClassWindowTestAccess.h"
#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadManager.h"
#include "GrabKeep.h"
#include "ProgramCopy.h"
#include "QCefView.h"
#include "SchoolServer.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "TovrelQmlResources.h"
#include "XLogFiles.h"
#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "lobby/CClassManager.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanUser.h"

#include <rtc/RtcEngine.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
const int kLoad = 30000; // the first start of the engine takes a moment
const char *const kClassInfo = "/mservice/courseware-service/classroom/info";
const char *const kToken = "/client/classroom/token/v2";
constexpr int kTeacher = 3001;
constexpr int kClassmate = 20002;
constexpr int kSelf = 20001;
// The names of the client's events that our courseware page listens for.
const QStringList kPageEvents { "GetClientInfo",
                                "GetClassInfo",
                                "GetClassState",
                                "UpdateClassState",
                                "RecordScore",
                                "SendDisconnectWS",
                                "SendNetworkQuality",
                                "dataCollection",
                                "CorrectWordsClickCallback",
                                "callback_GetPreClassResource",
                                "callback_DownloadPreClassGameStarted",
                                "callback_DownloadPreClassStageStarted",
                                "callback_DownloadPreClassGameProgress",
                                "callback_DownloadPreClassStageProgress",
                                "callback_DownloadPreClassGameFinished",
                                "callback_DownloadPreClassStageFinished",
                                "callback_VideoEngineReady",
                                "HelpSeeking",
                                "SendNoticeSoundOver",
                                "callback_GetWebProfileString",
                                "SendSingleMsg",
                                "SendStageMsg",
                                "soundDetect",
                                "PasterResource",
                                "CloseConfirmCallback",
                                "ClientSizeChanged",
                                "DragVideoMessage" };

agora::rtc::ISimControl *simControl()
{
    return SimJournal::control();
}

bool writeFile(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(body) == body.size();
}

QString jsText(const QString &text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

QQuickItem *findItem(QQuickItem *root, const char *name)
{
    return root ? root->findChild<QQuickItem *>(QString::fromLatin1(name)) : nullptr;
}
} // namespace

class TestWholeClass : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    std::unique_ptr<AsyncTask> m_worker;
    ClientLogReader m_clientLog; // what the client logged so far
    QByteArray m_ini;
    qlonglong m_start = 0;
    QString m_signInToken;
    QStringList m_classTokens;
    QQuickView m_lobbyView;
    std::unique_ptr<CClassManager> m_classManager;
    std::unique_ptr<CCourvaleClassWindow> m_window;
    // What the page called and received, over all the runs.
    QSet<QString> m_called;
    QSet<QString> m_received;
    QTimer m_watch; // connects to each new page view
    QPointer<CCefWindow> m_watched;

    CCourvaleClassWindow &w() { return *m_window; }

    // The client's lines about the evaluation and the leave, for a failure.
    QString diagnose()
    {
        QStringList lines;
        for (const QString &line : m_clientLog.text().split('\n'))
            if (line.contains("Evaluation") || line.contains("evaluate") || line.contains("onClose")
                || line.contains("offline class") || line.contains("TagList"))
                lines << line.left(300);
        return lines.join('\n').right(4000);
    }

    QVariant js(const QString &script) { return PageScript::js(w(), script); }
    void call(const QString &method, const QString &args = QString())
    {
        js(QStringLiteral("lesson.call('%1'%2); true").arg(method, args.isEmpty() ? QString() : ", " + args));
    }
    QStringList eventNames()
    {
        const QStringList names
            = js("window.lesson ? lesson.events.map(function (e) { return e.name; }) : []").toStringList();
        for (const QString &n : names)
            m_received.insert(n);
        return names;
    }
    QVariantList events(const QString &name)
    {
        return js(QStringLiteral(
                      "window.lesson ? lesson.events.filter(function (e) { return e.name === '%1'; })"
                      ".map(function (e) { return e.detail; }) : []")
                      .arg(name))
            .toList();
    }
    bool received(const QString &name) { return eventNames().contains(name); }

    void grab(const QString &name)
    {
        QTest::qWait(500);
        const QImage image
            = w().screen()->grabWindow(0, w().x(), w().y(), w().width(), w().height()).toImage();
        QVERIFY(GrabKeep::keep(image, name));
    }

    // The lesson of course type 0 at the demo lesson's start, through the
    // door keeper as the lobby joins it.
    void joinThroughTheDoorKeeper()
    {
        QVERIFY(m_server.addScenario(
            { { "path", kClassInfo }, { "options", QJsonObject { { "courseType", 0 } } } }));
        ClassroomDoorKeeper::GetInstance()->JoinCourse("cls-1001", 0, 1, 2, 3, m_start, "Colours", false,
                                                       false);
    }

    // Keeps the class token the page got, so that the log check knows it.
    void keepClassToken()
    {
        const QVariantList info = events("GetClassInfo");
        if (info.isEmpty())
            return;
        const QString token = info.last().toMap().value("value").toMap().value("token").toString();
        if (token.size() > 8 && !m_classTokens.contains(token))
            m_classTokens << token;
    }

    // A pixel of the picture within `tolerance` of `colour` in every channel.
    static bool hasColour(const QImage &image, QColor colour, int tolerance = 40)
    {
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                    && qAbs(c.blue() - colour.blue()) <= tolerance)
                    return true;
            }
        return false;
    }

    // With the stage closed: one tile pair per participant, each at home, and
    // the teacher's tile shows the teacher's colour bars, not the avatar.
    void checkTilesAtHome()
    {
        CRoleView *teacher = ClassWindowTestAccess::teacherView(w());
        QVERIFY(teacher);
        QCOMPARE(teacher->getUid(), 3001);
        const QRect teacherHome = w().GetHotAreaByRole(CCourvaleClassWindow::Role_Teacher);
        QVERIFY2(teacherHome.contains(teacher->geometry()),
                 qPrintable(QString("teacher tile %1,%2 %3x%4")
                                .arg(teacher->x())
                                .arg(teacher->y())
                                .arg(teacher->width())
                                .arg(teacher->height())));
        const QRect studentHome = w().GetHotAreaByRole(CCourvaleClassWindow::Role_Student);
        for (int uid : { 20001, 20002 }) {
            int views = 0;
            for (CRoleView *view : ClassWindowTestAccess::studentViews(w()))
                if (view->getUid() == uid) {
                    ++views;
                    QVERIFY2(studentHome.contains(view->geometry()), qPrintable(QString::number(uid)));
                }
            int icons = 0;
            for (CRoleIconView *icon : ClassWindowTestAccess::studentIconViews(w()))
                if (icon->getUid() == uid) {
                    ++icons;
                    QVERIFY2(studentHome.contains(icon->geometry()), qPrintable(QString::number(uid)));
                }
            QCOMPARE(views, 1);
            QCOMPARE(icons, 1);
        }
        const QPoint at = teacher->mapToGlobal(QPoint(0, 0));
        const QImage picture = w().screen()
                                   ->grabWindow(0, at.x(), at.y(), teacher->width(),
                                                teacher->height() - int(28 * w().zoomInfo().zoom))
                                   .toImage();
        QVERIFY(GrabKeep::keep(picture, "wholeclass-teacher.png"));
        QVERIFY2(hasColour(picture, QColor(255, 255, 0)), "no yellow bar");
        QVERIFY2(hasColour(picture, QColor(0, 255, 255)), "no cyan bar");
        QVERIFY2(hasColour(picture, QColor(255, 0, 255)), "no magenta bar");
    }

    CRoleView *studentTile(int uid)
    {
        for (CRoleView *view : ClassWindowTestAccess::studentViews(w()))
            if (view->getUid() == uid)
                return view;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_clientLog.open());
        QVERIFY(m_server.start(false));
        m_ini = "[region]\ndomain=" + m_server.url().toUtf8()
            + "\n[analytics]\nsendInterval=100\n[RtcSim]\nPatternCamera=1\nScenario="
            + TestEnv::binDir().toUtf8()
            + "/schoolserver-data/rtc/demo.json\n"
              "[classroom]\njoinInterval=8000\njoinQuitInterval=1500\nleaveChannelInterval=400\n"
              "channelStateInterval=200\nmuteGuideInterval=300\nnoticeInterval=3000\n";
        QVERIFY(writeFile(QCoreApplication::applicationDirPath() + "/config/interface.ini", m_ini));
        initTovrelQmlResources();
        CGlobalLanguage::installTranslation(1);
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        DownloadManager::instance();
        m_worker.reset(new AsyncTask);
        AsyncTask *t = m_worker.get();
        QList<int> login;
        QString loginInfo;
        connect(
            t, &AsyncTask::responseLogIn, this,
            [&](int code, QString, int, QString, QString info) {
                login << code;
                loginInfo = info;
            },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(t, "InitTask", Qt::QueuedConnection, Q_ARG(UserType, UserType_Student),
                                  Q_ARG(QString, "tst_wholeclass/1.0"),
                                  Q_ARG(QString, "{\"device\":\"test\"}"));
        QMetaObject::invokeMethod(t, "LogIn", Qt::QueuedConnection, Q_ARG(QString, "13800000001"),
                                  Q_ARG(QString, "demo1234"), Q_ARG(QString, "86"), Q_ARG(QString, "中国"),
                                  Q_ARG(LoginWay, LoginWay_Password));
        QTRY_COMPARE_WITH_TIMEOUT(login.size(), 1, 30000);
        QCOMPARE(login.first(), 0);
        disconnect(t, &AsyncTask::responseLogIn, this, nullptr);
        testApp()->center->SetUserLoginInfo(loginInfo);
        m_signInToken = testApp()->center->GetUser()->token;
        QVERIFY(m_signInToken.size() > 8);
        // The timetable's demo lesson, as the lobby lists it.
        QSignalSpy list(t, &AsyncTask::responseGetCourseList);
        QMetaObject::invokeMethod(t, "GetCourseList", Qt::QueuedConnection, Q_ARG(bool, false),
                                  Q_ARG(int, 1));
        QTRY_VERIFY_WITH_TIMEOUT(list.count() > 0, 30000);
        for (const QSharedPointer<ZorvanCourse> &c : testApp()->center->GetCourseList())
            if (c->courseId == "cls-1001")
                m_start = c->startTime;
        QVERIFY(m_start != 0);
        ClassroomDoorKeeper::GetInstance()->setWorker(t);
        DownloadManager::instance()->startSchedule();
        CCourvaleClassWindow::setScreenAreaFunction(nullptr);
        // Drag asks the window manager; there is none under Xvfb.
        CCourvaleClassWindow::setSystemMoveFunction([this](QWindow *) {
            m_called.insert(QStringLiteral("Drag:moved"));
            return true;
        });

        m_classManager.reset(new CClassManager(&m_lobbyView, t));
        m_window.reset(new CCourvaleClassWindow(nullptr, m_classManager.get()));
        m_window->setGeometry(0, 0, 1280, 720);
        // Every page method the page calls, whichever view the join makes.
        m_watch.setInterval(5);
        connect(&m_watch, &QTimer::timeout, this, [this] {
            CCefWindow *view = m_window ? m_window->cefWindow() : nullptr;
            if (!view || view == m_watched)
                return;
            m_watched = view;
            connect(view, &CCefWindow::invokeMethodNotify, this,
                    [this](int, int, QString method, QList<QVariant>) { m_called.insert(method); });
        });
        m_watch.start();
    }

    // A phase that fails leaves no class and no scenario to the next.
    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        eventNames();
        w().OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        (void)QTest::qWaitFor([this] { return w().channelState() == 0; }, 5000);
        m_server.reset();
    }

    void cleanupTestCase()
    {
        m_watch.stop();
        m_window.reset();
        CCourvaleClassWindow::setSystemMoveFunction(nullptr);
        ClassroomDoorKeeper::GetInstance()->setWorker(nullptr);
        m_classManager.reset();
        m_worker.reset();
    }

    // ---- Enter ----------------------------------------------------------
    void enter()
    {
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        QSignalSpy remote(AgoraEngine::GetInstance(), &AgoraEngine::userJoined);
        ZorvanServerTriggers triggers;
        triggers.netMachine = true;
        triggers.netMachineInterval = 1;
        w().SetServerTriggers(triggers);
        joinThroughTheDoorKeeper();
        QTRY_VERIFY_WITH_TIMEOUT(w().cefWindow(), kLoad);
        // The page asks for the client and class information and the class
        // state, logs and initialises the class by itself.
        QTRY_VERIFY_WITH_TIMEOUT(received("GetClassState"), kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(w().isVisible(), kLoad);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoad);
        QCOMPARE(finished.first().at(0).toInt(), 0);
        QCOMPARE(w().course().courseType, 0);
        QVERIFY(w().pageUrl().contains("/0_1_2_3/demo.html?rand="));
        for (const char *name : { "GetClientInfo", "GetClassInfo", "GetClassState" })
            QVERIFY2(events(name).value(0).toMap().value("success").toBool(), name);
        keepClassToken();
        QCOMPARE(m_classTokens.size(), 1);

        call("CoursewareLayoutChanged", "JSON.stringify({width: 1280, height: 720, topBar: 40})");
        call("SetServerClassState", "1");
        call("GetPreClassResource");
        QTRY_VERIFY_WITH_TIMEOUT(received("callback_GetPreClassResource"), 20000);
        for (const char *name :
             { "callback_DownloadPreClassGameStarted", "callback_DownloadPreClassGameProgress",
               "callback_DownloadPreClassGameFinished", "callback_DownloadPreClassStageStarted",
               "callback_DownloadPreClassStageProgress", "callback_DownloadPreClassStageFinished" })
            QTRY_VERIFY2_WITH_TIMEOUT(received(name), name, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(received("callback_VideoEngineReady"), kLoad);
        // The teacher and the classmate of the demo class join the channel.
        QTRY_COMPARE_WITH_TIMEOUT(remote.count(), 2, 15000);
        // Their pictures reach the tiles.
        QTRY_VERIFY_WITH_TIMEOUT(w().firstRemoteFrame(3001), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(w().firstRemoteFrame(20002), 10000);
        QTest::qWait(1000);
        grab("wholeclass-enter.png");
        checkTilesAtHome();
        // The network marks and the machine report reach the page.
        simControl()->raise("onNetworkQuality", "[0, 1, 2]");
        QTRY_VERIFY_WITH_TIMEOUT(received("SendNetworkQuality"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(received("dataCollection"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("enter_class"), 10000);
        for (const auto &e : AnalyticsEvents::all(m_server))
            if (e.first == "enter_class")
                QCOMPARE(e.second.value("success").toBool(), true);
        for (const char *m : { "GetClientInfo", "GetClassInfo", "GetClassState", "Log", "InitClass",
                               "CoursewareLayoutChanged", "SetServerClassState", "GetPreClassResource" })
            QVERIFY2(m_called.contains(m), m);
    }

    // ---- Services -------------------------------------------------------
    void services()
    {
        QVERIFY(w().inClassRoom());
        call("SetWebProfileString", "'whole_key', 'kept'");
        call("GetWebProfileString", "'whole_key'");
        QTRY_VERIFY(received("callback_GetWebProfileString"));
        QCOMPARE(events("callback_GetWebProfileString").last().toMap().value("value").toString(),
                 QString("kept"));
        call("WebActionRecord", "JSON.stringify({page: 2, action: 'tap'})");
        call("SetCurrentPage", "JSON.stringify({current: 2, total: 3})");
        call("dataCollectionConfigUpdate", "JSON.stringify({isOpen: 1, type: 'videoQuality', value: 2.5})");
        QCOMPARE(w().timers().at(11)->interval(), 2500);
        QVERIFY(w().timers().at(11)->isActive());
        const int sizes = events("ClientSizeChanged").size();
        call("ZoomClientMessage", "'{\"state\":\"maximum\"}'");
        QTRY_VERIFY_WITH_TIMEOUT(events("ClientSizeChanged").size() > sizes, 10000);
        call("Drag");
        QTRY_VERIFY(m_called.contains("Drag:moved"));
        call("showCorrectWords", "'apple'");
        QTRY_VERIFY(w().correctWords()->isVisible());
        call("hideCorrectWords");
        QTRY_VERIFY(!w().correctWords()->isVisible());
        call("UpdateClassState");
        QTRY_VERIFY_WITH_TIMEOUT(received("UpdateClassState"), 10000);
        const QVariantList state = events("GetClassState");
        call("WsClassState",
             jsText(QString::fromUtf8(QJsonDocument(state.last().toMap().value("value").toJsonObject())
                                          .toJson(QJsonDocument::Compact))));
        call("ClassOver");
        QTRY_VERIFY(m_clientLog.count("[CLIENT] onClassOver") >= 1);
        QVERIFY(w().inClassRoom());
        // The profile string stays apart from the client's settings.
        QCOMPARE(CConfigManager::GetInstance()->GetWebProfileString("whole_key"), QString("kept"));
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("courseware_internal"), 10000);
        for (const char *m :
             { "SetWebProfileString", "GetWebProfileString", "WebActionRecord", "SetCurrentPage",
               "dataCollectionConfigUpdate", "ZoomClientMessage", "Drag", "showCorrectWords",
               "hideCorrectWords", "UpdateClassState", "WsClassState", "ClassOver" })
            QVERIFY2(m_called.contains(m), m);
    }

    // ---- Stage, media ---------------------------------------------------
    void stageAndMedia()
    {
        QTRY_VERIFY_WITH_TIMEOUT(studentTile(kClassmate) && studentTile(kSelf), 15000);
        call("ReceiveSingleMsg",
             jsText(QStringLiteral("{\"type\":\"SetVideoPos\",\"target\":%1,\"x\":400,"
                                   "\"y\":200,\"width\":260,\"height\":180}")
                        .arg(kClassmate)));
        call("ReceiveStageMsg",
             jsText(QStringLiteral("{\"status\":true,\"users\":[{\"target\":%1,\"x\":300,\"y\":300,"
                                   "\"width\":320,\"height\":240,\"onStage\":true,\"index\":1},"
                                   "{\"target\":%2,\"x\":640,\"y\":300,\"width\":320,\"height\":240,"
                                   "\"onStage\":true,\"index\":2}]}")
                        .arg(kSelf)
                        .arg(kClassmate)));
        QTRY_VERIFY(w().IsOnStage(studentTile(kSelf)));
        call("stageForAward", jsText(QStringLiteral("{\"users\":[{\"uid\":%1}]}").arg(kSelf)));
        call("interactiveMode", "'{\"mode\":1}'");
        QTRY_VERIFY_WITH_TIMEOUT(received("PasterResource"), 10000);
        call("videoInteractiveMode", "'{\"mode\":1}'");
        QTRY_COMPARE(int(w().videoInteractiveMode()), 1);
        grab("wholeclass-stage.png");
        call("interactiveMode", "'{\"mode\":0}'");
        call("videoInteractiveMode", "'{\"mode\":0}'");
        call("ResetAllVideoPos");
        call("ReceiveStageMsg", "'{\"status\":false,\"users\":[]}'");
        QTRY_VERIFY(!w().IsOnStage(studentTile(kSelf)));
        call("SetAllAudioEnable", "true");
        // The background play mutes the local microphone in the media
        // engine and its end opens it again.
        simControl()->clearJournal();
        call("backgroundPlayMuteAll", "JSON.stringify({targetid: 20001, enable: true})");
        QTRY_VERIFY(w().isLocalAudioMuted());
        call("backgroundPlayMuteAll", "JSON.stringify({targetid: 20001, enable: false})");
        QTRY_VERIFY(!w().isLocalAudioMuted());
        QStringList mutes;
        for (int i = 0; i < simControl()->journalCount(); ++i) {
            QByteArray entry(4096, 0);
            simControl()->journalEntry(i, entry.data(), entry.size());
            if (entry.contains("rtc.audio.mute_me"))
                mutes << QString::fromUtf8(entry.constData());
        }
        QCOMPARE(mutes.size(), 2);
        QVERIFY2(mutes.first().contains("\"rtc.audio.mute_me\": true"), qPrintable(mutes.first()));
        QVERIFY2(mutes.last().contains("\"rtc.audio.mute_me\": false"), qPrintable(mutes.last()));
        call("SetNetWorkQuality", jsText(QStringLiteral("{\"uid\":%1,\"quality\":2}").arg(kClassmate)));
        call("PlayNoticeSound", "3");
        QTRY_VERIFY_WITH_TIMEOUT(received("SendNoticeSoundOver"), 15000);
        call("PlayNoticeSound", "3");
        call("StopNoticeSound");
        QVERIFY(!w().noticeSoundPlaying());
        const int uploads = m_server.captured("/corvale/score").size();
        call("StartRecord", "'{\"seconds\":1,\"id\":\"q31\"}'");
        QTRY_VERIFY_WITH_TIMEOUT(received("RecordScore"), 20000);
        QCOMPARE(m_server.captured("/corvale/score").size(), uploads + 1);
        for (const char *m :
             { "ReceiveSingleMsg", "ReceiveStageMsg", "stageForAward", "interactiveMode",
               "videoInteractiveMode", "ResetAllVideoPos", "SetAllAudioEnable", "backgroundPlayMuteAll",
               "SetNetWorkQuality", "PlayNoticeSound", "StopNoticeSound", "StartRecord" })
            QVERIFY2(m_called.contains(m), m);
    }

    // ---- Award, help ----------------------------------------------------
    void awardAndHelp()
    {
        call("AddAllTrophy");
        QTRY_VERIFY_WITH_TIMEOUT(w().trophyWidget()->isVisible(), 10000);
        grab("wholeclass-award.png");
        // The issue list the join asked for opens the help view.
        call("Help");
        QTRY_VERIFY_WITH_TIMEOUT(w().issueView()->isVisible(), 10000);
        // What the help view's send does: the issue to the page, its record.
        w().issueView()->UploadIssue(QStringLiteral("NO_SOUND"), QStringLiteral("no sound"),
                                     QStringLiteral("[3001]"));
        w().issueView()->RecordClickHelp(QStringLiteral("NO_SOUND"), QStringLiteral("no sound"),
                                         QStringLiteral("ok"));
        QTRY_VERIFY(received("HelpSeeking"));
        QTRY_VERIFY_WITH_TIMEOUT(AnalyticsEvents::names(m_server).contains("click_help"), 10000);
        w().issueView()->hideView();
        call("OnHelpMessage", "JSON.stringify({title: 'NO_SOUND', studentList: [{userId: 20002}]})");
        call("CloseConfirmModal", "JSON.stringify({code: 1})");
        if (w().closePopup()->isVisible())
            w().closePopup()->clickYes();
        QTRY_VERIFY_WITH_TIMEOUT(received("CloseConfirmCallback"), 10000);
        for (const char *m : { "AddAllTrophy", "Help", "OnHelpMessage", "CloseConfirmModal" })
            QVERIFY2(m_called.contains(m), m);
    }

    // ---- Teacher run: the class token names the role "teacher" ----------
    void teacherRun()
    {
        // The first class ends; its page's events are counted.
        eventNames();
        keepClassToken();
        w().OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        QTRY_COMPARE_WITH_TIMEOUT(w().channelState(), 0, 5000);
        QVERIFY(m_server.addScenario(
            { { "path", kToken }, { "options", QJsonObject { { "role", "teacher" } } } }));
        ZorvanServerTriggers triggers;
        triggers.lowMicDetectEnable = true;
        triggers.lowMicThreshold = 25;
        triggers.lowMicInterval = 300;
        triggers.nonMicThreshold = 0;
        triggers.nonMicInterval = 400;
        w().SetServerTriggers(triggers);
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinThroughTheDoorKeeper();
        QTRY_VERIFY_WITH_TIMEOUT(w().cefWindow(), kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(received("GetClassState"), kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(w().isVisible(), kLoad);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoad);
        keepClassToken();
        QCOMPARE(w().roleType(), CCourvaleClassWindow::Role_Teacher);
        QCOMPARE(events("GetClassInfo").last().toMap().value("value").toMap().value("role").toString(),
                 QString("teacher"));
        QTRY_VERIFY_WITH_TIMEOUT(studentTile(kSelf), 15000);
        CRoleView *tile = studentTile(kSelf);

        // A drag with the stage off places the tile: a single message.
        tile->windowDraged();
        QTRY_VERIFY(received("DragVideoMessage"));
        tile->setPosition(w().x() + w().width() / 2, w().y() + w().height() / 2);
        tile->windowMoved(true);
        QTRY_VERIFY_WITH_TIMEOUT(received("SendSingleMsg"), 5000);
        // With the stage on, a drag sends the stage message.
        call("ReceiveStageMsg", "'{\"status\":true,\"users\":[]}'");
        tile->windowDraged();
        tile->setPosition(w().x() + w().width() / 3, w().y() + w().height() / 3);
        tile->windowMoved(true);
        QTRY_VERIFY_WITH_TIMEOUT(received("SendStageMsg"), 5000);
        call("ReceiveStageMsg", "'{\"status\":false,\"users\":[]}'");

        // The word strip's click reaches the page on a teacher client.
        call("showCorrectWords", "'apple'");
        QTRY_VERIFY(w().correctWords()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(w().correctWords()));
        QTest::mouseClick(w().correctWords(), Qt::LeftButton, {},
                          QPoint(w().correctWords()->width() / 2, w().correctWords()->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(received("CorrectWordsClickCallback"), 5000);
        call("hideCorrectWords");

        // In class, a silent microphone: the page hears of it.
        w().onClassStateChanged(ClassState_InClass);
        w().onLocalRecorderStateChanged(30);
        QTRY_VERIFY_WITH_TIMEOUT(received("soundDetect"), 5000);

        eventNames();
        w().OfflineClass(CCourvaleClassWindow::Offline_Taskbar);
        QTRY_COMPARE_WITH_TIMEOUT(w().channelState(), 0, 5000);
        QVERIFY(m_server.reset());
    }

    // ---- Time-out run: the page logs but never initialises the class ----
    void timeOutRun()
    {
        // The class state comes after the join's time limit, so the page
        // never reaches its InitClass; it has logged.
        QVERIFY(m_server.addScenario(
            { { "path", "/client/classroom/status/v2" }, { "times", 1 }, { "delayMs", 12000 } }));
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinThroughTheDoorKeeper();
        QTRY_VERIFY_WITH_TIMEOUT(w().cefWindow(), kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(received("GetClassInfo"), kLoad);
        keepClassToken();
        call("Log", "'the lesson is here'");
        QTRY_VERIFY_WITH_TIMEOUT(received("SendDisconnectWS"), 20000);
        QCOMPARE(events("SendDisconnectWS").last().toMap().value("type").toString(), QString("NoInitClass"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().at(0).toInt(), 1);
        QVERIFY(m_clientLog.count("[CLIENT] offline class: \n\tmodel:-4") >= 1);
        QVERIFY(!w().isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(w().channelState(), 0, 5000);
        QVERIFY(m_server.reset());
    }

    // ---- Leave: Close (1) with the rating -------------------------------
    void leave()
    {
        QSignalSpy finished(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinFinished);
        joinThroughTheDoorKeeper();
        QTRY_VERIFY_WITH_TIMEOUT(w().cefWindow(), kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(received("GetClassState"), kLoad);
        QTRY_VERIFY_WITH_TIMEOUT(w().isVisible(), kLoad);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kLoad);
        keepClassToken();
        QCOMPARE(w().roleType(), CCourvaleClassWindow::Role_Student);
        // The server clock past 25 minutes of the lesson.
        QSharedPointer<ZorvanDataCenter> center = testApp()->center;
        const qint64 shift = m_start + 26 * 60000 - center->GetServerTime();
        // (the difference is local minus server time)
        center->SetDiffTime(center->GetDiffTime() - qMax<qint64>(0, shift));
        QVERIFY(center->GetServerTime() - m_start >= 25 * 60000);
        call("Close", "1");
        QTRY_VERIFY_WITH_TIMEOUT(m_clientLog.count("[CLIENT] onClose evaluate check") >= 1, 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(w().evaluateView()->isVisible(), qPrintable(diagnose()), 10000);
        CClassEvaluateView *view = w().evaluateView();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QQuickItem *root = view->rootObject();
        QQuickItem *teacher = findItem(root, "teacher");
        QQuickItem *network = findItem(root, "network");
        QVERIFY(teacher && network);
        QMetaObject::invokeMethod(network, "setStarStatus", Q_ARG(QVariant, 1));
        QMetaObject::invokeMethod(teacher, "setStarStatus", Q_ARG(QVariant, 4));
        QMetaObject::invokeMethod(root, "submit");
        QTRY_VERIFY_WITH_TIMEOUT(m_server.captured("/corvale/save/student/evaluation").size() == 1, 20000);
        const QJsonObject body = QJsonDocument::fromJson(m_server.captured("/corvale/save/student/evaluation")
                                                             .first()
                                                             .toObject()
                                                             .value("body")
                                                             .toString()
                                                             .toUtf8())
                                     .object();
        QCOMPARE(body.value("courseType").toInt(), 0);
        QCOMPARE(body.value("teacherScore").toInt(), 5);
        QCOMPARE(body.value("networkScore").toInt(), 2);
        // The thank-you box ends the class.
        QTRY_VERIFY_WITH_TIMEOUT(!w().isVisible(), 10000);
        QVERIFY(!w().inClassRoom());
        QTRY_COMPARE_WITH_TIMEOUT(w().channelState(), 0, 5000);
        QVERIFY(m_called.contains("Close"));
    }

    // ---- The end: every method, every event, no token in the log -------
    void everything()
    {
        QStringList missing;
        for (const QString &m : CCourvaleClassWindow::pageMethodNames())
            if (!m_called.contains(m))
                missing << m;
        QVERIFY2(missing.isEmpty(), qPrintable("methods not called: " + missing.join(", ")));
        QCOMPARE(CCourvaleClassWindow::pageMethodNames().size(), 37);
        QCOMPARE(kPageEvents.size(), 27);
        QStringList notReceived;
        for (const QString &e : kPageEvents)
            if (!m_received.contains(e))
                notReceived << e;
        QVERIFY2(notReceived.isEmpty(), qPrintable("events not received: " + notReceived.join(", ")));
        QVERIFY(!m_clientLog.text().contains(m_signInToken));
        for (const QString &token : m_classTokens)
            QVERIFY(!m_clientLog.text().contains(token));
    }
};

int main(int argc, char **argv)
{
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    QCefView::initializeBeforeApplication();
    TestApp app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TovrelStudent"));
    TestWholeClass test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wholeclass.moc"
