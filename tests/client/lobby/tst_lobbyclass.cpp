// A class entered from the real lobby window (LobbyFixture: the application's
// start sequence, worker and school server): the demo lesson's card enters
// the class through the door keeper, the lobby's class window shows our
// courseware page with the tiles of the teacher and the classmate who join
// the channel (the RTC scenario of the demo data), the page leaves the class
// and the lobby comes back. Both windows are grabbed for a look.
#include "Agora/AgoraEngine.h"
#include "ClassPageScript.h"
#include "ClassWindow/CClassEvaluateView.h"
#include "ClassWindow/CClassTokenInvalidView.h"
#include "ClassWindow/CCourvaleClassWindow.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "LobbyFixture.h"
#include "QCefView.h"
#include "ScreenCheck.h"
#include "TestEnv.h"
#include "XLogFiles.h"
#include "lobby/CClassManager.h"

#include <QScreen>
#include <QtTest>

namespace {
// The whole screen area of a window, its child windows (page, tiles)
// included.
QImage grabArea(QWindow *window)
{
    return window->screen()
        ->grabWindow(0, window->x(), window->y(), window->width(), window->height())
        .toImage();
}
} // namespace

class TestLobbyClass : public QObject
{
    Q_OBJECT

    LobbyFixture m_lobby;

    CClassManager *classMgr() { return m_lobby.window()->classManager(); }
    CCourvaleClassWindow *classWindow() { return m_lobby.window()->classWindow(); }
    QVariant js(const QString &script) { return PageScript::js(*classWindow(), script); }

private slots:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QVERIFY(m_lobby.start());
        // As under ./run: the camera's test picture, and the demo class's
        // teacher and classmate joining a few seconds after the channel.
        QFile ini(ProgramCopy::folder() + "/config/interface.ini");
        QVERIFY(ini.open(QIODevice::Append));
        ini.write("[RtcSim]\nPatternCamera=1\nScenario=" + TestEnv::binDir().toUtf8()
                  + "/schoolserver-data/rtc/demo.json\n");
        ini.close();
        // The pattern camera is the device in use now.
        m_lobby.settleStartChain();
        // The one-time mute guide counts as seen: its dimming layer (black on
        // a display without compositor) would cover the class in the grab.
        CConfigManager::GetInstance()->SetShowMuteGuide(1);
        QVERIFY(m_lobby.signIn());
        if (!m_lobby.settled(30000)) {
            GrabKeep::keep(ScreenCheck::grab(m_lobby.window()), "lobbyclass-blocked.png");
            for (const char *name : { "viewContainer", "equipContainer", "tokenInvalidContainer" })
                qWarning("%s depth %d current %s", name, m_lobby.prop(name, "depth").toInt(),
                         qPrintable(m_lobby.prop(name, "currentName").toString()));
            QFAIL("the lobby stays blocked");
        }
        QVERIFY(classWindow());
        QVERIFY(!classWindow()->isVisible());
    }

    // The demo lesson's card: the door keeper joins, the class window shows
    // the page with both tiles while the lobby hides; the page's leave
    // brings the lobby back with the lesson list.
    void enterFromCardAndLeave()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_LIST, "mainLevelListView"));
        QCOMPARE(ScreenCheck::visibleItems(m_lobby.lobbyView(), "stagePicture").size(), 3);
        QVERIFY(m_lobby.openStage(1));
        QTest::qWait(3500); // the train drives in
        const QList<QQuickItem *> enter
            = ScreenCheck::visibleItems(m_lobby.item("mainDetailListView"), "btnEnter");
        QVERIFY(!enter.isEmpty());

        ClassroomDoorKeeper *keeper = ClassroomDoorKeeper::GetInstance();
        QSignalSpy started(keeper, &ClassroomDoorKeeper::signalJoinStarted);
        QSignalSpy finished(keeper, &ClassroomDoorKeeper::signalJoinFinished);
        QSignalSpy shown(classWindow(), &CCourvaleClassWindow::signalShowClass);
        QSignalSpy remote(AgoraEngine::GetInstance(), &AgoraEngine::userJoined);
        QVERIFY(QuickInput::click(m_lobby.window(), enter.first()));
        QTRY_COMPARE(started.count(), 1);

        // The class: our page, the lobby hidden.
        QSignalSpy progress(keeper, &ClassroomDoorKeeper::signalJoinProgress);
        QSignalSpy joinClass(keeper, &ClassroomDoorKeeper::signalJoinClass);
        if (!QTest::qWaitFor([this] { return classWindow()->isVisible(); }, 60000)) {
            GrabKeep::keep(ScreenCheck::grab(m_lobby.window()), "lobbyclass-nojoin.png");
            QStringList steps;
            for (const QList<QVariant> &p : progress)
                steps << p.at(0).toString();
            for (const QList<QVariant> &f : finished)
                steps << QString("finished %1 %2").arg(f.at(0).toInt()).arg(f.at(1).toString());
            const QString events = js("window.lesson ? JSON.stringify(lesson.events.map(function (e) { "
                                      "return e.name; })) : 'none'")
                                       .toString();
            if (!qEnvironmentVariableIsEmpty("TOVREL_GRAB_DIR")) {
                xlog::appenderClose();
                const QDir logs(QCoreApplication::applicationDirPath() + "/logs");
                for (const QString &name : logs.entryList({ "*.xlog" }, QDir::Files))
                    QFile::copy(logs.filePath(name), GrabKeep::folder() + "/" + name);
            }
            QFAIL(qPrintable(QString("no class window; joinClass %1, page %2; %3; events %4")
                                 .arg(joinClass.count())
                                 .arg(classWindow()->pageUrl(), steps.join(" | "), events)));
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.first().at(0).toInt(), 0);
        QCOMPARE(shown.first().at(0).toBool(), true);
        QVERIFY(!m_lobby.window()->isVisible());
        QVERIFY(classWindow()->pageUrl().contains("/demo.html?rand="));
        QTRY_VERIFY_WITH_TIMEOUT(classWindow()->isExposed(), 5000);

        // The teacher and the classmate join; their tiles show.
        QTRY_COMPARE_WITH_TIMEOUT(remote.count(), 2, 20000);
        QCOMPARE(remote.at(0).at(0).toUInt(), 3001u);
        QCOMPARE(remote.at(1).at(0).toUInt(), 20002u);
        QTRY_VERIFY_WITH_TIMEOUT(classWindow()->teacherView() && classWindow()->teacherView()->isVisible(),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            std::any_of(classWindow()->studentViews().begin(), classWindow()->studentViews().end(),
                        [](CRoleView *v) { return v->getUid() == 20002 && v->isVisible(); }),
            10000);
        QTest::qWait(2000); // the tiles' first frames and the page's paint
        const QImage classShot = grabArea(classWindow());
        QVERIFY(GrabKeep::keep(classShot, "lobbyclass-class.png"));
        QVERIFY(!ScreenCheck::isOneColour(classShot));
        for (CRoleView *tile :
             QList<CRoleView *> { classWindow()->teacherView() } + classWindow()->studentViews()) {
            const QRect area = tile->geometry().translated(-classWindow()->position());
            const QImage crop = classShot.copy(area);
            QVERIFY2(!crop.isNull() && !ScreenCheck::isOneColour(crop),
                     qPrintable(QString("tile of %1 is empty").arg(tile->getUid())));
        }

        // The page leaves: the lobby comes back with its lesson list.
        QSignalSpy lists(classMgr(), &CClassManager::signalGetCourseList);
        js("lesson.call('Close', 1); true");
        QTRY_VERIFY_WITH_TIMEOUT(!classWindow()->isVisible(), 10000);
        QTRY_VERIFY(m_lobby.window()->isVisible());
        QCOMPARE(shown.last().at(0).toBool(), false);
        QVERIFY(!classWindow()->inClassRoom());
        QTRY_VERIFY(lists.count() >= 1);
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_DETAIL_LIST, "mainDetailListView"));
        QTRY_COMPARE_WITH_TIMEOUT(classWindow()->channelState(), 0, 10000);
        QTest::qWait(3500); // the train drives in again
        const QImage lobbyShot = ScreenCheck::grab(m_lobby.window());
        QVERIFY(GrabKeep::keep(lobbyShot, "lobbyclass-lobby-after.png"));
        QCOMPARE(m_lobby.flatPicture(lobbyShot, { "courseState", "btnEnter" }), QString());
    }

    // With the class window alive beside the lobby, a finished lesson's
    // "evaluate" entry opens the lobby's rating screen with the school's tags;
    // the class window's own rating view stays hidden.
    void evaluateFromLobby()
    {
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_DETAIL_LIST, "mainDetailListView"));
        QVERIFY(QMetaObject::invokeMethod(classMgr(), "GetCourseList", Q_ARG(int, 2), Q_ARG(int, 1),
                                          Q_ARG(int, 1), Q_ARG(int, 101)));
        QVERIFY(QTest::qWaitFor([this] { return classMgr()->showStageId() == 101; }, 15000));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_DETAIL_LIST, "mainDetailListView"));
        QTest::qWait(3500); // the train drives in
        QTRY_VERIFY(m_lobby.item("evaluateEntry"));
        QVERIFY(m_lobby.click("evaluateEntry"));
        QQuickItem *container = m_lobby.item("viewContainer");
        QVERIFY(container);
        QTRY_COMPARE(container->property("currentName").toString(), QString("ClassEvaluateView"));
        QQuickItem *rating = container->property("currentItem").value<QQuickItem *>();
        QVERIFY(rating);
        QQuickItem *teacher = rating->findChild<QQuickItem *>("teacher");
        QVERIFY(teacher);
        QTRY_VERIFY_WITH_TIMEOUT(teacher->property("pairs").toList().size() > 0, 10000);
        QVERIFY(!classWindow()->evaluateView()->isVisible());
        QTest::qWait(600);
        const QImage shot = ScreenCheck::grab(m_lobby.window());
        QVERIFY(GrabKeep::keep(shot, "lobbyclass-rating.png"));
        QVERIFY(QMetaObject::invokeMethod(rating, "closeScreen"));
        QTRY_COMPARE(container->property("depth").toInt(), 0);
    }

    // The sign-in turning invalid during a class: the class window's token
    // view shows over the class; confirming it ends the class and the lobby
    // returns on the sign-in page.
    void tokenInvalidInClass()
    {
        QVERIFY(QMetaObject::invokeMethod(classMgr(), "GetCourseList", Q_ARG(int, 2), Q_ARG(int, 1),
                                          Q_ARG(int, 2), Q_ARG(int, 102)));
        QVERIFY(QTest::qWaitFor([this] { return classMgr()->showStageId() == 102; }, 15000));
        QVERIFY(m_lobby.waitScreen(CClassManager::MAIN_DETAIL_LIST, "mainDetailListView"));
        QTest::qWait(3500); // the train drives in
        const QList<QQuickItem *> enter
            = ScreenCheck::visibleItems(m_lobby.item("mainDetailListView"), "btnEnter");
        QVERIFY(!enter.isEmpty());
        QVERIFY(QuickInput::click(m_lobby.window(), enter.first()));
        QTRY_VERIFY_WITH_TIMEOUT(classWindow()->isVisible() && classWindow()->inClassRoom(), 60000);
        QVERIFY(!m_lobby.window()->isVisible());

        QSignalSpy token(m_lobby.window(), &CCourvaleMainWindow::signalTokenInvalid);
        m_lobby.window()->onTokenInvalid("登录已失效");
        QCOMPARE(token.count(), 1);
        // Only the channel is left; the class window stays under its token
        // popup.
        QVERIFY(classWindow()->isVisible());
        QTRY_VERIFY(classWindow()->tokenInvalidView()->isVisible());
        QTest::qWait(600);
        QVERIFY(GrabKeep::keep(grabArea(classWindow()), "lobbyclass-token.png"));
        QCOMPARE(classWindow()->tokenInvalidView()->geometry(), classWindow()->geometry());
        QTRY_COMPARE_WITH_TIMEOUT(classWindow()->channelState(), 0, 10000);
        m_lobby.window()->onConfirmTokenInvalid();
        QTRY_VERIFY(!classWindow()->isVisible());
        QTRY_VERIFY(m_lobby.window()->isVisible());
        QVERIFY(m_lobby.waitSmsPage());
    }
};

LOBBY_TEST_MAIN(TestLobbyClass)

#include "tst_lobbyclass.moc"
