// The analytics pipeline end to end: the driver program (a small client on
// the real manager, worker and HTTP library) runs from a temporary program
// folder against the school server. config/interface.ini names the server
// and shortens the upload intervals through the [analytics] keys the worker
// reads; the queue files lie under a temporary XDG configuration folder.
#include "AnalyticsDriverRun.h"
#include "SchoolServer.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Plays the driver program against a live server and compares what the server stored, what the
// driver logged and what lies in the queue files with the commands given. A driver test writes the
// ini first, starts a DriverRun, waits for READY, issues commands and polls until the expected
// number of events has come. The server is started once and shared, while init resets state before
// each test. Tests about a restart put a second DriverRun on the same program and configuration
// folders, so the queue files carry over.
class TestAnalyticsPipeline : public QObject, public AnalyticsServerFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void deliversOnceEachInOrder();
    void failuresAreRetriedAndSlowTheTimer();
    void eventsWrittenBeforeAKillAreSentAfterRestart();
    void crashRecordIsWrittenOnTheCrashingThread();
    void signOutWritesTheQueueAndDropsTheLogin();
    void logShowsOnlyNameAndTime();
    void routesRefuseBadEvents();
};

void TestAnalyticsPipeline::initTestCase()
{
    TestEnv::prepareProcess();
    // A failure in initTestCase makes Qt Test skip all the test functions, so none of them runs
    // without a server.
    QVERIFY(m_server.start(false));
}

void TestAnalyticsPipeline::init()
{
    // Runs before every test function; the tests count server events from zero and compare whole
    // lists, so nothing may be left from the test before.
    resetForTest();
}

void TestAnalyticsPipeline::deliversOnceEachInOrder()
{
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    writeIni(dir, kSendInterval, kRetryInterval);
    DriverRun run(dir, m_configHome->path());
    QCOMPARE(run.waitFor("READY"), QString("READY 0"));

    // Before the sign-in even an event that wants the login goes without it.
    run.command("auth 1");
    // The event must have arrived before the sign-in below. Still queued at that moment, it could
    // go out with the login, and the exception made for auth1 further down would be wrong.
    QVERIFY(waitForEvents(1));
    QCOMPARE(run.command("login " + QString(kPhone) + " " + kPassword), QString("OK login 0"));
    QStringList expected { "auth1" };
    // Even numbers want the login and odd ones do not: 2 gives the command "auth 2" and the mark
    // "auth2", 3 gives "anon 3" and "anon3". With auth1 that makes nine events.
    for (int i = 2; i <= 9; ++i) {
        run.command(QString(i % 2 ? "anon %1" : "auth %1").arg(i));
        expected << QString(i % 2 ? "anon%1" : "auth%1").arg(i);
    }
    QVERIFY(waitForEvents(expected.size()));
    QTest::qWait(5 * kSendInterval); // nothing more may come

    const QJsonArray events = serverEvents();
    QStringList marks;
    for (const QJsonValue &v : events) {
        const QJsonObject stored = v.toObject();
        const QJsonObject event = stored.value("event").toObject();
        const QString mark = markOf(event);
        marks << mark;
        // RetriedTime appears from the second attempt on, so its absence shows that the first
        // attempt was the one stored.
        QVERIFY(!event.contains("RetriedTime"));
        // Both conditions are needed: auth1 carries authRequired but left before the sign-in. So
        // auth1 is expected on the nonAuthentic route with user 0, auth2 on /track/addEvent with
        // kStudentId, and anon3 on the nonAuthentic route again.
        const bool signedIn = mark != "auth1" && event.value("authRequired").toBool();
        QCOMPARE(stored.value("path").toString(),
                 QString(signedIn ? "/track/addEvent" : "/track/nonAuthentic/addEvent"));
        QCOMPARE(stored.value("userId").toInt(), signedIn ? kStudentId : 0);
        QCOMPARE(stored.value("cookie").toString().isEmpty(), !signedIn);
    }
    // Comparing the whole list catches a lost, a doubled and a reordered event alike.
    QCOMPARE(marks, expected);

    // One upload per event, every one answered with success.
    int sent = 0;
    for (const auto &line : run.logs()) {
        // Sends are counted from the driver's log as well, since an upload that the server did not
        // store would not show in its event list.
        if (line.second.startsWith("[SNTAPI]"))
            ++sent;
        if (line.second.startsWith("[REVAPI]"))
            QVERIFY2(line.second.endsWith("retCode:0"), qPrintable(line.second));
    }
    QCOMPARE(sent, expected.size());
    QVERIFY(run.finish());
}

// Lets one event fail four times, then sends three that succeed, and reads the timer's behaviour
// from the times of the log lines. The four failures should lie a retry interval apart, the later
// sends closer together.
void TestAnalyticsPipeline::failuresAreRetriedAndSlowTheTimer()
{
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    writeIni(dir, kSendInterval, kRetryInterval);
    DriverRun run(dir, m_configHome->path());
    QCOMPARE(run.waitFor("READY"), QString("READY 0"));
    QVERIFY(m_server.addScenario(
        { { "path", "/track" }, { "times", 4 }, { "code", 500 }, { "tips_message", "busy" } }));

    run.command("anon 1");
    QElapsedTimer timer;
    timer.start();
    // Ends at the fourth request or after 15 seconds; after a timeout the size check below is what
    // fails.
    while (m_server.captured("/track").size() < 4 && timer.elapsed() < 15000)
        QTest::qWait(50);
    QTest::qWait(3 * kRetryInterval); // a fifth attempt would come by now
    const QJsonArray attempts = m_server.captured("/track");
    QCOMPARE(attempts.size(), 4);
    for (int i = 0; i < attempts.size(); ++i) {
        const QJsonObject body
            = QJsonDocument::fromJson(attempts.at(i).toObject().value("body").toString().toUtf8()).object();
        QCOMPARE(markOf(body), QString("anon1"));
        // Presence is checked apart from the value because toInt gives 0 for a missing key too.
        // The four bodies should carry no RetriedTime, then 1, 2 and 3.
        QCOMPARE(body.contains("RetriedTime"), i > 0);
        if (i > 0)
            QCOMPARE(body.value("RetriedTime").toInt(), i);
    }
    QVERIFY(serverEvents().isEmpty());

    // The server answers again: one success brings back the short interval.
    run.command("anon 2");
    // The success of anon 2 has to come first, so that anon 3 and anon 4 are queued together under
    // the short interval and the gap between them can be measured.
    QVERIFY(waitForEvents(1));
    run.command("anon 3");
    run.command("anon 4");
    QVERIFY(waitForEvents(3));
    // The server stores an event before its answer reaches the driver.
    QTRY_COMPARE_WITH_TIMEOUT(run.countLogs("[REVAPI]"), 7, 5000);

    // Sends stay in log order: indexes 0 to 3 are the attempts for anon1, 4 is anon2, 5 is anon3
    // and 6 is anon4. Four failures and three successes make the seven answers awaited above.
    QList<qint64> sends;
    QStringList codes;
    for (const auto &line : run.logs()) {
        if (line.second.startsWith("[SNTAPI]"))
            sends << line.first;
        if (line.second.startsWith("[REVAPI]"))
            codes << line.second.section("retCode:", 1);
    }
    QCOMPARE(codes, QStringList({ "500", "500", "500", "500", "0", "0", "0" }));
    QCOMPARE(sends.size(), 7);
    // Only a lower bound, with a fifth of slack for timer jitter: at a retry interval of 1000 ms a
    // gap of 800 ms would still pass. A slow machine can only lengthen the gap.
    for (int i = 1; i < 4; ++i)
        QVERIFY2(sends.at(i) - sends.at(i - 1) >= kRetryInterval * 8 / 10,
                 qPrintable(QString("retry %1 after %2 ms").arg(i).arg(sends.at(i) - sends.at(i - 1))));
    // Measures anon3 to anon4, not anon2 to anon3, because the latter includes the time this test
    // spent waiting. The limit lies clearly under the lower bound used for retries, so the two
    // intervals cannot be confused.
    QVERIFY2(sends.at(6) - sends.at(5) < kRetryInterval * 6 / 10,
             qPrintable(QString("after a success: %1 ms").arg(sends.at(6) - sends.at(5))));
    QVERIFY(run.finish());
}

void TestAnalyticsPipeline::eventsWrittenBeforeAKillAreSentAfterRestart()
{
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    QStringList expected;
    {
        // So long an interval that nothing leaves before the kill.
        writeIni(dir, 600000, 600000);
        // The inner scope ends this driver object before the second one starts on the same
        // folders.
        DriverRun first(dir, m_configHome->path());
        QCOMPARE(first.waitFor("READY"), QString("READY 0"));
        for (int i = 1; i <= 6; ++i) {
            // Every third event wants the login, giving anon1, anon2, auth3, anon4, anon5, auth6.
            // All six go to the file of user 0, as nobody has signed in.
            first.command(QString(i % 3 ? "anon %1" : "auth %1").arg(i));
            expected << QString(i % 3 ? "anon%1" : "auth%1").arg(i);
        }
        first.command("write");
        // The file is polled because the kill must not come before all six records are on disk;
        // each takes one line.
        QTRY_COMPARE_WITH_TIMEOUT(fileLines(queueFile(0)).size(), 6, 10000);
        first.kill9();
        // QProcess reports an end by signal as CrashExit, so a driver that had shut down in the
        // normal way, with a chance to save, would fail here.
        QCOMPARE(first.process().exitStatus(), QProcess::CrashExit);
    }
    QVERIFY(serverEvents().isEmpty());

    // Has to be rewritten before the second start, or that run would wait ten minutes for its
    // first upload.
    writeIni(dir, kSendInterval, kRetryInterval);
    DriverRun second(dir, m_configHome->path());
    QCOMPARE(second.waitFor("READY"), QString("READY 0"));
    // No load command is given in this run: starting and signing in must be enough to bring the
    // stored events back.
    QCOMPARE(second.command("login " + QString(kPhone) + " " + kPassword), QString("OK login 0"));
    QVERIFY(waitForEvents(expected.size()));
    QTest::qWait(5 * kSendInterval);
    QCOMPARE(marksOf(serverEvents()), expected);
    // A file left behind would be sent a second time by the next run.
    QVERIFY(!QFile::exists(queueFile(0)));
    QVERIFY(second.finish());
}

void TestAnalyticsPipeline::crashRecordIsWrittenOnTheCrashingThread()
{
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    {
        writeIni(dir, 600000, 600000);
        DriverRun first(dir, m_configHome->path());
        QCOMPARE(first.waitFor("READY"), QString("READY 0"));
        first.command("anon 1");
        first.command("auth 2");
        // Both reach the analytics thread's queue before the crash.
        QTRY_COMPARE_WITH_TIMEOUT(first.countLogs("[CLIENT] Track_AddRecord"), 2, 5000);
        // Uses send and then waits for the process to end, since a crashing driver cannot be
        // relied on for a reply.
        first.send("crash 3");
        QVERIFY(first.process().waitForFinished(10000));
        QCOMPARE(first.process().exitStatus(), QProcess::CrashExit);
    }
    // No write command was given, so the two queued events and the crash record can only have been
    // written by the crash itself.
    const QStringList lines = fileLines(queueFile(0));
    QCOMPARE(lines.size(), 3);

    writeIni(dir, kSendInterval, kRetryInterval);
    DriverRun second(dir, m_configHome->path());
    QCOMPARE(second.waitFor("READY"), QString("READY 0"));
    // Nobody signs in here, so the file of user 0 is loaded on command, and auth2 goes out without
    // a login as well.
    second.command("load");
    QVERIFY(waitForEvents(3));
    QStringList marks;
    for (const QJsonValue &v : serverEvents()) {
        const QJsonObject event = v.toObject().value("event").toObject();
        marks << markOf(event);
        if (marks.last() == "crash3") {
            QCOMPARE(event.value("eventName").toString(), QString("client_crash"));
            QCOMPARE(event.value("authRequired").toBool(), false);
        }
    }
    QCOMPARE(marks, QStringList({ "anon1", "auth2", "crash3" }));
    QVERIFY(second.finish());
}

void TestAnalyticsPipeline::signOutWritesTheQueueAndDropsTheLogin()
{
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    writeIni(dir, kSendInterval, kRetryInterval);
    DriverRun run(dir, m_configHome->path());
    QCOMPARE(run.waitFor("READY"), QString("READY 0"));
    QCOMPARE(run.command("login " + QString(kPhone) + " " + kPassword), QString("OK login 0"));

    // The first upload hangs at the server, so that the next events are
    // still queued when the user signs out.
    QVERIFY(m_server.addScenario({ { "path", "/track" }, { "times", 1 }, { "delayMs", 2000 } }));
    run.command("auth 1");
    // The upload must be at the server before the next commands follow; otherwise auth1 could
    // still be queued at the sign-out and end up in the file with the others.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.captured("/track").size(), 1, 5000);
    run.command("auth 2");
    run.command("auth 3");
    run.command("signout");
    QVERIFY(waitForEvents(1));
    // Two records, not three: auth1 was already under way. They lie in the file of the user who
    // signed out, not in that of user 0, so they wait for that user.
    QTRY_COMPARE_WITH_TIMEOUT(fileLines(queueFile(kStudentId)).size(), 2, 5000);

    // Signed out: the next event goes without the old login.
    run.command("auth 4");
    QVERIFY(waitForEvents(2));
    QJsonArray events = serverEvents();
    QCOMPARE(markOf(events.at(0).toObject().value("event").toObject()), QString("auth1"));
    QCOMPARE(events.at(0).toObject().value("userId").toInt(), kStudentId);
    QCOMPARE(markOf(events.at(1).toObject().value("event").toObject()), QString("auth4"));
    QCOMPARE(events.at(1).toObject().value("path").toString(), QString("/track/nonAuthentic/addEvent"));
    QVERIFY(events.at(1).toObject().value("cookie").toString().isEmpty());

    // The next sign-in sends what the signed-out user left behind.
    QCOMPARE(run.command("login " + QString(kPhone) + " " + kPassword), QString("OK login 0"));
    // The order at the server becomes auth1, auth4, auth2, auth3, because the two stored events
    // come back only with this sign-in.
    QVERIFY(waitForEvents(4));
    events = serverEvents();
    QCOMPARE(markOf(events.at(2).toObject().value("event").toObject()), QString("auth2"));
    QCOMPARE(markOf(events.at(3).toObject().value("event").toObject()), QString("auth3"));
    QCOMPARE(events.at(3).toObject().value("userId").toInt(), kStudentId);
    QVERIFY(run.finish());
}

void TestAnalyticsPipeline::logShowsOnlyNameAndTime()
{
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    writeIni(dir, kSendInterval, kRetryInterval);
    DriverRun run(dir, m_configHome->path());
    QCOMPARE(run.waitFor("READY"), QString("READY 0"));
    const QString phone = "13912345678";
    const QString secretQuery = "passToken=5ecre7";
    run.command("signin-event " + phone);
    // The address carries a token in its query, so the checks below can tell whether any part of a
    // recorded request reaches the log.
    run.command("request-event " + m_server.url() + "/id/login/pwd?" + secretQuery);
    QVERIFY(waitForEvents(2));
    QCOMPARE(serverEvents()
                 .at(0)
                 .toObject()
                 .value("event")
                 .toObject()
                 .value("data")
                 .toObject()
                 .value("phone_number")
                 .toString(),
             phone); // the event itself is whole
    // The driver ends before its log is opened, so the file is read when nothing writes to it any
    // more.
    QVERIFY(run.finish());

    const QStringList files = QDir(dir.filePath("logs")).entryList({ "*.xlog" }, QDir::Files);
    // A mismatch leaves the function here, so first() below is never called on an empty list.
    QCOMPARE(files.size(), 1);
    QFile logFile(dir.filePath("logs/" + files.first()));
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    QVERIFY2(!log.contains(phone), qPrintable(log));
    QVERIFY2(!log.contains(secretQuery), qPrintable(log));
    QVERIFY2(!log.contains("/id/login/pwd"), qPrintable(log));
    // MultilineOption lets $ match at the end of each line, so nothing but white space may follow
    // the time. Present times in milliseconds have 13 digits, such as 1700000000000.
    const QRegularExpression added(
        "\\[CLIENT\\] Track_AddRecord: EventName:client_login EventTime:\\d{13}\\s*$",
        QRegularExpression::MultilineOption);
    QVERIFY2(added.match(log).hasMatch(), qPrintable(log));
    const QRegularExpression sent("\\[SNTAPI\\] EventName:client_login EventTime:\\d{13}\\s*$",
                                  QRegularExpression::MultilineOption);
    QVERIFY2(sent.match(log).hasMatch(), qPrintable(log));
    QVERIFY(log.contains("[REVAPI] EventName:client_login, retCode:0"));
}

void TestAnalyticsPipeline::routesRefuseBadEvents()
{
    const auto code = [](const QByteArray &reply) {
        // A reply without a code reads as 0, so the refusals below pass only when the server names
        // a code other than 0.
        return QJsonDocument::fromJson(reply).object().value("code").toInt();
    };
    QVERIFY(code(m_server.request("POST", "/track/nonAuthentic/addEvent?device=windows", "not json")) != 0);
    // Valid JSON without an eventName; the accepted request further down differs only in having
    // one.
    QVERIFY(code(m_server.request("POST", "/track/nonAuthentic/addEvent?device=windows", "{\"a\":1}")) != 0);
    // The signed-in path wants a live login.
    QVERIFY(code(m_server.request("POST", "/track/addEvent?device=windows", "{\"eventName\":\"x\"}")) != 0);
    QVERIFY(serverEvents().isEmpty());
    QCOMPARE(code(m_server.request("POST", "/track/nonAuthentic/addEvent?device=windows",
                                   "{\"eventName\":\"x\"}")),
             0);
    // The stored event proves the acceptance, which a code of 0 alone would not, and that the
    // refused requests left nothing.
    QCOMPARE(serverEvents().size(), 1);
}

// Creates a QCoreApplication, which the timers and QProcess need, and so requires no display.
QTEST_GUILESS_MAIN(TestAnalyticsPipeline)
#include "tst_analytics_pipeline.moc"
