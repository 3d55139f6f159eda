// Every REST operation against the school server: the wire form of each call
// (method, path, query, content type, cookie, body), the multipart order on
// the raw wire, the login check before any request, the time-out entry each
// takes its attempts from, and the failure text each stores for a failed reply
// without a message. One table drives them all.
#include "KxOperationTable.h"
#include "KxTestSupport.h"
#include "RawCaptureServer.h"
#include "SchoolServer.h"

#include <QtTest>

using namespace kxHttp;

// Drives the operations listed by operationRows() through five checks, with table rows that carry
// an index into that list. signedInObject prepares the checks: it signs the demo student in,
// stores the user id and token in the shared m_context, repeats the discovery for the row's role
// and returns a new object. The returned code, the result text and the requests captured by a
// local server are then compared with the row. initTestCase has to succeed first, because it
// writes the voice file and finds the lesson start that the context passes to the calls.
class TestKxHttpsOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wireForm_data() { rowsTable(false); }
    void wireForm();
    void multipartOrder_data() { rowsTable(true); }
    void multipartOrder();
    void loginCheckedFirst_data();
    void loginCheckedFirst();
    void timeoutEntries_data() { rowsTable(false); }
    void timeoutEntries();
    void failureTexts_data() { rowsTable(false); }
    void failureTexts();

private:
    void rowsTable(bool multipartOnly);
    // A fresh sign-in of the demo student, then an object of `role` aimed at
    // the school server, with `hostData` merged into the discovered host data.
    ObjectPtr signedInObject(UserType role, const QJsonObject &hostData = QJsonObject());
    void setTestRegion(bool on);

    SchoolServer m_server;
    Discovery m_discovery;
    QTemporaryDir m_dir;
    // Shared by all rows: the voice file and lesson start are set once in initTestCase, while the
    // user id and token are replaced at each sign-in.
    OperationContext m_context;
};

namespace {
// The parts of a captured multipart request as {name: text}, a file part as
// "@<file name>".
QString capturedParts(const QJsonObject &request)
{
    QJsonObject parts;
    const QJsonObject captured = request.value("parts").toObject();
    // QJsonObject keeps its members sorted by name, so the order on the wire is lost here;
    // multipartOrder checks that on the raw bytes.
    for (auto it = captured.begin(); it != captured.end(); ++it) {
        const QJsonObject part = it.value().toObject();
        const QString filename = part.value("filename").toString();
        // A part counts as a file when it has a file name, so voice.wav becomes "@voice.wav" and
        // its content is not compared.
        parts.insert(it.key(), filename.isEmpty() ? part.value("value") : QJsonValue("@" + filename));
    }
    return QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact));
}

// Parses and writes the text again, so that spacing and member order no longer matter: {"b": "1",
// "a": "2"} becomes {"a":"2","b":"1"}, the same form capturedParts returns. Text that does not
// parse gives an empty string.
QString compactJson(const QString &text)
{
    return QString::fromUtf8(QJsonDocument::fromJson(text.toUtf8()).toJson(QJsonDocument::Compact));
}

// The part names of a raw multipart request, in wire order.
QString rawPartOrder(const QByteArray &request)
{
    QStringList names;
    // The name ends at its closing quote, so a file name that follows it on the same line does not
    // disturb the match.
    const QRegularExpression name(QStringLiteral("Content-Disposition: form-data; name=\"([^\"]+)\""));
    auto it = name.globalMatch(QString::fromUtf8(request));
    while (it.hasNext())
        names << it.next().captured(1);
    return names.join(',');
}

// The time-out entries and the operations that take their attempts from them;
// every other operation has one attempt of 10 s.
struct TimeoutUse
{
    const char *operation;
    const char *module;
    const char *action;
};
// List an operation once, since timeoutUseOf returns the first match. An operation left out of
// this table is expected to make a single attempt.
const TimeoutUse kTimeoutUses[] = {
    { "RegisterPhone", "registerModule", "register" },
    { "IdRegisterPhone", "registerModule", "register" },
    { "GetRegisterCode", "registerModule", "verifyCode" },
    { "IdGetRegisterCode", "registerModule", "verifyCode" },
    { "Login", "loginModule", "login" },
    { "GetLoginCode", "loginModule", "verifyCode" },
    { "GetResetPasswordCode", "forgetPasswordModule", "verifyCode" },
    { "CheckLogin", "loginModule", "autoLoginVerify" },
    { "CheckPhone", "loginModule", "verifyPhoneRegister" },
    { "GetServerConfig", "refreshCourseModule", "getServerConfig" },
    { "GetCoursewareResource", "downloadCourseModule", "getDownloadCoursewareInfo" },
    { "GetCourseInfo", "refreshCourseModule", "getCourseList" },
    { "GetCourseInfoList", "refreshCourseModule", "getCourseList" },
    { "GetStudentCourseList", "refreshCourseModule", "getCourseList" },
    { "GetClassroomInfo", "downloadCourseModule", "verifyClassInfo" },
    { "GetAiCoursewareInfo", "downloadCourseModule", "verifyClassInfo" },
    { "GetCoursewareCheckInfo", "downloadCourseModule", "verifyClassInfo" },
    { "GetSupportClassroomToken", "enterClassModule", "getClassInfo" },
    { "GetClassroomToken", "enterClassModule", "getClassInfo" },
    { "GetClassroomStatus", "enterClassModule", "getClassState" },
    { "UploadPreviewScore", "fileUpload", "scoreUpload" },
    { "ScoreMaterial", "fileUpload", "scoreUpload" },
    { "UploadClassScore", "fileUpload", "classScoreUpload" },
};

// The whole time-out table with 10 s everywhere; `retry` for the one entry
// named, or for every entry when none is named.
QJsonObject timeoutTableWith(const TimeoutUse *use, int retry)
{
    // Each module and action named in kTimeoutUses must also stand here; otherwise no entry would
    // receive the retries and the operation's row would count too few attempts.
    const char *entries[][2] = {
        { "loginModule", "login" },
        { "loginModule", "autoLoginVerify" },
        { "loginModule", "verifyPhoneRegister" },
        { "loginModule", "verifyCode" },
        { "registerModule", "register" },
        { "registerModule", "verifyCode" },
        { "forgetPasswordModule", "verifyCode" },
        { "refreshCourseModule", "getServerConfig" },
        { "refreshCourseModule", "getCourseList" },
        { "downloadCourseModule", "getDownloadCoursewareInfo" },
        { "downloadCourseModule", "verifyClassInfo" },
        { "enterClassModule", "getClassInfo" },
        { "enterClassModule", "getClassState" },
        { "fileUpload", "scoreUpload" },
        { "fileUpload", "logUpload" },
        { "fileUpload", "classScoreUpload" },
    };
    QJsonObject table;
    for (const auto &entry : entries) {
        // With a null `use` the retries go into all entries, so an operation that should have none
        // but reads one of them shows up by its extra attempts.
        const bool chosen
            = !use || (qstrcmp(use->module, entry[0]) == 0 && qstrcmp(use->action, entry[1]) == 0);
        // value() returns a copy, so the module is extended and then put back. Starting from what
        // is already there keeps the earlier actions, as loginModule collects four of them.
        QJsonObject module = table.value(entry[0]).toObject();
        module.insert(entry[1], QJsonObject { { "setting", 10 }, { "retry", chosen ? retry : 0 } });
        table.insert(entry[0], module);
    }
    return table;
}

const TimeoutUse *timeoutUseOf(const char *rowName)
{
    // The operation is the part of the row name before the first blank, so a row named "CheckLogin
    // teacher" would use the entry of CheckLogin. The whole word is compared, which keeps
    // GetCourseInfo apart from GetCourseInfoList.
    const QString operation = QString::fromUtf8(rowName).section(' ', 0, 0);
    for (const TimeoutUse &use : kTimeoutUses) {
        if (operation == QLatin1String(use.operation))
            return &use;
    }
    return nullptr;
}

// Numbers 4 and 5 share a text, and a number without a case gives an empty one. The texts are
// compared character by character with what the object stores, down to the kind of comma, so they
// must change together with the library's.
const char *chineseFailureText(int number)
{
    switch (number) {
    case 1:
        return "登录失败，请重试";
    case 2:
        return "注册失败，请重试";
    case 3:
        return "重设密码失败，请重试";
    case 4:
    case 5:
        return "加载课表失败，请重试";
    case 6:
        return "获取课件失败，请重试";
    case 8:
        return "课程资料加载失败,请重试";
    case 9:
        return "请求数据失败，请重试";
    case 10:
        return "请求专题课状态失败,请重试";
    case 11:
        return "请求阶段测试失败,请重试";
    default:
        return "";
    }
}

// Follows the same numbering as chineseFailureText, and failureTexts uses it for the teacher role
// only. A number added to one switch needs its case in the other.
const char *englishFailureText(int number)
{
    switch (number) {
    case 1:
        return "Login failed, please try again";
    case 2:
        return "Register failed, please try again";
    case 3:
        return "Reset password failed, please try again";
    case 4:
    case 5:
        return "Get course list failed, please try again";
    case 6:
        return "Get courseware failed, please try again";
    case 8:
        return "CourseMaterial loading failed, please try again";
    case 9:
        return "Request data failure, please try again";
    case 10:
        return "Get intensive stauts failed, please try again";
    case 11:
        return "Get stage test failed, please try again";
    default:
        return "";
    }
}
} // namespace

void TestKxHttpsOperations::initTestCase()
{
    QVERIFY(m_server.start(false));
    QVERIFY(m_dir.isValid());
    QFile voice(m_dir.filePath("voice.wav"));
    QVERIFY(voice.open(QIODevice::WriteOnly));
    // 4 + 2044 bytes make a file of 2048; closing it puts them on disk before an upload reads it.
    voice.write(QByteArray("RIFF") + QByteArray(2044, '\x01'));
    voice.close();
    m_context.voiceFile = voice.fileName().toStdString();

    // The demo lesson's start time as the server hands out its timetable.
    ObjectPtr object = signedInObject(UserType_Student);
    std::string timetable;
    // signedInObject has just filled the user id and token in m_context, which loginInfoFor takes
    // here, so the two calls cannot change places.
    QCOMPARE(object->GetStudentCourseList(loginInfoFor(UserType_Student, m_context), 1, timetable, -1, -1),
             0);
    const QJsonObject list = QJsonDocument::fromJson(QByteArray::fromStdString(timetable)).object();
    for (const QJsonValue level : list.value("level_list").toArray())
        for (const QJsonValue phase : level.toObject().value("phase_list").toArray())
            for (const QJsonValue course : phase.toObject().value("course_list").toArray())
                if (course.toObject().value("course_id").toString() == "cls-1001")
                    m_context.lessonStart
                        = static_cast<int64_t>(course.toObject().value("class_start_time").toDouble());
    // A failure in initTestCase makes Qt Test skip the test functions, so no row runs with a
    // missing lesson start.
    QVERIFY(m_context.lessonStart > 0);
}

ObjectPtr TestKxHttpsOperations::signedInObject(UserType role, const QJsonObject &hostData)
{
    // Scenarios an earlier row left unused would answer this row's sign-in.
    m_server.reset();
    // The demo account belongs to a student, so the sign-in runs under the student role whatever
    // role the row wants. The discovery for that role follows once the token is known.
    m_discovery.run(m_server.url(), UserType_Student);
    ObjectPtr student = makeObject();
    std::string login;
    if (student->Login("13800000001", "demo1234", "86", "中国", login, 101, 2) != 0)
        qWarning("the demo student cannot sign in");
    const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(login)).object();
    m_context.userId = reply.value("userId").toInt();
    m_context.token = reply.value("passToken").toString().toStdString();

    if (hostData.isEmpty())
        m_discovery.run(m_server.url(), role);
    else
        m_discovery.runWith(m_server, role, hostData);
    // Drops the requests made by the sign-in, so that a row which signs in itself finds only its
    // own request in the capture. Callers must add their scenarios after this point, or they would
    // be lost.
    m_server.reset();
    return makeObject();
}

void TestKxHttpsOperations::setTestRegion(bool on)
{
    // The discovery's override file holds the domain; the flag goes beside it.
    QFile ini(QString::fromLocal8Bit(qgetenv("KXTEST_INTERFACE_INI")));
    // A failed QVERIFY leaves only this helper; the calling test goes on, although the failure is
    // recorded.
    QVERIFY(ini.open(QIODevice::ReadWrite));
    QByteArray content = ini.readAll();
    // Any old flag is removed first, so switching on twice still leaves one line, and switching
    // off when it is absent changes nothing.
    content.replace("test=2\n", "");
    if (on)
        content.append("test=2\n");
    // Truncated before the rewrite, since a shorter text would otherwise leave the tail of the old
    // one behind.
    ini.resize(0);
    ini.write(content);
}

// Stores the position in operationRows() rather than the row itself. Skipped rows do not shift it:
// if only rows 0 and 2 were forms, the multipart table would hold 0 and 2.
void TestKxHttpsOperations::rowsTable(bool multipartOnly)
{
    QTest::addColumn<int>("index");
    const std::vector<OperationRow> &rows = operationRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!multipartOnly || rows[i].body == OperationRow::Form)
            QTest::newRow(rows[i].name) << static_cast<int>(i);
    }
}

void TestKxHttpsOperations::wireForm()
{
    QFETCH(int, index);
    const OperationRow &row = operationRows()[static_cast<size_t>(index)];
    ObjectPtr object = signedInObject(row.role);
    setTestRegion(row.testRegion);
    std::string result;
    const int code = row.call(*object, m_context, loginInfoFor(row.role, m_context), result);
    // Taken away before the first check, because a failing QCOMPARE leaves the function at once
    // and the flag would stay in the file.
    setTestRegion(false);
    QCOMPARE(code, row.code);
    // A result text is expected only from a successful call of an operation that returns one. In
    // all other cases the string must stay as empty as it was passed in.
    if (row.withResult && code == 0) {
        QVERIFY(QByteArray::fromStdString(result).endsWith('\n'));
        QVERIFY(QJsonDocument::fromJson(QByteArray::fromStdString(result)).isObject());
    } else {
        QVERIFY(result.empty());
    }

    QJsonObject request;
    int sent = 0;
    for (const QJsonValue entry : m_server.captured(QString::fromUtf8(row.path))) {
        // Only an equal path counts, so a request to /x/list2 would not be taken for one to
        // /x/list. The count must come out as 1, which rules out both a repeated and a missing
        // request.
        if (entry.toObject().value("path").toString() == QString::fromUtf8(row.path)) {
            request = entry.toObject();
            ++sent;
        }
    }
    QCOMPARE(sent, 1);
    QCOMPARE(request.value("method").toString(), QString::fromUtf8(row.method));
    QCOMPARE(request.value("query").toString(), expand(row.query, m_context));

    const QString cookie = request.value("cookie").toString();
    if (row.needsLogin) {
        // The key of the token depends on the role, though the token is the one from the student
        // sign-in. For user 20001 with token "t", a teacher row expects
        // userId=20001;serviceToken=t; with the closing semicolon.
        const char *key = row.role == UserType_Student ? "passToken"
            : row.role == UserType_Teacher             ? "serviceToken"
                                                       : "token";
        QCOMPARE(cookie,
                 QStringLiteral("userId=%1;%2=%3;")
                     .arg(m_context.userId)
                     .arg(QLatin1String(key), QString::fromStdString(m_context.token)));
    } else {
        QCOMPARE(cookie, QString());
    }

    const QString contentType = request.value("contentType").toString();
    // A form is compared by its parts, since the boundary is not known beforehand. A JSON body is
    // compared as text, so there the member order and spacing count too.
    switch (row.body) {
    case OperationRow::None:
        QCOMPARE(contentType, QString());
        QCOMPARE(request.value("body").toString(), QString());
        break;
    case OperationRow::Form:
        QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), qPrintable(contentType));
        QCOMPARE(capturedParts(request), compactJson(expand(row.content, m_context)));
        break;
    case OperationRow::Json:
        QCOMPARE(contentType, QStringLiteral("application/json"));
        QCOMPARE(request.value("body").toString(), expand(row.content, m_context));
        break;
    }
}

void TestKxHttpsOperations::multipartOrder()
{
    QFETCH(int, index);
    const OperationRow &row = operationRows()[static_cast<size_t>(index)];
    RawCaptureServer raw;
    QVERIFY(raw.start());
    const char *hostKey = row.role == UserType_Teacher ? "teacherHost"
        : row.role == UserType_Support                 ? "supportHost"
                                                       : "studentHost";
    // The changed host enters only the second discovery inside signedInObject. The sign-in
    // therefore still reaches the school server, and just the operation under test goes to the raw
    // one.
    ObjectPtr object
        = signedInObject(row.role, { { hostKey, QStringLiteral("http://127.0.0.1:%1").arg(raw.port()) } });
    std::string result;
    QCOMPARE(row.call(*object, m_context, loginInfoFor(row.role, m_context), result), 0);
    const QByteArray request = raw.lastRequest();
    QVERIFY(request.startsWith(QByteArray("POST ") + row.path));
    QCOMPARE(rawPartOrder(request), QString::fromUtf8(row.partOrder));
}

// Makes three rows per operation that needs a login: text that is not JSON gives -5001, while an
// object without the token or without the user gives -5002. The last one uses the role's own token
// key, so that the user id is the only thing absent.
void TestKxHttpsOperations::loginCheckedFirst_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("code");
    const std::vector<OperationRow> &rows = operationRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].needsLogin)
            continue;
        const QString tokenKey = rows[i].role == UserType_Student ? "passToken"
            : rows[i].role == UserType_Teacher                    ? "serviceToken"
                                                                  : "token";
        QTest::newRow(qPrintable(QString("%1 not JSON").arg(rows[i].name))) << int(i) << "userId=1" << -5001;
        QTest::newRow(qPrintable(QString("%1 no token").arg(rows[i].name)))
            << int(i) << "{\"userId\":20001}" << -5002;
        QTest::newRow(qPrintable(QString("%1 no user").arg(rows[i].name)))
            << int(i) << QString("{\"%1\":\"x\"}").arg(tokenKey) << -5002;
    }
}

void TestKxHttpsOperations::loginCheckedFirst()
{
    QFETCH(int, index);
    QFETCH(QString, login);
    QFETCH(int, code);
    const OperationRow &row = operationRows()[static_cast<size_t>(index)];
    ObjectPtr object = signedInObject(row.role);
    RecordingCallback callback;
    object->SetCallback(&callback);
    // Starts with a known text, because an empty string could not show whether a refused call had
    // cleared or written its result.
    std::string result = "untouched";
    QCOMPARE(row.call(*object, m_context, login.toStdString(), result), code);
    QCOMPARE(result, std::string("untouched"));
    QVERIFY(callback.logs.empty());
    QVERIFY(callback.records.empty());
    QCOMPARE(m_server.captured(QString::fromUtf8(row.path)).size(), 0);
}

void TestKxHttpsOperations::timeoutEntries()
{
    QFETCH(int, index);
    const OperationRow &row = operationRows()[static_cast<size_t>(index)];
    const TimeoutUse *use = timeoutUseOf(row.name);
    // The operation's own entry allows two more attempts, every other entry
    // none; an operation without an entry meets a table of retries everywhere.
    ObjectPtr object = signedInObject(row.role, { { "timeoutConfig", timeoutTableWith(use, 2) } });
    // Three failing replies cover the largest number of attempts, the first one plus two retries.
    // None is left to succeed, so the last attempt still returns 503.
    QVERIFY(m_server.addScenario({ { "path", row.path }, { "times", 3 }, { "status", 503 } }));
    std::string result;
    const int code = row.call(*object, m_context, loginInfoFor(row.role, m_context), result);
    // row.path is compared with a std::string so that the characters are compared; two plain
    // literals would compare as addresses.
    QCOMPARE(code, row.path == std::string("/id/logout") ? 0 : 503);
    int attempts = 0;
    for (const QJsonValue entry : m_server.captured(QString::fromUtf8(row.path)))
        attempts += entry.toObject().value("path").toString() == QString::fromUtf8(row.path) ? 1 : 0;
    // An operation without an entry was given two retries in all entries and must still send just
    // one request.
    QCOMPARE(attempts, use ? 3 : 1);
}

void TestKxHttpsOperations::failureTexts()
{
    QFETCH(int, index);
    const OperationRow &row = operationRows()[static_cast<size_t>(index)];
    ObjectPtr object = signedInObject(row.role);
    // A failed reply without a message; a code of its own per row, so that no
    // text is left from an earlier row.
    const int failure = 31000 + index;
    QVERIFY(m_server.addScenario({ { "path", row.path }, { "times", 1 }, { "code", failure } }));
    std::string result;
    const int code = row.call(*object, m_context, loginInfoFor(row.role, m_context), result);
    // Signing out succeeds locally whatever the server answers.
    QCOMPARE(code, row.path == std::string("/id/logout") ? 0 : failure);
    QVERIFY(result.empty());

    QString expected;
    // Without a text of its own, the operation falls back to a general message that carries the
    // code: for index 7, a student row expects one ending in code:[31007]. Teachers get English
    // and the other roles Chinese.
    if (row.failureText != 0) {
        expected = QString::fromUtf8(row.role == UserType_Teacher ? englishFailureText(row.failureText)
                                                                  : chineseFailureText(row.failureText));
    } else {
        expected = QString::fromUtf8(row.role == UserType_Teacher ? "unknown error, code:[%1]"
                                                                  : "未知错误, code:[%1]")
                       .arg(failure);
    }
    QCOMPARE(QString::fromStdString(object->GetErrorMessage(failure)), expected);
}

// Creates a QCoreApplication only, so the tests need no display. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestKxHttpsOperations)
#include "tst_kxhttps_operations.moc"
