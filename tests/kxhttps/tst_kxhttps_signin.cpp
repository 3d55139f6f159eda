// Sign-in by way, mode and role (with the results that come without a
// request), sign-out's rule, and the reading of replies: once per kind.
#include "KxTestSupport.h"
#include "SchoolServer.h"

#include <QtTest>

using namespace kxHttp;

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so UserType has to be
// declared to it before the data functions below use it as a column type.
Q_DECLARE_METATYPE(UserType)

class TestKxHttpsSignIn : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. A slot whose name ends in _data supplies the
    // rows for the test of the same name, so the two names must change together.
    void initTestCase();
    void loginWays_data();
    void loginWays();
    void logoutIgnoresTheServer();
    void logoutKeepsTheServerMessage();
    void resultText();
    void resultMustBeAnObject();
    void codeOnlyAcceptsAnyResult();
    void replyNotJson_data();
    void replyNotJson();
    void bilingualMessage_data();
    void bilingualMessage();

private:
    ObjectPtr objectFor(UserType role);
    std::string signIn();

    // One server serves all the tests. A sign-in made by one object has to outlive the reset in
    // objectFor, because several tests call signIn first and then use its credentials on a new
    // object.
    SchoolServer m_server;
    Discovery m_discovery;
};

namespace {
const std::string kPhone = "13800000001";
const std::string kPassword = "demo1234";
const std::string kSmsCode = "246810";

// Returns an empty object when nothing was captured for the path, so a caller's comparison fails
// on a missing value instead of calling last() on an empty array.
QJsonObject lastRequest(SchoolServer &server, const QString &path)
{
    const QJsonArray captured = server.captured(path);
    return captured.isEmpty() ? QJsonObject() : captured.last().toObject();
}

// Reduces each captured part to its "value" entry, so {"phone":{"value":"138"}} becomes
// {"phone":"138"}. QJsonObject keeps its keys sorted, which makes the compact text independent of
// the order in which the parts were sent. A part without a "value" is dropped, since inserting an
// undefined value removes the key.
QString parts(const QJsonObject &request)
{
    QJsonObject out;
    const QJsonObject captured = request.value("parts").toObject();
    for (auto it = captured.begin(); it != captured.end(); ++it)
        out.insert(it.key(), it.value().toObject().value("value"));
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}
} // namespace

void TestKxHttpsSignIn::initTestCase()
{
    QVERIFY(m_server.start(false));
}

// Discovery runs for the role before the object is made, and the reset comes after discovery, so
// that a test counting captured requests sees only those of its own object.
ObjectPtr TestKxHttpsSignIn::objectFor(UserType role)
{
    m_discovery.run(m_server.url(), role);
    m_server.reset();
    return makeObject();
}

// Signs in the demo student and returns only userId and passToken as JSON text, the form in which
// the tests hand a login to the other operations. It resets the server through objectFor, so call
// it before queuing scenarios or counting requests.
std::string TestKxHttpsSignIn::signIn()
{
    ObjectPtr object = objectFor(UserType_Student);
    std::string result;
    // QVERIFY cannot be used here, because it returns without a value and this function returns a
    // string. After a failure the test goes on with userId 0 and an empty token, and the warning
    // tells why its later checks fail.
    if (object->Login(kPhone, kPassword, "86", "中国", result, 101, 2) != 0)
        qWarning("the demo student cannot sign in");
    const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(result)).object();
    return QString("{\"userId\":%1,\"passToken\":\"%2\"}")
        .arg(reply.value("userId").toInt())
        .arg(reply.value("passToken").toString())
        .toStdString();
}

void TestKxHttpsSignIn::loginWays_data()
{
    QTest::addColumn<UserType>("role");
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("secret");
    // Zero is success, the positive codes are the server's refusals, and the negative ones in
    // these rows are returned without a request.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("path"); // empty: nothing is sent
    // Written as compact JSON with the keys in alphabetical order, because it is compared as text
    // with the output of parts().
    QTest::addColumn<QString>("fields"); // the form's text and number fields

    QTest::newRow("password v2") << UserType_Student << 101 << 2 << "demo1234" << 0
                                 << "/corvale-web/un/client/login/v2"
                                 << R"({"areaCode":"86","password":"demo1234","phone":"13800000001"})";
    QTest::newRow("password v2 teacher")
        << UserType_Teacher << 101 << 2 << "demo1234" << 0 << "/corvale-web/un/client/login/v2"
        << R"({"areaCode":"86","password":"demo1234","phone":"13800000001"})";
    // Modes 0 and 1 share this older path and form, where the phone travels as externalId. The sid
    // field is empty for student and support and "teacher" for a teacher.
    QTest::newRow("password mode 0")
        << UserType_Student << 101 << 0 << "demo1234" << 0 << "/id/login/pwd"
        << R"({"externalId":"13800000001","keepLogin":"1","password":"demo1234","sid":""})";
    QTest::newRow("password mode 1 support")
        << UserType_Support << 101 << 1 << "demo1234" << 0 << "/id/login/pwd"
        << R"({"externalId":"13800000001","keepLogin":"1","password":"demo1234","sid":""})";
    // The school server keeps no teacher accounts: it refuses, the wire form stands.
    QTest::newRow("password mode 0 teacher")
        << UserType_Teacher << 101 << 0 << "demo1234" << 20002 << "/id/login/pwd"
        << R"({"externalId":"13800000001","keepLogin":"1","password":"demo1234","sid":"teacher"})";
    QTest::newRow("wrong password") << UserType_Student << 101 << 2 << "wrong" << 20001
                                    << "/corvale-web/un/client/login/v2"
                                    << R"({"areaCode":"86","password":"wrong","phone":"13800000001"})";
    QTest::newRow("sms v2") << UserType_Student << 102 << 2 << "246810" << 0
                            << "/corvale-web/un/client/loginOrRegister/v2"
                            << R"({"areaCode":"86","areaName":"中国","code":"246810","phone":"13800000001"})";
    // Without mode 2 the SMS form carries neither areaCode nor areaName, although the test passes
    // both to Login in every row.
    QTest::newRow("sms mode 0") << UserType_Student << 102 << 0 << "246810" << 0
                                << "/corvale-web/un/client/loginOrRegister"
                                << R"({"code":"246810","phone":"13800000001"})";
    QTest::newRow("sms v2 support")
        << UserType_Support << 102 << 2 << "246810" << 0 << "/corvale-web/un/client/loginOrRegister/v2"
        << R"({"areaCode":"86","areaName":"中国","code":"246810","phone":"13800000001"})";
    // SMS sign-in is refused for a teacher in both modes tested, with -1.
    QTest::newRow("sms teacher v2") << UserType_Teacher << 102 << 2 << "246810" << -1 << ""
                                    << "";
    QTest::newRow("sms teacher mode 0") << UserType_Teacher << 102 << 0 << "246810" << -1 << ""
                                        << "";
    // A way other than 101 or 102 gives -2. The teacher row with way 100 gets the same code, so an
    // unknown way is told apart from the teacher's SMS refusal.
    QTest::newRow("way 103") << UserType_Student << 103 << 2 << "demo1234" << -2 << ""
                             << "";
    QTest::newRow("way 0") << UserType_Support << 0 << 2 << "demo1234" << -2 << ""
                           << "";
    QTest::newRow("way 100 teacher") << UserType_Teacher << 100 << 0 << "demo1234" << -2 << ""
                                     << "";
}

void TestKxHttpsSignIn::loginWays()
{
    QFETCH(UserType, role);
    QFETCH(int, way);
    QFETCH(int, mode);
    QFETCH(QString, secret);
    QFETCH(int, code);
    QFETCH(QString, path);
    QFETCH(QString, fields);

    ObjectPtr object = objectFor(role);
    RecordingCallback callback;
    object->SetCallback(&callback);
    // A marker value: Login must leave the caller's string alone unless it succeeds, and an empty
    // start value could not show that it had been cleared.
    std::string result = "untouched";
    QCOMPARE(object->Login(kPhone, secret.toStdString(), "86", "中国", result, way, mode), code);

    // The empty path selects requests to any path, so a request sent to a wrong address is counted
    // too.
    const QJsonArray captured = m_server.captured(QString());
    if (path.isEmpty()) {
        // Refused before any request: nothing sent, reported or stored.
        QCOMPARE(captured.size(), 0);
        QVERIFY(callback.logs.empty());
        QCOMPARE(result, std::string("untouched"));
        // Nothing was stored for the code, so the lookup builds a general text in the role's
        // language: a teacher with -1 gets "unknown error, code:[-1]", while student and support
        // get the Chinese form.
        QCOMPARE(
            QString::fromStdString(object->GetErrorMessage(code)),
            QString::fromUtf8(role == UserType_Teacher ? "unknown error, code:[%1]" : "未知错误, code:[%1]")
                .arg(code));
        // Must leave here, since the checks below take the first element of the captured array.
        return;
    }
    QCOMPARE(captured.size(), 1);
    const QJsonObject request = captured.first().toObject();
    QCOMPARE(request.value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(request.value("path").toString(), path);
    // Only the older password path carries the device in its query; the other sign-in paths are
    // sent without one.
    QCOMPARE(request.value("query").toString(), QString(path == "/id/login/pwd" ? "device=windows" : ""));
    QCOMPARE(request.value("cookie").toString(), QString());
    QCOMPARE(parts(request), fields);
    if (code == 0) {
        const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(result)).object();
        QVERIFY(reply.value("userId").toInt() > 0);
        QCOMPARE(reply.value("passToken").toString().size(), 32);
    } else {
        QCOMPARE(result, std::string("untouched"));
    }
}

// Logout returns 0 even when the host cannot be reached, but it still checks the login text it is
// given.
void TestKxHttpsSignIn::logoutIgnoresTheServer()
{
    const std::string login = signIn();
    // The sign-in above needed the working server. Only now is discovery repeated with a student
    // host on a closed port, and the object is made afterwards so that it takes up that address.
    m_discovery.runWith(
        m_server, UserType_Student,
        QJsonObject { { "studentHost", QStringLiteral("http://127.0.0.1:%1").arg(closedPort()) } });
    ObjectPtr object = makeObject();
    QCOMPARE(object->Logout(login), 0);
    // Text that is not JSON gives -5001; valid JSON that lacks passToken gives -5002.
    QCOMPARE(object->Logout("not json"), -5001);
    QCOMPARE(object->Logout("{\"userId\":1}"), -5002);
}

void TestKxHttpsSignIn::logoutKeepsTheServerMessage()
{
    const std::string login = signIn();
    ObjectPtr object = objectFor(UserType_Student);
    // The scenario applies once, so the first Logout gets the refusal and the second one further
    // down reaches the server's normal handling.
    QVERIFY(m_server.addScenario({ { "path", "/id/logout" },
                                   { "times", 1 },
                                   { "code", 20077 },
                                   { "tips_message", "退出失败|Sign-out failed" } }));
    // The refusal code is not returned, yet its message is stored under 20077 and can be looked
    // up, in the student's language.
    QCOMPARE(object->Logout(login), 0);
    QCOMPARE(QString::fromStdString(object->GetErrorMessage(20077)), QStringLiteral("退出失败"));
    QVERIFY(object->responseBody().empty());
    QCOMPARE(lastRequest(m_server, "/id/logout").value("query").toString(), QStringLiteral("device=windows"));

    // The sign-in still holds on the server side after a refused logout; a
    // real one ends it.
    std::string info;
    QCOMPARE(object->GetUserInfo(login, info), 0);
    QCOMPARE(object->Logout(login), 0);
    // The same login text that worked two calls earlier is now refused, which proves that the
    // second Logout reached the server.
    QCOMPARE(object->GetUserInfo(login, info), 400010010);
}

// The caller gets the result object written anew, not the server's bytes: keys are sorted at each
// level ("email" before "network", "period" before "show"), the form is compact, and a newline
// ends the text.
void TestKxHttpsSignIn::resultText()
{
    const std::string login = signIn();
    ObjectPtr object = objectFor(UserType_Student);
    QVERIFY(m_server.addScenario(
        { { "path", "/corvale-web/un/client/triggers" },
          { "times", 1 },
          { "body",
            R"({"code":0,"result":{"network":{"show":true,"period":15},"email":{"teacherEmail":"a@b"}}})" } }));
    std::string result;
    QCOMPARE(object->GetTriggers(login, result), 0);
    QCOMPARE(result,
             std::string(R"({"email":{"teacherEmail":"a@b"},"network":{"period":15,"show":true}})"
                         "\n"));
}

// For an operation that returns a result, code 0 is not enough: an array, a missing result and a
// string each give -5003 and leave the output string as it was.
void TestKxHttpsSignIn::resultMustBeAnObject()
{
    ObjectPtr object = objectFor(UserType_Student);
    for (const char *body :
         { R"({"code":0,"result":["86","852"]})", R"({"code":0})", R"({"code":0,"result":"x"})" }) {
        QVERIFY(m_server.addScenario(
            { { "path", "/corvale-web/un/client/area/codes" }, { "times", 1 }, { "body", body } }));
        std::string result = "untouched";
        QCOMPARE(object->GetAreaCodes(result), -5003);
        QCOMPARE(result, std::string("untouched"));
    }
}

// Operations that return only a code do not look at the result, so a reply without one and a reply
// with an array both count as success, unlike in resultMustBeAnObject.
void TestKxHttpsSignIn::codeOnlyAcceptsAnyResult()
{
    const std::string login = signIn();
    ObjectPtr object = objectFor(UserType_Student);
    QVERIFY(m_server.addScenario(
        { { "path", "/corvale/save/student/evaluation" }, { "times", 1 }, { "body", R"({"code":0})" } }));
    QCOMPARE(object->SaveEvaluation(login, 1767255000000LL, 1, 5, "", "", 5, ""), 0);
    QVERIFY(m_server.addScenario(
        { { "path", "/corvale/issue/add" }, { "times", 1 }, { "body", R"({"code":0,"result":[1]})" } }));
    QCOMPARE(object->AddIssue(login, 20001, 1, "cls-1001", "student", "t", "d", ""), 0);
    // A negative reply code comes back and stores nothing.
    QVERIFY(m_server.addScenario({ { "path", "/corvale/issue/add" },
                                   { "times", 1 },
                                   { "code", -7 },
                                   { "tips_message", "不应保存|not stored" } }));
    QCOMPARE(object->AddIssue(login, 20001, 1, "cls-1001", "student", "t", "d", ""), -7);
    // The general text shows that the reply's message was not kept, in contrast to the positive
    // code 20077 in the logout test.
    QCOMPARE(QString::fromStdString(object->GetErrorMessage(-7)), QStringLiteral("未知错误, code:[-7]"));
}

// An empty body counts as not JSON, just like an HTML page. The flag chooses between an operation
// that fills a result and one that returns only a code.
void TestKxHttpsSignIn::replyNotJson_data()
{
    QTest::addColumn<bool>("withResult");
    QTest::addColumn<QString>("body");
    QTest::newRow("with result, HTML") << true << "<html>maintenance</html>";
    QTest::newRow("with result, empty") << true << "";
    QTest::newRow("code only, HTML") << false << "<html>maintenance</html>";
}

void TestKxHttpsSignIn::replyNotJson()
{
    QFETCH(bool, withResult);
    QFETCH(QString, body);
    const std::string login = signIn();
    ObjectPtr object = objectFor(UserType_Student);
    // This choice must match the operation called below, or the scenario would wait on a path that
    // is never requested.
    const char *path
        = withResult ? "/corvale-web/un/client/triggers" : "/corvale-web/uc/client/user/student/info/update";
    QVERIFY(m_server.addScenario(
        { { "path", path }, { "times", 1 }, { "body", body }, { "contentType", "text/html" } }));
    std::string result = "untouched";
    const int code
        = withResult ? object->GetTriggers(login, result) : object->UpdateStudentInfo(login, "Mia", 0);
    QCOMPARE(code, -5001);
    QCOMPARE(result, std::string("untouched"));
}

void TestKxHttpsSignIn::bilingualMessage_data()
{
    QTest::addColumn<UserType>("role");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    QTest::newRow("student") << UserType_Student << "账号或密码错误|Wrong account or password"
                             << "账号或密码错误";
    QTest::newRow("teacher") << UserType_Teacher << "账号或密码错误|Wrong account or password"
                             << "Wrong account or password";
    QTest::newRow("support") << UserType_Support << "账号或密码错误|Wrong account or password"
                             << "账号或密码错误";
    QTest::newRow("one language") << UserType_Teacher << "密码错误"
                                  << "密码错误";
    // The text is split at the first bar only, so a teacher gets everything after it, "B|C",
    // further bars included. A message without a bar is stored whole for either language.
    QTest::newRow("two bars") << UserType_Teacher << "甲|B|C"
                              << "B|C";
}

void TestKxHttpsSignIn::bilingualMessage()
{
    QFETCH(UserType, role);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    ObjectPtr object = objectFor(role);
    // The password sent is the right one; the scenario alone forces the refusal, so that each row
    // can choose its own message.
    QVERIFY(m_server.addScenario({ { "path", "/corvale-web/un/client/login/v2" },
                                   { "times", 1 },
                                   { "code", 20001 },
                                   { "tips_message", message } }));
    std::string result = "untouched";
    QCOMPARE(object->Login(kPhone, kPassword, "86", "中国", result, 101, 2), 20001);
    QCOMPARE(result, std::string("untouched"));
    QCOMPARE(QString::fromStdString(object->GetErrorMessage(20001)), stored);

    // The next failure of the same code without a message stores the
    // operation's failure text over it.
    QVERIFY(m_server.addScenario(
        { { "path", "/corvale-web/un/client/login/v2" }, { "times", 1 }, { "code", 20001 } }));
    // The object is the same one, so its earlier message for 20001 is still stored when this reply
    // arrives. The check below would find that old text if a reply without a message left the
    // store alone.
    QCOMPARE(object->Login(kPhone, kPassword, "86", "中国", result, 101, 2), 20001);
    QCOMPARE(
        QString::fromStdString(object->GetErrorMessage(20001)),
        QString::fromUtf8(role == UserType_Teacher ? "Login failed, please try again" : "登录失败，请重试"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestKxHttpsSignIn)
#include "tst_kxhttps_signin.moc"
