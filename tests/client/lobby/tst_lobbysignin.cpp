// The sign-in in the real lobby window on a display, with the application's
// own start sequence, worker and the school server (LobbyFixture): SMS and
// password sign-in, a wrong password with the server's text, the account
// information and the sign-out back to the SMS page, and a close request
// that shows the quit popup while the window stays. The screens are read
// back from grabs of the window.
#include "LobbyFixture.h"

#include <QQmlContext>
#include <QSplashScreen>

#include <QtTest>

// Drives sign-in, sign-out and closing against one lobby that stays open through all the tests.
// initTestCase starts it once, and cleanup signs out after each test or data row, so the next one
// begins signed out and signs in for itself. Most tests first wait on a property found by object
// name, then check a grab of the window, so that a text which is set but cannot be read on the
// screen also fails.
class TestLobbySignIn : public QObject
{
    Q_OBJECT

    LobbyFixture m_lobby;

    // A failing QVERIFY returns only from this helper: the test is marked as failed, but the
    // calling function goes on with its next step.
    void keep(const QImage &grab, const QString &name) { QVERIFY(GrabKeep::keep(grab, name)); }
    QQuickItem *viewContainer() { return m_lobby.frame()->findChild<QQuickItem *>("viewContainer"); }

private slots:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QVERIFY(m_lobby.start());
        QCOMPARE(m_lobby.window()->title(), QString::fromUtf8("Tovrel少儿英语"));
        QVERIFY(m_lobby.window()->isVisible());
        // The splash is gone once the lobby is there.
        QTRY_VERIFY(!m_lobby.app()->splash() || !m_lobby.app()->splash()->isVisible());
        // QML has to see the very objects the C++ side works with, so pointers are compared. The
        // casts to QObject * give QCOMPARE the same type on both sides.
        QQmlContext *context = m_lobby.window()->rootContext();
        QCOMPARE(context->contextProperty("AccountMgr").value<QObject *>(),
                 static_cast<QObject *>(m_lobby.account()));
        QCOMPARE(context->contextProperty("PhonePrefixModel").value<QObject *>(),
                 static_cast<QObject *>(m_lobby.account()->get_phone_prefix_model()));
        QCOMPARE(context->contextProperty("PhonePrefixSearchModel").value<QObject *>(),
                 static_cast<QObject *>(m_lobby.account()->get_phone_prefix_search_model()));
    }

    void cleanup()
    {
        // cleanup also runs after a failed test, so a quit popup left open by a test that stopped
        // halfway is hidden before the sign-out.
        if (QObject *quit = m_lobby.frame()->findChild<QObject *>("quitAppPopup"))
            quit->setProperty("visible", false);
        // Some tests end on the sign-in page already, so signOut has to succeed when nobody is
        // signed in as well.
        QVERIFY(m_lobby.signOut());
    }

    void smsSignIn()
    {
        QVERIFY(m_lobby.waitSmsPage());
        QImage grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-sms-page.png");
        // unreadText and flatPicture are compared with an empty string, the passing result, so a
        // failure prints what they returned.
        QCOMPARE(m_lobby.unreadText(grab, { "title", "sendCodeText", "loginText" }), QString());
        QCOMPARE(
            m_lobby.flatPicture(grab, { "accountBackground", "accountPanel", "phoneEdit", "loginButton" }),
            QString());

        QVERIFY(m_lobby.typeInto("phoneEdit", LobbyFixture::kPhone));
        // Typing the phone number is what enables the button; the click has to wait for that, as a
        // disabled button would not take it.
        QTRY_VERIFY(m_lobby.prop("sendCodeButton", "enabled").toBool());
        QVERIFY(m_lobby.click("sendCodeButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("notice", "text").toString(), QString("发送验证码成功"),
                                  15000);
        // This follows the notice at once because the number in the text counts down: reading the
        // code first could let 59 pass unseen.
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("sendCodeText", "text").toString(), QString("获取验证码(59)"),
                                  2500);
        const QString code = m_lobby.smsCode(LobbyFixture::kPhone);
        // An empty code has to stop the test here, since the next check would then pass on the
        // masked number alone.
        QVERIFY(!code.isEmpty());
        // The server printed the code with the phone masked.
        QVERIFY(m_lobby.server().output(500).contains("SMS *******0001 " + code.toUtf8()));
        QVERIFY(m_lobby.typeInto("codeEdit", code));
        QTRY_VERIFY(m_lobby.prop("loginButton", "enabled").toBool());
        // Return signs in here and the keypad's Enter in passwordSignIn. They are two key codes in
        // Qt, so each needs its own test; the button itself is clicked with the wrong password.
        QTest::keyClick(m_lobby.window(), Qt::Key_Return);
        QVERIFY(m_lobby.waitLobby());
        QVERIFY(m_lobby.item("accountLoginViewVRFY") == nullptr);
        QTest::qWait(1500); // the lobby's start animation
        keep(ScreenCheck::grab(m_lobby.window()), "lobby-signed-in.png");
        // The start chain was settled: nothing covers the lobby.
        QCOMPARE(m_lobby.frame()->findChild<QQuickItem *>("equipContainer")->property("depth").toInt(), 0);
        QCOMPARE(viewContainer()->property("depth").toInt(), 0);
    }

    void passwordSignIn()
    {
        QVERIFY(m_lobby.waitSmsPage());
        QVERIFY(m_lobby.typeInto("phoneEdit", LobbyFixture::kPhone));
        QVERIFY(m_lobby.click("passwordLink"));
        QVERIFY(m_lobby.waitPage("accountLoginView"));
        // The number was typed on the SMS page and must be carried over to the password page.
        QCOMPARE(m_lobby.prop("phoneEdit", "text").toString(), QString(LobbyFixture::kPhone));

        // The spy exists before the click, so the answer cannot slip past, and its first entry
        // belongs to the wrong password.
        QSignalSpy answer(m_lobby.account(), &CAccountManager::responseLogIn);
        QVERIFY(m_lobby.typeInto("passwordEdit", "wrong123"));
        QTRY_VERIFY(m_lobby.prop("loginButton", "enabled").toBool());
        QVERIFY(m_lobby.click("loginButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!answer.isEmpty(), 30000);
        // The first argument is the result, where anything but 0 is a refusal, and the second is
        // the text that the notice must show unchanged.
        QVERIFY(answer.first().at(0).toInt() != 0);
        const QString error = answer.first().at(1).toString();
        QVERIFY(!error.isEmpty());
        QTRY_COMPARE(m_lobby.prop("notice", "text").toString(), error);
        QImage grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-wrong-password.png");
        QCOMPARE(m_lobby.unreadText(grab, { "notice" }), QString());
        // A refused sign-in must not create the lobby, not even hidden behind the sign-in page.
        QVERIFY(m_lobby.item("mainWindow") == nullptr);

        QVERIFY(m_lobby.typeInto("passwordEdit", LobbyFixture::kPassword));
        // Signing in from the same page after the refusal shows that the page still works.
        QTest::keyClick(m_lobby.window(), Qt::Key_Enter);
        QVERIFY(m_lobby.waitLobby());
    }

    void accountInformationAndSignOut()
    {
        QVERIFY(m_lobby.signIn());
        // Opens the page directly through the container's addStack, with no extra properties,
        // instead of going through the lobby's controls. Functions written in QML take their
        // arguments as QVariant, hence the Q_ARG types.
        QVERIFY(QMetaObject::invokeMethod(viewContainer(), "addStack", Q_ARG(QVariant, "AccountInfoView"),
                                          Q_ARG(QVariant, QVariantMap())));
        // Only the name is waited for, as it has to come from the server; the title and level are
        // then expected to be there already.
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("nameText", "text").toString(), QString("Mia"), 10000);
        QCOMPARE(m_lobby.prop("infoTitle", "text").toString(), QString("个人资料"));
        QCOMPARE(m_lobby.prop("levelText", "text").toString(), QString("学习等级  1"));
        // The frame keeps the student's record from the same answer.
        QTRY_COMPARE(m_lobby.frame()->property("userInfo").toMap().value("nickName").toString(),
                     QString("Mia"));
        // The properties change before the window is painted, so the grab waits a little.
        QTest::qWait(300);
        QImage grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-account-information.png");
        QCOMPARE(m_lobby.unreadText(grab, { "infoTitle", "nameText", "levelText" }), QString());
        QCOMPARE(m_lobby.flatPicture(grab, { "infoPanel", "infoAvatar", "logoutButton" }), QString());

        // Sign-out through the confirmation returns to the SMS page.
        QVERIFY(m_lobby.click("logoutButton"));
        // The popup does not exist until the button asks for it, unlike the quit popup, which is
        // there from the start and only hidden.
        QTRY_VERIFY(m_lobby.item("logoutPopup") != nullptr);
        QTest::qWait(300);
        QVERIFY(m_lobby.click("popupOk"));
        QVERIFY(m_lobby.waitSmsPage());
        // The lobby and the page opened above it must both be gone, not just covered by the SMS
        // page.
        QVERIFY(m_lobby.item("mainWindow") == nullptr);
        QVERIFY(m_lobby.item("AccountInfoView") == nullptr);
    }

    // The device check's camera picture: the lobby window's camera test
    // window lies over the camera page's picture area.
    void cameraTestWindowOverThePictureArea()
    {
        QVERIFY(m_lobby.signIn());
        QQuickItem *equip = m_lobby.frame()->findChild<QQuickItem *>("equipContainer");
        QVERIFY(equip);
        QVariant page;
        const QVariantMap properties { { "detect_auto", false }, { "detect_data", 7 } };
        QVERIFY(QMetaObject::invokeMethod(equip, "addStack", Q_RETURN_ARG(QVariant, page),
                                          Q_ARG(QVariant, "EquipView"), Q_ARG(QVariant, properties)));
        // The pointer is used again after the page is closed, so the test relies on the camera
        // window being hidden then and not destroyed.
        QWindow *camera = m_lobby.window()->cameraTestWindow();
        QTRY_VERIFY_WITH_TIMEOUT(camera->isVisible(), 5000);
        QQuickItem *area = m_lobby.item("cameraArea");
        QVERIFY(area);
        // The area is mapped to the scene, whose origin is the lobby window's corner. The camera
        // window's geometry is compared with it as it stands, which fits a child window, placed
        // relative to its parent.
        const QRect expected = area->mapRectToScene(QRectF(0, 0, area->width(), area->height())).toRect();
        const QRect placed = camera->geometry();
        // Position and size may each differ by up to 2 pixels, which leaves room for rounding
        // fractional item coordinates: with an expected left of 120, 118 passes and 117 fails.
        QVERIFY2(qAbs(placed.left() - expected.left()) <= 2 && qAbs(placed.top() - expected.top()) <= 2
                     && qAbs(placed.width() - expected.width()) <= 2
                     && qAbs(placed.height() - expected.height()) <= 2,
                 qPrintable(QString("camera at %1,%2 %3x%4, picture area at %5,%6 %7x%8")
                                .arg(placed.x())
                                .arg(placed.y())
                                .arg(placed.width())
                                .arg(placed.height())
                                .arg(expected.x())
                                .arg(expected.y())
                                .arg(expected.width())
                                .arg(expected.height())));
        QTest::qWait(500);
        keep(ScreenCheck::grab(m_lobby.window()), "lobby-device-check.png");
        // Closing an unfinished check asks first; the camera goes off under
        // the question.
        QVERIFY(m_lobby.click("equipClose"));
        QTRY_VERIFY(m_lobby.item("equipTipPopup") != nullptr);
        QTRY_VERIFY(!camera->isVisible());
        // The question is not answered; the stack is emptied directly so that no check page covers
        // the lobby in the next test.
        QVERIFY(QMetaObject::invokeMethod(equip, "clearStack"));
        QTRY_COMPARE(equip->property("depth").toInt(), 0);
    }

    void closeShowsTheQuitPopup_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("sign-in page") << false;
        QTest::newRow("lobby") << true;
    }
    void closeShowsTheQuitPopup()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            QVERIFY(m_lobby.signIn());
        QObject *quit = m_lobby.frame()->findChild<QObject *>("quitAppPopup");
        QVERIFY(quit);
        // The popup must start hidden, or the wait after close() would pass without the close
        // request having done anything.
        QVERIFY(!quit->property("visible").toBool());
        m_lobby.window()->close();
        QTRY_VERIFY(quit->property("visible").toBool());
        // The pause gives a window that closes late the time to do so, before it is checked to be
        // still visible.
        QTest::qWait(300);
        QVERIFY(m_lobby.window()->isVisible());
        QImage grab = ScreenCheck::grab(m_lobby.window());
        // Each row keeps its grab under its own name, so the second does not overwrite the first.
        keep(grab, signedIn ? "lobby-quit-popup.png" : "lobby-quit-popup-sign-in.png");
        QCOMPARE(m_lobby.unreadText(grab, { "popupText" }), QString());
        // Cancel: the popup goes, the window stays.
        QVERIFY(m_lobby.click("popupCancel"));
        QTRY_VERIFY(!quit->property("visible").toBool());
        QVERIFY(m_lobby.window()->isVisible());
    }
};

LOBBY_TEST_MAIN(TestLobbySignIn)

#include "tst_lobbysignin.moc"
