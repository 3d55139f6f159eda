#include "TestApp.h"
#include "TestEnv.h"

#include "ThemeManager/ThemeManager.h"
#include "common/CGlobalLanguage.h"
#include "common/CLogWarpper.h"
#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {
// Records the working directory, then the argument count, then one argument a line. The text goes
// to args.tmp first and is renamed when complete, so the parent, which polls for args.txt, cannot
// read a half-written file.
const char kCourierScript[]
    = "#!/bin/sh\n"
      "d=$(dirname \"$0\")\n"
      "{ pwd; echo $#; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$d/args.tmp\"\n"
      "mv \"$d/args.tmp\" \"$d/args.txt\"\n";

// Child modes, run from a temporary program folder:
//   --child log            starts the log, writes a warning and an info record, stops it
//   --child upload H D     with API host H (none when empty) and DNS list D, uploads the logs
// Both print the start time, the device id, the User-Agent and the device
// information, one a line.
int runChild(int argc, char **argv)
{
    TestApp app(argc, argv);
    // A student data center: the log upload needs its host configuration.
    app.center = QSharedPointer<ZorvanDataCenter>::create(1);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    // An empty host skips the whole configuration, so the DNS list in argv[4] is then ignored too.
    if (mode == "upload" && argc >= 5 && argv[3][0]) {
        app.center->SetAppHostConfig(
            QStringLiteral(R"({"code":0,"result":{"studentHost":"%1","dnsServers":%2}})")
                .arg(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])));
    }
    const QSharedPointer<CLogWarpper> log = app.logWarpper();
    log->startLog();
    LOG_WARN("[CLIENT] child warning record");
    LOG_INFO("[CLIENT] child info record");
    // The upload branch does not call stopLog(). The tests still look for the closing record in
    // the log, so uploadLogs() has to close the log by itself.
    if (mode == "upload")
        log->uploadLogs();
    else
        log->stopLog();
    // The parent reads these by position: 0 is the start time, 1 the device id, 2 the User-Agent,
    // 3 the device information. A line break inside a value would shift the ones after it.
    QTextStream out(stdout);
    out << app.startTime() << '\n'
        << GetDeviceId() << '\n'
        << GetUserAgent() << '\n'
        << GetDeviceInfo() << '\n';
    return 0;
}

// A file that cannot be opened gives an empty string, which makes the callers' contains() checks
// fail and splits into a single empty element.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class TestAppBase : public QObject
{
    Q_OBJECT
private slots:
    void startTimeFormat();
    void servicesAndBaseOperations();
    void roles_data();
    void roles();
    void logStartSettings_data();
    void logStartSettings();
    void courierCommandLine();
    void noApiHostStartsNothing();

private:
    struct ChildRun
    {
        QStringList lines;
        QString stderrText;
    };
    bool runChildIn(const TempProgramDir &dir, const QStringList &args, ChildRun &run);
};

bool TestAppBase::runChildIn(const TempProgramDir &dir, const QStringList &args, ChildRun &run)
{
    QProcess child;
    // Deliberately not the program folder: the courier test can then tell that the courier's
    // working directory was chosen by the application and not inherited from here.
    child.setWorkingDirectory(QDir::tempPath());
    child.start(dir.program(), QStringList { "--child" } + args);
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return false;
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    run.stderrText = QString::fromUtf8(child.readAllStandardError());
    return run.lines.size() >= 4;
}

void TestAppBase::startTimeFormat()
{
    const QString start = CorvaleAppBase::instance()->startTime();
    // Four digits for the year, five groups of two, three for the milliseconds and six
    // underscores: 4 + 10 + 3 + 6 = 23.
    QCOMPARE(start.size(), 23);
    QVERIFY2(QRegularExpression("^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}$").match(start).hasMatch(),
             qPrintable(start));
    const QDateTime at = QDateTime::fromString(start, "yyyy_MM_dd_hh_mm_ss_zzz");
    QVERIFY(at.isValid());
    QVERIFY(qAbs(at.msecsTo(QDateTime::currentDateTime())) < 10 * 60 * 1000);
    // A second read must give the same text, because log names and the courier's -name argument
    // are compared with it later.
    QCOMPARE(CorvaleAppBase::instance()->startTime(), start);
}

void TestAppBase::servicesAndBaseOperations()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    QVERIFY(app);
    QVERIFY(app->globalLanguage());
    QVERIFY(app->themeManager());
    QVERIFY(app->logWarpper());
    QCOMPARE(app->logWarpper()->role(), QString("Student"));
    QVERIFY(QFile::exists(":/Qml/corvale_zh.qm")); // the base registers the resources
    // A program that overrides nothing: no data center, no upload, no crash record.
    QVERIFY(app->CorvaleAppBase::dataCenter().isNull());
    // The qualified names bypass virtual dispatch, so the base class bodies run even though the
    // object is a TestApp.
    app->CorvaleAppBase::runLogUpload();
    app->CorvaleAppBase::recordCrash("report", "TovrelStudent", "20001");
    QVERIFY(app->dataCenter()); // the override
}

void TestAppBase::roles_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("role");
    QTest::newRow("teacher") << 1 << 0 << "Teacher";
    QTest::newRow("student") << 0 << 1 << "Student";
    QTest::newRow("support") << 1 << 2 << "Support";
    QTest::newRow("record") << 1 << 3 << "Record";
    // In the last two rows setRole() gets a number it does not know: 7 leaves role 2 at "Support",
    // and -1 leaves a log constructed with 7 at the empty role.
    QTest::newRow("unknown keeps the role") << 2 << 7 << "Support";
    QTest::newRow("constructed unknown") << 7 << -1 << "";
}

void TestAppBase::roles()
{
    QFETCH(int, initial);
    QFETCH(int, next);
    QFETCH(QString, role);
    CLogWarpper log(initial);
    log.setRole(next);
    QCOMPARE(log.role(), role);
    QCOMPARE(log.logPrefix(), CorvaleAppBase::instance()->startTime() + "__" + role);
}

void TestAppBase::logStartSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("infoWritten");
    QTest::addColumn<QString>("startRecord");
    QTest::addColumn<bool>("consoleCopy");
    QTest::newRow("defaults") << QByteArray() << true << "loglevel:2, logconsole:0" << false;
    // At level 3 info records are dropped, the start record among them, so the expected text is
    // empty and goes unused.
    QTest::newRow("level 3") << QByteArray("[log]\nlevel=3\n") << false << "" << false;
    // Section and key differ in case from the row above and have spaces around the equals sign,
    // yet the value must still be found.
    QTest::newRow("console 5") << QByteArray("[LOG]\nConsole = 5\n") << true << "loglevel:2, logconsole:5"
                               << true;
}

void TestAppBase::logStartSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, infoWritten);
    QFETCH(QString, startRecord);
    QFETCH(bool, consoleCopy);
    TempProgramDir dir("tst_appbase");
    QVERIFY(dir.isValid());
    // An empty ini means no file at all, which is how the defaults row gets its settings.
    if (!ini.isEmpty())
        QVERIFY(dir.writeFile("config/interface.ini", ini));
    ChildRun run;
    QVERIFY(runChildIn(dir, { "log" }, run));
    const QString start = run.lines.at(0);

    const QStringList files = QDir(dir.filePath("logs")).entryList({ "*.xlog" }, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first().startsWith(start + "__Student"), qPrintable(files.first()));
    const QString text = readText(dir.filePath("logs/" + files.first()));
    QVERIFY(text.contains("child warning record"));
    QCOMPARE(text.contains("child info record"), infoWritten);
    // The closing record is itself an info record, so it disappears together with the others at
    // level 3.
    QCOMPARE(text.contains("close the log file,stop log"), infoWritten);
    if (infoWritten) {
        const QString expected = QString("[CLIENT] start xInfo:%1, logPath:%2, %3")
                                     .arg(run.lines.at(1), dir.filePath("logs"), startRecord);
        QVERIFY2(text.contains(expected), qPrintable(text));
    } else {
        QVERIFY(!text.contains("start xInfo"));
    }
    QCOMPARE(run.stderrText.contains("child warning record"), consoleCopy);
}

void TestAppBase::courierCommandLine()
{
    TempProgramDir dir("tst_appbase");
    QVERIFY(dir.isValid());
    QVERIFY(dir.writeFile("faultcourier", kCourierScript));
    QFile::setPermissions(dir.filePath("faultcourier"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The space and the semicolon would split or end an argument if the command line passed
    // through a shell unquoted. The host must arrive in one piece.
    const QString host = "http://127.0.0.1:9/api; next part";
    ChildRun run;
    QVERIFY(runChildIn(dir, { "upload", host, R"(["127.0.0.1","127.0.0.2"])" }, run));
    const QString start = run.lines.at(0);
    const QString deviceId = run.lines.at(1);
    const QString userAgent = run.lines.at(2);
    const QString deviceInfo = run.lines.at(3);
    QVERIFY(userAgent.contains(' ') && userAgent.contains(';'));

    // The child has already exited here, but the courier it started may still be running, so its
    // output is polled for up to ten seconds.
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(dir.filePath("args.txt")) && timer.elapsed() < 10000)
        QTest::qWait(50);
    QStringList recorded = readText(dir.filePath("args.txt")).split('\n');
    QVERIFY2(recorded.size() >= 2, "faultcourier was not started");
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QFileInfo(recorded.takeFirst()).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    QCOMPARE(recorded.takeFirst(), QString("6"));
    recorded.removeLast(); // after the final line end

    // The device id is turned into its URL-safe form for the name: "a+b/c" becomes "a-b_c". A
    // slash left in would read as a path separator.
    QString urlSafeId = deviceId;
    urlSafeId.replace('+', '-').replace('/', '_');
    const QStringList expected = {
        "-role=TovrelStudent",
        "-host=" + host,
        "-ua=" + userAgent,
        "-xdev=" + deviceInfo,
        "-name=" + urlSafeId + "_" + start + "_Student",
        "-dns=127.0.0.1,127.0.0.2",
    };
    QCOMPARE(recorded, expected);
    QVERIFY(!recorded.at(4).contains('/') && !recorded.at(4).contains('+'));

    // The log was closed before the hand-over.
    const QStringList files = QDir(dir.filePath("logs")).entryList({ "*.xlog" }, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(readText(dir.filePath("logs/" + files.first())).contains("close the log file,stop log"));
}

void TestAppBase::noApiHostStartsNothing()
{
    TempProgramDir dir("tst_appbase");
    QVERIFY(dir.isValid());
    QVERIFY(dir.writeFile("faultcourier", kCourierScript));
    QFile::setPermissions(dir.filePath("faultcourier"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ChildRun run;
    QVERIFY(runChildIn(dir, { "upload", "", "[]" }, run));
    // Absence can only be shown by waiting: a courier started just before the child ended would
    // need a moment to leave args.txt.
    QTest::qWait(1500);
    QVERIFY(!QFile::exists(dir.filePath("args.txt")));
    const QStringList files = QDir(dir.filePath("logs")).entryList({ "*.xlog" }, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(readText(dir.filePath("logs/" + files.first())).contains("close the log file,stop log"));
}

int main(int argc, char **argv)
{
    // Runs ahead of both branches, so parent and child prepare the process in the same way before
    // the application object is built.
    TestEnv::prepareProcess();
    // At least three arguments are required because runChild() reads the mode from argv[2]
    // unchecked.
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    TestApp app(argc, argv);
    app.center = QSharedPointer<ZorvanDataCenter>::create(1);
    TestAppBase test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appbase.moc"
