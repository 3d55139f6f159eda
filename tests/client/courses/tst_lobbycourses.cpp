// The course screens in the real lobby window after the demo student signed
// in (LobbyFixture: the application's start sequence, worker and school
// server): the map with the student's name and the countdown of the lesson
// about to start, the control bar to the intensive, AI and stage-test
// screens and back, a stage's lesson list, the lock toast and the lesson
// rating screen. Every screen is grabbed and its named texts read back.
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "LobbyFixture.h"
#include "ScreenCheck.h"
#include "lobby/CClassManager.h"
#include "lobby/CLevelListModel.h"
#include "lobby/COutlineWindow.h"
#include "lobby/guide/CGuideVideoManager.h"
#include "lobby/guide/CGuideVideoWindow.h"
#include "lobby/web/RankLevelWindow.h"
#include "lobby/web/StageTestWindow.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanStudent.h"

#include <QDesktopServices>
#include <QQmlContext>

#include <QtTest>

namespace {
// Takes the addresses the client hands to the system browser.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};
} // namespace

class TestLobbyCourses : public QObject
{
    Q_OBJECT

    LobbyFixture m_lobby;

    CClassManager *classMgr() { return m_lobby.window()->classManager(); }
    int showType() { return int(classMgr()->showType()); }

    // A grab during which the ticking text stayed as it was.
    QImage steadyGrab(const QString &ticking)
    {
        for (int i = 0; i < 20; ++i) {
            const QString before = m_lobby.prop(ticking, "text").toString();
            const QImage shot = ScreenCheck::grab(m_lobby.window());
            if (m_lobby.prop(ticking, "text").toString() == before)
                return shot;
        }
        return QImage();
    }

    QImage keep(const QString &name)
    {
        QTest::qWait(600); // pictures and fades
        const QImage shot = ScreenCheck::grab(m_lobby.window());
        GrabKeep::keep(shot, name);
        return shot;
    }

    // Return buttons until the map shows (the intensive lessons return to the
    // intensive row first).
    bool backToMap()
    {
        for (int step = 0; step < 3 && showType() != CClassManager::MAIN_LIST; ++step) {
            const int from = showType();
            if (!m_lobby.settled() || !m_lobby.click("btnReturn")
                || !QTest::qWaitFor([&] { return showType() != from; }, 15000))
                return false;
        }
        return m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QVERIFY(m_lobby.start());
        QVERIFY(m_lobby.signIn());
        QVERIFY(m_lobby.settled(30000));
    }

    void cleanup() { QVERIFY(backToMap()); }

    // The lobby publishes its controllers in their order, before its QML.
    void published()
    {
        QQmlContext *context = m_lobby.window()->rootContext();
        CCourvaleMainWindow *w = m_lobby.window();
        QCOMPARE(context->contextProperty("ClassMgr").value<QObject *>(),
                 static_cast<QObject *>(w->classManager()));
        QCOMPARE(context->contextProperty("GuideVideoMgr").value<QObject *>(),
                 static_cast<QObject *>(w->guideVideoManager()));
        QCOMPARE(context->contextProperty("OutlineWindow").value<QObject *>(),
                 static_cast<QObject *>(w->outlineWindow()));
        QCOMPARE(context->contextProperty("mainListModel").value<QObject *>(),
                 static_cast<QObject *>(w->classManager()->mainListModel()));
        // The fixture marked the guide video played: no mask, no video window.
        QVERIFY(!w->guideVideoManager()->videoWindow());
        QVERIFY(!m_lobby.item("guideVideoMask"));
    }

    // The lesson about to start greets the student with the class tip over
    // the lobby; its close button takes it away.
    void classTipAfterSignIn()
    {
        QVERIFY(m_lobby.signOut());
        QVERIFY(m_lobby.signIn(false));
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("classTipsOverlay"), 10000);
        const QString text = m_lobby.prop("tipsText", "text").toString();
        QVERIFY2(text.startsWith("课程将在") && text.contains("课程: Colours"), qPrintable(text));
        const QImage shot = keep("lobby-class-tip.png");
        QCOMPARE(m_lobby.flatPicture(shot, { "tipBox", "enterButton", "closeButton" }), QString());
        QVERIFY(m_lobby.dismissClassTips());
        QVERIFY(!m_lobby.item("classTipsOverlay"));
    }

    // The map of the demo timetable: the student's name, the stage card of
    // the lesson about to start with its countdown.
    void mapScreen()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QCOMPARE(m_lobby.prop("nickName", "text").toString(), QString("Mia"));
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("cardText"), 10000);
        const QString countdown = m_lobby.prop("cardText", "text").toString();
        QVERIFY2(QRegularExpression("^距离上课还有 (0\\d|1[0-5]):\\d\\d$").match(countdown).hasMatch(),
                 qPrintable(countdown));
        QCOMPARE(m_lobby.prop("cardTopic", "text").toString(), QString("Colours"));
        // It counts down by the second.
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.prop("cardText", "text").toString() != countdown, 3000);

        const QImage shot = steadyGrab("cardText");
        QVERIFY(!shot.isNull());
        GrabKeep::keep(shot, "lobby-map.png");
        QCOMPARE(m_lobby.unreadText(shot, { "nickName", "cardText", "cardTopic" }), QString());
        QCOMPARE(m_lobby.flatPicture(shot, { "levelBanner", "stagePicture", "namePlate", "settingEntry" }),
                 QString());
    }

    // The control bar's entries switch to the intensive, AI and stage-test
    // screens; each one's return button goes back to the map.
    void controlBarScreens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("intensive") << "intensiveEntry" << int(CClassManager::INTENSIVE_LIST)
                                   << "intensiveLevelListView" << QStringList { "intensiveTopicZh" };
        QTest::newRow("ai") << "aiEntry" << int(CClassManager::AI_LIST) << "aiDetailListView"
                            << QStringList { "aiTeacherName", "aiDate" };
        QTest::newRow("stage tests") << "stageTestEntry" << int(CClassManager::STAGE_TEST_LIST)
                                     << "stageTestListView" << QStringList();
    }

    void controlBarScreens()
    {
        QFETCH(QString, entry);
        QFETCH(int, type);
        QFETCH(QString, screen);
        QFETCH(QStringList, texts);
        QVERIFY(m_lobby.settled());
        QVERIFY(m_lobby.click(entry));
        QVERIFY(m_lobby.waitScreen(type, screen));
        QTest::qWait(2500); // the screen's own entry movement
        const QImage shot = keep("lobby-" + screen + ".png");
        QCOMPARE(m_lobby.unreadText(shot, texts), QString());
        QCOMPARE(m_lobby.flatPicture(shot, { screen, "btnReturn" }), QString());
        if (type == CClassManager::INTENSIVE_LIST) {
            // The title banner keeps clear of the ribbons of the stage cards.
            QCOMPARE(m_lobby.flatPicture(shot, { "intensiveTitle", "intensiveStagePicture" }), QString());
            const QRect title = ScreenCheck::itemRect(m_lobby.window(), "intensiveTitle");
            for (QQuickItem *card : ScreenCheck::visibleItems(m_lobby.lobbyView(), "intensiveStageCard")) {
                const QRectF r = card->mapRectToScene(QRectF(0, -42, card->width(), card->height() + 42));
                QVERIFY2(!title.intersects(r.toRect()), "the title covers a stage card's ribbon");
            }
        }
        // The control bar stays over the screen.
        QVERIFY(m_lobby.item("settingEntry"));
        QVERIFY(m_lobby.click("btnReturn"));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
    }

    // The intensive stages ask for their status first: the answer 0 opens
    // the second stage's lessons, the first stage's answer its QR popup.
    void intensiveStages()
    {
        QVERIFY(m_lobby.click("intensiveEntry"));
        QVERIFY(m_lobby.waitScreen(CClassManager::INTENSIVE_LIST, "intensiveLevelListView"));
        QTest::qWait(1500);
        QList<QQuickItem *> stages = ScreenCheck::visibleItems(m_lobby.lobbyView(), "intensiveStagePicture");
        QVERIFY(stages.size() >= 2);
        QVERIFY(QuickInput::click(m_lobby.window(), stages.at(1)));
        QVERIFY(m_lobby.waitScreen(CClassManager::INTENSIVE_DETAIL_LIST, "intensiveDetailListView"));
        QCOMPARE(classMgr()->intensiveShowStageId(), 502);
        QTest::qWait(3500); // the train drives in
        const QImage shot = keep("lobby-intensive-lessons.png");
        QCOMPARE(m_lobby.unreadText(shot, { "courseTopic" }), QString());
        // Its return button goes back to the map.
        QVERIFY(m_lobby.click("btnReturn"));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QVERIFY(m_lobby.click("intensiveEntry"));
        QVERIFY(m_lobby.waitScreen(CClassManager::INTENSIVE_LIST, "intensiveLevelListView"));
        QTest::qWait(1500);

        stages = ScreenCheck::visibleItems(m_lobby.lobbyView(), "intensiveStagePicture");
        QVERIFY(QuickInput::click(m_lobby.window(), stages.at(0)));
        QQuickItem *container = m_lobby.item("viewContainer");
        QVERIFY(container);
        QTRY_COMPARE_WITH_TIMEOUT(container->property("currentName").toString(), QString("QrcodePopup2"),
                                  15000);
        // The stage's QR picture from the server shows in it.
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("qrcodeImage", "status").toInt(), 1, 10000); // Image.Ready
        const QImage qr = keep("lobby-intensive-qr.png");
        QCOMPARE(m_lobby.flatPicture(qr, { "qrcodeImage" }), QString());
        QVERIFY(QMetaObject::invokeMethod(container, "pop"));
        QCOMPARE(showType(), int(CClassManager::INTENSIVE_LIST));
    }

    // An opaque pixel of the current stage opens its lessons: the lesson
    // about to start, its countdown and topic.
    void lessonList()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QCOMPARE(ScreenCheck::visibleItems(m_lobby.lobbyView(), "stagePicture").size(), 3);
        QVERIFY(m_lobby.openStage(1));
        QCOMPARE(classMgr()->showStageId(), 102);
        QTest::qWait(3500); // the train drives in
        QQuickItem *list = m_lobby.item("mainDetailListView");
        const QList<QQuickItem *> titles = ScreenCheck::visibleItems(list, "courseTitle");
        const QList<QQuickItem *> topics = ScreenCheck::visibleItems(list, "courseTopic");
        QVERIFY(!titles.isEmpty());
        QCOMPARE(titles.first()->property("text").toString(), QString("即将上课"));
        QCOMPARE(topics.first()->property("text").toString(), QString("Colours"));
        const QImage shot = steadyGrab("courseTime");
        GrabKeep::keep(shot, "lobby-lessons.png");
        QCOMPARE(m_lobby.unreadText(shot, { "courseTitle", "courseTopic" }), QString());
        QCOMPARE(m_lobby.flatPicture(shot, { "courseState", "btnOutline", "btnEnter" }), QString());
    }

    // The booking entry shows the school's booking QR picture.
    void bookingQr()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QVERIFY(m_lobby.click("bookingEntry"));
        QQuickItem *container = m_lobby.item("viewContainer");
        QTRY_COMPARE(container->property("currentName").toString(), QString("QrcodePopup"));
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("qrcodeImage", "status").toInt(), 1, 10000); // Image.Ready
        const QImage shot = keep("lobby-booking-qr.png");
        QCOMPARE(m_lobby.flatPicture(shot, { "qrcodeImage" }), QString());
        QVERIFY(QMetaObject::invokeMethod(container, "pop"));
    }

    // A lock after the current stage shows its toast.
    void lockToast()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QQuickItem *lock = ScreenCheck::visibleItems(m_lobby.lobbyView(), "stageLock").value(0);
        QVERIFY(lock);
        QVERIFY(QuickInput::click(m_lobby.window(), lock));
        QTRY_VERIFY(m_lobby.item("toastText"));
        QCOMPARE(m_lobby.prop("toastText", "text").toString(),
                 QString("坚持学习，就可以在这个岛屿上探索啦~"));
        const QImage shot = keep("lobby-lock-toast.png");
        QCOMPARE(m_lobby.unreadText(shot, { "toastText" }), QString());
        // No lesson list opened.
        QCOMPARE(showType(), int(CClassManager::MAIN_LIST));
        QTRY_VERIFY_WITH_TIMEOUT(!m_lobby.item("toastText"), 6000);
    }

    // The finished lesson without a rating opens the rating screen over the
    // lesson list, which its close button takes away again.
    void ratingScreen()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QVERIFY(QMetaObject::invokeMethod(classMgr(), "GetCourseList", Q_ARG(int, 2), Q_ARG(int, 1),
                                          Q_ARG(int, 1), Q_ARG(int, 101)));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_DETAIL_LIST, "mainDetailListView"));
        QTest::qWait(3500);
        QTRY_VERIFY(m_lobby.item("evaluateEntry"));
        QVERIFY(m_lobby.click("evaluateEntry"));
        QQuickItem *container = m_lobby.item("viewContainer");
        QVERIFY(container);
        QTRY_COMPARE(container->property("currentName").toString(), QString("ClassEvaluateView"));
        QQuickItem *rating = container->property("currentItem").value<QQuickItem *>();
        QVERIFY(rating);
        QCOMPARE(rating->property("showType").toInt(), int(CClassManager::MAIN_DETAIL_LIST));
        QTest::qWait(1000);
        keep("lobby-rating.png");
        QVERIFY(QMetaObject::invokeMethod(rating, "closeScreen"));
        QTRY_COMPARE(container->property("depth").toInt(), 0);
    }

    // The web windows' links: closing one reloads the course list, the rank
    // window without an address opens the older self-test page, and a class
    // join closes them without a reload.
    void webWindowConnections()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        RankLevelWindow *rank = m_lobby.window()->rankLevelWindow();
        StageTestWindow *stage = m_lobby.window()->stageTestWindow();
        QSignalSpy lists(classMgr(), &CClassManager::signalGetCourseList);
        emit rank->signalRefreshCourses();
        emit stage->signalRefreshCourses();
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists.at(0).at(1).toInt(), int(CClassManager::MAIN_LIST));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));

        BrowserStandIn browser;
        QDesktopServices::setUrlHandler("https", &browser, "open");
        QDesktopServices::setUrlHandler("http", &browser, "open");
        // The older self-test page of the student's record; the one-time
        // token goes only to an https page (the fixture's server is http).
        ZorvanStudent *student = dynamic_cast<ZorvanStudent *>(m_lobby.app()->dataCenter()->GetUser().data());
        QVERIFY(student);
        student->selfTestUrl = QString("https://127.0.0.1:%1/pages/selftest").arg(m_lobby.server().port());
        QSignalSpy tokenAsked(m_lobby.account(), &CAccountManager::signalGetOnceTimeToken);
        emit rank->signalRunSelfTest();
        QCOMPARE(tokenAsked.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 1, 10000);
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        QCOMPARE(browser.opened.first().path(), QString("/pages/selftest"));
        QVERIFY(QUrlQuery(browser.opened.first()).hasQueryItem("t"));

        QSignalSpy rankReload(rank, &RankLevelWindow::signalRefreshCourses);
        QSignalSpy stageReload(stage, &StageTestWindow::signalRefreshCourses);
        rank->show();
        stage->show();
        QTRY_VERIFY(rank->isVisible() && stage->isVisible());
        emit ClassroomDoorKeeper::GetInstance()->signalGetClassroomInfoBegin(QSharedPointer<ZorvanCourse>(),
                                                                             false);
        QVERIFY(!rank->isVisible());
        QVERIFY(!stage->isVisible());
        QCOMPARE(rankReload.size() + stageReload.size(), 0);
        QCOMPARE(lists.size(), 2);
    }
};

LOBBY_TEST_MAIN(TestLobbyCourses)

#include "tst_lobbycourses.moc"
