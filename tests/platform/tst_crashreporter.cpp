// The crash layer in-process: what install puts in place and uninstall
// restores, the refused install, the alternate stack of another thread,
// and the handler-safe services (text, file, command). The crashes
// themselves are in tests/client/common/tst_crashhandler.
#include "CrashReporter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <csignal>
#include <cstring>
#include <exception>
#include <new>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// Serves as a recognisable address that uninstall has to put back.
void ownSegvHandler(int) { }
// A terminate handler must not return, hence the abort.
void ownTerminate()
{
    std::abort();
}

// With no new action given, sigaction only reports the present one and changes nothing.
struct sigaction current(int signal)
{
    struct sigaction action
    {
    };
    sigaction(signal, nullptr, &action);
    return action;
}

// An alternate stack belongs to one thread, so the answer holds for the calling thread only.
bool altStackEnabled()
{
    stack_t stack {};
    return sigaltstack(nullptr, &stack) == 0 && !(stack.ss_flags & SS_DISABLE);
}
} // namespace

class TestCrashReporter : public QObject
{
    Q_OBJECT
private slots:
    void installAndUninstall();
    void refusedInstallInstallsNothing();
    void otherThreadGetsItsStack();
    void safeText_data();
    void safeText();
    void writeFileWhole();
    void startCommandInItsSession();
};

// The test sets its own handlers first. If only defaults were in place, an uninstall that merely
// reset everything to the defaults would pass as well.
void TestCrashReporter::installAndUninstall()
{
    QTemporaryDir dir;
    struct sigaction own
    {
    };
    own.sa_handler = ownSegvHandler;
    sigaction(SIGSEGV, &own, nullptr);
    std::set_terminate(ownTerminate);
    const struct sigaction intBefore = current(SIGINT);

    crash::Settings settings { dir.filePath("deep/crash_dump").toStdString(), "Name", "1.2.3" };
    QCOMPARE(crash::install(settings), 0);
    QVERIFY(crash::isInstalled());
    QCOMPARE(QString(crash::lastError()), QString());
    QVERIFY(QFileInfo(dir.filePath("deep/crash_dump")).isDir());
    QVERIFY(altStackEnabled());
    for (int signal : { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT }) {
        const struct sigaction action = current(signal);
        QVERIFY(action.sa_flags & SA_SIGINFO);
        QVERIFY(action.sa_flags & SA_ONSTACK);
        QVERIFY(!(action.sa_flags & SA_RESETHAND)); // a second crashing thread must find the handler
    }
    // Interrupt and terminate are normal ends of the program.
    QVERIFY(current(SIGINT).sa_handler == intBefore.sa_handler);
    // Uncaught exceptions and failed allocations are caught through these two hooks, apart from
    // the signals.
    QVERIFY(std::get_terminate() != ownTerminate);
    QVERIFY(std::get_new_handler() != nullptr);

    QCOMPARE(crash::uninstall(), 0);
    QVERIFY(!crash::isInstalled());
    QVERIFY(current(SIGSEGV).sa_handler == ownSegvHandler);
    // The plain handler and the three-argument one may share storage, so the flag is checked along
    // with the address.
    QVERIFY(!(current(SIGSEGV).sa_flags & SA_SIGINFO));
    QVERIFY(current(SIGABRT).sa_handler == SIG_DFL);
    QVERIFY(std::get_terminate() == ownTerminate);
    QVERIFY(std::get_new_handler() == nullptr);
    // With nothing installed any more, a second uninstall reports 1.
    QCOMPARE(crash::uninstall(), 1);
    signal(SIGSEGV, SIG_DFL);
}

// A plain file occupies the name of the report folder, so the folder cannot be created. The signal
// handler must then be the same as before the attempt.
void TestCrashReporter::refusedInstallInstallsNothing()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("crash_dump"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const struct sigaction before = current(SIGSEGV);
    crash::Settings settings { file.fileName().toStdString(), "Name", "1.2.3" };
    QCOMPARE(crash::install(settings), 1);
    QVERIFY(!crash::isInstalled());
    QVERIFY2(QString(crash::lastError()).startsWith("cannot create the report folder " + file.fileName()),
             crash::lastError());
    QVERIFY(current(SIGSEGV).sa_handler == before.sa_handler);
    // Settings without a folder are refused too, with a message of their own.
    QCOMPARE(crash::install(crash::Settings {}), 1);
    QCOMPARE(QString(crash::lastError()), QString("no report folder given"));
}

void TestCrashReporter::otherThreadGetsItsStack()
{
    // Each variable starts with the opposite of its expected value, so one the worker fails to set
    // is noticed.
    bool before = true, after = false, twice = false;
    std::thread worker([&] {
        before = altStackEnabled();
        after = crash::prepareThread() && altStackEnabled();
        // Preparing the same thread again must also succeed.
        twice = crash::prepareThread();
    });
    worker.join();
    QVERIFY(!before);
    QVERIFY(after);
    QVERIFY(twice);
}

// The hex column shows the 64-bit two's complement: -17 is 2^64 - 17, which ends in ef. The
// smallest value has no positive counterpart in its type, so its digits cannot come from simply
// negating it.
void TestCrashReporter::safeText_data()
{
    QTest::addColumn<qlonglong>("number");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("hex");
    QTest::newRow("zero") << 0LL << "0"
                          << "0";
    QTest::newRow("small") << 42LL << "42"
                           << "2a";
    QTest::newRow("negative") << -17LL << "-17"
                              << "ffffffffffffffef";
    QTest::newRow("smallest") << qlonglong(LLONG_MIN) << "-9223372036854775808"
                              << "8000000000000000";
    QTest::newRow("largest") << qlonglong(LLONG_MAX) << "9223372036854775807"
                             << "7fffffffffffffff";
}

void TestCrashReporter::safeText()
{
    QFETCH(qlonglong, number);
    QFETCH(QString, decimal);
    QFETCH(QString, hex);
    crash::SafeText text;
    text.add("n=").addNumber(number).add(" x=").addHex(static_cast<unsigned long long>(number));
    QCOMPARE(QString(text.text()), "n=" + decimal + " x=" + hex);
    QCOMPARE(text.length(), std::strlen(text.text()));
    // What does not fit is cut off, and the text stays terminated.
    const QByteArray lot(10000, 'a');
    text.add(lot.constData());
    QVERIFY(text.length() < 10000);
    QCOMPARE(std::strlen(text.text()), text.length());
    text.clear();
    QCOMPARE(text.length(), std::size_t(0));
}

void TestCrashReporter::writeFileWhole()
{
    QTemporaryDir dir;
    const QByteArray content = "report=abc\nuser=7\n";
    QVERIFY(
        crash::writeFile(dir.path().toUtf8().constData(), "abc.note", content.constData(), content.size()));
    QFile f(dir.filePath("abc.note"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    // The listing also shows that no temporary file stays behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "abc.note" });
    // A missing folder is an error and is not created.
    QVERIFY(!crash::writeFile(dir.filePath("missing").toUtf8().constData(), "x", "x", 1));
}

void TestCrashReporter::startCommandInItsSession()
{
    QTemporaryDir dir;
    // An empty argument list means that there is no command, and starting it gives -1.
    crash::setCommand({}, std::string());
    QVERIFY(!crash::hasCommand());
    QCOMPARE(crash::startCommand(), -1);
    // The values stay single arguments; the command runs in the folder given.
    crash::setCommand({ "/bin/sh", "-c", "pwd > seen; printf '%s|' \"$@\" >> seen", "sh", "-a=b c", "-d=;e" },
                      dir.path().toStdString());
    QVERIFY(crash::hasCommand());
    const int pid = crash::startCommand();
    QVERIFY(pid > 0);
    int status = 0;
    // Works because the started command is a child of this process. It also ensures that the file
    // is complete before it is read.
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QFile seen(dir.filePath("seen"));
    QVERIFY(seen.open(QIODevice::ReadOnly));
    QCOMPARE(seen.readAll(), QDir(dir.path()).canonicalPath().toUtf8() + "\n-a=b c|-d=;e|");
    // The command is kept for the whole process, so it is cleared again for whatever runs next.
    crash::setCommand({}, std::string());
}

QTEST_GUILESS_MAIN(TestCrashReporter)
#include "tst_crashreporter.moc"
