// The program on an installed copy (cmake --install into a temporary folder)
// against the school server: the start records and the probes, the lobby
// after the init answer, the exit through the lobby with the report sender's
// command line, one client per user, and the crash layer's install failure.
#include "SchoolServer.h"
#include "TestEnv.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

namespace {
// Records its arguments, one a line, beside itself.
const char kCourierStandIn[]
    = "#!/bin/sh\n"
      "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/courier.args\"\n";
} // namespace

class TestAppEntry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstStart();
    void secondStartSendsNoInstallEvent();
    void secondCopyExitsAndDeadLockIsTakenOver();
    void crashLayerFailureEndsWith3();

private:
    QString path(const QString &name) const { return QDir(m_install.path()).filePath(name); }
    QProcessEnvironment environment() const;
    // The events of one name the server got.
    QJsonArray events(const QString &name);
    // Runs the driver until the lobby has sent `pings` start_ping events,
    // then exits it through the lobby; its standard output and error.
    bool runDriver(QString *output, QString *errors, int *exitCode);

    QTemporaryDir m_install;
    SchoolServer m_server;
};

void TestAppEntry::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
    QVERIFY(m_install.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(CMAKE_PROGRAM, { "--install", TOVREL_BUILD_DIR, "--prefix", m_install.path() });
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    for (const char *name : { "TovrelStudent", "faultcourier", "updater", "fonts/fonts.conf", "FuAssets" })
        QVERIFY2(QFileInfo::exists(path(name)), name);
    QVERIFY(!QFileInfo::exists(path("config/interface.ini")));

    QVERIFY(QFile::copy(QDir(TestEnv::binDir()).filePath("app_driver"), path("app_driver")));
    QVERIFY(
        QFile::setPermissions(path("app_driver"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::remove(path("faultcourier")));
    QFile courier(path("faultcourier"));
    QVERIFY(courier.open(QIODevice::WriteOnly) && courier.write(kCourierStandIn) > 0);
    courier.close();
    QVERIFY(courier.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QVERIFY(m_server.start(true));
    QDir().mkpath(path("config"));
    QFile ini(path("config/interface.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[region]\ndomain=" + m_server.httpsUrl().toUtf8() + "\n[RtcSim]\nPatternCamera=1\n");
    ini.close();
}

QProcessEnvironment TestAppEntry::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CURL_CA_BUNDLE", m_server.caFile());
    env.remove("QT_QPA_PLATFORM");
    return env;
}

QJsonArray TestAppEntry::events(const QString &name)
{
    QJsonArray out;
    const QJsonArray stored = QJsonDocument::fromJson(m_server.request("GET", "/__analytics/events")).array();
    for (const QJsonValue &v : stored) {
        // The event's own fields; its name stands beside them.
        const QJsonObject event = v.toObject().value("event").toObject();
        if (event.value("eventName").toString() == name)
            out.append(event.value("data").toObject());
    }
    return out;
}

bool TestAppEntry::runDriver(QString *output, QString *errors, int *exitCode)
{
    QFile::remove(path("exit-now"));
    QFile::remove(path("courier.args"));
    QProcess driver;
    driver.setProcessEnvironment(environment());
    driver.setWorkingDirectory(m_install.path());
    driver.start(path("app_driver"), QStringList());
    if (!driver.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // The start events and both probes (the reference host's look-up fails
    // quickly, 127.0.0.1 answers four echo requests) reach the server.
    while (timer.elapsed() < 60000 && events("start_ping").size() < 2)
        driver.waitForFinished(200);
    QFile(path("exit-now")).open(QIODevice::WriteOnly);
    const bool finished = driver.waitForFinished(60000);
    if (!finished)
        driver.kill();
    *output = QString::fromUtf8(driver.readAllStandardOutput());
    *errors = QString::fromUtf8(driver.readAllStandardError());
    *exitCode = driver.exitStatus() == QProcess::NormalExit ? driver.exitCode() : -1;
    return finished;
}

void TestAppEntry::firstStart()
{
    QVERIFY(m_server.request("POST", "/__analytics/clear").size() > 0);
    // A note that a crashed run left: its event goes out with this start.
    QVERIFY(QDir().mkpath(path("crash_events")));
    QFile note(path("crash_events/2026_report.note"));
    QVERIFY(note.open(QIODevice::WriteOnly)
            && note.write("report=2026_report\napp=Tovrel\nuser=20001\n") > 0);
    note.close();
    QString output, errors;
    int exitCode = -1;
    QVERIFY2(runDriver(&output, &errors, &exitCode), qPrintable(output + errors));
    QCOMPARE(exitCode, 0);
    // The splash until the init answer, then the lobby without it.
    // Font, name and the scaling attribute are set before the start.
    QVERIFY2(output.contains("STARTED splash=1 font=Microsoft YaHei name=TovrelStudent hidpi=0\n"),
             qPrintable(output));
    QVERIFY2(output.contains(QString::fromUtf8("LOBBY title=Tovrel少儿英语 splash=0\n")), qPrintable(output));
    QVERIFY2(!errors.contains("Cannot queue arguments"), qPrintable(errors));
    // A quiet terminal: the client's debug lines go to its log, and a
    // warning is said once.
    for (const char *debugLine : { "VdToolTipManager::createTipWindow()", "[OpenGl Enviroment]",
                                   "KXActionRecordWorker::", "CAccountManager::", "[QmlView]", "argv: " })
        QVERIFY2(!errors.contains(QLatin1String(debugLine)), qPrintable(errors));
    const QStringList errorLines = errors.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(QSet<QString>(errorLines.begin(), errorLines.end()).size(), errorLines.size());

    QCOMPARE(events("$AppStart").size(), 1);
    const QJsonArray crashes = events("client_crash");
    QCOMPARE(crashes.size(), 1);
    QCOMPARE(crashes.first().toObject().value("crash_guid").toString(), QString("2026_report"));
    QCOMPARE(crashes.first().toObject().value("crash_app_name").toString(), QString("Tovrel"));
    QCOMPARE(crashes.first().toObject().value("userId").toString(), QString("20001"));
    QVERIFY(!QFileInfo::exists(note.fileName()));
    QCOMPARE(events("first_launch_app").size(), 1);
    QCOMPARE(events("first_launch_app").first().toObject().value("success").toBool(), true);
    const QJsonArray pings = events("start_ping");
    QCOMPARE(pings.size(), 2);
    QMap<int, QJsonObject> byType;
    for (const QJsonValue &p : pings)
        byType.insert(p.toObject().value("url_type").toInt(), p.toObject());
    QCOMPARE(byType.keys(), QList<int>({ 0, 1 }));
    QCOMPARE(byType.value(0).value("url").toString(), QString("www.reference.invalid"));
    QCOMPARE(byType.value(1).value("url").toString(), QString("127.0.0.1"));
    QCOMPARE(byType.value(1).value("ping_loss").toDouble(), 0.0);

    // The report sender gets the run's six arguments.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path("courier.args")), 10000);
    QFile args(path("courier.args"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.at(0), QString("-role=TovrelStudent"));
    QCOMPARE(lines.at(1), "-host=" + m_server.httpsUrl());
    QVERIFY(lines.at(4).startsWith("-name=") && lines.at(4).endsWith("_Student"));
    // The log has the real ping of 127.0.0.1.
    QString log;
    for (const QFileInfo &f : QDir(path("logs")).entryInfoList({ "*.xlog" })) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    QVERIFY(log.contains("startDectetNetwork ping host:127.0.0.1 delay:"));
}

void TestAppEntry::secondStartSendsNoInstallEvent()
{
    QVERIFY(m_server.request("POST", "/__analytics/clear").size() > 0);
    QString output, errors;
    int exitCode = -1;
    QVERIFY2(runDriver(&output, &errors, &exitCode), qPrintable(output + errors));
    QCOMPARE(exitCode, 0);
    QCOMPARE(events("$AppStart").size(), 1);
    QCOMPARE(events("first_launch_app").size(), 0);
}

void TestAppEntry::secondCopyExitsAndDeadLockIsTakenOver()
{
    const QString lock = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath("CorvaleStudentClient.lock");
    QProcess first;
    first.setProcessEnvironment(environment());
    first.setWorkingDirectory(m_install.path());
    first.start(path("TovrelStudent"), QStringList());
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 20000);

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(path("TovrelStudent"), QStringList());
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    // It says in the log why it ended.
    QString log;
    for (const QFileInfo &f : QDir(path("logs")).entryInfoList({ "*.xlog" })) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(file.readAll());
    }
    QVERIFY2(log.contains(QString("another client holds the single-instance lock %1 (pid:%2, exe:%3)")
                              .arg(lock)
                              .arg(first.processId())
                              .arg(QFileInfo(path("TovrelStudent")).canonicalFilePath())),
             qPrintable(log.right(2000)));

    // A holder killed outright leaves its lock file; the next start takes it.
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(10000));
    QVERIFY(QFileInfo::exists(lock));
    QProcess third;
    third.setProcessEnvironment(environment());
    third.start(path("TovrelStudent"), QStringList());
    QVERIFY(third.waitForStarted());
    auto holder = [&lock] {
        QFile f(lock);
        return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
    };
    QTRY_COMPARE_WITH_TIMEOUT(holder(), third.processId(), 20000);
    QCOMPARE(third.state(), QProcess::Running);
    ::kill(pid_t(third.processId()), SIGKILL);
    QVERIFY(third.waitForFinished(10000));
    QFile::remove(lock);
}

void TestAppEntry::crashLayerFailureEndsWith3()
{
    // The report folder's place taken by a file: the crash layer cannot be
    // installed. Without a display only the text on standard error is shown.
    QFile blocker(path("crash_dump"));
    QDir(path("crash_dump")).removeRecursively();
    QVERIFY(blocker.open(QIODevice::WriteOnly) && blocker.write("a file") > 0);
    blocker.close();
    QTemporaryDir runtime;
    QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment env = environment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess client;
    client.setProcessEnvironment(env);
    client.start(path("TovrelStudent"), QStringList());
    QVERIFY(client.waitForFinished(30000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 3);
    QVERIFY(QString::fromLocal8Bit(client.readAllStandardError()).contains("crInstall error"));
    QVERIFY(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QFile::remove(path("crash_dump"));
}

QTEST_GUILESS_MAIN(TestAppEntry)
#include "tst_appentry.moc"
