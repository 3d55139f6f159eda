// The analytics pipeline's stop at the end of a run, end to end: the driver
// program leaves through its event loop and returns from main, and the
// application base's destruction stops the pipeline. What the run left in
// its queue file must reach the school server in the next run.
#include "AnalyticsDriverRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

namespace {
// The HTTP library's time-out of an analytics upload (it has no entry of its
// own in the time-out table). The request object's quit ends an upload
// within about a second; the exit must never wait for the server.
constexpr int kUploadTimeoutMs = 10000;

QStringList fileMarks(const QString &path)
{
    QStringList marks;
    for (const QString &line : fileLines(path))
        marks << markOf(QJsonDocument::fromJson(line.toUtf8()).object());
    return marks;
}
} // namespace

class TestAnalyticsExit : public QObject, public AnalyticsServerFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void normalExitWritesTheQueueForTheNextRun();
    void exitCutsAnUploadUnderWay();
    void recordersGoOnThroughTheStop();
    void exitWithoutThePipeline();

private:
    // A second run that signs in and must deliver `expected` in this order.
    void nextRunDelivers(const TempProgramDir &dir, const QStringList &expected);
};

void TestAnalyticsExit::initTestCase()
{
    TestEnv::prepareProcess();
    QVERIFY(m_server.start(false));
}

void TestAnalyticsExit::init()
{
    resetForTest();
}

void TestAnalyticsExit::nextRunDelivers(const TempProgramDir &dir, const QStringList &expected)
{
    writeIni(dir, kSendInterval, kRetryInterval);
    DriverRun next(dir, m_configHome->path());
    QCOMPARE(next.waitFor("READY"), QString("READY 0"));
    QCOMPARE(next.command("login " + QString(kPhone) + " " + kPassword), QString("OK login 0"));
    QVERIFY(waitForEvents(expected.size(), 30000));
    QTest::qWait(5 * kSendInterval); // nothing more may come
    QCOMPARE(marksOf(serverEvents()), expected);
    QVERIFY(!QFile::exists(queueFile(0)));
    QVERIFY(next.finish());
    QCOMPARE(next.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(next.process().exitCode(), 0);
}

void TestAnalyticsExit::normalExitWritesTheQueueForTheNextRun()
{
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    QStringList expected;
    {
        // So long an interval that nothing leaves in this run; no "write".
        writeIni(dir, 600000, 600000);
        DriverRun first(dir, m_configHome->path());
        QCOMPARE(first.waitFor("READY"), QString("READY 0"));
        for (int i = 1; i <= 50; ++i) {
            const QString command = QString(i % 4 ? "anon %1" : "auth %1").arg(i);
            QCOMPARE(first.command(command), "OK " + command.section(' ', 0, 0));
            expected << QString(command).remove(' ');
        }
        QVERIFY(first.finish());
        QCOMPARE(first.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.process().exitCode(), 0);
    }
    QCOMPARE(fileMarks(queueFile(0)), expected);
    QVERIFY(serverEvents().isEmpty());
    nextRunDelivers(dir, expected);
}

void TestAnalyticsExit::exitCutsAnUploadUnderWay()
{
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    writeIni(dir, kSendInterval, kRetryInterval);
    // The first upload gets no answer for longer than its time-out.
    QVERIFY(addServerScenario(
        { { "path", "/track" }, { "times", 1 }, { "delayMs", 3 * kUploadTimeoutMs }, { "code", 500 } }));
    DriverRun first(dir, m_configHome->path());
    QCOMPARE(first.waitFor("READY"), QString("READY 0"));
    for (int i = 1; i <= 3; ++i)
        first.command(QString("anon %1").arg(i));
    QTRY_COMPARE_WITH_TIMEOUT(capturedRequests("/track").size(), 1, 10000);

    QElapsedTimer exit;
    exit.start();
    first.send("quit");
    QVERIFY(first.process().waitForFinished(3 * kUploadTimeoutMs));
    const qint64 exitMs = exit.elapsed();
    qInfo("exit with an upload under way took %lld ms", exitMs);
    QCOMPARE(first.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.process().exitCode(), 0);
    // The stop ends the upload through the request object's quit, which the
    // library sees within about a second: well inside the upload's time-out.
    QVERIFY2(exitMs < kUploadTimeoutMs / 2, qPrintable(QString("exit took %1 ms").arg(exitMs)));

    // The cut upload failed and was logged, went back to the head of the
    // queue unchanged, and the queue reached the file.
    QCOMPARE(first.countLogs("[SNTAPI]"), 1);
    QStringList answers;
    for (const auto &line : first.logs()) {
        if (line.second.startsWith("[REVAPI]"))
            answers << line.second;
    }
    QCOMPARE(answers.size(), 1);
    QVERIFY2(!answers.first().endsWith("retCode:0"), qPrintable(answers.first()));
    QCOMPARE(fileMarks(queueFile(0)), QStringList({ "anon1", "anon2", "anon3" }));
    QVERIFY(!fileLines(queueFile(0)).first().contains("RetriedTime"));
    QVERIFY(serverEvents().isEmpty());
    nextRunDelivers(dir, { "anon1", "anon2", "anon3" });
}

void TestAnalyticsExit::recordersGoOnThroughTheStop()
{
    // Recorder threads hand events in before, during and after the stop;
    // each event is either delivered or in the file, once.
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    writeIni(dir, 20, kRetryInterval);
    DriverRun run(dir, m_configHome->path());
    QCOMPARE(run.waitFor("READY"), QString("READY 0"));
    QCOMPARE(run.command("flood 4"), QString("OK flood"));
    QVERIFY(waitForEvents(3));
    QCOMPARE(run.command("stop"), QString("OK stop"));
    QTest::qWait(200);
    const QString end = run.command("flood-end");
    QVERIFY(end.startsWith("OK flood-end "));
    const int added = end.section(' ', 2).toInt();
    QVERIFY(run.finish());
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), 0);

    const QStringList delivered = marksOf(serverEvents());
    const QStringList kept = fileMarks(queueFile(0));
    QVERIFY(!delivered.isEmpty());
    QVERIFY(!kept.isEmpty());
    QCOMPARE(QSet<QString>(kept.begin(), kept.end()).size(), kept.size());
    QSet<QString> all(delivered.begin(), delivered.end());
    all.unite(QSet<QString>(kept.begin(), kept.end()));
    QCOMPARE(all.size(), added);
    // A record cut by the stop may have reached the server as well.
    QVERIFY(delivered.size() + kept.size() <= added + 1);
    // Each thread's events are numbered from 0 without a gap.
    QMap<int, int> perThread;
    for (const QString &mark : qAsConst(all))
        perThread[mark.mid(4).section('-', 0, 0).toInt()]++;
    for (auto it = perThread.cbegin(); it != perThread.cend(); ++it) {
        for (int i = 0; i < it.value(); ++i)
            QVERIFY2(all.contains(QString("anon%1-%2").arg(it.key()).arg(i)),
                     qPrintable(QString("anon%1-%2").arg(it.key()).arg(i)));
    }
}

void TestAnalyticsExit::exitWithoutThePipeline()
{
    // The application's exit stops a pipeline that was never asked for.
    TempProgramDir dir("analytics_driver");
    QVERIFY(dir.isValid());
    writeIni(dir, kSendInterval, kRetryInterval);
    DriverRun run(dir, m_configHome->path(), { "--without-analytics" });
    QVERIFY(run.process().waitForFinished(15000));
    QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process().exitCode(), 0);
    QVERIFY(!QDir(m_configHome->filePath("TovrelStudent/actiontemp")).exists());
}

int main(int argc, char **argv)
{
    // Qt's own event dispatcher instead of glib's: under the thread sanitizer
    // the wake-ups of an uninstrumented glib look unsynchronised.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    TestAnalyticsExit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_analytics_exit.moc"
