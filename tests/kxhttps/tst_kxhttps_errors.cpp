// Result codes and their texts: the built-in entries and the fallbacks of each
// role, and the texts that failed replies store.
#include "KxTestSupport.h"
#include "SchoolServer.h"

#include <QtTest>

using namespace kxHttp;

// Checks which text an object gives for a result code, and when a failed reply replaces that text.
// Each data-driven slot is fed, row by row, by the slot of the same name ending in _data. Most
// tests get their object from objectFor(), which resets the shared server, so scenarios are added
// after that call and before the request that should meet them. The replies then flow through
// RequestGet() into the object, and GetErrorMessage() reads back what was kept.
class TestKxHttpsErrors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtinAndFallbackTexts_data();
    void builtinAndFallbackTexts();
    void storedReplyTexts_data();
    void storedReplyTexts();
    void messageIsNotInherited();
    void resultMustBeAnObject();

private:
    ObjectPtr objectFor(UserType role);

    SchoolServer m_server;
    Discovery m_discovery;
};

void TestKxHttpsErrors::initTestCase()
{
    // Qt Test runs this slot once, first, and skips the other tests if it fails, so they can rely
    // on a running server.
    QVERIFY(m_server.start(false));
}

ObjectPtr TestKxHttpsErrors::objectFor(UserType role)
{
    // The object's role (and language) is the role of the last discovery.
    m_server.reset();
    // makeObject() takes no role, so the discovery has to come before it.
    const int rc = m_discovery.run(m_server.url(), role);
    // QVERIFY and QCOMPARE leave the function with a plain return, which a function returning a
    // value cannot use. The warning puts the cause in the log ahead of the comparisons that
    // follow.
    if (rc != 0)
        qWarning("discovery returned %d", rc);
    return makeObject();
}

void TestKxHttpsErrors::builtinAndFallbackTexts_data()
{
    // Roles travel as int and are cast back to UserType in the test; the row names give 0 as
    // student, 1 as teacher and 2 as support.
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("student 0") << 0 << 0 << "成功";
    QTest::newRow("student -5001") << 0 << -5001 << "返回信息内容解析失败，不是json";
    QTest::newRow("student -5002") << 0 << -5002 << "用户未登录";
    QTest::newRow("student -5003") << 0 << -5003 << "未知错误：接口返回信息不完整";
    // The number in brackets belongs to the built-in text; GetErrorMessage() must return it as
    // part of the string.
    QTest::newRow("student 6") << 0 << 6 << "[6]网络已断开，请检查网络，稍后重试";
    QTest::newRow("student 7") << 0 << 7 << "[7]网络已断开，请检查网络，稍后重试";
    QTest::newRow("student 28") << 0 << 28 << "[28]网络链接超时，请稍后重试";
    QTest::newRow("teacher 0") << 1 << 0 << "success";
    QTest::newRow("teacher -5001") << 1 << -5001 << "http error，response is not a json";
    QTest::newRow("teacher -5002") << 1 << -5002 << "invalid login info";
    QTest::newRow("teacher -5003") << 1 << -5003 << "unknow error：invalid json key";
    QTest::newRow("teacher 6") << 1 << 6 << "[6]Please check the network and try again later";
    QTest::newRow("teacher 7") << 1 << 7 << "[7]Please check the network and try again later";
    QTest::newRow("teacher 28") << 1 << 28 << "[28]Network connect timeout，please try it later";
    QTest::newRow("support reads Chinese") << 2 << 28 << "[28]网络链接超时，请稍后重试";

    // From here on the codes have no entry of their own, so the text depends on the range and ends
    // with the code. Codes 6, 7 and 28 also lie between 1 and 93, but their built-in entries win
    // over this range.
    QTest::newRow("libcurl 1") << 0 << 1 << "请求数据失败, code:[1]";
    QTest::newRow("libcurl 35") << 0 << 35 << "请求数据失败, code:[35]";
    QTest::newRow("libcurl 93") << 0 << 93 << "请求数据失败, code:[93]";
    QTest::newRow("94 is no libcurl code") << 0 << 94 << "未知错误, code:[94]";
    QTest::newRow("service 400") << 0 << 400 << "服务错误, code:[400]";
    // 415 and 505 are the last codes of the two service ranges; 416 and 506, one higher, already
    // count as unknown.
    QTest::newRow("service 415") << 0 << 415 << "服务错误, code:[415]";
    QTest::newRow("416") << 0 << 416 << "未知错误, code:[416]";
    QTest::newRow("service 500") << 2 << 500 << "服务错误, code:[500]";
    QTest::newRow("service 505") << 0 << 505 << "服务错误, code:[505]";
    QTest::newRow("506") << 0 << 506 << "未知错误, code:[506]";
    QTest::newRow("negative") << 0 << -1 << "未知错误, code:[-1]";
    QTest::newRow("teacher libcurl 52") << 1 << 52 << "Request data failed, code:[52]";
    QTest::newRow("teacher service 404") << 1 << 404 << "service error, code:[404]";
    QTest::newRow("teacher other") << 1 << 20001 << "unknown error, code:[20001]";
}

void TestKxHttpsErrors::builtinAndFallbackTexts()
{
    QFETCH(int, role);
    QFETCH(int, code);
    QFETCH(QString, text);
    ObjectPtr object = objectFor(static_cast<UserType>(role));
    QCOMPARE(QString::fromStdString(object->GetErrorMessage(code)), text);
}

void TestKxHttpsErrors::storedReplyTexts_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tips"); // null: the reply carries no message
    // Passed to RequestGet() as its last argument; it picks a prepared text for replies that carry
    // no message.
    QTest::addColumn<int>("failureText");
    QTest::addColumn<QString>("text");

    QTest::newRow("student takes the part before the bar")
        << 0 << 200 << 20001 << "账号或密码错误|Wrong account or password" << 1 << "账号或密码错误";
    QTest::newRow("teacher takes the part after the bar")
        << 1 << 200 << 20001 << "账号或密码错误|Wrong account or password" << 1
        << "Wrong account or password";
    // Only the first bar splits: the student half would be the first character, and everything
    // after that bar, "b|c", goes to the teacher.
    QTest::newRow("teacher keeps a second bar") << 1 << 200 << 20002 << "甲|b|c" << 0 << "b|c";
    // A failure text is offered here too, but the message of the reply has priority.
    QTest::newRow("message without bar") << 0 << 200 << 3001 << "课程不存在" << 5 << "课程不存在";
    QTest::newRow("failure text, student") << 0 << 200 << 20001 << QString() << 1 << "登录失败，请重试";
    QTest::newRow("failure text, teacher")
        << 1 << 200 << 20001 << QString() << 1 << "Login failed, please try again";
    QTest::newRow("failure text with an ASCII comma")
        << 0 << 200 << 3002 << QString() << 8 << "课程资料加载失败,请重试";
    QTest::newRow("no failure text: fallback")
        << 0 << 200 << 3003 << QString() << 0 << "未知错误, code:[3003]";
    // For a student the part before the bar is empty. That empty text is kept, and failure text 1
    // does not step in, because the reply did carry a message.
    QTest::newRow("message empty after the split is stored")
        << 0 << 200 << 3004 << "|English only" << 1 << "";
    // Neither the message nor failure text 1 is kept for a negative code, so the lookup ends in
    // the general fallback.
    QTest::newRow("negative code stores nothing") << 0 << 200 << -7 << "坏|bad" << 1 << "未知错误, code:[-7]";
    QTest::newRow("HTTP status stores nothing") << 0 << 500 << 500 << "坏|bad" << 1 << "服务错误, code:[500]";
}

void TestKxHttpsErrors::storedReplyTexts()
{
    QFETCH(int, role);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(QString, tips);
    QFETCH(int, failureText);
    QFETCH(QString, text);

    ObjectPtr object = objectFor(static_cast<UserType>(role));
    QJsonObject result;
    // Tests for null, not for empty: a null QString leaves the key out of the reply, while an
    // empty one would still send it.
    if (!tips.isNull())
        result.insert("tips_message", tips);
    m_server.addScenario({ { "path", "/echo/op" },
                           { "status", status },
                           { "body", QJsonObject { { "code", code }, { "result", result } } } });
    // A marker value, so the comparison after the request can show that a failed reply leaves the
    // output string alone.
    std::string out = "untouched";
    const int rc = object->RequestGet("/echo/op", nullptr, kNoTimeoutEntry, &out, failureText);
    QCOMPARE(rc, code);
    QCOMPARE(out, std::string("untouched"));
    QCOMPARE(QString::fromStdString(object->GetErrorMessage(code)), text);
}

void TestKxHttpsErrors::messageIsNotInherited()
{
    ObjectPtr object = objectFor(UserType_Student);
    // Two scenarios for one path, each good for one request: the first reply has a message, the
    // second has the same code without one.
    m_server.addScenario(
        { { "path", "/echo/a" }, { "times", 1 }, { "code", 3001 }, { "tips_message", "第一|first" } });
    m_server.addScenario({ { "path", "/echo/a" }, { "times", 1 }, { "code", 3001 } });
    QCOMPARE(object->RequestGet("/echo/a", nullptr, kNoTimeoutEntry, nullptr, kNoFailureText), 3001);
    // message() holds the raw text with both halves; the split by role shows only in
    // GetErrorMessage().
    QCOMPARE(object->message(), std::wstring(L"第一|first"));
    QCOMPARE(object->RequestGet("/echo/a", nullptr, kNoTimeoutEntry, nullptr, kNoFailureText), 3001);
    QVERIFY(object->message().empty());
    // The table keeps the earlier text until something replaces it.
    QCOMPARE(QString::fromStdString(object->GetErrorMessage(3001)), QString("第一"));
}

void TestKxHttpsErrors::resultMustBeAnObject()
{
    ObjectPtr object = objectFor(UserType_Student);
    // The scenario serves two requests, one with an output string and one without.
    m_server.addScenario(
        { { "path", "/echo/list" }, { "times", 2 }, { "body", R"({"code":0,"result":[1,2]})" } });
    std::string out = "untouched";
    // The code in the reply is 0, but the caller wants the result and it is an array, so the call
    // reports -5003 and writes nothing.
    QCOMPARE(object->RequestGet("/echo/list", nullptr, kNoTimeoutEntry, &out, kNoFailureText), -5003);
    QCOMPARE(out, std::string("untouched"));
    // Read by code only, the same reply is a success.
    QCOMPARE(object->RequestGet("/echo/list", nullptr, kNoTimeoutEntry, nullptr, kNoFailureText), 0);
}

// Runs on QCoreApplication, so no display is needed. The moc include below is required because a
// class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestKxHttpsErrors)
#include "tst_kxhttps_errors.moc"
