// The rules of the sign-in and account scripts, evaluated in a QML engine:
// the phone field's validator pattern, the phone check, the countdown text,
// the sign-in's refusal, the age text and the English-name rule.
#include "TovrelQmlResources.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {
// A small QML document whose functions pass their arguments on to the imported scripts, so C++ can
// call them by name. The raw string keeps both backslashes of \\d, and the QML string literal then
// turns them into \d. login() hands the script a plain object in place of the manager; its LogIn
// joins the five arguments with commas and pushes the line onto calls.
const char *const kScripts = R"(
import QtQml 2.12
import "qrc:/qml/AccountView/AccountLoginViewApi.js" as Login
import "qrc:/qml/AccountView/AccountRegeditViewApi.js" as Regedit
import "qrc:/qml/AccountView/AccountResetPwdViewApi.js" as Reset
import "qrc:/qml/AccountInfoView/AccountInfoShowViewApi.js" as Show
import "qrc:/qml/AccountInfoView/AccountInfoEditViewApi.js" as Edit
QtObject {
    property var calls: []
    function validator(regex) { return Login.validatorPattern(regex, "^(86){0,1}-1\\d{6,10}$") }
    function phoneValid(regex, code, phone) { return Login.checkPhoneNumber(regex, code, phone) }
    function phoneNotice(regex, code, phone) { return Login.phoneNotice(Login.checkPhoneNumber(regex, code, phone), phone) }
    function countdown(idle, elapsed) { return Login.countdownText(idle, elapsed, 60) }
    function login(phone, secret) {
        var manager = { LogIn: function(p, s, c, n, w) { calls.push([p, s, c, n, w].join(",")) } }
        return Login.Login(manager, phone, secret, "86", "CN", 102)
    }
    function age(birthday, age) { return Show.ageText(birthday, age) }
    function canConfirm(name) { return Edit.canConfirm(name) }
    function hint(name) { return Edit.hintText(name) }
    function resetNotice(code) { return Reset.checkPhoneNotice(code, "server text") }
}
)";
} // namespace

// initTestCase() builds the script object once, the tests reach it through call(), and the _data
// functions supply the rows. calls is the only state that the scripted functions change, and
// login() alone uses it.
class TestAccountRules : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // Declared after the engine, so it is destroyed before the engine it was created in.
    std::unique_ptr<QObject> m_scripts;

    // Runs one function of kScripts by name. QML functions take and return QVariant, so each
    // argument is wrapped as one. Entries of a left unset end the argument list, which lets the
    // same call serve functions of one, two or three parameters; a fourth argument would be
    // dropped.
    QVariant call(const char *function, const QVariantList &args)
    {
        QVariant result;
        QGenericArgument a[3];
        for (int i = 0; i < args.size() && i < 3; ++i)
            a[i] = Q_ARG(QVariant, args.at(i));
        QMetaObject::invokeMethod(m_scripts.get(), function, Q_RETURN_ARG(QVariant, result), a[0], a[1],
                                  a[2]);
        return result;
    }

private slots:
    void initTestCase()
    {
        // Comes before the component is compiled, because its imports name qrc:/qml paths.
        initTovrelQmlResources();
        QQmlComponent component(&m_engine);
        component.setData(kScripts, QUrl("qrc:/tst_accountrules.qml"));
        m_scripts.reset(component.create());
        // create() returns null when the document or one of its imports fails to compile;
        // errorString() then names the place.
        QVERIFY2(m_scripts, qPrintable(component.errorString()));
    }

    void validatorPattern_data()
    {
        QTest::addColumn<QString>("regex");
        QTest::addColumn<QString>("pattern");
        // The pattern is cut after its first hyphen: "^(86){0,1}-1\d{6,10}$" leaves "1\d{6,10}$".
        // Later hyphens stay, and question marks left at the front are dropped. With no hyphen or
        // only blanks behind it, the default given in kScripts comes back whole, its own prefix
        // and hyphen included.
        QTest::newRow("built-in") << "^(86){0,1}-1\\d{6,10}$"
                                  << "1\\d{6,10}$";
        QTest::newRow("no hyphen") << "^(65)\\D[689]\\d{7}$"
                                   << "^(86){0,1}-1\\d{6,10}$";
        QTest::newRow("blank rest") << "^(1)-  "
                                    << "^(86){0,1}-1\\d{6,10}$";
        QTest::newRow("leading ?") << "^(852)-??[569]\\d{7}$"
                                   << "[569]\\d{7}$";
        QTest::newRow("more hyphens") << "^(44)-7\\d{3}-\\d{6}$"
                                      << "7\\d{3}-\\d{6}$";
    }
    void validatorPattern()
    {
        QFETCH(QString, regex);
        QFETCH(QString, pattern);
        QCOMPARE(call("validator", { regex }).toString(), pattern);
    }

    void phoneCheck_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("notice");
        // The longest number the pattern takes: a 1 and ten more digits. "13" has one digit after
        // the 1 where six are the least. An empty number is invalid too but gets no notice.
        QTest::newRow("11 digits") << "13800000001" << true << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("short") << "13" << false << "请输入正确的手机号";
        QTest::newRow("leading 2") << "23800000001" << false << "请输入正确的手机号";
    }
    void phoneCheck()
    {
        QFETCH(QString, phone);
        QFETCH(bool, valid);
        QFETCH(QString, notice);
        const QString regex = "^(86){0,1}-1\\d{6,10}$";
        QCOMPARE(call("phoneValid", { regex, "86", phone }).toBool(), valid);
        QCOMPARE(call("phoneNotice", { regex, "86", phone }).toString(), notice);
    }

    void countdownText_data()
    {
        QTest::addColumn<int>("elapsed");
        QTest::addColumn<QString>("text");
        // The wrapper fixes the limit at 60, so 59 seconds leave (1), and at 60 the plain text
        // returns without "(0)".
        QTest::newRow("0 s") << 0 << "获取验证码(60)";
        QTest::newRow("1 s") << 1 << "获取验证码(59)";
        QTest::newRow("59 s") << 59 << "获取验证码(1)";
        QTest::newRow("60 s") << 60 << "获取验证码";
    }
    void countdownText()
    {
        QFETCH(int, elapsed);
        QFETCH(QString, text);
        QCOMPARE(call("countdown", { "获取验证码", elapsed }).toString(), text);
    }

    void login()
    {
        QCOMPARE(call("login", { "", "246810" }).toString(), QString("手机号或密码不能为空!"));
        QCOMPARE(call("login", { "13800000001", "" }).toString(), QString("手机号或密码不能为空!"));
        // Must stand before the accepted sign-in: calls keeps growing, and this shows that neither
        // refusal reached the manager.
        QCOMPARE(m_scripts->property("calls").toList().size(), 0);
        QCOMPARE(call("login", { "13800000001", "246810" }).toString(), QString());
        QCOMPARE(m_scripts->property("calls").toList(), QVariantList({ "13800000001,246810,86,CN,102" }));
    }

    void ageText_data()
    {
        QTest::addColumn<QVariant>("birthday");
        QTest::addColumn<QString>("text");
        // The age passed is 7 in each row, so only the birthday decides whether it is shown. Both
        // the string and the number -1 count as not given.
        QTest::newRow("given") << QVariant("17") << "7岁";
        QTest::newRow("not given") << QVariant("-1") << "";
        QTest::newRow("number -1") << QVariant(-1) << "";
    }
    void ageText()
    {
        QFETCH(QVariant, birthday);
        QFETCH(QString, text);
        QCOMPARE(call("age", { birthday, 7 }).toString(), text);
    }

    void nameRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("hint");
        QTest::newRow("Tom") << "Tom" << true << false;
        QTest::newRow("Tom1") << "Tom1" << false << true;
        QTest::newRow("space") << "Tom Li" << false << true;
        QTest::newRow("汤姆") << "汤姆" << false << true;
        // The one row where both are false: an empty name cannot be confirmed, yet it is no typing
        // error to hint at.
        QTest::newRow("empty") << "" << false << false;
    }
    void nameRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QFETCH(bool, hint);
        QCOMPARE(call("canConfirm", { name }).toBool(), ok);
        QCOMPARE(call("hint", { name }).toString(), hint ? QString("英文名只能输入英文哟!~") : QString());
    }

    void resetPhoneCheck()
    {
        // Here 0 is the answer that stops the user, as the number has no account. 10004 gives no
        // notice, and another code shows the server's text.
        QCOMPARE(call("resetNotice", { 0 }).toString(), QString("该手机号未注册，请先注册哦 "));
        QCOMPARE(call("resetNotice", { 10004 }).toString(), QString());
        QCOMPARE(call("resetNotice", { 7 }).toString(), QString("server text"));
    }
};

// No GUI application is needed, as the root is a plain QtObject. The macro creates the application
// before the test object, whose engine member needs one.
QTEST_GUILESS_MAIN(TestAccountRules)
#include "tst_accountrules.moc"
