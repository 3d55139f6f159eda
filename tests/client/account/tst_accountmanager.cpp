// The account controller against the school server with the real worker:
// automatic and manual sign-in, the registration funnel, the account events,
// the self-test page, and no secret in the log, the settings or the events.
//
// The suite runs a copy of itself from a temporary program folder, so that
// config/interface.ini (naming the school server), the settings file and the
// log are its own; XDG_CONFIG_HOME is a temporary folder. The funnel rows
// each run in a child of their own: the funnel's once-flags and the
// first-install state belong to the process.
#include "AnalyticsEvents.h"
#include "QueuedSpy.h"
#include "SchoolServer.h"
#include "SuiteLauncher.h"
#include "TestApp.h"
#include "TestEnv.h"
#include "UrlCatcher.h"
#include "XLog.h"
#include "XLogFiles.h"
#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"
#include "lobby/CAccountManager.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordUserLogin.h"

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The account that the school server accepts; it answers with user id 20001, the number the tests
// below compare with.
const char *const kPhone = "13800000001";
const char *const kPassword = "demo1234";
const char *const kSmsCode = "246810";
const char *const kChildVariable = "TST_ACCOUNTMANAGER_CHILD";
// Set in the environment of a funnel child; funnel() tells by it on which side it runs.
const char *const kFunnelVariable = "TST_ACCOUNTMANAGER_FUNNEL";
const char *const kLoginPath = "/corvale-web/un/client/login/v2";
const char *const kCheckPath = "/id/login/check";
const char *const kCourseListPath = "/corvale-web/course/info/version2/get/student/course/info/list";
const char *const kTokenPath = "/mservice/token-generator";

QString logDir()
{
    return QCoreApplication::applicationDirPath() + "/logs";
}

// Every line of the log so far; the appender is closed and opened again.
QString readLog()
{
    return XLogFiles::readAndReopen(logDir(), "tst_accountmanager");
}

QString jsonText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}
} // namespace

class TestAccountManager : public QObject
{
    Q_OBJECT

    SchoolServer m_server;
    // The controller is given the worker as a plain pointer, so it is declared after the worker
    // and destroyed before it.
    std::unique_ptr<AsyncTask> m_worker;
    std::unique_ptr<CAccountManager> m_manager;
    // What must not show up anywhere in clear. Tests add the tokens they obtain, and
    // secretsStayMasked() searches for the whole list at the end; a new test that gets a token has
    // to add it too.
    QStringList m_secrets { kPhone, kPassword, kSmsCode };
    bool m_ownTimeouts = false; // the worker runs with a test's time-out table

    QSharedPointer<ZorvanDataCenter> center() { return testApp()->center; }
    CConfigManager *settings() { return CConfigManager::GetInstance(); }

    QString storedRecord()
    {
        QString record;
        settings()->GetAccountInfo(record);
        return record;
    }

    // The events of one name the server has received, "data" of each.
    QList<QJsonObject> events(const QString &name) { return AnalyticsEvents::named(m_server, name); }

    // Waits until `count` events of that name arrived.
    QList<QJsonObject> waitEvents(const QString &name, int count)
    {
        return AnalyticsEvents::waitNamed(m_server, name, count);
    }

    void clearEvents() { AnalyticsEvents::clear(m_server); }

    // Waits until every event handed to the pipeline so far has reached the
    // server: the pipeline sends its queue in order, one event a tick, so a
    // marker put in behind them arrives last.
    bool flushEvents()
    {
        // A fresh number for each call: the marker of an earlier flush may still be on the server
        // and must not pass for this one.
        static int serial = 0;
        const QString marker = QString("flush-%1").arg(++serial);
        // The marker travels as a client_login event, so a test that counts those has to clear
        // them after a flush, as init() does.
        KXActionRecordUserLogin event;
        event.phone_number = marker;
        KXActionRecordManager::instance()->addRecord(&event);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            for (const QJsonObject &e : events("client_login")) {
                if (e.value("phone_number").toString() == marker)
                    return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

    // A worker whose host data gives `module`/`action` a time-out of
    // `seconds` (the school's time-out table, which the HTTP library reads
    // from the discovery answer); cleanup() brings back the usual one.
    void startWorkerWithTimeout(const char *module, const char *action, int seconds)
    {
        // Starts from the server's usual answer and changes one entry, so the rest of the host
        // data stays as the worker expects it.
        QJsonObject reply
            = QJsonDocument::fromJson(m_server.request("GET", "/corvale/hosts?role=student")).object();
        QJsonObject result = reply.value("result").toObject();
        QJsonObject table = result.value("timeoutConfig").toObject();
        QJsonObject entries = table.value(module).toObject();
        entries.insert(action, QJsonObject { { "setting", seconds }, { "retry", 0 } });
        // toObject() gives copies, so each changed level is put back into the one above it: the
        // entries into the table, the table into the result, the result into the reply.
        table.insert(module, entries);
        result.insert("timeoutConfig", table);
        reply.insert("result", result);
        // Has to be in place before startWorker(), whose discovery request uses up its single
        // answer.
        QVERIFY(m_server.addScenario(
            { { "path", "/corvale/hosts" }, { "times", 1 }, { "body", jsonText(reply) } }));
        startWorker();
        m_ownTimeouts = true;
    }

    QStringList paths(const QString &prefix)
    {
        QStringList out;
        for (const QJsonValue &v : m_server.captured(prefix))
            out << v.toObject().value("path").toString();
        return out;
    }

    // A sign-in made straight at the server: the reply's result, whose token
    // is live.
    QJsonObject serverSignIn()
    {
        const QJsonObject reply
            = QJsonDocument::fromJson(
                  m_server.request("POST",
                                   QString(kLoginPath) + "?phone=" + kPhone + "&password=" + kPassword))
                  .object();
        const QJsonObject result = reply.value("result").toObject();
        m_secrets << result.value("passToken").toString();
        return result;
    }

    // Signs in by password through the controller; true on code 0.
    bool signIn()
    {
        QSignalSpy answer(m_manager.get(), &CAccountManager::responseLogIn);
        m_manager->LogIn(kPhone, kPassword, "86", "中国");
        // wait() reports false when the signal came before it was called, hence the look at the
        // spy itself. The sign-in counts as unanswered when both find nothing.
        if (!answer.wait(30000) && answer.isEmpty())
            return false;
        const QString record = storedRecord();
        // The stored record holds the new token. A sign-in that left no record adds an empty text
        // here, which secretsStayMasked() removes.
        m_secrets << QJsonDocument::fromJson(record.toUtf8()).object().value("passToken").toString();
        return answer.first().at(0).toInt() == 0;
    }

    // Builds a new worker and controller and waits until the worker is ready. What was connected
    // to the old pair is gone afterwards, so spies have to be made after this call.
    void startWorker()
    {
        // The controller goes first because it was built on a pointer to the worker.
        m_manager.reset();
        m_worker.reset();
        m_worker = std::make_unique<AsyncTask>();
        m_manager = std::make_unique<CAccountManager>(nullptr, m_worker.get());
        QueuedSpy ready(m_worker.get(), &AsyncTask::responseInitTask);
        // The method is named by text, so a changed name or argument type shows at run time and
        // not when compiling: the wait below then fails.
        QMetaObject::invokeMethod(m_worker.get(), "InitTask", Qt::QueuedConnection,
                                  Q_ARG(UserType, UserType_Student), Q_ARG(QString, "tst_accountmanager/1.0"),
                                  Q_ARG(QString, "{\"device\":\"test\"}"));
        QVERIFY(ready.wait(30000));
        QVERIFY(center()->GetAppHostConfig().autoLogin);
    }

private slots:
    // The steps build on each other: the server's address goes into the ini file, which has to be
    // there before the configuration is used, and the log and the data center exist before
    // startWorker() runs, which reads the center.
    void initTestCase()
    {
        QVERIFY(m_server.start(false));
        const QByteArray ini
            = "[region]\ndomain=" + m_server.url().toUtf8() + "\n[analytics]\nsendInterval=100\n";
        QFile f(QCoreApplication::applicationDirPath() + "/config/interface.ini");
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
        f.close();
        xlog::setLevel(ClientLog::Info);
        QVERIFY(xlog::appenderOpen(logDir().toStdString(), "tst_accountmanager", std::string()));
        CGlobalLanguage::installTranslation(1);
        testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
        startWorker();
    }

    void init()
    {
        // What an earlier test handed in is still on its way, one event a
        // tick: it must not count as this test's.
        QVERIFY(flushEvents());
        QVERIFY(m_server.reset());
        // Removes the flush marker too, which would otherwise count as a client_login event of the
        // test.
        clearEvents();
    }

    // Runs after each row, failed ones included, so a shortened time-out does not reach the next
    // test. The flag limits the restart to the rows that changed the table.
    void cleanup()
    {
        if (m_ownTimeouts) {
            m_ownTimeouts = false;
            startWorker();
        }
    }

    void cleanupTestCase()
    {
        // The log is closed last, so lines written while the worker and the pipeline end can still
        // reach it.
        m_manager.reset();
        m_worker.reset();
        // Their connections closed, the server ends at once rather than
        // after its wait for idle connections.
        KXActionRecordManager::stop();
        xlog::appenderClose();
    }

    void autoSignInNeedsSwitchAndRecord_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("record");
        QTest::newRow("switch off") << false << true;
        QTest::newRow("no record") << true << false;
    }

    void autoSignInNeedsSwitchAndRecord()
    {
        QFETCH(bool, switchOn);
        QFETCH(bool, record);
        // Kept to be put back at the end, since the tests share one data center.
        const AppHostConfig host = center()->GetAppHostConfig();
        if (!switchOn)
            center()->SetAppHostConfig(R"({"code":0,"result":{"studentHost":"x","studentAutoLogin":false}})");
        if (record)
            settings()->SetAccountInfo(R"({"userId":20001,"passToken":"stale"})");
        else
            settings()->ClearAccountInfo();
        QSignalSpy answer(m_manager.get(), &CAccountManager::responseAutoLogIn);
        QSignalSpy request(m_manager.get(), &CAccountManager::signalAutoLogIn);
        m_manager->AutoLogIn();
        // At once, with empty texts, and nothing for the worker.
        QCOMPARE(answer.size(), 1);
        QCOMPARE(answer.first(), QVariantList({ -1, QString(), QString() }));
        QCOMPARE(request.size(), 0);
        // Gives a request that was sent by mistake the time to arrive before the server's list is
        // read.
        QTest::qWait(300);
        QVERIFY(paths(kCheckPath).isEmpty());
        // With the switch off the stored record survives, so a later start can still use it.
        QCOMPARE(storedRecord().isEmpty(), !record);
        center()->SetAppHostConfig(host.baseConfig);
        QVERIFY(center()->GetAppHostConfig().autoLogin);
    }

    void autoSignIn_data()
    {
        QTest::addColumn<QString>("record"); // empty: a live one
        QTest::addColumn<QJsonObject>("scenario");
        QTest::addColumn<int>("code"); // 0 < code < 94: any transfer error
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("reasonType");
        QTest::addColumn<bool>("userIdInEvent");
        QTest::newRow("0") << QString() << QJsonObject() << 0 << true << "" << true;
        // The record is not JSON, so no user id can be read from it and the event names the device
        // instead.
        QTest::newRow("-2") << "{not json" << QJsonObject() << -2 << false << "API_Login_pwd" << false;
        // The token check succeeds and the course list fails, so the record is kept and the event
        // can name the user id.
        QTest::newRow("-3") << QString() << QJsonObject { { "path", kCourseListPath }, { "code", 7 } } << -3
                            << true << "API_Login_pwd" << true;
        // Beyond the check's time-out, 2 s for the row (8 s in the usual host data).
        QTest::newRow("28") << QString() << QJsonObject { { "path", kCheckPath }, { "delayMs", 4000 } } << 28
                            << true << "API_Login_pwd_out" << false;
        // The connection breaks instead of answering, which says nothing about the token: the
        // record is kept here, while the server's refusal in the next row removes it.
        QTest::newRow("cut") << QString() << QJsonObject { { "path", kCheckPath }, { "cut", true } } << 1
                             << true << "API_Login_pwd_out" << false;
        QTest::newRow("1001") << QString() << QJsonObject { { "path", kCheckPath }, { "code", 1001 } } << 1001
                              << false << "API_Login_pwd" << false;
    }

    void autoSignIn()
    {
        QFETCH(QString, record);
        QFETCH(QJsonObject, scenario);
        QFETCH(int, code);
        QFETCH(bool, kept);
        QFETCH(QString, reasonType);
        QFETCH(bool, userIdInEvent);
        // A live token is fetched from the server itself, past the controller, so no client event
        // of a manual sign-in mixes with the row's own.
        if (record.isEmpty()) {
            const QJsonObject live = serverSignIn();
            record
                = jsonText({ { "userId", live.value("userId") }, { "passToken", live.value("passToken") } });
        }
        // Comes before the spies below, because it replaces the controller they listen to.
        if (code == 28)
            startWorkerWithTimeout("loginModule", "autoLoginVerify", 2);
        settings()->SetAccountInfo(record);
        if (!scenario.isEmpty())
            QVERIFY(m_server.addScenario(scenario));
        QSignalSpy answer(m_manager.get(), &CAccountManager::responseAutoLogIn);
        QSignalSpy state(m_manager.get(), &CAccountManager::loginStateChanged);
        QSignalSpy userId(m_manager.get(), &CAccountManager::signalUserId);
        m_manager->AutoLogIn();
        QVERIFY(answer.wait(30000));
        const int got = answer.first().at(0).toInt();
        // Which transfer error a cut connection gives is left open: the 1 in that row stands for 1
        // to 93. The time-out 28 and codes such as 1001 or -3 are compared exactly.
        if (code > 0 && code < 94 && code != 28)
            QVERIFY2(got > 0 && got < 94, qPrintable(QString::number(got)));
        else
            QCOMPARE(got, code);
        QCOMPARE(answer.first().at(2).toString(), QString());
        QCOMPARE(state.size(), code == 0 ? 1 : 0);
        if (code == 0) {
            QCOMPARE(state.first().at(0).toBool(), true);
            QCOMPARE(userId.first().at(0).toString(), QString("20001"));
        }
        // Works in both directions: the record must be unchanged when kept is true, and must
        // differ when it is false, where the next check wants it empty.
        QCOMPARE(storedRecord() == record, kept);
        if (!kept)
            QVERIFY(storedRecord().isEmpty());

        const QList<QJsonObject> logins = waitEvents("client_login", 1);
        QCOMPARE(logins.size(), 1);
        const QJsonObject event = logins.first();
        QCOMPARE(event.value("phone_number").toString(), userIdInEvent ? QString("20001") : GetDeviceId());
        QCOMPARE(event.value("success").toBool(), code == 0);
        // The event carries the code as text, "0" on success. The received code is used because
        // the cut row has no fixed one.
        QCOMPARE(event.value("fail_reason").toString(), QString::number(got));
        QCOMPARE(event.value("fail_reason_type").toString(), reasonType);
    }

    void manualSignIn_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonObject>("scenario");
        QTest::addColumn<int>("code");
        QTest::newRow("0") << kPassword << QJsonObject() << 0;
        QTest::newRow("-3") << kPassword << QJsonObject { { "path", kCourseListPath }, { "code", 7 } } << -3;
        // Beyond the sign-in's time-out, 2 s for the row (10 s in the usual host data).
        QTest::newRow("28") << kPassword << QJsonObject { { "path", kLoginPath }, { "delayMs", 4000 } } << 28;
        // This 20001 is the code of the refused password; elsewhere in this suite the same number
        // is the user id.
        QTest::newRow("wrong password") << "nope1234" << QJsonObject() << 20001;
    }

    void manualSignIn()
    {
        QFETCH(QString, password);
        QFETCH(QJsonObject, scenario);
        QFETCH(int, code);
        if (code == 28)
            startWorkerWithTimeout("loginModule", "login", 2);
        // An older record is put in place first, so the failing rows show that a manual sign-in
        // drops it even when it brings no new one.
        settings()->SetAccountInfo(R"({"userId":20001,"passToken":"earlier"})");
        if (!scenario.isEmpty())
            QVERIFY(m_server.addScenario(scenario));
        // One list for all signals shows their order across each other, which separate spies could
        // not.
        QStringList order;
        connect(m_manager.get(), &CAccountManager::signalLoginLoadingStart, this,
                [&] { order << "loading"; });
        connect(m_manager.get(), &CAccountManager::signalLogIn, this, [&] { order << "request"; });
        connect(m_manager.get(), &CAccountManager::signalServerTriggers, this, [&] { order << "triggers"; });
        connect(m_manager.get(), &CAccountManager::signalUserId, this,
                [&](QString id) { order << "user " + id; });
        connect(m_manager.get(), &CAccountManager::loginStateChanged, this,
                [&](bool in) { order << (in ? "in" : "out"); });
        connect(m_manager.get(), &CAccountManager::responseLogIn, this, [&](int c, QString, QString result) {
            order << QString("answer %1 [%2]").arg(c).arg(result);
        });
        QSignalSpy answer(m_manager.get(), &CAccountManager::responseLogIn);
        m_manager->LogIn(kPhone, password, "86", "中国", LoginWay_Password);
        QVERIFY(answer.wait(30000));
        // The lambdas refer to the local list but are bound to the test object, which outlives it.
        // Left connected, they would write to a destroyed list in a later row, and onLogOut()
        // below would add to it as well.
        disconnect(m_manager.get(), nullptr, this, nullptr);
        QCOMPARE(answer.first().at(0).toInt(), code);
        if (code == 0) {
            // The user id and the signed-in state are announced before the answer, so a receiver
            // of responseLogIn finds both in place.
            QCOMPARE(order,
                     QStringList({ "loading", "request", "triggers", "user 20001", "in", "answer 0 []" }));
            const QJsonObject record = QJsonDocument::fromJson(storedRecord().toUtf8()).object();
            QCOMPARE(record.value("userId").toInt(), 20001);
            m_secrets << record.value("passToken").toString();
            QCOMPARE(center()->GetUser()->userId, 20001);
            // The lobby's local sign-out after an invalid-sign-in notice.
            QSignalSpy state(m_manager.get(), &CAccountManager::loginStateChanged);
            // The handler is called directly, without a request: the state changes and the record
            // goes, but the server must see no logout.
            m_manager->onLogOut(0, QString(), QString());
            QCOMPARE(state.size(), 1);
            QCOMPARE(state.first().at(0).toBool(), false);
            QVERIFY(storedRecord().isEmpty());
            QTest::qWait(200);
            QVERIFY(paths("/id/logout").isEmpty());
        } else {
            // Any code other than 0 leaves no record, the course list failure -3 included. The
            // automatic sign-in differs: it keeps its record on -3.
            QVERIFY(!order.contains("in"));
            QVERIFY(storedRecord().isEmpty());
        }
        // A manual sign-in always names the device.
        const QList<QJsonObject> logins = waitEvents("client_login", 1);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first().value("phone_number").toString(), GetDeviceId());
    }

    void signOut()
    {
        QVERIFY(signIn());
        QSignalSpy state(m_manager.get(), &CAccountManager::loginStateChanged);
        QSignalSpy answer(m_manager.get(), &CAccountManager::responseLogOut);
        m_manager->LogOut();
        QVERIFY(answer.wait(30000));
        QCOMPARE(answer.first().at(0).toInt(), 0);
        QCOMPARE(answer.first().at(2).toString(), QString());
        // A complete sign-out is one state change, no stored record and no login data left in the
        // center.
        QCOMPARE(state.size(), 1);
        QVERIFY(storedRecord().isEmpty());
        QCOMPARE(center()->GetUser()->loginInfo, QString());
    }

    void registrationEvents_data()
    {
        // The code decides the types: the transfer error 5 gives the names ending in _out, the
        // server's code 1001 and the unreadable reply -5001 give the plain ones, and 0 gives an
        // empty text.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("codeType"); // client_verify
        QTest::addColumn<QString>("registerType"); // client_register
        QTest::newRow("5") << 5 << "API_Register_Phone_out"
                           << "API_ShortMessage_out";
        QTest::newRow("1001") << 1001 << "API_Register_Phone"
                              << "API_ShortMessage";
        QTest::newRow("-5001") << -5001 << "API_Register_Phone"
                               << "API_ShortMessage";
        QTest::newRow("0") << 0 << ""
                           << "";
    }

    void registrationEvents()
    {
        QFETCH(int, code);
        QFETCH(QString, codeType);
        QFETCH(QString, registerType);
        // Each row registers a number of its own: the code without its sign, filled up to four
        // digits, so -5001 gives 13900005001 and 5 gives 13900000005.
        const QString phone = QString("1390000%1").arg(qAbs(code) % 10000, 4, 10, QChar('0'));
        m_secrets << phone;
        auto scenarioFor = [code](const char *path) {
            QJsonObject s { { "path", path }, { "times", 1 } };
            // The server does not send -5001 as a code: it is what the client makes of a body that
            // is not JSON.
            if (code == -5001)
                s.insert("body", "<html>busy</html>");
            else
                s.insert("code", code);
            return s;
        };
        QSignalSpy codeAnswer(m_manager.get(), &CAccountManager::responseRegisterCode);
        QSignalSpy registerAnswer(m_manager.get(), &CAccountManager::responseRegisterPhone);
        if (code == 5) {
            // A transfer error the server cannot cause: straight to the handlers.
            m_manager->onRegisterCode(5, "proxy", QString());
            m_manager->onRegisterPhone(5, "proxy", QString());
        } else {
            if (code != 0)
                QVERIFY(m_server.addScenario(scenarioFor("/corvale-web/un/client/pwd/register/code")));
            m_manager->RegisterCode(phone, "86");
            QVERIFY(codeAnswer.wait(30000));
            // This path is the beginning of the code request's path, so its scenario is added once
            // that request has been answered and cannot be used up by it.
            if (code != 0)
                QVERIFY(m_server.addScenario(scenarioFor("/corvale-web/un/client/pwd/register")));
            m_manager->RegisterPhone(phone, "secretPw9", kSmsCode, "86", "中国");
            QVERIFY(registerAnswer.wait(30000));
        }
        QCOMPARE(codeAnswer.first().at(0).toInt(), code);
        QCOMPARE(registerAnswer.first().at(0).toInt(), code);
        for (const auto &[name, type] : { std::pair<QString, QString>("client_verify", codeType),
                                          std::pair<QString, QString>("client_register", registerType) }) {
            const QList<QJsonObject> got = waitEvents(name, 1);
            QCOMPARE(got.size(), 1);
            QCOMPARE(got.first().value("fail_reason").toString(), QString::number(code));
            QCOMPARE(got.first().value("success").toBool(), code == 0);
            QCOMPARE(got.first().value("fail_reason_type").toString(), type);
            QCOMPARE(got.first().value("phone_number").toString(), GetDeviceId());
        }
    }

    void funnel_data()
    {
        // A fraction is cut, so 0.7 counts as 0. A negative number fails to convert, 3 gives
        // neither a step nor a log line, and the text "0" is treated like a missing value because
        // it is not a number.
        QTest::addColumn<QJsonValue>("operateType"); // undefined: missing
        QTest::addColumn<QString>("expected"); // the step, a log line or nothing
        QTest::newRow("0") << QJsonValue(0) << "verificationPage_register";
        QTest::newRow("0.7") << QJsonValue(0.7) << "verificationPage_register";
        QTest::newRow("-1") << QJsonValue(-1) << "[CLIENT] RegisterRate, operateType convert failed";
        QTest::newRow("3") << QJsonValue(3) << "";
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined)
                                 << "[CLIENT] RegisterRate, no operateType";
        QTest::newRow("text") << QJsonValue("0") << "[CLIENT] RegisterRate, no operateType";
    }

    // Each row in a child of its own (see the file comment).
    void funnel()
    {
        // In the child the row runs directly; without this test the child would start children in
        // turn.
        if (qEnvironmentVariableIsSet(kFunnelVariable)) {
            funnelRun();
            return;
        }
        // A program folder, settings and server of its own.
        TempProgramDir dir("tst_accountmanager");
        QTemporaryDir config;
        QVERIFY(dir.isValid() && config.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kFunnelVariable, "1");
        // With a settings folder of its own, a row is not affected by the sign-ins of other rows,
        // which end the first-install state.
        env.insert("XDG_CONFIG_HOME", config.path());
        child.setProcessEnvironment(env);
        // The child's test output appears within this one's, so a failed check can be read there.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Qt Test takes function:row as an argument, so the child runs this one row.
        child.start(dir.program(), { QString("funnel:%1").arg(QString::fromUtf8(QTest::currentDataTag())) });
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitCode(), 0);
    }

    void selfTest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("token"); // "live": the server's
        QTest::addColumn<bool>("tokenAsked");
        QTest::addColumn<bool>("opened");
        QTest::newRow("empty") << ""
                               << "live" << false << false;
        QTest::newRow("with a query") << "https://127.0.0.1:9/pages/selftest?old=1&t=x"
                                      << "live" << true << true;
        // This address and the two after it are turned down by their scheme before a token is
        // asked for, so no one-time token is made for them.
        QTest::newRow("http") << "http://127.0.0.1:9/pages/selftest?old=1"
                              << "live" << false << false;
        QTest::newRow("file") << "file:///etc/passwd?old=1"
                              << "live" << false << false;
        QTest::newRow("custom scheme") << "tovrel-self://run?old=1"
                                       << "live" << false << false;
        QTest::newRow("empty token") << "https://127.0.0.1:9/pages/selftest"
                                     << "" << true << false;
    }

    void selfTest()
    {
        QFETCH(QString, address);
        QFETCH(QString, token);
        QFETCH(bool, tokenAsked);
        QFETCH(bool, opened);
        QVERIFY(signIn());
        UrlCatcher catcher;
        // The refused schemes go to the catcher too, so an address opened by mistake is counted
        // instead of starting another program.
        for (const char *scheme : { "https", "http", "file", "tovrel-self" })
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        // The controller takes the address from the user data in the center, so the row's address
        // is written into the data that the sign-in left there.
        QJsonObject info = QJsonDocument::fromJson(center()->GetUser()->userInfo.toUtf8()).object();
        info.insert("selfTestUrl", address);
        center()->SetUserInfo(jsonText(info));
        if (token.isEmpty())
            QVERIFY(m_server.addScenario({ { "path", kTokenPath },
                                           { "times", 1 },
                                           { "body", R"({"code":0,"result":{"token":""}})" } }));
        QueuedSpy answer(m_worker.get(), &AsyncTask::responseGetOnceTimeToken);
        m_manager->RunSelfTest();
        if (tokenAsked) {
            QVERIFY(answer.wait(30000));
            // The answer may still be on its way to the controller when the spy has it; this lets
            // the controller act before the counts are read.
            QCoreApplication::processEvents();
        } else {
            QTest::qWait(500);
        }
        QCOMPARE(paths(kTokenPath).size(), tokenAsked ? 1 : 0);
        QCOMPARE(catcher.urls.size(), opened ? 1 : 0);
        if (opened) {
            // The third argument is the result as JSON; its token is the one the opened address
            // must carry.
            const QString liveToken = QJsonDocument::fromJson(answer.first().at(2).toString().toUtf8())
                                          .object()
                                          .value("token")
                                          .toString();
            m_secrets << liveToken;
            // The old query is replaced as a whole, its own t included: old=1&t=x becomes u=20001
            // and t with the live token.
            QCOMPARE(catcher.urls.first().toString(),
                     QString("https://127.0.0.1:9/pages/selftest?u=20001&t=%1").arg(liveToken));
        }
        // The catcher is a local object, so its handlers are removed before it goes.
        for (const char *scheme : { "https", "http", "file", "tovrel-self" })
            QDesktopServices::unsetUrlHandler(scheme);
        const QString log = readLog();
        if (address.isEmpty())
            QVERIFY(log.contains("[CLIENT] selftest url is empty"));
        // The refused addresses have old=1 in their query too, so this also shows that a refusal
        // is logged without the query.
        QVERIFY(!log.contains("old=1"));
    }

    // Last: nothing above left a secret in clear.
    void secretsStayMasked()
    {
        // loginVerifyCode writes its own line too.
        m_manager->loginVerifyCode(kPhone, "86", "中国");
        QSignalSpy answer(m_manager.get(), &CAccountManager::responseVerifyCode);
        QVERIFY(answer.wait(30000));
        KXActionRecordManager::instance()->writeToLocalFile();
        QTest::qWait(500);
        QString everywhere = readLog();
        // Proves that the log was really read: an empty text would pass the search below.
        QVERIFY(everywhere.contains("[CLIENT] User ManualLogin"));
        QFile config(settings()->filePath());
        QVERIFY(config.open(QIODevice::ReadOnly));
        everywhere += QString::fromUtf8(config.readAll());
        QDirIterator files(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            if (f.open(QIODevice::ReadOnly))
                everywhere += QString::fromUtf8(f.readAll());
        }
        everywhere += QString::fromUtf8(m_server.request("GET", "/__analytics/events"));
        // An empty text is found in any string and would fail the search.
        m_secrets.removeAll(QString());
        m_secrets.removeDuplicates();
        // Three constants are there from the start, so more than 3 means that earlier tests have
        // added tokens. Run alone, this test therefore fails.
        QVERIFY(m_secrets.size() > 3);
        // The message gives the length and not the secret, so the test output stays free of it.
        for (const QString &secret : qAsConst(m_secrets))
            QVERIFY2(!everywhere.contains(secret),
                     qPrintable("a secret of " + QString::number(secret.size()) + " characters leaked"));
    }

private:
    // One funnel row in a fresh process: a first-install run.
    void funnelRun()
    {
        QFETCH(QJsonValue, operateType);
        QFETCH(QString, expected);
        // Puts the settings into the first-install state, which the sign-in further down has to
        // end.
        settings()->isFirstInstall(1);
        // Step 2 once, however many codes.
        QSignalSpy codes(m_manager.get(), &CAccountManager::responseVerifyCode);
        m_manager->loginVerifyCode(kPhone, "86", "中国");
        m_manager->loginVerifyCode(kPhone, "86", "中国");
        QTRY_COMPARE_WITH_TIMEOUT(codes.size(), 2, 30000);
        QCOMPARE(waitEvents("client_register_rate", 1).size(), 1);
        // The wait above ends with the first event; after the flush a second one would have
        // arrived as well, so the count of 1 is final.
        QVERIFY(flushEvents());
        QCOMPARE(events("client_register_rate").size(), 1);
        QCOMPARE(events("client_register_rate").first().value("type").toString(),
                 QString("verificationPageCode_get"));
        clearEvents();

        // The sign-in answer with the row's operateType and a live token.
        QJsonObject result = serverSignIn();
        // Removed first, so that the "missing" row has none even when the server's answer brings
        // one.
        result.remove("operateType");
        if (!operateType.isUndefined())
            result.insert("operateType", operateType);
        QVERIFY(m_server.addScenario({ { "path", kLoginPath },
                                       { "times", 1 },
                                       { "body", jsonText({ { "code", 0 }, { "result", result } }) } }));
        QVERIFY(signIn());
        QVERIFY(!settings()->isFirstInstall());
        const QList<QJsonObject> steps
            = waitEvents("client_register_rate", expected.startsWith("verification") ? 1 : 0);
        const QString log = readLog();
        if (expected.startsWith("verification")) {
            QCOMPARE(steps.size(), 1);
            QCOMPARE(steps.first().value("type").toString(), expected);
        } else if (!expected.isEmpty()) {
            QVERIFY(log.contains(expected));
            // The reply in the line without its secrets.
            QVERIFY(log.contains("\"userId\":20001"));
            QVERIFY(!log.contains(result.value("passToken").toString()));
        }
        // Rows that expect a step, and row 3 that expects nothing, must not write a RegisterRate
        // line.
        if (!expected.startsWith("[CLIENT]"))
            QVERIFY(!log.contains("[CLIENT] RegisterRate,"));

        // After the first sign-in no step 2, 5 or 6 any more.
        clearEvents();
        QSignalSpy registerAnswer(m_manager.get(), &CAccountManager::responseRegisterPhone);
        m_manager->loginVerifyCode(kPhone, "86", "中国");
        m_manager->RegisterCode("13900005555", "86");
        m_manager->RegisterPhone("13900005555", "secretPw9", kSmsCode, "86", "中国");
        QVERIFY(registerAnswer.wait(30000));
        QCOMPARE(registerAnswer.first().at(0).toInt(), 0);
        QVERIFY(flushEvents());
        // The registration still reports its own event; what has ended with the first sign-in is
        // the funnel event beside it.
        QCOMPARE(events("client_register").size(), 1);
        QCOMPARE(events("client_register_rate").size(), 0);
    }
};

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    int rc = 0;
    // When a copy was started, its result is in rc and this process is done; the rest runs in the
    // copy.
    if (SuiteLauncher::relaunch(argc, argv, kChildVariable, "tst_accountmanager", &rc))
        return rc;
    // QDesktopServices needs the GUI application; no window is shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built after the environment is set, since the platform is chosen in the constructor, and
    // before the test object, which is therefore destroyed first.
    TestApp app(argc, argv);
    TestAccountManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accountmanager.moc"
