// Crash capture: the crash driver crashes in each way from a temporary
// program folder with a stand-in faultcourier (a script that records its
// arguments and the report it finds); the next start records the note.
// In-process: the stage answers and the name and version rule.
#include "TestEnv.h"

#include "common/CrashHandler.h"
#include "common/FileVersionInfo.h"

#include "CrashReporter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {
// Each run names its files by its process ID, so a second start shows up as a second .args file.
// Files are written as .part and then renamed, so whoever polls for the final name finds complete
// content. The report comes last: once it exists, the arguments do too. It is created even if no
// crash report was found, only empty then. The crash_dump path is relative, so the script depends
// on the working directory it is started in.
const char kCourier[] = R"(#!/bin/sh
# Stand-in report sender: its arguments and the report it finds.
runs="$(dirname "$0")/courier-runs"
mkdir -p "$runs"
printf '%s\n' "$@" > "$runs/$$.args.part" && mv "$runs/$$.args.part" "$runs/$$.args"
cat crash_dump/*.crash/report.txt > "$runs/$$.report.part" 2>/dev/null
mv "$runs/$$.report.part" "$runs/$$.report"
)";

// An unreadable file gives empty bytes, just like an empty one; the tests notice it because the
// text they look for is absent.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The initial values are also what a run that timed out returns. The crash tests then fail on the
// status, while a run expected to end normally must be judged by its output as well.
struct Run
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QByteArray out;
};

// Starts the driver and blocks until it has ended. Passing the same folder and configuration home
// again lets a later run see what an earlier one left behind.
Run runDriver(const TempProgramDir &dir, const QString &configHome, const QStringList &args)
{
    QProcess process;
    dir.start(process, configHome, args);
    Run run;
    if (!process.waitForFinished(60000)) {
        // After the kill, the second wait lets the process really end before its QProcess object
        // is destroyed.
        process.kill();
        process.waitForFinished();
        return run;
    }
    // For a process ended by a signal, QProcess on Unix gives the signal number as the exit code,
    // which is what the crash tests compare.
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.out = process.readAllStandardOutput();
    return run;
}

// A program folder with the driver, the stand-in sender and an override
// file that keeps analytics from uploading.
std::unique_ptr<TempProgramDir> programDir()
{
    // Answers null when any part of the setup fails, so a test must check the pointer before using
    // it. The caller owns the folder object and keeps it for as long as it reads files from there.
    auto dir = std::make_unique<TempProgramDir>("crash_driver");
    if (!dir->isValid() || !dir->writeFile("faultcourier", kCourier)
        || !dir->writeFile("config/interface.ini",
                           "[region]\ndomain=http://127.0.0.1:9\n[analytics]\nsendInterval=600000\n"))
        return nullptr;
    // The script needs the execute permission to be started as a program; the written file cannot
    // be relied on to have it.
    QFile::setPermissions(dir->filePath("faultcourier"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

// A folder that does not exist gives an empty list, so "no notes" holds whether the folder is
// empty or was never made. Names starting with a dot are not listed.
QStringList entries(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({ pattern }, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// Waits for the stand-in's runs to finish (it is not waited for by the crash).
QStringList courierRuns(const TempProgramDir &dir, bool expectOne)
{
    // Polls for a finished report for up to 15 seconds, then returns the names of the argument
    // files, one per run. When no run is expected, the polling is skipped and only the short pause
    // below gives an unwanted start time to show.
    QElapsedTimer timer;
    timer.start();
    const QString runs = dir.filePath("courier-runs");
    while (expectOne && entries(runs, "*.report").isEmpty() && timer.elapsed() < 15000)
        QTest::qWait(50);
    QTest::qWait(300); // a second start would show by now
    return entries(runs, "*.args");
}
} // namespace

// The real crashes happen in a child process, since a crash would take the test program down with
// it. Only the callback and the naming rule are called directly.
class TestCrashHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stageAnswers_data();
    void stageAnswers();
    void namesAndVersion_data();
    void namesAndVersion();
    void crashes_data();
    void crashes();
    void withoutHostOrApplication_data();
    void withoutHostOrApplication();
    void secondCrashingThreadWaits();
};

void TestCrashHandler::initTestCase()
{
    TestEnv::prepareProcess();
    // The crash tests look for function names with file and line in the helper's output. A failure
    // here keeps Qt Test from running the other slots, so a missing tool gives one clear message
    // instead of many failures.
    QVERIFY2(!QStandardPaths::findExecutable("eu-stack").isEmpty(), "elfutils' eu-stack is needed");
}

void TestCrashHandler::stageAnswers_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("answer");
    // Stage 20 is the only one in the table answered with 1; its neighbours 19 and 21 are there to
    // show that the match is exact.
    for (int stage : { 0, 1, 10, 15, 19, 21, 30 })
        QTest::addRow("stage %d", stage) << stage << 2;
    QTest::newRow("finish") << 20 << 1;
}

void TestCrashHandler::stageAnswers()
{
    QFETCH(int, stage);
    QFETCH(int, answer);
    // With a context that asks for nothing: no command, no note, no folder.
    struct
    {
        // The struct is local and unnamed, so the callback can only receive it as an untyped
        // pointer. No compiler check ties the field order and array sizes to what the callback
        // reads; a change on one side must be repeated here.
        bool upload = false;
        char appName[256] = {};
        char notesFolder[4096] = {};
    } context;
    const crash::StageInfo info { stage, SIGSEGV, "0000", "/nonexistent/0000.crash" };
    QCOMPARE(CrashHandlerCallback(&info, &context), answer);
    // Without a context the answer must be the same, so the answer depends on the stage alone.
    QCOMPARE(CrashHandlerCallback(&info, nullptr), answer);
    QVERIFY(!QFile::exists(CrashHandlerNotesFolder()));
}

void TestCrashHandler::namesAndVersion_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("hasBlock");
    QTest::addColumn<QString>("appName");
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<QString>("rawName");
    // The two halves of the Translation value, 0804 and 04b0, joined together form the key
    // 080404b0 under which the string entries are stored.
    const QByteArray head = "\n#TOVREL:VERSIONINFO:BEGIN#\n\\VarFileInfo\\Translation=0804 04b0\n";
    const QByteArray end = "#TOVREL:VERSIONINFO:END#\n";
    QTest::newRow("named") << head
            + "\\StringFileInfo\\080404b0\\InternalName=TovrelStudent\n"
              "\\StringFileInfo\\080404b0\\ProductVersion=2.3.4.5\n"
            + end << true << "TovrelStudent"
                           << "2.3.4.5"
                           << "TovrelStudent";
    // This block has an empty name and no version line. The application name and version then come
    // from defaults, while the raw name stays as stored, so a caller can still tell a default from
    // a real name.
    QTest::newRow("empty name") << head + "\\StringFileInfo\\080404b0\\InternalName=\n" + end << true
                                << "Tovrel"
                                << "1.0.0"
                                << "";
    // Without a block no defaults apply: all three texts stay empty and the flag is false.
    QTest::newRow("no block") << QByteArray("just bytes\n") << false << ""
                              << ""
                              << "";
}

void TestCrashHandler::namesAndVersion()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, hasBlock);
    QFETCH(QString, appName);
    QFETCH(QString, appVersion);
    QFETCH(QString, rawName);
    QTemporaryDir dir;
    const QString path = dir.filePath("program");
    QFile f(path);
    // The 64 leading bytes keep the block away from the start of the file, so it has to be
    // searched for, as in a real program file.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(64, '\x7f') + content) > 0);
    // Closing writes out the buffer; the version reader opens the file by its path and could
    // otherwise see it incomplete.
    f.close();
    const std::unique_ptr<CommonAPI::CFileVersionInfo> info(
        CommonAPI::CFileVersionInfo::Create(path.toStdWString()));
    const CrashHandlerNames names = CrashHandlerNamesFrom(info.get());
    QCOMPARE(names.hasBlock, hasBlock);
    QCOMPARE(names.appName, appName);
    QCOMPARE(names.appVersion, appVersion);
    QCOMPARE(names.rawName, rawName);
}

void TestCrashHandler::crashes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("helperExit");
    QTest::newRow("segv") << "segv" << int(SIGSEGV) << "segvInNamedFunction"
                          << "" << 0;
    QTest::newRow("abort") << "abort" << int(SIGABRT) << "abortInNamedFunction"
                           << "" << 0;
    // An uncaught exception and a failed allocation both end in SIGABRT, just like a plain abort.
    // The reason line is what tells them apart, so these rows demand one.
    QTest::newRow("exception") << "exception" << int(SIGABRT) << "throwInNamedFunction"
                               << "uncaught exception of type std::runtime_error: nobody catches this" << 0;
    QTest::newRow("allocation") << "alloc" << int(SIGABRT) << "allocateInNamedFunction"
                                << "failed allocation (operator new)" << 0;
    // eu-stack shows 256 frames of the deep thread and ends with 1 to say so.
    QTest::newRow("overflow") << "overflow" << int(SIGSEGV) << "overflowInNamedFunction"
                              << "" << 1;
}

void TestCrashHandler::crashes()
{
    QFETCH(QString, how);
    QFETCH(int, signal);
    QFETCH(QString, function);
    QFETCH(QString, reason);
    QFETCH(int, helperExit);
    const auto dir = programDir();
    QVERIFY(dir);
    QTemporaryDir configHome;

    const Run run = runDriver(*dir, configHome.path(), { how });
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.exitCode, signal);

    // One report, named by its folder up to the first dot.
    const QStringList reports = entries(dir->filePath("crash_dump"), "*");
    // Matching every entry, not only *.crash, makes a stray file beside the report fail the test
    // too.
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports.first().endsWith(".crash"));
    const QString id = reports.first().section('.', 0, 0);
    // The form of a random (version 4) UUID in lower case: the third group starts with 4, the
    // fourth with 8, 9, a or b.
    QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                 .match(id)
                 .hasMatch(),
             qPrintable(id));
    const QString report
        = QString::fromUtf8(readFile(dir->filePath("crash_dump/" + reports.first() + "/report.txt")));
    QVERIFY(report.contains("id: " + id + "\n"));
    QVERIFY(report.contains("name: TovrelStudent\n"));
    // The text up to the bracket is included so that the number is compared whole; signal 1 would
    // not match a line with 11.
    QVERIFY(report.contains(QString("signal: %1 (").arg(signal)));
    if (!reason.isEmpty())
        QVERIFY2(report.contains("reason: " + reason + "\n"), qPrintable(report.left(800)));
    QVERIFY(report.contains("--- frames of the crashing thread\n"));
    QVERIFY(report.contains("--- memory map\n"));
    // The helper's part: the function with its file and line.
    const QString helper = report.section("--- all threads\n", 1).section("--- end of report\n", 0, 0);
    // The exit line must be the last thing before the end marker, which shows that the helper's
    // output was taken in full before the report was closed.
    QVERIFY2(helper.endsWith(QString("helper: exit %1\n").arg(helperExit)), qPrintable(helper.right(400)));
    // The function's name must stand in one line and the driver's source file with a line number
    // at the start of the next, so a frame that has a name but no source position does not pass.
    QVERIFY2(
        QRegularExpression(function + "[^\\n]*\\n\\s*\\S*crash_driver\\.cpp:\\d+").match(helper).hasMatch(),
        qPrintable(helper.left(3000)));
    // The stages in order, each once, the last the finish.
    const QRegularExpression stageLine("^stage (\\d+): answer (\\d+)$", QRegularExpression::MultilineOption);
    QStringList stages;
    // Collects each stage line in report order, so "stage 10: answer 2" becomes "10=2". Comparing
    // the whole list catches a missing, repeated or swapped stage.
    for (auto it = stageLine.globalMatch(report); it.hasNext();) {
        const auto m = it.next();
        stages << m.captured(1) + "=" + m.captured(2);
    }
    QCOMPARE(stages, QStringList({ "10=2", "20=1" }));

    // The stand-in ran once with the prepared arguments, after the report
    // was complete.
    const QStringList runs = courierRuns(*dir, true);
    QCOMPARE(runs.size(), 1);
    // The script writes one argument per line; skipping empty parts drops the piece after the last
    // newline. An empty argument would vanish as well and show up in the count below.
    const QStringList args = QString::fromUtf8(readFile(dir->filePath("courier-runs/" + runs.first())))
                                 .split('\n', Qt::SkipEmptyParts);
    // The count comes first because at() must not be called with an index beyond the list.
    QCOMPARE(args.size(), 6);
    QCOMPARE(args.at(0), QString("-role=TovrelStudent"));
    QCOMPARE(args.at(1), QString("-host=https://api.example.test"));
    QVERIFY(args.at(2).startsWith("-ua="));
    QVERIFY(args.at(3).startsWith("-xdev="));
    QVERIFY(args.at(4).startsWith("-name=") && args.at(4).endsWith("_Student"));
    QCOMPARE(args.at(5), QString("-dns=127.0.0.1,127.0.0.2"));
    // Swapping the ending picks the report copy of the same run, as both files share the process
    // ID: 123.args goes with 123.report. The end marker in that copy proves the report was
    // finished when the sender read it.
    const QString seen = QString::fromUtf8(
        readFile(dir->filePath("courier-runs/" + QString(runs.first()).replace(".args", ".report"))));
    QVERIFY2(seen.contains("--- end of report\n"), qPrintable(seen.right(300)));

    // One note.
    const QString notes = dir->filePath("crash_events");
    // The note carries the report's ID as its name and in its text; this is the link the next
    // start uses to record the right crash.
    QCOMPARE(entries(notes, "*"), QStringList { id + ".note" });
    QCOMPARE(readFile(notes + "/" + id + ".note"),
             QByteArray("report=" + id.toUtf8() + "\napp=TovrelStudent\nuser=20001\n"));

    // The next start records it once and removes the note.
    const Run next = runDriver(*dir, configHome.path(), { "next" });
    // A normal exit is also what a timed-out run reports, so the text in the output is the real
    // proof that the driver got through.
    QCOMPARE(next.status, QProcess::NormalExit);
    QVERIFY2(next.out.contains("RECORDED 1"), next.out.constData());
    QVERIFY(entries(notes, "*").isEmpty());
    const QList<QByteArray> lines
        = readFile(configHome.filePath("crash_driver/actiontemp/actionrecord_0.dat")).split('\n');
    QList<QJsonObject> crashes;
    // The file holds one JSON object per line. Other events, and the empty piece after the last
    // newline, do not carry the event name and are passed over.
    for (const QByteArray &line : lines) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record.value("eventName").toString() == "client_crash")
            crashes << record;
    }
    QCOMPARE(crashes.size(), 1);
    const QJsonObject data = crashes.first().value("data").toObject();
    // Follows the ID to its last station: report folder, note and recorded event must all agree.
    QCOMPARE(data.value("crash_guid").toString(), id);
    QCOMPARE(data.value("crash_app_name").toString(), QString("TovrelStudent"));
    QCOMPARE(data.value("userId").toString(), QString("20001"));
}

void TestCrashHandler::withoutHostOrApplication_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("note");
    // No API host: the next run's sender takes the report.
    QTest::newRow("no host") << "no-host" << true;
    // No application object: the report only.
    QTest::newRow("no application") << "no-app" << false;
}

void TestCrashHandler::withoutHostOrApplication()
{
    // Both rows crash in the same way and must still give a complete report with the finishing
    // stage; they differ only in whether a note is left.
    QFETCH(QString, option);
    QFETCH(bool, note);
    const auto dir = programDir();
    QVERIFY(dir);
    QTemporaryDir configHome;
    const Run run = runDriver(*dir, configHome.path(), { "segv", option });
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.exitCode, int(SIGSEGV));
    const QStringList reports = entries(dir->filePath("crash_dump"), "*.crash");
    QCOMPARE(reports.size(), 1);
    const QString report
        = QString::fromUtf8(readFile(dir->filePath("crash_dump/" + reports.first() + "/report.txt")));
    QVERIFY(report.contains("--- end of report\n"));
    QVERIFY(report.contains("stage 20: answer 1\n"));
    // In neither case may the sender start. With no run to wait for, this check takes only the
    // short pause.
    QVERIFY(courierRuns(*dir, false).isEmpty());
    QCOMPARE(entries(dir->filePath("crash_events"), "*.note").size(), note ? 1 : 0);
}

void TestCrashHandler::secondCrashingThreadWaits()
{
    const auto dir = programDir();
    QVERIFY(dir);
    QTemporaryDir configHome;
    const Run run = runDriver(*dir, configHome.path(), { "two" });
    QCOMPARE(run.status, QProcess::CrashExit);
    QCOMPARE(run.exitCode, int(SIGSEGV));
    const QStringList reports = entries(dir->filePath("crash_dump"), "*");
    // Two threads crash but one report is expected, so the second must not open a folder of its
    // own.
    QCOMPARE(reports.size(), 1);
    const QString report
        = QString::fromUtf8(readFile(dir->filePath("crash_dump/" + reports.first() + "/report.txt")));
    // A single finishing stage shows that the handling ran through once, not once for each thread.
    QCOMPARE(report.count("stage 20: answer 1\n"), 1);
    // Both threads are in the helper's part, the second one still at its fault.
    QCOMPARE(report.count(QRegularExpression("segvInNamedFunction\\(\\) - ")), 2);
    // The pause inside courierRuns matters here: a sender started for the second thread would
    // appear as another argument file.
    QCOMPARE(courierRuns(*dir, true).size(), 1);
    QCOMPARE(entries(dir->filePath("crash_events"), "*.note").size(), 1);
}

// No GUI is needed in the test program, but the polling waits above process events and rely on the
// application object created here.
QTEST_GUILESS_MAIN(TestCrashHandler)
#include "tst_crashhandler.moc"
