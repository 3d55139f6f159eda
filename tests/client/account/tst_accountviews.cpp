// The sign-in and account information screens in a window under Xvfb, with
// the real controller, worker and school server: SMS and password sign-in,
// the phone field and the dialling-code picker, registration and reset, the
// account information with its name editor, and the screens' own pictures
// and texts read back from grabs of the window.
//
// Until the lobby window lands, the window is a CBaseWindow host of ours
// (views/Host.qml: the lobby frame's switch, mainFrame and the popup stack,
// stand-ins for "MainView", "ClassMgr", "RankLevelWindow" and the shared
// popups). Like the controller suite it runs a copy of itself from a
// temporary program folder.
#include "AnalyticsEvents.h"
#include "BaseWindow/CBaseWindow.h"
#include "GrabKeep.h"
#include "QueuedSpy.h"
#include "QuickInput.h"
#include "SchoolServer.h"
#include "ScreenCheck.h"
#include "SuiteLauncher.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "UrlCatcher.h"
#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "lobby/CAccountManager.h"
#include "lobby/JQmlTableModel.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"

#include <QColor>
#include <QDesktopServices>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
const char *const kPhone = "13800000001";
const char *const kPassword = "demo1234";
const char *const kChildVariable = "TST_ACCOUNTVIEWS_CHILD";

// Pixels of the crop in which red (or green) clearly leads the other two
// channels: the text's own colour, whatever its anti-aliasing.
int leadingPixels(const QImage &crop, bool red)
{
    int count = 0;
    for (int y = 0; y < crop.height(); ++y) {
        for (int x = 0; x < crop.width(); ++x) {
            const QColor c = crop.pixelColor(x, y);
            const int lead = red ? c.red() : c.green();
            const int other = red ? qMax(c.green(), c.blue()) : qMax(c.red(), c.blue());
            // With red asked for, a pixel of (230, 60, 70) leads by 160 and counts, while (200,
            // 150, 60) leads by 50 and does not. White and grey lead by 0, so neutral text or
            // background adds nothing. An empty crop gives 0.
            count += lead - other > 60 ? 1 : 0;
        }
    }
    return count;
}
} // namespace

// "MainView" as the sign-in views use it.
class MainViewStandIn : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void ShowLoginView(QString sPhone, QString sPass)
    {
        // The call becomes a signal with the same pair, so the caller and the view that listens
        // need not know each other.
        emit signalAutoLoginWithPhoneCode(sPhone, sPass);
    }
signals:
    void signalAutoLoginWithPhoneCode(QString sPhone, QString sPass);
};

// "ClassMgr": only the AI-course switch.
class ClassMgrStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool aiStatus MEMBER aiStatus NOTIFY aiStatusChanged)
public:
    // A MEMBER property signals a change only when it is written through the property system. A
    // test that assigns this field directly must emit aiStatusChanged() itself, or the bindings
    // keep the old value.
    bool aiStatus = true;
signals:
    void aiStatusChanged();
};

// "RankLevelWindow": counts the self-test presses.
class RankLevelStandIn : public QObject
{
    Q_OBJECT
public:
    int ranks = 0;
    Q_INVOKABLE void startRank() { ++ranks; }
};

// Shows Host.qml with the objects the account screens look up by name. The window owns none of
// these context objects, so they must outlive it.
class HostWindow : public CBaseWindow
{
public:
    HostWindow(CAccountManager *manager, QObject *mainView, QObject *classMgr, QObject *rank)
        : CBaseWindow(nullptr, false)
    {
        QQmlContext *context = rootContext();
        // The names are set before setSource(), because loading the root evaluates its bindings at
        // once and they would not find names added afterwards.
        context->setContextProperty("AccountMgr", manager);
        context->setContextProperty("PhonePrefixModel", manager->get_phone_prefix_model());
        context->setContextProperty("PhonePrefixSearchModel", manager->get_phone_prefix_search_model());
        context->setContextProperty("ConfigMgr", CConfigManager::GetInstance());
        context->setContextProperty("MainView", mainView);
        context->setContextProperty("ClassMgr", classMgr);
        context->setContextProperty("RankLevelWindow", rank);
        // The root item follows the window, so the resize below gives the whole scene 1920 by
        // 1080, the size at which the grabs are taken.
        setResizeMode(QQuickView::SizeRootObjectToView);
        setSource(QUrl("qrc:/tst_accountviews/Host.qml"));
        resize(1920, 1080);
    }
};

// The tests share one server, one worker, one controller and one window, all built in
// initTestCase(). Each test drives the screens with real clicks and keys, then checks item
// properties, controller signals or grabs. cleanup() signs out and restores the country after each
// test and each data row, so the next one can begin on the SMS page. Accounts and names changed on
// the server do last from test to test.
class TestAccountViews : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    // The controller gets a bare pointer to the worker, and the window one to the controller. This
    // order of declaration destroys the user before what it uses.
    std::unique_ptr<AsyncTask> m_worker;
    std::unique_ptr<CAccountManager> m_manager;
    MainViewStandIn m_mainView;
    ClassMgrStandIn m_classMgr;
    RankLevelStandIn m_rank;
    std::unique_ptr<HostWindow> m_window;

    // Looked up anew at each call, since pages, the picker and popups come and go. The tests take
    // null to mean that the item is not there, so a pointer should not be kept across a page
    // change.
    QQuickItem *item(const QString &name) { return ScreenCheck::findItem(m_window.get(), name); }
    // A missing item gives an invalid QVariant, which reads as an empty string, 0 or false. Wait
    // for the page before expecting one of those values.
    QVariant prop(const QString &name, const char *property)
    {
        QQuickItem *i = item(name);
        return i ? i->property(property) : QVariant();
    }
    QQuickItem *frame() { return m_window->rootObject(); }
    QQuickItem *container() { return frame()->findChild<QQuickItem *>("viewContainer"); }

    bool click(const QString &name) { return QuickInput::click(m_window.get(), item(name)); }
    // Clicks into the field, empties it and types.
    bool typeInto(const QString &name, const QString &text)
    {
        QQuickItem *i = item(name);
        if (!i || !click(name))
            return false;
        // The click has given the field the focus that the key events need. Emptying goes through
        // the property, but the new text goes in as key presses, so the field's validator can
        // refuse single characters. The result may therefore be shorter than text.
        i->setProperty("text", QString());
        typeText(text);
        return true;
    }
    void typeText(const QString &text) { QuickInput::typeText(m_window.get(), text); }
    // Asks the school server for the code it sent to this number, in place of reading a real
    // message. An answer without a code gives an empty string.
    QString smsCode(const QString &phone)
    {
        return QJsonDocument::fromJson(m_server.request("GET", "/__sms?phone=" + phone))
            .object()
            .value("code")
            .toString();
    }
    // QVERIFY returns only from the function it stands in. In this and the other void helpers a
    // failure is recorded, but the calling test runs on.
    void keep(const QImage &grab, const QString &name) { QVERIFY(GrabKeep::keep(grab, name)); }

    // Each named text reads back as it stands.
    void checkTexts(const QImage &grab, const QStringList &names)
    {
        for (const QString &name : names) {
            // The expected text is the item's own text property, so this proves that the text is
            // drawn and legible, not that its wording is right; the tests compare wording
            // separately. An empty property fails here, as there would be nothing to read.
            const QString expected = ScreenCheck::comparable(prop(name, "text").toString());
            QVERIFY2(!expected.isEmpty(), qPrintable(name));
            const QImage crop = ScreenCheck::crop(grab, m_window.get(), name);
            // Kept before the reading is compared, so a mismatch leaves its picture behind.
            GrabKeep::keep(crop, "account-crop-" + name + ".png");
            const QString read = ScreenCheck::readText(crop);
            QVERIFY2(read == expected,
                     qPrintable(QString("%1: read \"%2\", shows \"%3\"").arg(name, read, expected)));
        }
    }
    // Each named picture shows artwork.
    void checkPictures(const QImage &grab, const QStringList &names)
    {
        for (const QString &name : names) {
            const QImage crop = ScreenCheck::crop(grab, m_window.get(), name);
            QVERIFY2(!crop.isNull(), qPrintable(name));
            // An image that did not load leaves a flat area, which shows up as a crop of one
            // colour.
            QVERIFY2(!ScreenCheck::isOneColour(crop), qPrintable(name + " is one colour"));
        }
    }

    bool signedIn() { return frame()->property("signedIn").toBool(); }
    void signOut()
    {
        // Lets cleanup() call this whatever state the test ended in: with nobody signed in there
        // is no sign-out answer to wait for.
        if (!signedIn())
            return;
        // The spy is connected before the request, so a quick answer cannot slip past it. The page
        // is awaited separately, because the controller's answer comes before the view has
        // necessarily changed.
        QSignalSpy out(m_manager.get(), &CAccountManager::responseLogOut);
        m_manager->LogOut();
        QVERIFY(out.wait(30000));
        QTRY_VERIFY(item("accountLoginViewVRFY") != nullptr);
    }
    // The page shown and its transition over (clicks during one land beside
    // the controls on a busy machine).
    bool pageSettled(const QString &name)
    {
        // A missing page or stack counts as not settled, so this can be polled while the view is
        // still being built. The stack must be idle and the page at full opacity and scale; the
        // fuzzy comparison allows for rounding at the end of an animation.
        QQuickItem *page = item(name);
        QQuickItem *stack = item("accountStack");
        return page && stack && !stack->property("busy").toBool() && qFuzzyCompare(page->opacity(), 1.0)
            && qFuzzyCompare(page->scale(), 1.0);
    }
    void waitPage(const QString &name) { QTRY_VERIFY_WITH_TIMEOUT(pageSettled(name), 15000); }
    void waitSmsPage() { waitPage("accountLoginViewVRFY"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start(false));
        const QByteArray ini = "[region]\ndomain=" + m_server.url().toUtf8()
            + "\n[account]\nmobileWebHost=127.0.0.1:" + QByteArray::number(m_server.port())
            + "\n[analytics]\nsendInterval=100\n";
        QFile f(QCoreApplication::applicationDirPath() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        // A short write fails as well as a failed open. The file is closed before the controller
        // and worker are created, so its content is out of the buffer by then.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
        f.close();
        CGlobalLanguage::installTranslation(1);
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        m_worker = std::make_unique<AsyncTask>();
        m_manager = std::make_unique<CAccountManager>(nullptr, m_worker.get());
        // Connected before InitTask is posted. The call is queued, so it runs in the event loop of
        // the thread the worker lives in, and ready.wait() keeps this thread's loop going until
        // the answer arrives. The window comes only after that, since its root sends a request on
        // loading.
        QueuedSpy ready(m_worker.get(), &AsyncTask::responseInitTask);
        QMetaObject::invokeMethod(m_worker.get(), "InitTask", Qt::QueuedConnection,
                                  Q_ARG(UserType, UserType_Student), Q_ARG(QString, "tst_accountviews/1.0"),
                                  Q_ARG(QString, "{}"));
        QVERIFY(ready.wait(30000));
        m_window = std::make_unique<HostWindow>(m_manager.get(), &m_mainView, &m_classMgr, &m_rank);
        // A null root means that Host.qml or something it imports did not load.
        QVERIFY(m_window->rootObject());
        m_window->show();
        // Grabs and mouse events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        waitSmsPage();
        // The root asked for the dialling codes.
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->get_phone_prefix_model()->rowCount() > 10, 10000);
        // Host and port come from mobileWebHost in the settings written above, and the controller
        // adds the scheme and the path.
        QCOMPARE(m_manager->agreementUrl(),
                 QString("https://127.0.0.1:%1/protocol.html").arg(m_server.port()));
    }

    void cleanup()
    {
        // First, because the stack reset below belongs to the sign-in screens and may not exist
        // while the lobby is shown.
        signOut();
        // China again, the picker closed, whatever a failed test left.
        if (QQuickItem *stack = item("accountStack")) {
            stack->setProperty("g_phone_name", "中国");
            stack->setProperty("g_phone_codeName", "CN");
            // The chosen country lives in five properties of the stack, outside the single pages,
            // so it would carry over into the next test. They belong together: a code left with
            // another country's pattern would make valid numbers fail.
            stack->setProperty("g_phone_regex", stack->property("gk_regex"));
            stack->setProperty("g_phone_maxLength", 11);
            stack->setProperty("g_phone_code", "86");
            QMetaObject::invokeMethod(stack, "closePicker");
        }
    }

    void cleanupTestCase()
    {
        // The reverse of construction: the QML scene refers to the controller, and the controller
        // to the worker.
        m_window.reset();
        m_manager.reset();
        m_worker.reset();
    }

    void smsSignIn()
    {
        waitSmsPage();
        QImage grab = ScreenCheck::grab(m_window.get());
        keep(grab, "account-sms-page.png");
        checkTexts(grab, { "title", "sendCodeText", "loginText", "passwordLink", "registerLink" });
        checkPictures(grab,
                      { "accountBackground", "accountMascot", "accountPanel", "codeButton", "phoneEdit",
                        "loginButton" });
        // Both fields are still empty, so there is nothing to sign in with.
        QCOMPARE(prop("loginButton", "enabled").toBool(), false);

        QVERIFY(typeInto("phoneEdit", kPhone));
        QTRY_VERIFY(prop("sendCodeButton", "enabled").toBool());
        QVERIFY(click("sendCodeButton"));
        QTRY_COMPARE_WITH_TIMEOUT(prop("notice", "text").toString(), QString("发送验证码成功"), 15000);
        QCOMPARE(prop("sendCodeButton", "enabled").toBool(), false);
        // The text is 60 minus the seconds gone, so (59) stands for about one second only. Nothing
        // slow, such as a grab, may come between the success notice and this wait.
        QTRY_COMPARE_WITH_TIMEOUT(prop("sendCodeText", "text").toString(), QString("获取验证码(59)"), 2500);
        // A success is not told in the red of an error.
        const QImage sent = ScreenCheck::crop(ScreenCheck::grab(m_window.get()), m_window.get(), "notice");
        keep(sent, "account-code-sent.png");
        // Success must show no clearly red pixel and more than 20 clearly green ones. The refused
        // sign-ins use the same measure the other way round.
        QCOMPARE(leadingPixels(sent, true), 0);
        QVERIFY(leadingPixels(sent, false) > 20);
        const QString code = smsCode(kPhone);
        QCOMPARE(code, QString("246810"));
        QVERIFY(typeInto("codeEdit", code));
        QTRY_VERIFY(prop("loginButton", "enabled").toBool());
        // Return on the main keys signs in here; the password test uses Enter on the keypad, so
        // both keys are covered.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(signedIn(), 30000);
        QTRY_VERIFY(item("lobbyStandIn") != nullptr);
        QTRY_COMPARE(prop("namePlate", "text").toString(), QString("Mia"));
    }

    // A sign-in kept from an earlier run: a live one opens the lobby with no
    // touch; one the server refuses leaves the SMS page with the server's
    // text, the phone field empty as at every start (the record holds no
    // number), and the record removed.
    void storedSignIn_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("refused") << false;
        QTest::newRow("live") << true;
    }

    void storedSignIn()
    {
        QFETCH(bool, live);
        waitSmsPage();
        // A record of the right shape with a token the server did not issue, which is what the
        // refused row needs. The live row replaces it.
        QJsonObject record { { "userId", 20001 }, { "passToken", "0123456789abcdef0123456789abcdef" } };
        if (live) {
            // Signs in straight at the server, past the controller, to get a real token while the
            // window stays on the sign-in page.
            record = QJsonDocument::fromJson(
                         m_server.request("POST",
                                          QString("/corvale-web/un/client/login/v2?phone=%1&password=%2")
                                              .arg(kPhone, kPassword)))
                         .object()
                         .value("result")
                         .toObject();
            // Without a token the live row would store a useless record and fail later with a less
            // clear message.
            QVERIFY(!record.value("passToken").toString().isEmpty());
        }
        CConfigManager::GetInstance()->SetAccountInfo(QJsonDocument(record).toJson(QJsonDocument::Compact));
        QSignalSpy answer(m_manager.get(), &CAccountManager::responseAutoLogIn);
        m_manager->AutoLogIn();
        QVERIFY(answer.wait(30000));
        QString kept;
        if (live) {
            // The first argument of the answer is the result code, 0 for success; the second is
            // the text for the user.
            QCOMPARE(answer.first().at(0).toInt(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(signedIn(), 30000);
            QVERIFY(CConfigManager::GetInstance()->GetAccountInfo(kept));
            // The live row ends signed in, and cleanup() signs it out. What follows holds for the
            // refused row only.
            return;
        }
        QCOMPARE(answer.first().at(0).toInt(), 400010010);
        QCOMPARE(answer.first().at(1).toString(), QString("登录已失效，请重新登录"));
        QTRY_COMPARE(prop("notice", "text").toString(), QString("登录已失效，请重新登录"));
        QCOMPARE(prop("phoneEdit", "text").toString(), QString());
        QVERIFY(!signedIn());
        // GetAccountInfo() returns false once no record is stored, so a refused sign-in is not
        // tried again at the next start.
        QVERIFY(!CConfigManager::GetInstance()->GetAccountInfo(kept));
        QImage grab = ScreenCheck::grab(m_window.get());
        keep(grab, "account-stored-refused.png");
        checkTexts(grab, { "notice" });
        QVERIFY(leadingPixels(ScreenCheck::crop(grab, m_window.get(), "notice"), true) > 20);
    }

    void passwordSignIn()
    {
        waitSmsPage();
        QVERIFY(typeInto("phoneEdit", kPhone));
        QVERIFY(click("passwordLink"));
        waitPage("accountLoginView");
        // The number follows the user to the page.
        QCOMPARE(prop("phoneEdit", "text").toString(), QString(kPhone));
        QSignalSpy answer(m_manager.get(), &CAccountManager::responseLogIn);
        QVERIFY(typeInto("passwordEdit", "wrong123"));
        QTRY_VERIFY(prop("loginButton", "enabled").toBool());
        QVERIFY(click("loginButton"));
        // Looks at what the spy has collected. answer.wait() would wait for a further signal and
        // time out if the answer had already come during the click.
        QTRY_VERIFY_WITH_TIMEOUT(!answer.isEmpty(), 30000);
        const QString error = answer.first().at(1).toString();
        QVERIFY(!error.isEmpty());
        QTRY_COMPARE(prop("notice", "text").toString(), error);
        // A refused password is cleared from the field, while the number stays for the next try.
        QCOMPARE(prop("passwordEdit", "text").toString(), QString());
        QImage grab = ScreenCheck::grab(m_window.get());
        keep(grab, "account-password-page.png");
        checkTexts(grab, { "title", "notice", "loginText", "smsLink", "forgotLink" });
        QVERIFY(leadingPixels(ScreenCheck::crop(grab, m_window.get(), "notice"), true) > 20);
        checkPictures(grab, { "passwordEdit", "showPasswordButton" });

        QVERIFY(typeInto("passwordEdit", kPassword));
        QTest::keyClick(m_window.get(), Qt::Key_Enter);
        QTRY_VERIFY_WITH_TIMEOUT(signedIn(), 30000);
    }

    void phoneFieldAndPicker()
    {
        waitSmsPage();
        // A leading 2 cannot start a number of the built-in pattern.
        QVERIFY(typeInto("phoneEdit", "2"));
        QCOMPARE(prop("phoneEdit", "text").toString(), QString());
        // Typed without another click, as the field still has the focus. "13" is a possible
        // beginning of a number, so the validator lets it stand, but the full check wants at least
        // six digits after the 1 and shows the notice.
        typeText("13");
        QCOMPARE(prop("phoneEdit", "text").toString(), QString("13"));
        QCOMPARE(prop("notice", "text").toString(), QString("请输入正确的手机号"));

        QVERIFY(click("codeButton"));
        QTRY_VERIFY(item("picker") != nullptr);
        QVERIFY(typeInto("searchEdit", "ca"));
        JQmlTableModel *found = m_manager->get_phone_prefix_search_model();
        QTRY_VERIFY(found->rowCount() >= 1);
        // Column 0 of the model holds the country's name and column 1 its dialling code without a
        // plus sign.
        QVERIFY(found->indexData(0, 0).toString().contains("Canada"));
        QCOMPARE(found->indexData(0, 1).toString(), QString("1"));
        // Gives the picker time to draw its rows before the grab.
        QTest::qWait(300);
        QImage grab = ScreenCheck::grab(m_window.get());
        keep(grab, "account-picker.png");
        checkPictures(grab, { "picker", "codeTable" });
        checkTexts(grab, { "cell_0_0", "cell_0_1" });

        // A pattern without "-": the field filters with the built-in one.
        QVERIFY(typeInto("searchEdit", "Singapore"));
        // The search result is awaited before the click below, which takes whatever row is then on
        // top.
        QTRY_COMPARE(found->indexData(0, 1).toString(), QString("65"));
        QQuickItem *table = item("codeTable");
        QVERIFY(table);
        QTest::qWait(200);
        // A point inside the first row, in the table's own coordinates. The scene fills the
        // window, so scene coordinates serve as window coordinates for the click.
        const QPointF firstRow = table->mapToScene(QPointF(60, 20));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, firstRow.toPoint());
        QTRY_VERIFY(item("picker") == nullptr);
        QQuickItem *stack = item("accountStack");
        QCOMPARE(stack->property("g_phone_code").toString(), QString("65"));
        QCOMPARE(stack->property("g_phone_regex").toString(), QString("^(65)\\D[689]\\d{7}$"));
        // The built-in pattern is used whole here: an optional 86, a hyphen, a 1 and six to ten
        // digits. A leading "1" therefore cannot start a match and is refused, while "-1234567"
        // fits with the hyphen, the 1 and the least count of six digits.
        QVERIFY(typeInto("phoneEdit", "1"));
        QCOMPARE(prop("phoneEdit", "text").toString(), QString());
        typeText("-1234567");
        QCOMPARE(prop("phoneEdit", "text").toString(), QString("-1234567"));

        // Back to China for the others.
        QVERIFY(click("codeButton"));
        QTRY_VERIFY(item("picker") != nullptr);
        // The search takes dialling codes as well as names, and a plus sign in front is allowed.
        QVERIFY(typeInto("searchEdit", "+86"));
        QTRY_COMPARE(found->indexData(0, 1).toString(), QString("86"));
        QTest::qWait(200);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier,
                          item("codeTable")->mapToScene(QPointF(60, 20)).toPoint());
        QTRY_COMPARE(stack->property("g_phone_code").toString(), QString("86"));
    }

    void registrationAndReset()
    {
        waitSmsPage();
        // Not kPhone, which already has an account. The reset in the second half works on the
        // account registered in the first, so the halves cannot change places.
        const QString phone = "13900001234";
        // Set to false beforehand, so the true found after the registration can only have been set
        // by it. The same is done before the reset, which must leave it false.
        frame()->setProperty("isNewUser", false);
        QVERIFY(click("registerLink"));
        waitPage("accountRegeditView");
        QVERIFY(typeInto("phoneEdit", phone));
        QTRY_VERIFY(prop("sendCodeButton", "enabled").toBool());
        QVERIFY(click("sendCodeButton"));
        QTRY_COMPARE_WITH_TIMEOUT(prop("notice", "text").toString(), QString("发送验证码成功"), 15000);
        QVERIFY(typeInto("codeEdit", smsCode(phone)));
        QVERIFY(typeInto("passwordEdit", "newpass123"));
        QTRY_VERIFY(prop("registerButton", "enabled").toBool());
        // The agreement opens in the browser, from the configured host.
        UrlCatcher catcher;
        // The handler takes https links away from the system browser and records them. It is
        // removed again before the catcher goes out of scope.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        QVERIFY(click("agreementLink"));
        QTRY_COMPARE(catcher.urls.size(), 1);
        QDesktopServices::unsetUrlHandler("https");
        QCOMPARE(catcher.urls.first(),
                 QUrl(QString("https://127.0.0.1:%1/protocol.html").arg(m_server.port())));
        QImage grab = ScreenCheck::grab(m_window.get());
        keep(grab, "account-register-page.png");
        checkTexts(grab, { "title", "notice", "signInLink" });
        checkPictures(grab, { "backButton", "registerButton", "showPasswordButton" });
        QVERIFY(click("registerButton"));
        // Registering signs the user in at once, with no return to the sign-in page; the reset
        // below does the same.
        QTRY_VERIFY_WITH_TIMEOUT(signedIn(), 30000);
        QCOMPARE(frame()->property("isNewUser").toBool(), true);
        signOut();

        frame()->setProperty("isNewUser", false);
        waitSmsPage();
        QVERIFY(typeInto("phoneEdit", phone));
        QVERIFY(click("passwordLink"));
        waitPage("accountLoginView");
        QVERIFY(click("forgotLink"));
        waitPage("accountResetPwdView");
        // The number typed on the SMS page has followed the user through the password page to the
        // reset page.
        QCOMPARE(prop("phoneEdit", "text").toString(), phone);
        QTRY_VERIFY(prop("sendCodeButton", "enabled").toBool());
        QVERIFY(click("sendCodeButton"));
        QTRY_COMPARE_WITH_TIMEOUT(prop("notice", "text").toString(), QString("发送验证码成功"), 15000);
        QVERIFY(typeInto("codeEdit", smsCode(phone)));
        QVERIFY(typeInto("passwordEdit", "newpass456"));
        QTRY_VERIFY(prop("resetButton", "enabled").toBool());
        QVERIFY(click("resetButton"));
        QTRY_VERIFY_WITH_TIMEOUT(signedIn(), 30000);
        QCOMPARE(frame()->property("isNewUser").toBool(), false);
    }

    // Steps 1 and 4 of the registration funnel, once per sign-in root and
    // only in a first-install run.
    void funnelStepsOfThePages()
    {
        waitSmsPage();
        // Set before the new root is built, since the steps are reported only in a first-install
        // run. Clearing the server's events drops what earlier tests sent.
        CConfigManager::GetInstance()->isFirstInstall(1);
        AnalyticsEvents::clear(m_server);
        // A new root, as after a sign-out.
        frame()->setProperty("signedIn", true);
        frame()->setProperty("signedIn", false);
        waitSmsPage();
        // The second visit to the registration page must add no step.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(click("registerLink"));
            waitPage("accountRegeditView");
            QVERIFY(click("backButton"));
            waitSmsPage();
        }
        // Put back before the checks on the events, so a failure there does not leave the later
        // tests in a first-install run.
        CConfigManager::GetInstance()->isFirstInstall(0);
        // Fetches the events from the server at each call, so it can be polled, and keeps the
        // order in which the server lists them.
        auto steps = [this] {
            QStringList types;
            for (const QJsonObject &data : AnalyticsEvents::named(m_server, "client_register_rate"))
                types << data.value("type").toString();
            return types;
        };
        QTRY_VERIFY_WITH_TIMEOUT(steps().size() >= 2, 30000);
        // Events are sent at intervals. The extra two seconds let a repeated step arrive, so the
        // exact comparison can catch it.
        QTest::qWait(2000);
        QCOMPARE(steps(), QStringList({ "verificationPage_show", "registerPage_show" }));
    }

    void accountInformation()
    {
        waitSmsPage();
        QSignalSpy in(m_manager.get(), &CAccountManager::responseLogIn);
        // Signs in through the controller, not the page, as the sign-in screens have tests of
        // their own.
        m_manager->LogIn(kPhone, kPassword, "86", "中国");
        QVERIFY(in.wait(30000));
        QTRY_VERIFY(signedIn());
        // Twice: one container.
        QMetaObject::invokeMethod(container(), "openAccountInfo");
        QMetaObject::invokeMethod(container(), "openAccountInfo");
        QCOMPARE(container()->property("depth").toInt(), 1);
        // The name is awaited because the details come from the server. The lines after it are
        // compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(prop("nameText", "text").toString(), QString("Mia"), 10000);
        QCOMPARE(prop("ageText", "text").toString(), QString("7岁"));
        QCOMPARE(prop("levelText", "text").toString(), QString("学习等级  1"));
        QCOMPARE(prop("intensiveRemainText", "text").toString(), QString("专题课剩余课时  6"));
        QCOMPARE(prop("aiRemainText", "text").toString(), QString("Ai课剩余课时  3"));
        QTest::qWait(300);
        QImage grab = ScreenCheck::grab(m_window.get());
        keep(grab, "account-information.png");
        checkTexts(grab, { "infoTitle", "nameText", "levelText", "mainRemainText" });
        checkPictures(grab, { "infoPanel", "infoAvatar", "infoClose", "logoutButton" });

        // The AI line follows the course controller.
        m_classMgr.aiStatus = false;
        emit m_classMgr.aiStatusChanged();
        // The line is taken out of the scene, not just hidden, so the lookup returns null.
        QTRY_VERIFY(item("aiRemainText") == nullptr);
        m_classMgr.aiStatus = true;
        emit m_classMgr.aiStatusChanged();
        QTRY_VERIFY(item("aiRemainText") != nullptr);

        // No birthday: no age.
        QVERIFY(m_server.addScenario(
            { { "path", "/corvale-web/uc/client/user/student/info" },
              { "times", 1 },
              { "body",
                R"({"code":0,"result":{"studentInfo":{"nickName":"Mia","birthday":"-1","age":7,"level":1,)"
                R"("mainRemain":24,"intensiveRemain":6,"campRemain":2,"aiRemain":3}}})" } }));
        m_manager->GetUserInfo();
        QTRY_COMPARE(prop("ageText", "text").toString(), QString());

        // The purchase QR from the static host.
        QVERIFY(click("purchaseButton"));
        QTRY_VERIFY(item("qrcodeStandIn") != nullptr);
        QCOMPARE(prop("qrcodeImage", "source").toUrl(),
                 QUrl(m_server.url() + "/static/mp/images/qr_buy_course.jpg"));
        QTRY_COMPARE(prop("qrcodeImage", "status").toInt(), 1); // Image.Ready
        QVERIFY(click("qrcodeOk"));
        // Confirming the QR code closes the account information as well, so it is opened again for
        // the steps that follow.
        QTRY_COMPARE(container()->property("depth").toInt(), 0);
        QMetaObject::invokeMethod(container(), "openAccountInfo");
        QTRY_COMPARE(prop("nameText", "text").toString(), QString("Mia"));

        // The self test goes to the level-ranking window.
        QVERIFY(click("selfTestButton"));
        QCOMPARE(m_rank.ranks, 1);

        // The name editor, once however often it is asked for.
        QVERIFY(click("nameArea"));
        QTRY_VERIFY(item("accountInfoEditView") != nullptr);
        QTRY_COMPARE(prop("nameEdit", "text").toString(), QString("Mia"));
        // The return value says only that addStack was found and called. Whether it opened a
        // second editor is settled by counting the stack's children below.
        QCOMPARE(QMetaObject::invokeMethod(item("accountInfoStack"), "addStack",
                                           Q_ARG(QVariant, "accountInfoEditView"),
                                           Q_ARG(QVariant, QVariantMap())),
                 true);
        int editors = 0;
        for (QQuickItem *child : item("accountInfoStack")->childItems())
            editors += child->objectName() == "accountInfoEditView";
        QCOMPARE(editors, 1);
        const QList<QPair<QString, bool>> names {
            { "Tom", true }, { "Tom1", false }, { "汤姆", false }, { "", false }
        };
        for (const auto &[name, ok] : names) {
            // Set as a property, so each name goes in whole, including characters that are awkward
            // to send as keys. The button is read without waiting because its state follows the
            // text at once.
            item("nameEdit")->setProperty("text", name);
            QVERIFY2(prop("okButton", "enabled").toBool() == ok, qPrintable(name));
        }
        // Relies on the list ending with the empty name, which is refused without a hint.
        QCOMPARE(prop("nameHint", "text").toString(), QString());
        item("nameEdit")->setProperty("text", "Tom1");
        QCOMPARE(prop("nameHint", "text").toString(), QString("英文名只能输入英文哟!~"));
        item("nameEdit")->setProperty("text", "Tom");
        QVERIFY(click("okButton"));
        QTRY_VERIFY_WITH_TIMEOUT(item("accountInfoEditView") == nullptr, 10000);
        QTRY_COMPARE(frame()->property("userInfo").toMap().value("nickName").toString(), QString("Tom"));
        // Asks the server again, so the new name is seen to be stored there and not just changed
        // on the screen.
        m_manager->GetUserInfo();
        QTRY_COMPARE(prop("nameText", "text").toString(), QString("Tom"));
        // The server keeps the name beyond this test, and the other checks expect "Mia".
        m_manager->SetUserInfo("Mia", 0);

        // Sign-out through the confirmation returns to the SMS page.
        QVERIFY(click("logoutButton"));
        QTRY_VERIFY(item("logoutStandIn") != nullptr);
        QCOMPARE(prop("logoutStandIn", "text").toString(), QString("确定退出登录？"));
        QVERIFY(click("standInYes"));
        QTRY_VERIFY_WITH_TIMEOUT(!signedIn(), 30000);
        QTRY_VERIFY(item("accountLoginViewVRFY") != nullptr);
        // Signing out also closes the account information, from which it was started.
        QCOMPARE(container()->property("depth").toInt(), 0);
    }
};

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    int rc = 0;
    // The first process starts the copy and returns its exit code; the copy gets false here and
    // goes on to run the tests. kChildVariable is the variable's name passed for this.
    if (SuiteLauncher::relaunch(argc, argv, kChildVariable, "tst_accountviews", &rc))
        return rc;
    TestApp app(argc, argv);
    // Registers the resource that holds Host.qml, which must be there before initTestCase()
    // creates the window.
    Q_INIT_RESOURCE(tst_accountviews);
    // Created after the application and destroyed before it, as its Qt members require.
    TestAccountViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accountviews.moc"
