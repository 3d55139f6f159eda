// The update loop end to end on an installed copy (cmake --install into a
// temporary folder) against the school server: the server offers the build's
// signed package under a newer version, the lobby shows the update tip, a
// click on its OK on the display starts the temporary updater, the program
// folder then holds the package's tree and the client comes back and stays up.
// The driver that signs in and shows the tip runs at the client's path.
#include "SchoolServer.h"
#include "TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString exeOf(qint64 pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// Copies a folder tree.
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}
} // namespace

class TestUpdateFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tipClickInstallsThePackageAndTheClientComesBack();
    void cleanupTestCase();

private:
    QString path(const QString &name) const { return QDir(m_install.path()).filePath(name); }
    // The pid holding the client's single-instance lock, 0 when none.
    qint64 clientLockHolder() const;
    // The temporary updater's log and the clients' lines on the single
    // instance, for a failure message.
    QString updaterLog() const;
    // Ends the processes that run a program of this test's temporary folders.
    void endOwnProcesses(int signal);

    QTemporaryDir m_install;
    QTemporaryDir m_home; // config (the temporary updater), runtime (the lock), temp (the package)
    QTemporaryDir m_data;
    QProcessEnvironment m_env;
    SchoolServer *m_server = nullptr;
};

void TestUpdateFlow::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
    QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is needed");
    const QString package = QStringLiteral(TOVREL_BUILD_DIR "/update/update.zip");
    QVERIFY2(QFileInfo::exists(package) && QFileInfo::exists(package + ".sig"),
             "run the update_package target");
    QVERIFY(m_install.isValid() && m_home.isValid() && m_data.isValid());

    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(CMAKE_PROGRAM, { "--install", TOVREL_BUILD_DIR, "--prefix", m_install.path() });
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    // The driver takes the client's place: before it installs, the updater
    // ends the client that started it (that pid, at the client's path), and a
    // program of another name would still be finishing, holding the
    // single-instance lock, when the new client starts. The package brings the
    // real client back.
    QVERIFY(QFile::remove(path("TovrelStudent")));
    QVERIFY(QFile::copy(QDir(TestEnv::binDir()).filePath("update_driver"), path("TovrelStudent")));
    QVERIFY(
        QFile::setPermissions(path("TovrelStudent"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The seed data with a newer production version whose full package is
    // the build's signed one, served under /files/update/.
    QVERIFY(copyTree(QStringLiteral(SCHOOLSERVER_DATA), m_data.path()));
    const QString served = m_data.filePath("files/update");
    QVERIFY(QDir().mkpath(served));
    QVERIFY(QFile::copy(package, served + "/full-1.0.1.zip"));
    QVERIFY(QFile::copy(package + ".sig", served + "/full-1.0.1.zip.sig"));
    QJsonObject offer;
    offer["version"] = "1.0.1";
    offer["downloadUrl"] = "{{server}}/files/update/full-1.0.1.zip";
    offer["md5"] = "";
    offer["forceUpdate"] = true;
    offer["popUps"] = true;
    offer["whatsNew"] = QString::fromUtf8("更稳定的课堂");
    QJsonObject versions;
    versions["production"] = offer;
    versions["test"] = offer;
    QFile versionFile(m_data.filePath("course/version.json"));
    QVERIFY(versionFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    versionFile.write(QJsonDocument(versions).toJson());
    versionFile.close();

    m_server = new SchoolServer(m_data.path());
    m_server->setFilesDir(m_data.filePath("files"));
    QVERIFY(m_server->start(true));
    QDir().mkpath(path("config"));
    QFile ini(path("config/interface.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The updater's analytics go to the school server too.
    ini.write("[region]\ndomain=" + m_server->httpsUrl().toUtf8() + "\n[RtcSim]\nPatternCamera=1\n"
              + "[updater]\nanalytics_host=" + m_server->httpsUrl().toUtf8() + "\n");
    ini.close();

    for (const char *dir : { "config", "runtime", "temp" })
        QVERIFY(QDir().mkpath(m_home.filePath(dir)));
    QVERIFY(QFile::setPermissions(m_home.filePath("runtime"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("CURL_CA_BUNDLE", m_server->caFile());
    m_env.insert("XDG_CONFIG_HOME", m_home.filePath("config"));
    m_env.insert("XDG_RUNTIME_DIR", m_home.filePath("runtime"));
    m_env.insert("TMPDIR", m_home.filePath("temp"));
    m_env.remove("QT_QPA_PLATFORM");
}

qint64 TestUpdateFlow::clientLockHolder() const
{
    const QByteArray line
        = readAll(m_home.filePath("runtime/CorvaleStudentClient.lock")).split('\n').value(0);
    return line.trimmed().toLongLong();
}

QString TestUpdateFlow::updaterLog() const
{
    QString text;
    QDirIterator it(m_home.filePath("config"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.contains("/updaterTemp/logs/"))
            text += file + ":\n" + QString::fromUtf8(readAll(file)) + '\n';
    }
    for (const QFileInfo &log : QDir(path("logs")).entryInfoList({ "*.xlog" })) {
        for (const QByteArray &line : readAll(log.filePath()).split('\n')) {
            if (line.contains("single-instance"))
                text += log.fileName() + ": " + QString::fromUtf8(line) + '\n';
        }
    }
    return text;
}

void TestUpdateFlow::endOwnProcesses(int signal)
{
    const QStringList roots { m_install.path() + '/', m_home.path() + '/' };
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == ::getpid())
            continue;
        const QString exe = exeOf(pid);
        for (const QString &root : roots) {
            if (exe.startsWith(root))
                ::kill(pid_t(pid), signal);
        }
    }
}

void TestUpdateFlow::tipClickInstallsThePackageAndTheClientComesBack()
{
    QProcess driver;
    driver.setProcessEnvironment(m_env);
    driver.setWorkingDirectory(m_install.path());
    driver.start(path("TovrelStudent"), QStringList());
    QVERIFY(driver.waitForStarted(10000));
    const qint64 driverPid = driver.processId();

    // The lobby, the sign-in and the version answer, then the tip.
    QString output;
    QRegularExpressionMatch tip;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 90000 && driver.state() == QProcess::Running) {
        driver.waitForReadyRead(200);
        output += QString::fromUtf8(driver.readAllStandardOutput());
        tip = QRegularExpression("TIP (\\d+) (\\d+)").match(output);
        if (tip.hasMatch())
            break;
    }
    QVERIFY2(tip.hasMatch(), qPrintable(output + driver.readAllStandardError()));

    QProcess click;
    click.start("xdotool", { "mousemove", "--sync", tip.captured(1), tip.captured(2), "click", "1" });
    QVERIFY(click.waitForFinished(10000));
    QCOMPARE(click.exitCode(), 0);
    // The driver quits for the updater, or the updater ends it while it
    // still finishes, as it does the client.
    QVERIFY2(driver.waitForFinished(60000), qPrintable(QString::fromUtf8(driver.readAllStandardError())));
    if (driver.exitStatus() == QProcess::NormalExit)
        QCOMPARE(driver.exitCode(), 0);
    // The updater was copied into the temporary folder under the configuration.
    QDirIterator copies(m_home.filePath("config"), { "updater" }, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(copies.hasNext() && copies.next().endsWith("/updaterTemp/updater"));

    // The updater installs and starts the client from the program folder.
    const QString client = QFileInfo(path("TovrelStudent")).canonicalFilePath();
    auto clientBack = [&] {
        const qint64 holder = clientLockHolder();
        return holder > 0 && holder != driverPid && exeOf(holder) == client;
    };
    for (timer.restart(); timer.elapsed() < 120000 && !clientBack();)
        QTest::qWait(250);
    QVERIFY2(clientBack(), qPrintable(updaterLog()));
    const qint64 pid = clientLockHolder();

    // The program folder holds the package's tree, file for file.
    const QString stage = QStringLiteral(TOVREL_BUILD_DIR "/update/stage");
    int files = 0;
    QDirIterator it(stage, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(stage).relativeFilePath(file);
        QVERIFY2(readAll(path(relative)) == readAll(file), qPrintable(relative));
        ++files;
    }
    QVERIFY(files > 10);
    QVERIFY(!QFileInfo::exists(path("backup")));
    // The machine's own settings, which no package holds, stay.
    QVERIFY(readAll(path("config/interface.ini")).contains(m_server->httpsUrl().toUtf8()));

    // It stays up, and no updater holds its lock any more.
    QTest::qWait(8000);
    QCOMPARE(clientLockHolder(), pid);
    QCOMPARE(exeOf(pid), client);
    QDirIterator locks(m_home.filePath("config"), { "updater.lock" }, QDir::Files,
                       QDirIterator::Subdirectories);
    while (locks.hasNext()) {
        QLockFile lock(locks.next());
        qint64 holder = 0;
        QString host, app;
        if (lock.getLockInfo(&holder, &host, &app))
            QVERIFY2(exeOf(holder).isEmpty() || !exeOf(holder).endsWith("/updater"),
                     "the updater still runs");
    }

    // End the client the updater started, a process of this test's folder.
    QVERIFY(::kill(pid_t(pid), SIGTERM) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(exeOf(pid) != client, 20000);
}

void TestUpdateFlow::cleanupTestCase()
{
    // Whatever of this test's folders still runs after a failure.
    endOwnProcesses(SIGTERM);
    QTest::qWait(500);
    endOwnProcesses(SIGKILL);
    delete m_server;
    m_server = nullptr;
}

QTEST_GUILESS_MAIN(TestUpdateFlow)
#include "tst_updateflow.moc"
