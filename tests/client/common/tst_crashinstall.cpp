// A crash handler that cannot be installed (crash_dump is a regular file):
// the text goes to standard error, the message box "crInstall error" shows
// on the display (xdotool finds it by its title and answers it), and the
// program ends with exit code 3 before anything else runs.
#include "TestEnv.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {
// Runs xdotool; its standard output, trimmed.
QString xdotool(const QStringList &args, bool *ok = nullptr)
{
    QProcess p;
    p.start("xdotool", args);
    const bool finished = p.waitForFinished(20000);
    if (!finished)
        p.kill();
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

class TestCrashInstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void failedInstallShowsTheBoxAndEndsWith3();
};

void TestCrashInstall::initTestCase()
{
    TestEnv::prepareProcess();
    QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
    QVERIFY2(!QStandardPaths::findExecutable("xdotool").isEmpty(), "xdotool is needed");
}

void TestCrashInstall::failedInstallShowsTheBoxAndEndsWith3()
{
    TempProgramDir dir("crash_driver");
    QVERIFY(dir.isValid());
    QVERIFY(dir.writeFile("crash_dump", "a file where the report folder belongs"));

    QProcess driver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM"); // the real display
    driver.setProcessEnvironment(env);
    driver.setWorkingDirectory(dir.path());
    driver.start(dir.program(), { "segv" });
    QVERIFY(driver.waitForStarted());

    bool found = false;
    const QString window
        = xdotool({ "search", "--sync", "--onlyvisible", "--name", "^crInstall error$" }, &found);
    QVERIFY2(found && !window.isEmpty(), qPrintable(window));
    QVERIFY(driver.state() == QProcess::Running); // it waits for the answer
    bool answered = false;
    xdotool({ "windowfocus", "--sync", window.section('\n', 0, 0), "key", "Return" }, &answered);
    QVERIFY(answered);

    QVERIFY(driver.waitForFinished(20000));
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver.exitCode(), 3);
    const QString errors = QString::fromLocal8Bit(driver.readAllStandardError());
    QVERIFY2(
        errors.contains("crInstall error: cannot create the report folder " + dir.filePath("crash_dump")),
        qPrintable(errors));
    QVERIFY(!QFile::exists(dir.filePath("crash_events")));
    QVERIFY(!driver.readAllStandardOutput().contains("READY")); // nothing else of it ran
}

QTEST_GUILESS_MAIN(TestCrashInstall)
#include "tst_crashinstall.moc"
