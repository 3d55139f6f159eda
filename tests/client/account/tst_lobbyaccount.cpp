// The sign-in and account screens in the real lobby window on a display,
// with the application's own start sequence and worker against the school
// server over HTTPS, as under ./run (LobbyFixture): the phone field and the
// dialling-code picker, registration and password reset, the account
// information with its birthday and AI lines, the name editor and its rule,
// the purchase QR picture from the HTTPS static host, and one container
// however often "AccountInfoView" is pushed. The screens are read back from
// grabs of the window.
#include "LobbyFixture.h"
#include "UrlCatcher.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QQmlContext>

#include <QtTest>

namespace {
// The demo student's user information with the birthday the parents left out.
const char *const kNoBirthday
    = R"({"code":0,"result":{"studentInfo":{"nickName":"Mia","birthday":"-1","age":7,"level":1,)"
      R"("mainRemain":24,"intensiveRemain":6,"campRemain":2,"aiRemain":3}}})";
} // namespace

// Stands for the course controller's AI-course switch while the lobby
// publishes no "ClassMgr" of its own.
class AiSwitchStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool aiStatus MEMBER m_aiStatus NOTIFY aiStatusChanged)
public:
    bool m_aiStatus = false;
signals:
    void aiStatusChanged();
};

class TestLobbyAccount : public QObject
{
    Q_OBJECT

    LobbyFixture m_lobby;
    AiSwitchStandIn m_aiStandIn;

    void keep(const QImage &grab, const QString &name) { QVERIFY(GrabKeep::keep(grab, name)); }
    QQuickItem *viewContainer() { return m_lobby.frame()->findChild<QQuickItem *>("viewContainer"); }
    QQuickItem *accountStack() { return m_lobby.item("accountStack"); }
    int countOf(QQuickItem *parent, const QString &name)
    {
        int n = 0;
        for (QQuickItem *child : parent->childItems())
            n += child->objectName() == name;
        return n;
    }
    // The course controller of the lobby, or the stand-in where it has none.
    QObject *classMgr()
    {
        QQmlContext *context = m_lobby.window()->rootContext();
        if (QObject *own = context->contextProperty("ClassMgr").value<QObject *>())
            return own;
        context->setContextProperty("ClassMgr", &m_aiStandIn);
        return &m_aiStandIn;
    }
    // The row's cell of the open picker, clicked as a child does.
    bool chooseRow(int row) { return m_lobby.click(QString("cell_%1_0").arg(row)); }
    bool openPicker()
    {
        if (!m_lobby.click("codeButton"))
            return false;
        return QTest::qWaitFor([this] { return m_lobby.item("searchEdit") != nullptr; }, 5000);
    }
    // The account information over the signed-in lobby, by the name plate
    // when the course screens show it (once the lobby takes clicks: after its
    // start animation and loading views).
    void openAccountInformation()
    {
        QVERIFY(m_lobby.signIn());
        QQuickItem *lobby = m_lobby.item("mainWindow");
        QVERIFY(lobby);
        const bool open = QTest::qWaitFor([lobby] { return !lobby->property("blocked").toBool(); }, 15000);
        if (open && m_lobby.item("namePlate"))
            QVERIFY(m_lobby.click("namePlate"));
        else
            QVERIFY(QMetaObject::invokeMethod(viewContainer(), "addStack", Q_ARG(QVariant, "AccountInfoView"),
                                              Q_ARG(QVariant, QVariantMap())));
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("nameText", "text").toString(), QString("Mia"), 15000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        QVERIFY(m_lobby.start(true));
    }

    void cleanup()
    {
        // China again and the picker closed, whatever a failed test left.
        if (QQuickItem *stack = accountStack()) {
            stack->setProperty("g_phone_name", "中国");
            stack->setProperty("g_phone_codeName", "CN");
            stack->setProperty("g_phone_regex", stack->property("gk_regex"));
            stack->setProperty("g_phone_maxLength", 11);
            stack->setProperty("g_phone_code", "86");
            QMetaObject::invokeMethod(stack, "closePicker");
            // Down to the SMS page, wherever a failed test stopped.
            QVariant first;
            if (stack->property("depth").toInt() > 1
                && QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QVariant, first), Q_ARG(QVariant, 0),
                                             Q_ARG(QVariant, false)))
                QMetaObject::invokeMethod(stack, "pop", Q_ARG(QVariant, first));
        }
        QVERIFY(m_lobby.signOut());
    }

    // The phone field filters with the chosen code's pattern: a leading 2 is
    // refused for China, a leading 1 for Canada, and a pattern without "-"
    // (Singapore) filters with the built-in one.
    void pickerSearchAndChoose()
    {
        QVERIFY(m_lobby.waitSmsPage());
        QVERIFY(m_lobby.typeInto("phoneEdit", "2"));
        QCOMPARE(m_lobby.prop("phoneEdit", "text").toString(), QString());
        m_lobby.typeText("13");
        QCOMPARE(m_lobby.prop("phoneEdit", "text").toString(), QString("13"));
        QCOMPARE(m_lobby.prop("notice", "text").toString(), QString("请输入正确的手机号"));
        QCOMPARE(m_lobby.prop("sendCodeButton", "enabled").toBool(), false);

        // The whole list: the "HOT" group first, China under it.
        QVERIFY(openPicker());
        QTRY_COMPARE(m_lobby.prop("cell_1_0", "text").toString(), QString("中国"));
        QTest::qWait(300);
        QImage grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-picker.png");
        QCOMPARE(m_lobby.unreadText(grab, { "cell_0_0", "cell_1_0", "cell_1_1" }), QString());
        QCOMPARE(m_lobby.flatPicture(grab, { "picker", "codeTable", "searchEdit" }), QString());
        // A group title cannot be chosen.
        QVERIFY(chooseRow(0));
        QVERIFY(m_lobby.item("searchEdit") != nullptr);

        QVERIFY(m_lobby.typeInto("searchEdit", "ca"));
        JQmlTableModel *found = m_lobby.account()->get_phone_prefix_search_model();
        QTRY_VERIFY(found->rowCount() >= 1 && found->indexData(0, 0).toString().contains("Canada"));
        QTRY_VERIFY(m_lobby.prop("cell_0_0", "text").toString().contains("Canada"));
        QTest::qWait(300);
        grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-picker-search.png");
        // (A lone "+1" is too little for OCR: the longer code below it is read.)
        QCOMPARE(m_lobby.unreadText(grab, { "cell_0_0", "cell_1_0", "cell_1_1" }), QString());
        QVERIFY(chooseRow(0));
        QTRY_VERIFY(m_lobby.item("searchEdit") == nullptr);
        QQuickItem *stack = accountStack();
        QCOMPARE(stack->property("g_phone_code").toString(), QString("1"));
        QCOMPARE(stack->property("g_phone_codeName").toString(), QString("CA"));
        // The list's 10 is raised to 11; the pattern limits the number to 10.
        QCOMPARE(stack->property("g_phone_maxLength").toInt(), 11);
        // 13 is no Canadian number: the notice says so.
        QTRY_COMPARE(m_lobby.prop("notice", "text").toString(), QString("请输入正确的手机号"));
        QVERIFY(m_lobby.typeInto("phoneEdit", "1"));
        QCOMPARE(m_lobby.prop("phoneEdit", "text").toString(), QString());
        m_lobby.typeText("41655501239");
        QCOMPARE(m_lobby.prop("phoneEdit", "text").toString(), QString("4165550123"));
        QTRY_COMPARE(m_lobby.prop("notice", "text").toString(), QString());
        QTRY_VERIFY(m_lobby.prop("sendCodeButton", "enabled").toBool());
        QTest::qWait(200);
        grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-canada.png");
        QCOMPARE(m_lobby.unreadText(grab, { "phoneEdit" }), QString());
        // The code button's label (a lone "+1" is too little for OCR).
        QStringList labels;
        for (QQuickItem *child : m_lobby.item("codeButton")->findChildren<QQuickItem *>())
            labels << child->property("text").toString();
        QVERIFY2(labels.contains("+1"), qPrintable(labels.join(',')));

        // Singapore's pattern has no "-": the built-in pattern filters.
        QVERIFY(openPicker());
        QVERIFY(m_lobby.typeInto("searchEdit", "Singapore"));
        QTRY_COMPARE(m_lobby.prop("cell_0_1", "text").toString(), QString("+65"));
        QTest::qWait(200);
        QVERIFY(chooseRow(0));
        QTRY_COMPARE(stack->property("g_phone_code").toString(), QString("65"));
        // The whole pattern against the number alone: only a "-1" start can
        // become a match.
        QVERIFY(m_lobby.typeInto("phoneEdit", "1"));
        QCOMPARE(m_lobby.prop("phoneEdit", "text").toString(), QString());
        m_lobby.typeText("-1234567");
        QCOMPARE(m_lobby.prop("phoneEdit", "text").toString(), QString("-1234567"));

        // Back to China through "+86"; the close button shuts the picker.
        QVERIFY(openPicker());
        QVERIFY(m_lobby.click("pickerClose"));
        QTRY_VERIFY(m_lobby.item("searchEdit") == nullptr);
        QVERIFY(openPicker());
        QVERIFY(m_lobby.typeInto("searchEdit", "+86"));
        QTRY_COMPARE(m_lobby.prop("cell_0_1", "text").toString(), QString("+86"));
        QTest::qWait(200);
        QVERIFY(chooseRow(0));
        QTRY_COMPARE(stack->property("g_phone_code").toString(), QString("86"));
        QVERIFY(m_lobby.typeInto("phoneEdit", LobbyFixture::kPhone));
        QCOMPARE(m_lobby.prop("phoneEdit", "text").toString(), QString(LobbyFixture::kPhone));
        QTRY_VERIFY(m_lobby.prop("sendCodeButton", "enabled").toBool());
    }

    // Both sign the student in without further input; only registration
    // marks a new user, whom the lobby greets with the booking card.
    void registrationAndReset()
    {
        const QString phone = "13900001234";
        QVERIFY(m_lobby.waitSmsPage());
        QVERIFY(m_lobby.click("registerLink"));
        QVERIFY(m_lobby.waitPage("accountRegeditView"));
        QVERIFY(m_lobby.typeInto("phoneEdit", phone));
        QTRY_VERIFY(m_lobby.prop("sendCodeButton", "enabled").toBool());
        QVERIFY(m_lobby.click("sendCodeButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("notice", "text").toString(), QString("发送验证码成功"),
                                  15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("sendCodeText", "text").toString(), QString("发送验证码(59)"),
                                  2500);
        const QString code = m_lobby.smsCode(phone);
        QVERIFY(!code.isEmpty());
        QVERIFY(m_lobby.typeInto("codeEdit", code));
        QVERIFY(m_lobby.typeInto("passwordEdit", "newpass123"));
        QTRY_VERIFY(m_lobby.prop("registerButton", "enabled").toBool());
        // The agreement opens in the browser, from the school's host.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        QVERIFY(m_lobby.click("agreementLink"));
        QTRY_COMPARE(catcher.urls.size(), 1);
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.urls.first(),
                 QUrl(QString("https://127.0.0.1:%1/protocol.html").arg(m_lobby.server().httpsPort())));
        QImage grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-register-page.png");
        QCOMPARE(m_lobby.unreadText(grab, { "title", "notice", "sendCodeText" }), QString());
        QCOMPARE(m_lobby.flatPicture(grab, { "backButton", "registerButton", "showPasswordButton" }),
                 QString());
        QVERIFY(m_lobby.click("registerButton"));
        QVERIFY(m_lobby.waitLobby());
        QTRY_COMPARE_WITH_TIMEOUT(viewContainer()->property("currentName").toString(),
                                  QString("ReserveClassView"), 10000);
        QTest::qWait(1500); // the lobby's start animation
        grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-new-user.png");
        QCOMPARE(m_lobby.flatPicture(grab, { "reserveCard" }), QString());
        // The card's QR code is the control bar's booking picture.
        QString bookingQr;
        QVERIFY(QMetaObject::invokeMethod(
            m_lobby.window()->rootContext()->contextProperty("ClassMgr").value<QObject *>(),
            "GetBookingQrUrl", Q_RETURN_ARG(QString, bookingQr)));
        QVERIFY(!bookingQr.isEmpty());
        QCOMPARE(m_lobby.item("reserveQrcode")->property("source").toUrl(), QUrl(bookingQr));
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.item("reserveQrcode")->property("status").toInt(), 1, 10000);
        grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-new-user-qr.png");
        QCOMPARE(m_lobby.flatPicture(grab, { "reserveQrcode" }), QString());
        QVERIFY(m_lobby.signOut());

        // The forgotten password, from the password page.
        QVERIFY(m_lobby.typeInto("phoneEdit", phone));
        QVERIFY(m_lobby.click("passwordLink"));
        QVERIFY(m_lobby.waitPage("accountLoginView"));
        QVERIFY(m_lobby.click("forgotLink"));
        QVERIFY(m_lobby.waitPage("accountResetPwdView"));
        QCOMPARE(m_lobby.prop("phoneEdit", "text").toString(), phone);
        QTRY_VERIFY(m_lobby.prop("sendCodeButton", "enabled").toBool());
        QVERIFY(m_lobby.click("sendCodeButton"));
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("notice", "text").toString(), QString("发送验证码成功"),
                                  15000);
        QVERIFY(m_lobby.typeInto("codeEdit", m_lobby.smsCode(phone)));
        QVERIFY(m_lobby.typeInto("passwordEdit", "newpass456"));
        QTRY_VERIFY(m_lobby.prop("resetButton", "enabled").toBool());
        grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-reset-page.png");
        QCOMPARE(m_lobby.unreadText(grab, { "title", "notice" }), QString());
        QVERIFY(m_lobby.click("resetButton"));
        QVERIFY(m_lobby.waitLobby());
        QTest::qWait(1500);
        QCOMPARE(viewContainer()->property("depth").toInt(), 0);
        QCOMPARE(m_lobby.frame()->property("isNewUser").toBool(), false);
        QVERIFY(m_lobby.signOut());

        // The new password is the one that counts.
        QSignalSpy answer(m_lobby.account(), &CAccountManager::responseLogIn);
        m_lobby.account()->LogIn(phone, "newpass123", "86", "中国");
        QVERIFY(answer.wait(30000));
        QVERIFY(answer.first().at(0).toInt() != 0);
    }

    // The information page, its birthday and AI lines, and one container
    // however often it is pushed.
    void accountInformation()
    {
        QObject *courses = classMgr();
        courses->setProperty("aiStatus", true);
        openAccountInformation();
        // A second push (a second click on the name plate) adds nothing.
        QVariant again;
        QVERIFY(QMetaObject::invokeMethod(viewContainer(), "addStack", Q_RETURN_ARG(QVariant, again),
                                          Q_ARG(QVariant, "AccountInfoView"),
                                          Q_ARG(QVariant, QVariantMap())));
        QVERIFY(again.value<QObject *>() == nullptr);
        QCOMPARE(viewContainer()->property("depth").toInt(), 1);
        QCOMPARE(countOf(viewContainer(), "AccountInfoView"), 1);
        QCOMPARE(m_lobby.prop("ageText", "text").toString(), QString("7岁"));
        QCOMPARE(m_lobby.prop("levelText", "text").toString(), QString("学习等级  1"));
        QCOMPARE(m_lobby.prop("intensiveRemainText", "text").toString(), QString("专题课剩余课时  6"));
        QCOMPARE(m_lobby.prop("aiRemainText", "text").toString(), QString("Ai课剩余课时  3"));
        QTest::qWait(300);
        QImage grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-account-information.png");
        QCOMPARE(m_lobby.unreadText(grab,
                                    { "infoTitle", "nameText", "ageText", "levelText", "mainRemainText",
                                      "intensiveRemainText", "campRemainText", "aiRemainText" }),
                 QString());
        QCOMPARE(m_lobby.flatPicture(grab,
                                     { "infoPanel", "infoAvatar", "infoClose", "logoutButton",
                                       "purchaseButton", "selfTestButton" }),
                 QString());

        // The AI line follows the course controller.
        courses->setProperty("aiStatus", false);
        QTRY_VERIFY(m_lobby.item("aiRemainText") == nullptr);
        courses->setProperty("aiStatus", true);
        QTRY_VERIFY(m_lobby.item("aiRemainText") != nullptr);

        // No birthday: no age.
        QVERIFY(m_lobby.server().addScenario({ { "path", "/corvale-web/uc/client/user/student/info" },
                                               { "times", 1 },
                                               { "body", kNoBirthday } }));
        QSignalSpy info(m_lobby.account(), &CAccountManager::responseGetUserInfo);
        m_lobby.account()->GetUserInfo();
        QVERIFY(info.wait(15000));
        QTRY_COMPARE(m_lobby.prop("ageText", "text").toString(), QString());
        QCOMPARE(m_lobby.prop("levelText", "text").toString(), QString("学习等级  1"));

        // Close: back to the lobby.
        QVERIFY(m_lobby.click("infoClose"));
        QTRY_COMPARE(viewContainer()->property("depth").toInt(), 0);
    }

    // The name editor: opened once however often it is asked for, OK only
    // for English letters, and a saved name reaches the school server, the
    // frame's record and the page.
    void nameRuleAndSaving()
    {
        openAccountInformation();
        QVERIFY(m_lobby.click("nameArea"));
        QTRY_VERIFY(m_lobby.item("accountInfoEditView") != nullptr);
        QTRY_COMPARE(m_lobby.prop("nameEdit", "text").toString(), QString("Mia"));
        QQuickItem *stack = m_lobby.item("accountInfoStack");
        QVERIFY(stack);
        QVERIFY(QMetaObject::invokeMethod(stack, "addStack", Q_ARG(QVariant, "accountInfoEditView"),
                                          Q_ARG(QVariant, QVariantMap())));
        QCOMPARE(countOf(stack, "accountInfoEditView"), 1);

        // An empty field disables OK without a hint.
        struct Case
        {
            const char *typed;
            bool ok;
            bool hint;
        };
        for (const Case &c :
             { Case { "Tom1", false, true }, Case { "Tom Li", false, true }, Case { "汤姆", false, true },
               Case { "", false, false }, Case { "Tom", true, false } }) {
            const QString typed = QString::fromUtf8(c.typed);
            QVERIFY(m_lobby.typeInto("nameEdit", typed));
            QCOMPARE(m_lobby.prop("nameEdit", "text").toString(), typed);
            QVERIFY2(m_lobby.prop("okButton", "enabled").toBool() == c.ok, c.typed);
            QCOMPARE(m_lobby.prop("nameHint", "text").toString(),
                     c.hint ? QString("英文名只能输入英文哟!~") : QString());
            if (typed == "Tom1") {
                QTest::qWait(200);
                const QImage grab = ScreenCheck::grab(m_lobby.window());
                keep(grab, "lobby-name-editor.png");
                QCOMPARE(m_lobby.unreadText(grab, { "editTitle", "nameLabel", "nameHint" }, "chi_sim+eng"),
                         QString());
                QCOMPARE(m_lobby.flatPicture(grab, { "editPanel", "okButton", "cancelButton" }), QString());
            }
        }
        // The editor is limited to 15 characters.
        QVERIFY(m_lobby.typeInto("nameEdit", "Maximilianusxyzab"));
        QCOMPARE(m_lobby.prop("nameEdit", "text").toString(), QString("Maximilianusxyz"));
        QVERIFY(m_lobby.typeInto("nameEdit", "Tom"));

        QVERIFY(m_lobby.click("okButton"));
        QTRY_VERIFY_WITH_TIMEOUT(m_lobby.item("accountInfoEditView") == nullptr, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.frame()->property("userInfo").toMap().value("nickName").toString(),
                                  QString("Tom"), 15000);
        QTRY_COMPARE(m_lobby.prop("nameText", "text").toString(), QString("Tom"));
        // The school server has the name (its capture of the update, and its
        // answer to the next question for the information).
        const QJsonArray updates
            = m_lobby.server().captured("/corvale-web/uc/client/user/student/info/update");
        QVERIFY(!updates.isEmpty());
        QVERIFY(QJsonDocument(updates.last().toObject()).toJson().contains("Tom"));
        if (m_lobby.item("nickName"))
            QTRY_COMPARE(m_lobby.prop("nickName", "text").toString(), QString("Tom"));
        QTest::qWait(300);
        const QImage grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-name-saved.png");
        QCOMPARE(m_lobby.unreadText(grab, { "nameText" }), QString());

        // Cancel keeps the name; then Mia again for the others.
        QVERIFY(m_lobby.click("nameArea"));
        QTRY_COMPARE(m_lobby.prop("nameEdit", "text").toString(), QString("Tom"));
        QVERIFY(m_lobby.typeInto("nameEdit", "Mia"));
        QVERIFY(m_lobby.click("cancelButton"));
        QTRY_VERIFY(m_lobby.item("accountInfoEditView") == nullptr);
        QCOMPARE(m_lobby.prop("nameText", "text").toString(), QString("Tom"));
        QSignalSpy saved(m_lobby.account(), &CAccountManager::responseSetUserInfo);
        m_lobby.account()->SetUserInfo("Mia", 0);
        QVERIFY(saved.wait(15000));
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("nameText", "text").toString(), QString("Mia"), 15000);
    }

    // The purchase QR picture lies on the static host of the host data, over
    // HTTPS here as under ./run; the lobby's QML trusts the authority that
    // the client's HTTP library trusts, so the picture shows.
    void purchaseQrFromTheHttpsStaticHost()
    {
        openAccountInformation();
        QVERIFY(m_lobby.click("purchaseButton"));
        QTRY_VERIFY(m_lobby.item("qrcodePopup") != nullptr);
        const QUrl expected(m_lobby.server().httpsUrl() + "/static/mp/images/qr_buy_course.jpg");
        QCOMPARE(m_lobby.prop("qrcodeImage", "source").toUrl(), expected);
        QTRY_COMPARE_WITH_TIMEOUT(m_lobby.prop("qrcodeImage", "status").toInt(), 1, 15000); // Image.Ready
        QTest::qWait(300);
        const QImage grab = ScreenCheck::grab(m_lobby.window());
        keep(grab, "lobby-purchase-qr.png");
        QCOMPARE(m_lobby.flatPicture(grab, { "qrcodeImage", "popupBox" }), QString());
        QCOMPARE(m_lobby.unreadText(grab, { "qrcodeText" }), QString());
        // OK closes the account information altogether.
        QVERIFY(m_lobby.click("popupOk"));
        QTRY_COMPARE(viewContainer()->property("depth").toInt(), 0);
    }
};

LOBBY_TEST_MAIN(TestLobbyAccount)

#include "tst_lobbyaccount.moc"
