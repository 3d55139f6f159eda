// Request execution against the local school server: the wire form of the
// four request kinds, the login check and cookie, attempts and their records,
// module time-outs, connection reuse, the invalid-login notice, secrets in the
// log, TLS verification, redirects and freeing an object during its attempts.
#include "KXQuery.h"
#include "KxTestSupport.h"
#include "RawCaptureServer.h"
#include "SchoolServer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <thread>

using namespace kxHttp;

namespace {
// Sends requests through kxHttp objects to servers on loopback and compares the returned code, the
// echoed request and what the callback received. The discovery data outlives a single object, and
// an object copies its base URL when created, so a test that needs another role, host or time-out
// table runs the discovery first and makes its object afterwards. Tests that change time-outs or
// hosts end by running the plain student discovery again for those that follow. init() resets both
// servers before each row, so scenarios and captured requests belong to one row only.
QJsonObject parse(const std::string &text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Copies the two table columns into the separate maps for text and integer fields. An entry of
// `ints` that is not a number would become 0.
FormParams formParams(const QVariantMap &strings, const QVariantMap &ints)
{
    FormParams p;
    for (auto it = strings.begin(); it != strings.end(); ++it)
        p.strings[it.key().toStdString()] = it.value().toString().toStdString();
    for (auto it = ints.begin(); it != ints.end(); ++it)
        p.ints[it.key().toStdString()] = it.value().toInt();
    return p;
}

// The pointer to member selects which code is read, so one function serves the HTTP, server and
// library codes. The list keeps the order in which the records arrived.
QList<int> codes(const std::vector<RequestResult> &records, int RequestResult::*field)
{
    QList<int> out;
    for (const auto &r : records)
        out << r.*field;
    return out;
}
} // namespace

class TestKxHttpsRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void framing_data();
    void framing();
    void partOrderOnTheWire();
    void withoutDeviceInfo();
    void loginInformation_data();
    void loginInformation();
    void attempts_data();
    void attempts();
    void moduleTimeoutEntries_data();
    void moduleTimeoutEntries();
    void moduleTimeoutGives28();
    void oneConnectionForTenRequests();
    void invalidLoginNotice_data();
    void invalidLoginNotice();
    void noSecretInAnyLogLine();
    void longReplyIsCutInTheLogOnly();
    void tlsVerification_data();
    void tlsVerification();
    void hostGettersReadTheManager();
    void redirects_data();
    void redirects();
    void freeObjectEndsTheAttempts();

private:
    ObjectPtr objectFor(UserType role, const std::string &deviceInfo = "test-device-info");

    SchoolServer m_server;
    SchoolServer m_otherHost; // on 127.0.0.2, plain HTTP
    Discovery m_discovery;
    QTemporaryDir m_files;
};

void TestKxHttpsRequests::initTestCase()
{
    QVERIFY(m_server.start(true));
    QCOMPARE(m_discovery.run(m_server.url(), UserType_Student), 0);
    m_otherHost.setHost("127.0.0.2");
    QVERIFY(m_otherHost.start(false));
}

// Qt Test calls this before each data row as well as before each plain test. Clearing the variable
// here also covers rows that leave early on a failed check or never unset it.
void TestKxHttpsRequests::init()
{
    QVERIFY(m_server.reset());
    QVERIFY(m_otherHost.reset());
    qunsetenv("CURL_CA_BUNDLE");
}

// Runs the discovery for `role`, drops the requests it caused and only then creates the object.
// The role stays in force for later tests that call makeObject() alone. A failed discovery only
// warns here, so it shows up in the caller's checks.
ObjectPtr TestKxHttpsRequests::objectFor(UserType role, const std::string &deviceInfo)
{
    const int rc = m_discovery.run(m_server.url(), role, deviceInfo);
    if (rc != 0)
        qWarning("discovery returned %d", rc);
    m_server.reset();
    return makeObject();
}

void TestKxHttpsRequests::framing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<QVariantMap>("strings");
    QTest::addColumn<QVariantMap>("ints");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("cookie");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QVariantMap>("parts"); // name -> text value, or "<file>:<size>"

    // Covers the corners of the query builder: a blank becomes %20 and & becomes %26, an empty
    // text still sends "sid=", and booleans are sent as 1 and 0. 4000000000 does not fit a signed
    // 32-bit integer and would appear as -294967296 if it passed through one.
    const std::string query = UrlQuery()
                                  .addText("name", "Li Lei & 韩梅梅/?")
                                  .addText("sid", "")
                                  .addInt("start_time", 1700000000123LL)
                                  .addInt("level", -1)
                                  .addUInt("courseType", 4000000000u)
                                  .addBool("develop", true)
                                  .addBool("history", false)
                                  .addDevice()
                                  .str();
    const QString login = R"({"userId":1001,"passToken":"pt-abc"})";

    QTest::newRow("GET with a query in order, percent-encoded, and the login cookie")
        << "get"
        << "/echo/course" + QString::fromStdString(query) << QVariantMap() << QVariantMap() << QByteArray()
        << login
        << "/echo/"
           "course?name=Li%20Lei%20%26%20%E9%9F%A9%E6%A2%85%E6%A2%85%2F%3F&sid=&start_time=1700000000123"
           "&level=-1&courseType=4000000000&develop=1&history=0&device=windows"
        << "GET"
        << "userId=1001;passToken=pt-abc;"
        << "" << QVariantMap();
    QTest::newRow("form POST without login")
        << "form"
        << "/echo/form?device=windows"
        << QVariantMap { { "phone", "13800000000" }, { "areaCode", "+86" }, { "name", "小明" } }
        << QVariantMap { { "keepLogin", 1 }, { "count", -2 } } << QByteArray() << ""
        << "/echo/form?device=windows"
        << "POST"
        << ""
        << "multipart/form-data"
        << QVariantMap { { "phone", "13800000000" },
                         { "areaCode", "+86" },
                         { "name", "小明" },
                         { "keepLogin", "1" },
                         { "count", "-2" } };
    QTest::newRow("JSON POST with login")
        << "json"
        << "/echo/json" << QVariantMap() << QVariantMap()
        << QByteArray(R"({"camera":1,"device":"windows","network":"wifi","system":"Windows 10"})") << login
        << "/echo/json"
        << "POST"
        << "userId=1001;passToken=pt-abc;"
        << "application/json" << QVariantMap();
    // Even without a body the request must remain a POST with the JSON content type.
    QTest::newRow("JSON POST with an empty body")
        << "json"
        << "/echo/json/empty?device=windows" << QVariantMap() << QVariantMap() << QByteArray() << login
        << "/echo/json/empty?device=windows"
        << "POST"
        << "userId=1001;passToken=pt-abc;"
        << "application/json" << QVariantMap();
    // "voice.wav:3000" names the file that framing() writes with 3000 bytes; the two numbers must
    // change together.
    QTest::newRow("upload: the file and the fields")
        << "upload"
        << "/echo/upload" << QVariantMap { { "recordId", "r-9" } } << QVariantMap { { "questionId", 7 } }
        << QByteArray() << login << "/echo/upload"
        << "POST"
        << "userId=1001;passToken=pt-abc;"
        << "multipart/form-data"
        << QVariantMap { { "file", "voice.wav:3000" }, { "recordId", "r-9" }, { "questionId", "7" } };
}

void TestKxHttpsRequests::framing()
{
    QFETCH(QString, kind);
    QFETCH(QString, pathAndQuery);
    QFETCH(QVariantMap, strings);
    QFETCH(QVariantMap, ints);
    QFETCH(QByteArray, body);
    QFETCH(QString, login);
    QFETCH(QString, target);
    QFETCH(QString, method);
    QFETCH(QString, cookie);
    QFETCH(QString, contentType);
    QFETCH(QVariantMap, parts);

    ObjectPtr object = makeObject();
    RecordingCallback callback;
    object->SetCallback(&callback);
    const std::string loginInfo = login.toStdString();
    // An empty login column stands for an operation without login and passes a null pointer.
    // Passing the empty text would have it checked as login information instead.
    const std::string *loginPtr = login.isEmpty() ? nullptr : &loginInfo;
    const std::string path = pathAndQuery.toStdString();
    const FormParams fields = formParams(strings, ints);
    const QString file = m_files.filePath("voice.wav");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(3000, 'w'));
    }

    std::string result;
    int rc = -1;
    if (kind == "get")
        rc = object->RequestGet(path, loginPtr, kNoTimeoutEntry, &result, kNoFailureText);
    else if (kind == "form")
        rc = object->RequestPostForm(path, fields, loginPtr, kNoTimeoutEntry, &result, kNoFailureText);
    else if (kind == "json")
        rc = object->RequestPostJson(path, body.toStdString(), loginPtr, kNoTimeoutEntry, &result,
                                     kNoFailureText);
    else
        rc = object->RequestUpload(path, fields, file.toStdString(), loginPtr, kNoTimeoutEntry, &result,
                                   kNoFailureText);
    QCOMPARE(rc, 0);
    // More than one character is required, so a lone line feed does not pass as a result.
    QVERIFY(result.size() > 1 && result.back() == '\n');

    const QJsonObject echo = parse(result);
    const QJsonObject headers = echo.value("headers").toObject();
    QCOMPARE(echo.value("target").toString(), target);
    QCOMPARE(echo.value("method").toString(), method);
    QCOMPARE(echo.value("cookie").toString(), cookie);
    // Only the beginning is compared, because a multipart type ends in a boundary that the table
    // cannot know.
    QVERIFY2(echo.value("contentType").toString().startsWith(contentType),
             qPrintable(echo.value("contentType").toString()));
    QCOMPARE(headers.value("x-device-info").toString(), QString("test-device-info"));
    QCOMPARE(headers.value("user-agent").toString(), QString("kxhttps-test/1.0"));
    QCOMPARE(headers.value("referer").toString(), QString(KX_REFERER_DOMAIN));
    QCOMPARE(headers.value("accept-encoding").toString(), QString("gzip,deflate"));
    if (kind == "json")
        QCOMPARE(echo.value("body").toString().toUtf8(), body);

    const QJsonObject gotParts = echo.value("parts").toObject();
    // QJsonObject and QVariantMap both list their keys in sorted order, so the lists can be
    // compared directly. An extra part fails here as well as a missing one.
    QCOMPARE(gotParts.keys(), QStringList(parts.keys()));
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        const QJsonObject part = gotParts.value(it.key()).toObject();
        const QString expected = it.value().toString();
        // The ".wav:" marks an expected file part: "voice.wav:3000" is split into the file name
        // and the size 3000. A text field must not contain that sequence.
        if (expected.contains(".wav:")) {
            QCOMPARE(part.value("filename").toString(), expected.section(':', 0, 0));
            QCOMPARE(part.value("size").toInt(), expected.section(':', 1).toInt());
        } else {
            QCOMPARE(part.value("value").toString(), expected);
        }
    }

    // One record per attempt, except for uploads.
    QCOMPARE(int(callback.records.size()), kind == "upload" ? 0 : 1);
    if (!callback.records.empty()) {
        const RequestResult &r = callback.records.front();
        QCOMPARE(QString::fromStdString(r.url), m_server.url() + pathAndQuery);
        QCOMPARE(QString::fromStdString(r.host), m_server.url());
        QVERIFY(r.api.empty());
        QCOMPARE(r.userId, login.isEmpty() ? 0 : 1001);
        QCOMPARE(r.httpCode, 200);
        QCOMPARE(r.serverCode, 0);
        QCOMPARE(r.libCode, 0);
        // Checks the unit as well: the time is in milliseconds, and a count of seconds, around 1.7
        // billion today, would stay far below this limit.
        QVERIFY(r.startTime > 1600000000000LL);
    }
    // The two log lines of the transfer.
    QCOMPARE(int(callback.logs.size()), 2);
    QCOMPARE(callback.logs[0], std::string("[KXSDK] start  request"));
    // rfind with position 0 can match at the very start only, so this is a test for a prefix. The
    // rest of the line depends on the reply.
    QVERIFY(callback.logs[1].rfind("[KXSDK] finish request, curlCode: 0, response:\n{", 0) == 0);
}

void TestKxHttpsRequests::partOrderOnTheWire()
{
    // Text fields by name, then integer fields by name; an upload's file first.
    RawCaptureServer raw;
    // The raw server is used because the parts in the school server's echo come back as a JSON
    // object, which does not keep their order.
    QVERIFY(raw.start());
    const std::string url = "http://127.0.0.1:" + std::to_string(raw.port()) + "/raw";
    ObjectPtr object = makeObject();

    FormParams fields;
    fields.strings["b"] = "2";
    fields.strings["a"] = "1";
    fields.ints["c"] = 3;
    // The Execute calls take a whole URL and a TimeoutSetting, so the raw server can be reached
    // without another discovery.
    QCOMPARE(object->ExecutePostForm(url, fields, nullptr, TimeoutSetting()), 0);
    QByteArray wire = raw.lastRequest();
    const int a = wire.indexOf("name=\"a\""), b = wire.indexOf("name=\"b\""), c = wire.indexOf("name=\"c\"");
    // indexOf gives -1 for a missing part. The chain catches that for all three: a missing "b",
    // for example, fails a < b.
    QVERIFY(a > 0 && a < b && b < c);
    // The value follows the blank line directly after the disposition, which shows that an integer
    // field carries no further header such as a content type.
    QVERIFY(wire.contains("name=\"c\"\r\n\r\n3\r\n"));

    const QString file = m_files.filePath("answer.mp3");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ID3");
    }
    QCOMPARE(object->ExecuteUpload(url, fields, file.toStdString(), nullptr, TimeoutSetting()), 0);
    wire = raw.lastRequest();
    const int filePart = wire.indexOf("name=\"file\"; filename=\"answer.mp3\"");
    QVERIFY(filePart > 0 && filePart < wire.indexOf("name=\"a\""));
}

void TestKxHttpsRequests::withoutDeviceInfo()
{
    // An empty device information must leave the header out altogether rather than send it without
    // a value.
    ObjectPtr object = objectFor(UserType_Student, std::string());
    std::string result;
    QCOMPARE(object->RequestPostJson("/echo/json", "{}", nullptr, kNoTimeoutEntry, &result, kNoFailureText),
             0);
    const QJsonObject headers = parse(result).value("headers").toObject();
    QVERIFY(!headers.contains("x-device-info"));
    QCOMPARE(headers.value("content-type").toString(), QString("application/json"));
    // Puts the usual device information back, which framing() expects to find in the request
    // headers.
    QCOMPARE(m_discovery.run(m_server.url(), UserType_Student), 0);
}

void TestKxHttpsRequests::loginInformation_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("cookie");

    QTest::newRow("student, numeric id")
        << 0 << R"({"userId":42,"passToken":"pt1"})" << 0 << "userId=42;passToken=pt1;";
    // A text id gives the same cookie as a number, and members other than the id and the role's
    // token never reach the wire.
    QTest::newRow("student, text id, extra member not sent")
        << 0 << R"({"userId":"42","passToken":"pt1","phone":"138"})" << 0 << "userId=42;passToken=pt1;";
    QTest::newRow("teacher token key")
        << 1 << R"({"userId":7,"serviceToken":"st"})" << 0 << "userId=7;serviceToken=st;";
    QTest::newRow("support token key") << 2 << R"({"userId":7,"token":"tk"})" << 0 << "userId=7;token=tk;";
    // For an empty token the whole key=value pair disappears but its semicolon stays, hence the
    // two in a row.
    QTest::newRow("empty token gives an empty part")
        << 0 << R"({"userId":5,"passToken":""})" << 0 << "userId=5;;";
    QTest::newRow("not JSON") << 0 << "userId=5;passToken=x" << -5001 << "";
    QTest::newRow("JSON but not an object") << 0 << "[5,\"x\"]" << -5001 << "";
    QTest::newRow("token missing") << 0 << R"({"userId":5})" << -5002 << "";
    QTest::newRow("another role's token key") << 1 << R"({"userId":5,"passToken":"x"})" << -5002 << "";
    // A semicolon separates cookie pairs, so this token would add a pair "admin=1" of its own; it
    // is refused with the same code as a missing token.
    QTest::newRow("semicolon in the token") << 0 << R"({"userId":5,"passToken":"a;admin=1"})" << -5002 << "";
    // Equals signs are allowed inside the values, as Base64 text often ends in them.
    QTest::newRow("equals signs in the values")
        << 0 << R"({"userId":"5=6","passToken":"YWJjZA=="})" << 0 << "userId=5=6;passToken=YWJjZA==;";
    // In the raw literal this is the JSON escape, so the parser turns it into a real NUL character
    // in the middle of the token.
    QTest::newRow("NUL in the token") << 0 << R"({"userId":5,"passToken":"a\u0000b"})" << -5002 << "";
    // Once the JSON is parsed these are real line-end characters, which would begin a new header
    // line in the request.
    QTest::newRow("line break in the token")
        << 0 << R"({"userId":5,"passToken":"a\r\nX-Evil: 1"})" << -5002 << "";
}

void TestKxHttpsRequests::loginInformation()
{
    QFETCH(int, role);
    QFETCH(QString, login);
    QFETCH(int, result);
    QFETCH(QString, cookie);

    ObjectPtr object = objectFor(static_cast<UserType>(role));
    RecordingCallback callback;
    object->SetCallback(&callback);
    const std::string loginInfo = login.toStdString();
    std::string out;
    QCOMPARE(object->RequestGet("/echo/login", &loginInfo, kNoTimeoutEntry, &out, kNoFailureText), result);
    if (result == 0) {
        QCOMPARE(parse(out).value("cookie").toString(), cookie);
    } else {
        // Refused before any transfer: nothing sent, no callback at all.
        QCOMPARE(m_server.captured("/echo").size(), 0);
        QVERIFY(callback.logs.empty() && callback.records.empty() && callback.notices.empty());
    }
}

void TestKxHttpsRequests::attempts_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("httpCodes");
    QTest::addColumn<QList<int>>("serverCodes");
    QTest::addColumn<QList<int>>("libCodes");

    // attempts() allows two retries, so up to three attempts are made. A 503 is repeated, and the
    // result is that of the last attempt, here 0.
    QTest::newRow("fails twice, then succeeds")
        << R"({"path":"/echo/retry","times":2,"status":503})" << 0 << QList<int> { 503, 503, 200 }
        << QList<int> { 0, 0, 0 } << QList<int> { 0, 0, 0 };
    QTest::newRow("fails every time")
        << R"({"path":"/echo/retry","status":503})" << 503 << QList<int> { 503, 503, 503 }
        << QList<int> { 0, 0, 0 } << QList<int> { 0, 0, 0 };
    // The server did answer, so its code is final: one attempt, recorded with HTTP 200 and the
    // server code 4001.
    QTest::newRow("a reply code is not retried")
        << R"({"path":"/echo/retry","code":4001,"tips_message":"x"})" << 4001 << QList<int> { 200 }
        << QList<int> { 4001 } << QList<int> { 0 };
    // A reply that cannot be read as JSON is not repeated either. It is recorded under HTTP 200,
    // with -5001 in the place of the server code.
    QTest::newRow("plain text reply")
        << R"({"path":"/echo/retry","body":"hello","contentType":"text/plain"})" << -5001
        << QList<int> { 200 } << QList<int> { -5001 } << QList<int> { 0 };
    QTest::newRow("empty reply") << R"({"path":"/echo/retry","body":""})" << -5001 << QList<int> { 200 }
                                 << QList<int> { -5001 } << QList<int> { 0 };
    // 18 is libcurl's code for a transfer that ended before all announced bytes arrived. Unlike an
    // unreadable reply it is repeated, and its records carry the HTTP code 0.
    QTest::newRow("cut connection") << R"({"path":"/echo/retry","cut":true,"cutAfter":10})" << 18
                                    << QList<int> { 0, 0, 0 } << QList<int> { 0, 0, 0 }
                                    << QList<int> { 18, 18, 18 };
}

void TestKxHttpsRequests::attempts()
{
    QFETCH(QString, scenario);
    QFETCH(int, result);
    QFETCH(QList<int>, httpCodes);
    QFETCH(QList<int>, serverCodes);
    QFETCH(QList<int>, libCodes);

    // Gives the login entry 5 s and two retries; the request below names TimeoutEntry::Login to
    // use them. The reset after it must come before addScenario, or the scenario would be removed
    // again.
    QCOMPARE(m_discovery.runWith(m_server, UserType_Student,
                                 { { "timeoutConfig", timeoutTable("loginModule", "login", 5, 2) } }),
             0);
    QVERIFY(m_server.reset());
    QVERIFY(m_server.addScenario(QJsonDocument::fromJson(scenario.toUtf8()).object()));
    ObjectPtr object = makeObject();
    RecordingCallback callback;
    object->SetCallback(&callback);
    std::string out;
    QCOMPARE(object->RequestGet("/echo/retry", nullptr, TimeoutEntry::Login, &out, kNoFailureText), result);
    QCOMPARE(codes(callback.records, &RequestResult::httpCode), httpCodes);
    QCOMPARE(codes(callback.records, &RequestResult::serverCode), serverCodes);
    QCOMPARE(codes(callback.records, &RequestResult::libCode), libCodes);
    // Each attempt has both a record and a request at the server, so neither side may count more
    // than the other.
    QCOMPARE(m_server.captured("/echo/retry").size(), httpCodes.size());
    // Each record arrives before the next attempt starts.
    for (size_t i = 1; i < callback.records.size(); ++i)
        QVERIFY(callback.records[i - 1].startTime + callback.records[i - 1].duration
                <= callback.records[i].startTime + 5);
    QCOMPARE(m_discovery.run(m_server.url(), UserType_Student), 0);
}

void TestKxHttpsRequests::moduleTimeoutEntries_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<int>("entry"); // 0 Login, 1 VerifyPhoneRegister, 2 none
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("retry");

    // A setting of 0 or less falls back to 10 s without touching the retry count, so {0, 2} is
    // read as 10 s with two retries.
    QTest::newRow("setting 0 reads 10 s, retry kept")
        << 0 << timeoutTable("loginModule", "login", 0, 2) << 0 << 10 << 2;
    QTest::newRow("setting 5 for connect and total")
        << 0 << timeoutTable("loginModule", "login", 5, 0) << 0 << 5 << 0;
    QTest::newRow("negative retry: no extra attempt")
        << 0 << timeoutTable("loginModule", "login", 5, -3) << 0 << 5 << 0;
    QTest::newRow("negative setting reads 10 s")
        << 0 << timeoutTable("loginModule", "login", -5, 1) << 0 << 10 << 1;
    // The table holds another action with 3 s and one retry, so reading 10 and 0 shows that a
    // neighbouring entry is not used in its place.
    QTest::newRow("action missing") << 0 << timeoutTable("loginModule", "autoLoginVerify", 3, 1) << 0 << 10
                                    << 0;
    // A member of the wrong type is treated like a missing one and gives the defaults, 10 s and no
    // retry.
    QTest::newRow("module not an object") << 0 << QJsonObject { { "loginModule", 3 } } << 0 << 10 << 0;
    QTest::newRow("members missing") << 0
                                     << QJsonObject { { "loginModule",
                                                        QJsonObject { { "login", QJsonObject() } } } }
                                     << 0 << 10 << 0;
    QTest::newRow("teacher looks up login") << 1 << timeoutTable("loginModule", "login", 3, 1) << 0 << 3 << 1;
    // The same table gives a student 3 s and one retry in the next row; for a teacher this entry
    // does not apply and the defaults hold.
    QTest::newRow("teacher ignores verifyPhoneRegister")
        << 1 << timeoutTable("loginModule", "verifyPhoneRegister", 3, 1) << 1 << 10 << 0;
    QTest::newRow("student reads verifyPhoneRegister")
        << 0 << timeoutTable("loginModule", "verifyPhoneRegister", 3, 1) << 1 << 3 << 1;
    QTest::newRow("operation without entry")
        << 0 << timeoutTable("loginModule", "login", 3, 1) << 2 << 10 << 0;
}

void TestKxHttpsRequests::moduleTimeoutEntries()
{
    QFETCH(int, role);
    QFETCH(QJsonObject, config);
    QFETCH(int, entry);
    QFETCH(int, seconds);
    QFETCH(int, retry);

    QCOMPARE(m_discovery.runWith(m_server, static_cast<UserType>(role), { { "timeoutConfig", config } }), 0);
    ObjectPtr object = makeObject();
    // The position in this array is the number in the "entry" column, so a new entry belongs at
    // the end, together with the note on that column.
    const ModuleEntry entries[] = { TimeoutEntry::Login, TimeoutEntry::VerifyPhoneRegister, kNoTimeoutEntry };
    const TimeoutSetting setting = object->GetModuleTimeout(entries[entry]);
    // The table has a single "setting" per action, and it serves as both the connect and the total
    // limit.
    QCOMPARE(setting.connectTimeout, seconds);
    QCOMPARE(setting.totalTimeout, seconds);
    QCOMPARE(setting.retry, retry);
    QCOMPARE(m_discovery.run(m_server.url(), UserType_Student), 0);
}

void TestKxHttpsRequests::moduleTimeoutGives28()
{
    QCOMPARE(m_discovery.runWith(m_server, UserType_Student,
                                 { { "timeoutConfig", timeoutTable("loginModule", "login", 1, 0) } }),
             0);
    // The answer comes after 2500 ms against a limit of 1 s. With no retry the call ends after
    // about one second with 28, libcurl's code for a time-out.
    QVERIFY(m_server.addScenario({ { "path", "/echo/slow" }, { "delayMs", 2500 } }));
    ObjectPtr object = makeObject();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(object->RequestGet("/echo/slow", nullptr, TimeoutEntry::Login, nullptr, kNoFailureText), 28);
    // The lower bound shows that the call really waited for its limit and did not fail at once for
    // another reason; 100 ms are left for timer tolerance.
    QVERIFY2(timer.elapsed() >= 900, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(QString::fromStdString(object->GetErrorMessage(28)), QString("[28]网络链接超时，请稍后重试"));
    QCOMPARE(m_discovery.run(m_server.url(), UserType_Student), 0);
}

void TestKxHttpsRequests::oneConnectionForTenRequests()
{
    // The same object has to make all ten calls, as the connection is kept open between them.
    ObjectPtr object = makeObject();
    for (int i = 0; i < 10; ++i)
        QCOMPARE(object->RequestGet("/echo/ping", nullptr, kNoTimeoutEntry, nullptr, kNoFailureText), 0);
    // The count includes the control request that asks for it.
    QCOMPARE(m_server.connections(), 2);
    QCOMPARE(m_server.captured("/echo/ping").size(), 10);
}

void TestKxHttpsRequests::invalidLoginNotice_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("withTips");
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<QStringList>("notices");

    // tips_message holds the Chinese and the English text with a bar between them, and the role
    // decides which part is delivered.
    QTest::newRow("student gets the Chinese part")
        << 0 << true << true << QStringList { "登录已失效，请重新登录" };
    QTest::newRow("teacher gets the English part")
        << 1 << true << true << QStringList { "Login expired, sign in again" };
    QTest::newRow("without tips_message no notice") << 0 << false << true << QStringList();
    QTest::newRow("callback off: nothing delivered") << 0 << true << false << QStringList();
}

void TestKxHttpsRequests::invalidLoginNotice()
{
    QFETCH(int, role);
    QFETCH(bool, withTips);
    QFETCH(bool, withCallback);
    QFETCH(QStringList, notices);

    ObjectPtr object = objectFor(static_cast<UserType>(role));
    QJsonObject scenario { { "path", "/echo/expired" }, { "code", 400010010 } };
    if (withTips)
        scenario.insert("tips_message", "登录已失效，请重新登录|Login expired, sign in again");
    else
        scenario = { { "path", "/echo/expired" }, { "body", R"({"code":400010010,"result":{}})" } };
    QVERIFY(m_server.addScenario(scenario));
    RecordingCallback callback;
    object->SetCallback(&callback);
    // Set first and then cleared, which shows that a callback can be taken away again and receives
    // nothing afterwards, neither log lines nor records.
    if (!withCallback)
        object->SetCallback(nullptr);
    // The code returned is the same in all rows; the tips and the callback affect only what is
    // delivered.
    QCOMPARE(object->RequestGet("/echo/expired", nullptr, kNoTimeoutEntry, nullptr, kNoFailureText),
             400010010);
    QStringList got;
    for (const auto &n : callback.notices)
        got << QString::fromStdString(n);
    QCOMPARE(got, notices);
    if (!withCallback)
        QVERIFY(callback.logs.empty() && callback.records.empty());
}

void TestKxHttpsRequests::noSecretInAnyLogLine()
{
    // Each secret has its own text, so a failing line shows which one came through. They travel as
    // a form field, as members of a reply at two depths, in the login cookie and in a JSON body.
    const QStringList secrets { "PT-SECRET-1", "PW-SECRET-2",  "ST-SECRET-3",
                                "TK-SECRET-4", "RTC-SECRET-5", "PW-SECRET-6" };
    ObjectPtr object = makeObject();
    RecordingCallback callback;
    object->SetCallback(&callback);
    const std::string login = R"({"userId":42,"passToken":"PT-SECRET-1"})";
    std::string out;

    // The sign-in form as the echo route reflects it, with the password part.
    FormParams signIn;
    signIn.strings = { { "phone", "13800000000" }, { "password", "PW-SECRET-2" }, { "areaCode", "86" } };
    QCOMPARE(object->RequestPostForm("/echo/login/v2", signIn, nullptr, TimeoutEntry::Login, &out, 1), 0);
    // A sign-in reply with the tokens.
    const QByteArray reply
        = R"({"code":0,"result":{"userId":42,"passToken":"PT-SECRET-1","serviceToken":"ST-SECRET-3",)"
          R"("nickname":"小明","classroom":{"token":"TK-SECRET-4","rtcToken":"RTC-SECRET-5"}}})";
    // The body is passed as a string, so the reply text is the literal above, including the nested
    // classroom object.
    QVERIFY(
        m_server.addScenario({ { "path", "/corvale-web/un/client/login/v2" }, { "body", QString(reply) } }));
    QCOMPARE(object->RequestPostForm("/corvale-web/un/client/login/v2", signIn, nullptr, TimeoutEntry::Login,
                                     &out, 1),
             0);
    QVERIFY(out.find("PT-SECRET-1") != std::string::npos); // the reader sees the whole reply
    // The cookie and a JSON body, reflected by the echo route.
    QCOMPARE(object->RequestGet("/echo/user/info", &login, kNoTimeoutEntry, &out, kNoFailureText), 0);
    QCOMPARE(object->RequestPostJson("/echo/user/update", R"({"name":"x","newPassword":"PW-SECRET-6"})",
                                     &login, kNoTimeoutEntry, &out, kNoFailureText),
             0);

    int masked = 0;
    for (const auto &line : callback.logs) {
        const QString text = QString::fromStdString(line);
        for (const QString &secret : secrets)
            QVERIFY2(!text.contains(secret), qPrintable(text));
        masked += text.count("************");
    }
    // The search above would also succeed on an empty log. Counting the masks shows that the lines
    // were written and that the values in them were replaced.
    QVERIFY(masked >= 10);
}

void TestKxHttpsRequests::longReplyIsCutInTheLogOnly()
{
    const QString text(5000, QLatin1Char('y'));
    QVERIFY(m_server.addScenario(
        { { "path", "/echo/long" },
          { "body", QJsonObject { { "code", 0 }, { "result", QJsonObject { { "text", text } } } } } }));
    ObjectPtr object = makeObject();
    RecordingCallback callback;
    object->SetCallback(&callback);
    std::string out;
    QCOMPARE(object->RequestGet("/echo/long", nullptr, kNoTimeoutEntry, &out, kNoFailureText), 0);
    // `out` holds the inner "result" object, so the text is found at its top level, with all 5000
    // characters.
    QCOMPARE(parse(out).value("text").toString(), text);
    QCOMPARE(int(callback.logs.size()), 2);
    // The limit covers the whole log line including its prefix, so fewer than 2048 bytes of the
    // reply itself appear in it.
    QCOMPARE(callback.logs[1].size(), size_t(2048));
}

void TestKxHttpsRequests::tlsVerification_data()
{
    QTest::addColumn<bool>("withAuthority");
    QTest::addColumn<int>("result");
    QTest::newRow("CURL_CA_BUNDLE names the school's test authority") << true << 0;
    // 60 is libcurl's code for a peer certificate that could not be verified. The row depends on
    // init() having cleared CURL_CA_BUNDLE.
    QTest::newRow("unknown authority") << false << 60;
}

void TestKxHttpsRequests::tlsVerification()
{
    QFETCH(bool, withAuthority);
    QFETCH(int, result);
    if (withAuthority)
        qputenv("CURL_CA_BUNDLE", m_server.caFile().toUtf8());
    ObjectPtr object = makeObject();
    QCOMPARE(object->ExecuteGet(m_server.httpsUrl().toStdString() + "/echo/tls", nullptr, TimeoutSetting()),
             result);
    // A failing comparison above returns before this line; init() then clears the variable for the
    // next row.
    qunsetenv("CURL_CA_BUNDLE");
}

void TestKxHttpsRequests::hostGettersReadTheManager()
{
    // Created before the second discovery on purpose: the getters must show the new hosts even on
    // an object that is older than them.
    ObjectPtr older = makeObject();
    QCOMPARE(m_discovery.runWith(m_server, UserType_Student,
                                 { { "studentHost", m_server.url() + "/moved" },
                                   { "studentStaticHost", "https://static.kxtest.invalid" } }),
             0);
    QCOMPARE(QString::fromStdString(older->GetApiHost()), m_server.url() + "/moved");
    QCOMPARE(QString::fromStdString(older->GetStaticHost()), QString("https://static.kxtest.invalid"));
    // Its own requests keep the base URL it copied when created.
    QCOMPARE(older->RequestGet("/echo/here", nullptr, kNoTimeoutEntry, nullptr, kNoFailureText), 0);
    // Had the object taken over the new host, the request would have gone to /moved/echo/here and
    // this count would be 0.
    QCOMPARE(m_server.captured("/echo/here").size(), 1);
    QCOMPARE(m_discovery.run(m_server.url(), UserType_Student), 0);
}

void TestKxHttpsRequests::redirects_data()
{
    // "{plain}", "{tls}" and "{other}" stand for the school server's two base
    // URLs and the second server's, on 127.0.0.2.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("location"); // empty: no redirect
    QTest::addColumn<bool>("json"); // JSON POST, else GET
    QTest::addColumn<bool>("withLogin");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("landedOn"); // "first", "other" or "" (nowhere)

    // The login cookie must not travel to a different host. The transfer ends with 1, libcurl's
    // code for an unsupported protocol, and the second server must have captured nothing.
    QTest::newRow("login to another host: refused, nothing sent there")
        << "{plain}"
        << "{other}/echo/landed" << false << true << 1 << "";
    QTest::newRow("login by JSON POST to another host: refused")
        << "{plain}"
        << "{other}/echo/landed" << true << true << 1 << "";
    // A relative location is resolved against the first server, so the host stays the same and the
    // cookie goes along.
    QTest::newRow("login on the same host: followed with the cookie")
        << "{plain}"
        << "/echo/landed" << true << true << 0 << "first";
    QTest::newRow("no login to another host: followed")
        << "{plain}"
        << "{other}/echo/landed" << false << false << 0 << "other";
    QTest::newRow("https to http: refused") << "{tls}"
                                            << "{plain}/echo/landed" << false << false << 1 << "";
    // Moving up to HTTPS is accepted. Both addresses belong to the school server, so the request
    // appears in its capture, "first".
    QTest::newRow("http to https: followed") << "{plain}"
                                             << "{tls}/echo/landed" << false << false << 0 << "first";
    QTest::newRow("to a file URL: refused") << "{plain}"
                                            << "file:///etc/hostname" << false << false << 1 << "";
    // There is no redirect here: the refusal must also apply to the URL that the caller passes in.
    QTest::newRow("a file URL itself: refused") << "file:///etc/hostname"
                                                << "" << false << false << 1 << "";
}

void TestKxHttpsRequests::redirects()
{
    QFETCH(QString, start);
    QFETCH(QString, location);
    QFETCH(bool, json);
    QFETCH(bool, withLogin);
    QFETCH(int, result);
    QFETCH(QString, landedOn);

    // Takes its text by value because QString::replace changes the string in place.
    auto expand = [this](QString text) {
        return text.replace("{plain}", m_server.url())
            .replace("{tls}", m_server.httpsUrl())
            .replace("{other}", m_otherHost.url());
    };
    // Lets the rows that reach the HTTPS address trust the test authority, so that a refusal there
    // comes from the redirect rule and not from the certificate.
    qputenv("CURL_CA_BUNDLE", m_server.caFile().toUtf8());
    if (!location.isEmpty())
        QVERIFY(m_server.addScenario(
            { { "path", "/echo/away" }, { "status", 302 }, { "location", expand(location) } }));
    ObjectPtr object = makeObject();
    Json::Value login;
    // The Execute calls expect login information that is already parsed, whereas the Request calls
    // take the text and check it themselves.
    QCOMPARE(object->CheckLoginInfo(R"({"userId":1001,"passToken":"pt-abc"})", login), 0);
    const Json::Value *loginPtr = withLogin ? &login : nullptr;
    // The file URL is used as it stands; for the other rows the path that answers with the
    // redirect is appended.
    const std::string url
        = expand(start == "file:///etc/hostname" ? start : start + "/echo/away").toStdString();
    const int rc = json ? object->ExecutePostJson(url, "{}", loginPtr, TimeoutSetting())
                        : object->ExecuteGet(url, loginPtr, TimeoutSetting());
    QCOMPARE(rc, result);

    const QJsonArray first = m_server.captured("/echo/landed");
    const QJsonArray other = m_otherHost.captured("/echo/landed");
    // Both servers are asked in every row, so a request that arrives at the wrong one is noticed
    // as well as one that never arrives.
    QCOMPARE(first.size(), landedOn == "first" ? 1 : 0);
    QCOMPARE(other.size(), landedOn == "other" ? 1 : 0);
    const QJsonArray landed = landedOn == "other" ? other : first;
    if (!landed.isEmpty()) {
        QCOMPARE(landed.first().toObject().value("cookie").toString(),
                 withLogin ? QString("userId=1001;passToken=pt-abc;") : QString());
        // The body kept must be that of the page reached at the end; the 302 reply before it must
        // not remain in its place.
        QCOMPARE(object->responseBody().find("/echo/landed") != std::string::npos, true);
    }
}

void TestKxHttpsRequests::freeObjectEndsTheAttempts()
{
    // Every attempt would run into its 3 s time-out: three attempts, 9 s.
    QVERIFY(m_server.addScenario({ { "path", "/echo/slow" }, { "delayMs", 4000 } }));
    const TimeoutSetting timeout { 3, 3, 2 };
    // Held as a plain pointer, because the test itself frees the object while the worker is still
    // inside a call on it.
    auto *object = static_cast<CKXObject *>(CreateObject());
    RecordingCallback callback;
    object->SetCallback(&callback);
    const std::string url = m_server.url().toStdString() + "/echo/slow";
    int rc = -1;
    QElapsedTimer timer;
    timer.start();
    // `rc` is an ordinary int written by the worker, so it may be read only after the join.
    std::thread worker([&] { rc = object->ExecuteGet(url, nullptr, timeout); });
    // Waits until the request has reached the server, so that FreeObject meets a running transfer
    // and not one that has yet to start.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.captured("/echo/slow").size(), 1, 5000);
    while (timer.elapsed() < 300)
        QTest::qWait(10);
    // The first attempt is still waiting for its answer: FreeObject ends it
    // and returns once the call has left the object, with no second attempt.
    FreeObject(object);
    const qint64 elapsed = timer.elapsed();
    worker.join();
    // An object that waited for the time-out of its first attempt would need at least 3000 ms, so
    // staying below shows that the transfer was broken off.
    QVERIFY2(elapsed < timeout.totalTimeout * 1000, qPrintable(QString::number(elapsed)));
    // 42 is libcurl's code for a transfer aborted by a callback, distinct from the 28 that a
    // time-out would give.
    QCOMPARE(rc, 42);
    QCOMPARE(m_server.captured("/echo/slow").size(), 1);
    // No callback after FreeObject began: only the start line came.
    QCOMPARE(int(callback.logs.size()), 1);
    QVERIFY(callback.records.empty());
}

QTEST_GUILESS_MAIN(TestKxHttpsRequests)
#include "tst_kxhttps_requests.moc"
