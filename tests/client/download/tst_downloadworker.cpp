// The download worker against the school server: the seed lesson, repeated
// runs, 416 answers, damaged and missing files, the extract options and
// hostile archives in one table; cancels from another thread and from a
// record receiver; the records' figures and event 22.
#include "DownloadFixture.h"
#include "DownloadManager/DownloadTask.h"
#include "DownloadManager/DownloadWorker.h"
#include "SchoolServer.h"
#include "XLogFiles.h"
#include "services/analytics/HttpRequestRecord.h"
#include "services/analytics/KXActionRecordDownloadCourseware.h"
#include "services/analytics/KXActionRecordExtractCourseware.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace DownloadFixture;

// Runs DownloadWorker on real DownloadTask objects against a local SchoolServer and compares the
// emitted signals, the records, the server's request count and the files left on disk. Most cases
// call doTask in the test's own thread, so everything has been reported when it returns; one case
// moves the worker to a second thread to cancel it in mid-transfer. The server and the temporary
// folder are shared by all cases, so the server is reset before each one and each case takes a new
// subfolder. The last cases check the record figures and the request event without any transfer.
Q_DECLARE_METATYPE(QList<DownloadInfo>)
Q_DECLARE_METATYPE(std::string)

namespace {

// What a task told its receivers, in order: signal names with their codes and
// one "d:<success>:<code>" or "e:<code>" per record.
struct Trace
{
    QStringList signalNames;
    QStringList records;
    QStringList progress;
};

// Direct connections run the lambdas inside the emitting call, so the entries stand in the exact
// order of emission and are complete when doTask returns. The trace is captured by reference and
// must stay alive as long as the task can emit. Call this before doTask, or taskStarted is missed.
void follow(DownloadTask *task, Trace &trace)
{
    QObject::connect(
        task, &DownloadTask::taskStarted, task, [&] { trace.signalNames << "taskStarted"; },
        Qt::DirectConnection);
    QObject::connect(
        task, &DownloadTask::taskFinished, task,
        [&](int c) { trace.signalNames << QString("taskFinished(%1)").arg(c); }, Qt::DirectConnection);
    QObject::connect(
        task, &DownloadTask::downloadFinished, task,
        [&](int c) { trace.signalNames << QString("downloadFinished(%1)").arg(c); }, Qt::DirectConnection);
    QObject::connect(
        task, &DownloadTask::extractStarted, task, [&] { trace.signalNames << "extractStarted"; },
        Qt::DirectConnection);
    QObject::connect(
        task, &DownloadTask::extractFinished, task,
        [&](int c) { trace.signalNames << QString("extractFinished(%1)").arg(c); }, Qt::DirectConnection);
    // Records go to a list of their own: their order among themselves is checked, but not their
    // position between the signals.
    QObject::connect(
        task, &DownloadTask::recordDownload, task,
        [&](KXActionRecordDownloadCourseware &r) {
            trace.records << QString("d:%1:%2").arg(r.success ? "true" : "false").arg(r.code);
        },
        Qt::DirectConnection);
    QObject::connect(
        task, &DownloadTask::recordExtract, task,
        [&](KXActionRecordExtractCourseware &r) { trace.records << QString("e:%1").arg(r.code); },
        Qt::DirectConnection);
}

// Table rows are built before a run has its folder, so their paths carry @B@ until the test knows
// the real one. The list is taken by value, which leaves the fetched column as it was. Paths
// without the mark pass through unchanged.
QStringList replaced(QStringList list, const QString &base)
{
    for (QString &s : list)
        s.replace("@B@", base);
    return list;
}

} // namespace

class TestDownloadWorker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // One server serves all the cases; its scenarios and captured requests are cleared by reset,
    // not by a restart.
    SchoolServer m_server;
    QString m_url;
    int m_run = 0;

    // Gives a new path on each call (run-1, run-2 and so on) but does not create the folder. Call
    // it once per case and keep the result, since a second call names another folder.
    QString fresh() { return m_tmp.filePath(QString("run-%1").arg(++m_run)); }

    // Counts what the server captured under /files/ since its last reset, so a test that needs the
    // figure for one run has to reset before that run.
    int fileRequests() { return m_server.captured("/files/").size(); }

private slots:
    // Qt Test calls this before any _data function, and the tables rely on it: they read m_url and
    // take checksums of the archives in the served folder.
    void initTestCase()
    {
        // Test mode sends the standard paths to separate test locations, away from the user's own
        // data.
        QStandardPaths::setTestModeEnabled(true);
        // Queued signals copy their arguments through the meta-type system. The task pointer
        // travels to the worker's thread that way and the progress strings travel back.
        qRegisterMetaType<DownloadTask *>("DownloadTask*");
        qRegisterMetaType<std::string>("std::string");
        QVERIFY(m_tmp.isValid());
        QVERIFY(makeFilesDir(m_tmp.filePath("served")));
        m_server.setFilesDir(m_tmp.filePath("served"));
        QVERIFY(m_server.start(false));
        m_url = m_server.url();
    }

    // Runs before each table row as well as before each plain test, so a scenario added by one
    // case cannot slow or fail the next.
    void init() { QVERIFY(m_server.reset()); }

    // Each row gives the task's input, the server's scenarios and everything expected afterwards.
    // Signals, records and requests are those of the last run alone, while the file checks see
    // what all the runs together left behind.
    void task_data()
    {
        QTest::addColumn<QList<DownloadInfo>>("infos");
        QTest::addColumn<bool>("needExtract");
        QTest::addColumn<bool>("continueOnError");
        QTest::addColumn<QJsonArray>("scenarios");
        QTest::addColumn<int>("runs"); // the checks apply to the last run
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("signalNames");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        const QString b = QStringLiteral("@B@");
        const QString code = QStringLiteral("794da3ea8eb20b6b7d22f386fb1ba869");
        // A successful task reports one download result and one extraction result however many
        // files it has; the two-file lesson and the single-file rows share this list.
        const QStringList full { "taskStarted", "downloadFinished(0)", "extractStarted", "extractFinished(0)",
                                 "taskFinished(0)" };
        const QList<DownloadInfo> lesson = seedLesson(m_url, b);
        const QList<DownloadInfo> codeOnly { lesson.first() };
        const QString lessonDir = b + "/1_1_2_3";
        // The name serves both as the address and as the place to save, so
        // "tenminutes/wordmatch.zip" is saved in a subfolder of the run. The extraction folder is
        // the same "out" for every file made here.
        auto served = [&](const QString &name, const QString &md5) {
            return info(b + "/" + name, b + "/out", sourceOf(md5, { m_url + "/files/" + name }));
        };

        // Two packages make two requests and two extraction records. A completed extraction leaves
        // a marker named after the archive's checksum in the extraction folder, which is why the
        // checks look for .md5 files beside the unpacked content.
        QTest::newRow("seed lesson") << lesson << true << true << QJsonArray() << 1 << 0 << full
                                     << QStringList { "e:0", "e:0" } << 2
                                     << QStringList { lessonDir + "/794da3ea8eb20b6b7d22f386fb1ba869.md5",
                                                      lessonDir + "/927c822520973219b673e91061cf0ed9.md5",
                                                      lessonDir + "/code/app.js",
                                                      lessonDir + "/courseware/lesson.json" }
                                     << QStringList();
        // The code package has no marker folder of its own: it is extracted again.
        QTest::newRow("second run") << lesson << true << true << QJsonArray() << 2 << 0 << full
                                    << QStringList { "e:0" } << 0 << QStringList() << QStringList();
        // Each failed attempt has its own downloadFinished and its own record, while taskFinished
        // comes once with the last code. The scenario answers all three requests with 416, and no
        // file may remain at the save path.
        QTest::newRow("416 thrice") << codeOnly << true << true
                                    << QJsonArray { QJsonObject { { "path", "/files/courseware/code.zip" },
                                                                  { "status", 416 } } }
                                    << 1 << 416
                                    << QStringList { "taskStarted", "downloadFinished(416)",
                                                     "downloadFinished(416)", "downloadFinished(416)",
                                                     "taskFinished(416)" }
                                    << QStringList { "d:false:416", "d:false:416", "d:false:416" } << 3
                                    << QStringList() << QStringList { b + "/code.zip" };
        // Both addresses answer, but the first delivers content whose checksum differs from the
        // expected one. That attempt is recorded with 10006, yet the signals are those of a plain
        // success because the second address supplies the right file.
        DownloadInfo wrongThenGood = lesson.first();
        wrongThenGood.source
            = sourceOf(code, { m_url + "/files/wrong.zip", m_url + "/files/courseware/code.zip" });
        QTest::newRow("wrong file then good")
            << QList<DownloadInfo> { wrongThenGood } << true << true << QJsonArray() << 1 << 0 << full
            << QStringList { "d:false:10006", "e:0" } << 2 << QStringList { lessonDir + "/" + code + ".md5" }
            << QStringList();
        // With no address there is nothing to request, so the task ends with 10006 and no record
        // at all. This is the same code as for a wrong checksum, but there a record exists.
        DownloadInfo noAddress = lesson.first();
        noAddress.source.urls.clear();
        QTest::newRow("no address") << QList<DownloadInfo> { noAddress } << true << true << QJsonArray() << 1
                                    << 10006
                                    << QStringList { "taskStarted", "downloadFinished(10006)",
                                                     "taskFinished(10006)" }
                                    << QStringList() << 0 << QStringList() << QStringList { lessonDir };
        // The extraction signals are left out entirely, not sent with code 0, and the archive
        // stays where it was saved.
        QTest::newRow("needExtract off")
            << codeOnly << false << true << QJsonArray() << 1 << 0
            << QStringList { "taskStarted", "downloadFinished(0)", "taskFinished(0)" } << QStringList() << 1
            << QStringList { b + "/code.zip" } << QStringList { lessonDir };

        // The expected checksum is taken from the damaged archive itself, so the download passes
        // its check and the failure comes from the extraction.
        DownloadInfo broken = served("broken.zip", md5Of(m_tmp.filePath("served/broken.zip")));
        // Both archives of the next two rows unpack into the same folder, so the code package's
        // marker there shows whether the second file was handled after the first one failed.
        DownloadInfo codeToOut = lesson.first();
        codeToOut.extractPath = b + "/out";
        // The second archive is unpacked and recorded with e:0, but the task still ends with
        // 10001: a later success does not cover an earlier failure.
        QTest::newRow("broken first, go on")
            << QList<DownloadInfo> { broken, codeToOut } << true << true << QJsonArray() << 1 << 10001
            << QStringList { "taskStarted", "downloadFinished(0)", "extractStarted", "extractFinished(10001)",
                             "taskFinished(10001)" }
            << QStringList { "e:10001", "e:0" } << 2
            << QStringList { b + "/out/" + code + ".md5", b + "/out/code/app.js" } << QStringList();
        // Two requests are still expected, because all downloads come before the first extraction.
        // Stopping therefore leaves code.zip on disk, complete but not unpacked.
        QTest::newRow("broken first, stop")
            << QList<DownloadInfo> { broken, codeToOut } << true << false << QJsonArray() << 1 << 10001
            << QStringList { "taskStarted", "downloadFinished(0)", "extractStarted", "extractFinished(10001)",
                             "taskFinished(10001)" }
            << QStringList { "e:10001" } << 2 << QStringList { b + "/code.zip" }
            << QStringList { b + "/out/" + code + ".md5", b + "/out/code" };

        DownloadInfo wordmatch
            = served("tenminutes/wordmatch.zip", QStringLiteral("6c3c32c9a4e7a81169707fb189ad81f1"));
        // checkFlag turns on a second check after unpacking, against checkMd5. It is separate from
        // the archive's own checksum, which is right in both rows.
        wordmatch.checkFlag = true;
        wordmatch.checkMd5 = QStringLiteral("00000000000000000000000000000000");
        const QStringList failed { "taskStarted", "downloadFinished(0)", "extractStarted",
                                   "extractFinished(%1)", "taskFinished(%1)" };
        // Fills one code into the last two signals and leaves downloadFinished(0) alone, since in
        // these rows the download works and the extraction fails. For 10003 the list ends with
        // extractFinished(10003) and taskFinished(10003).
        auto failing = [&](int c) {
            return QStringList { failed[0], failed[1], failed[2], failed[3].arg(c), failed[4].arg(c) };
        };
        // The check comes after unpacking, so check.json is already on disk when it fails. The
        // marker is withheld, so the folder does not count as completed.
        QTest::newRow("wrong checkMd5")
            << QList<DownloadInfo> { wordmatch } << true << true << QJsonArray() << 1 << 10003
            << failing(10003) << QStringList { "e:10003" } << 1 << QStringList { b + "/out/check.json" }
            << QStringList { b + "/out/6c3c32c9a4e7a81169707fb189ad81f1.md5" };
        // The row above holds its own copy of wordmatch, so changing the variable here affects the
        // next row alone.
        wordmatch.checkMd5 = QStringLiteral("e29dd12dbbc75bfb318d9ddb9d7084e9");
        QTest::newRow("right checkMd5")
            << QList<DownloadInfo> { wordmatch } << true << true << QJsonArray() << 1 << 0 << full
            << QStringList { "e:0" } << 1 << QStringList { b + "/out/6c3c32c9a4e7a81169707fb189ad81f1.md5" }
            << QStringList();
        // The archive is downloaded normally and refused during extraction with 10001. The absent
        // paths lie one and two levels above "out", in the run's folder and in the shared
        // temporary folder, and the marker must be missing too.
        QTest::newRow("zip slip")
            << QList<DownloadInfo> { served("slip.zip", md5Of(m_tmp.filePath("served/slip.zip"))) } << true
            << true << QJsonArray() << 1 << 10001 << failing(10001) << QStringList { "e:10001" } << 1
            << QStringList()
            << QStringList { b + "/evil.txt", m_tmp.filePath("evil.txt"),
                             b + "/out/" + md5Of(m_tmp.filePath("served/slip.zip")) + ".md5" };
        // "/evil.txt" is an absolute path without the @B@ mark, so it is checked as it stands, at
        // the root of the file system.
        QTest::newRow("link entry") << QList<DownloadInfo> { served(
            "link.zip", md5Of(m_tmp.filePath("served/link.zip"))) }
                                    << true << true << QJsonArray() << 1 << 10001 << failing(10001)
                                    << QStringList { "e:10001" } << 1 << QStringList()
                                    << QStringList { b + "/out/out", "/evil.txt" };
    }

    void task()
    {
        QFETCH(QList<DownloadInfo>, infos);
        QFETCH(bool, needExtract);
        QFETCH(bool, continueOnError);
        QFETCH(QJsonArray, scenarios);
        QFETCH(int, runs);
        QFETCH(int, code);
        QFETCH(QStringList, signalNames);
        QFETCH(QStringList, records);
        QFETCH(int, requests);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        // Taken once, outside the loop: the second run has to find the files of the first one in
        // the same folder.
        const QString base = fresh();
        for (DownloadInfo &i : infos) {
            // Addresses need no replacement, since m_url was already known when the table was
            // built.
            i.savePath.replace("@B@", base);
            i.extractPath.replace("@B@", base);
        }
        DownloadResource request = resource("key", ResourceCourseware, infos);
        request.needExtract = needExtract;
        request.continueOnExtractError = continueOnError;

        // One worker handles all the runs, while the task and the trace are new each time. A later
        // run can therefore differ only through the worker's state and the files on disk.
        DownloadWorker worker;
        for (int run = 1; run <= runs; ++run) {
            // The reset clears the captured requests, and with them the scenarios, so the
            // scenarios have to be added again after it on each run. Without it the "second run"
            // row would count the first run's two requests instead of 0.
            QVERIFY(m_server.reset());
            for (const QJsonValue &s : scenarios)
                QVERIFY(m_server.addScenario(s.toObject()));
            DownloadTask task;
            task.setResource(request, DownloadPriorityNormal);
            Trace trace;
            follow(&task, trace);
            worker.doTask(&task);
            if (run < runs)
                continue;
            // This comparison also makes the next line valid: the expected lists are not empty, so
            // last() has an element to return.
            QCOMPARE(trace.signalNames, signalNames);
            QCOMPARE(trace.signalNames.last(), QString("taskFinished(%1)").arg(code));
            // A transfer done within a second gets no progress report, so no
            // size, and a successful one without a size is not recorded: the
            // table leaves those out (recordFields throttles its transfers).
            trace.records.removeAll(QStringLiteral("d:true:0"));
            QCOMPARE(trace.records, records);
            QCOMPARE(fileRequests(), requests);
        }
        // The expected paths take the same folder as the inputs did, and a failure prints the path
        // concerned.
        for (const QString &path : replaced(present, base))
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        for (const QString &path : replaced(absent, base))
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    // A signed address goes into the log with its secrets masked, as the
    // HTTP library writes it in its own lines.
    void addressLoggedMasked()
    {
        // The reader is opened before the transfer so that the worker's lines can be found in it
        // afterwards.
        ClientLogReader log;
        QVERIFY(log.open());
        const QString base = fresh();
        const QString address = m_url + "/files/courseware/code.zip?expires=9&passToken=pt-secret-1";
        const DownloadInfo code = info(base + "/code.zip", base + "/out",
                                       sourceOf("794da3ea8eb20b6b7d22f386fb1ba869", { address }));
        DownloadTask task;
        task.setResource(resource("key", ResourceCourseware, { code }), DownloadPriorityNormal);
        Trace trace;
        follow(&task, trace);
        DownloadWorker worker;
        worker.doTask(&task);
        QCOMPARE(trace.signalNames.last(), QString("taskFinished(0)"));
        // The text is copied before the log is closed, so both checks below work on the same
        // content.
        const QString text = log.text();
        xlog::appenderClose();
        // Only the token's value is replaced; its name and the other parameter remain readable,
        // and so does the rest of the address.
        QVERIFY2(text.contains("[Download] Start Download (794da3ea8eb20b6b7d22f386fb1ba869 + code.zip) + "
                               + m_url + "/files/courseware/code.zip?expires=9&passToken=************"),
                 qPrintable(text));
        // Needed besides the check above, which would still pass if some other line of the log
        // showed the value in full.
        QVERIFY(!text.contains("pt-secret-1"));
    }

    // Calls the extraction directly, without a task or a download. A missing archive has its own
    // code, 10000, apart from the 10001 of an archive that exists but cannot be unpacked. No
    // marker may appear, since one would stand for a finished extraction.
    void extractMissingArchive()
    {
        DownloadWorker worker;
        const QString base = fresh();
        const DownloadInfo missing = info(base + "/none.zip", base + "/out", sourceOf("abc", {}));
        QCOMPARE(worker.extractFile(missing), 10000);
        QVERIFY(!QFileInfo::exists(base + "/out/abc.md5"));
    }

    // A throttled transfer cancelled from the manager's side of the worker.
    void cancelFromAnotherThread()
    {
        QVERIFY(m_server.addScenario(
            QJsonObject { { "path", "/files/big.bin" }, { "options", QJsonObject { { "rate", 400000 } } } }));
        const QString base = fresh();
        QThread thread;
        // Created without a parent, because an object with a parent cannot be moved to another
        // thread. Its deletion is tied to the end of the thread.
        auto *worker = new DownloadWorker;
        worker->moveToThread(&thread);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        // The worker now belongs to the other thread, so a signal emitted here is queued and
        // doTask runs over there, leaving this thread free to cancel.
        connect(worker, &DownloadWorker::signalDoTask, worker, &DownloadWorker::doTask);
        thread.start();

        DownloadTask task;
        task.setResource(resource("big", ResourcePaster,
                                  { info(base + "/big.bin", base + "/out",
                                         sourceOf(md5Of(m_tmp.filePath("served/big.bin")),
                                                  { m_url + "/files/big.bin" })) }),
                         DownloadPriorityNormal);
        // Atomic because the direct connections below increase them in the worker's thread while
        // the test reads them in its own.
        std::atomic<int> records { 0 };
        std::atomic<int> extracts { 0 };
        connect(
            &task, &DownloadTask::recordDownload, &task,
            [&](KXActionRecordDownloadCourseware &) { ++records; }, Qt::DirectConnection);
        connect(
            &task, &DownloadTask::extractStarted, &task, [&] { ++extracts; }, Qt::DirectConnection);
        // Plain lists are enough here: the queued connections deliver to this object, so they are
        // filled by the test's own thread while the QTRY macros run its event loop.
        QStringList progress;
        QList<int> finished;
        connect(
            &task, &DownloadTask::downloadProcess, this,
            [&](std::string percent, std::string) { progress << QString::fromStdString(percent); },
            Qt::QueuedConnection);
        connect(
            &task, &DownloadTask::taskFinished, this, [&](int c) { finished << c; }, Qt::QueuedConnection);

        emit worker->signalDoTask(&task);
        // Waiting for the first progress report makes sure that the cancel hits a transfer under
        // way, not a task still waiting in the queue.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 10000);
        QElapsedTimer timer;
        timer.start();
        // Called directly from this thread. The worker's thread is busy inside doTask, so a queued
        // call would not be handled until the transfer had ended by itself.
        worker->abortTask();
        // 42 is the code of a cancelled task. Comparing the whole list also shows that
        // taskFinished came exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(finished, QList<int> { 42 }, 5000);
        // The worker has to break off the transfer promptly, not at the end of the file; the limit
        // is counted from just before the abort.
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
        // A cancelled download is neither a success nor a failure to be recorded, it starts no
        // extraction, and it leaves no partial file at the save path.
        QCOMPARE(records.load(), 0);
        QCOMPARE(extracts.load(), 0);
        QVERIFY(!QFileInfo::exists(base + "/big.bin"));
        // The thread has to be finished before its QThread object is destroyed at the end of the
        // function.
        thread.quit();
        QVERIFY(thread.wait(10000));
    }

    // An abort between two files holds for the second one.
    void cancelFromRecordReceiver()
    {
        // Slow enough for a progress report, so the first file is recorded.
        QVERIFY(m_server.addScenario(QJsonObject { { "path", "/files/courseware/code.zip" },
                                                   { "options", QJsonObject { { "rate", 400 } } } }));
        const QString base = fresh();
        DownloadWorker worker;
        DownloadTask task;
        task.setResource(resource("lesson", ResourceCourseware, seedLesson(m_url, base)),
                         DownloadPriorityNormal);
        Trace trace;
        follow(&task, trace);
        // The receiver runs inside doTask, after the first file is complete and before the second
        // is requested, so the abort falls exactly between the two.
        connect(
            &task, &DownloadTask::recordDownload, &task,
            [&](KXActionRecordDownloadCourseware &) { worker.abortTask(); }, Qt::DirectConnection);
        worker.doTask(&task);
        // The whole task counts as cancelled although its first file arrived: one download result
        // with 42 and no extraction, not even of the finished file.
        QCOMPARE(trace.signalNames,
                 (QStringList { "taskStarted", "downloadFinished(42)", "taskFinished(42)" }));
        QCOMPARE(trace.records, QStringList { "d:true:0" });
        // The single request is what shows that the second file was not started and then dropped.
        const QJsonArray requests = m_server.captured("/files/");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).toObject().value("path").toString(), QString("/files/courseware/code.zip"));

        // The next task handed out starts clean.
        QVERIFY(m_server.reset());
        // The abort was raised on this same worker, so it is cleared before the worker gets
        // another task. The receiver that aborts is connected to the first task alone and cannot
        // stop this one.
        worker.clearAbort();
        DownloadTask next;
        next.setResource(resource("lesson", ResourceCourseware, seedLesson(m_url, base)),
                         DownloadPriorityNormal);
        Trace nextTrace;
        follow(&next, nextTrace);
        worker.doTask(&next);
        QCOMPARE(nextTrace.signalNames.last(), QString("taskFinished(0)"));
    }

    void recordFields()
    {
        // Both transfers are slowed so that they last long enough for a progress report. Without
        // one a record has no size, and a successful download without a size is not recorded.
        QVERIFY(m_server.addScenario(QJsonObject { { "path", "/files/courseware/code.zip" },
                                                   { "options", QJsonObject { { "rate", 400 } } } }));
        // The path names a folder here, and the package under it is the one to be slowed.
        QVERIFY(m_server.addScenario(
            QJsonObject { { "path", "/files/tenminutes/" }, { "options", QJsonObject { { "rate", 90 } } } }));
        const QString base = fresh();
        DownloadWorker worker;
        DownloadTask task;
        const DownloadInfo stage
            = info(base + "/stage-a.zip", base + "/stage-a",
                   sourceOf("16776b01d9866ce390e08910c5dbd374", { m_url + "/files/tenminutes/stage-a.zip" }));
        task.setResource(resource("k", ResourceTenMinutesStage, { seedLesson(m_url, base).first(), stage }),
                         DownloadPriorityNormal);
        // The receivers get the records by reference during the emit, so the fields are copied
        // into maps and checked after doTask has returned.
        QList<QVariantMap> downloads;
        QList<QVariantMap> extracts;
        connect(
            &task, &DownloadTask::recordDownload, &task,
            [&](KXActionRecordDownloadCourseware &r) {
                downloads << QVariantMap { { "url", r.url },
                                           { "md5", r.md5 },
                                           { "type", r.resource_type },
                                           { "file", r.file_type },
                                           { "size", r.course_size },
                                           { "event", r.eventName },
                                           { "speed", r.network_speed },
                                           { "duration", r.duration },
                                           { "success", r.success },
                                           { "code", r.code } };
            },
            Qt::DirectConnection);
        connect(
            &task, &DownloadTask::recordExtract, &task,
            [&](KXActionRecordExtractCourseware &r) {
                extracts << QVariantMap { { "md5", r.md5 },
                                          { "type", r.resource_type },
                                          { "file", r.file_type },
                                          { "code", r.code },
                                          { "event", r.eventName } };
            },
            Qt::DirectConnection);
        worker.doTask(&task);
        QCOMPARE(downloads.size(), 2);
        QCOMPARE(downloads[1].value("url").toString(), m_url + "/files/tenminutes/stage-a.zip");
        QCOMPARE(downloads[1].value("md5").toString(), QString("16776b01d9866ce390e08910c5dbd374"));
        // The type comes from the resource, so the file carries the number of the ten-minutes
        // stage given to setResource.
        QCOMPARE(downloads[1].value("type").toInt(), 4);
        QCOMPARE(downloads[1].value("file").toInt(), 1);
        QCOMPARE(downloads[1].value("event").toString(), QString("download_file"));
        // The seed code package, whatever its pages weigh.
        const double codeSize = QFileInfo(DownloadFixture::seed() + "/files/courseware/code.zip").size();
        // QFileInfo gives a size of 0 for a missing file, so this stops the test before the
        // figures are compared with a meaningless zero.
        QVERIFY(codeSize > 0);
        QCOMPARE(downloads[0].value("size").toDouble(), codeSize / 1048576.0);
        // Sizes are recorded in MiB: the stage package has 148 bytes, so 148 / 1048576 is
        // expected.
        QCOMPARE(downloads[1].value("size").toDouble(), 148 / 1048576.0);
        QVERIFY2(downloads[1].value("success").toBool(), qPrintable(downloads[1].value("code").toString()));
        const qint64 duration = downloads[0].value("duration").toLongLong();
        // The duration is in milliseconds and depends on the machine, so only its lower bound is
        // fixed; the speed is then checked against the duration the record itself reports.
        QVERIFY(duration >= 1000);
        // Bytes become KiB, and the factor 1000 turns "per millisecond" into "per second": 2048
        // bytes in 2000 ms would give 2 / 2000 * 1000 = 1 KiB/s.
        QCOMPARE(downloads[0].value("speed").toDouble(), codeSize / 1024.0 / duration * 1000);
        QCOMPARE(extracts.size(), 2);
        QCOMPARE(extracts[1].value("file").toInt(), 1);
        QCOMPARE(extracts[1].value("code").toInt(), 0);
        QCOMPARE(extracts[1].value("event").toString(), QString("extract_file"));
    }

    void figures_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("mib");
        QTest::addColumn<double>("kibps");
        QTest::newRow("1 MiB in 1 s") << 1048576.0 << qint64(1000) << 1.0 << 1024.0;
        // 524288 bytes are 512 KiB, and a quarter of a second makes that 512 / 250 * 1000 = 2048
        // KiB/s.
        QTest::newRow("512 KiB in 250 ms") << 524288.0 << qint64(250) << 0.5 << 2048.0;
        // A duration of 0 would divide by zero and give infinity; the speed is defined as 0 in
        // that case, while the size stays correct.
        QTest::newRow("0 ms") << 1048576.0 << qint64(0) << 1.0 << 0.0;
        QTest::newRow("nothing") << 0.0 << qint64(10) << 0.0 << 0.0;
    }

    void figures()
    {
        QFETCH(double, bytes);
        QFETCH(qint64, ms);
        QFETCH(double, mib);
        QFETCH(double, kibps);
        QCOMPARE(DownloadWorker::courseSizeMiB(bytes), mib);
        QCOMPARE(DownloadWorker::networkSpeedKiBps(bytes, ms), kibps);
        QVERIFY(qIsFinite(DownloadWorker::networkSpeedKiBps(bytes, ms)));
    }

    // Feeds the callback by hand, without a transfer. The first call sets the size to 4096, and
    // the second reports a total of 0, which must not erase it: the record made after the transfer
    // depends on that size.
    void progressKeepsSizeOnZeroTotal()
    {
        DownloadWorker worker;
        worker.onProgressCallback("1.00 KB/s", "00:00:01", "50", 4096, 2048, 0, 0);
        QCOMPARE(worker.downloadSize(), 4096.0);
        worker.onProgressCallback("1.00 KB/s", "00:00:01", "", 0, 0, 0, 0);
        QCOMPARE(worker.downloadSize(), 4096.0);
    }

    // The event's address is the request's own with the phone number masked. A given api name is
    // kept; an empty one is derived from the address by cutting the query and removing the host.
    void requestRecord_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("eventUrl");
        QTest::addColumn<QString>("eventApi");
        QTest::newRow("api name kept") << "https://h/x/y?a=1"
                                       << "https://h"
                                       << "Login_pwd"
                                       << "https://h/x/y?a=1"
                                       << "Login_pwd";
        QTest::newRow("path without host") << "https://h/client/userInfo?sid=&x=2"
                                           << "https://h"
                                           << ""
                                           << "https://h/client/userInfo?sid=&x=2"
                                           << "/client/userInfo";
        QTest::newRow("no query") << "https://h/a/https://h"
                                  << "https://h"
                                  << ""
                                  << "https://h/a/https://h"
                                  << "/a/";
        QTest::newRow("host case kept") << "https://H/a"
                                        << "https://h"
                                        << ""
                                        << "https://H/a"
                                        << "https://H/a";
        QTest::newRow("phone masked") << "https://h/client/checkPhone?sid=&phone=13800138000&os=linux"
                                      << "https://h"
                                      << ""
                                      << "https://h/client/checkPhone?sid=&phone=************&os=linux"
                                      << "/client/checkPhone";
        // The masked value ends at the fragment sign, and the fragment survives in the address.
        // The mask is twelve characters long for this three-digit number as well as for the
        // eleven-digit one above, so it does not tell the length.
        QTest::newRow("phone last, fragment") << "https://h/p?phone=139#f"
                                              << "https://h"
                                              << ""
                                              << "https://h/p?phone=************#f"
                                              << "/p";
        // The parameter name has to match as a whole: neither "telphone", which ends in the name,
        // nor "phones", which begins with it, is masked.
        QTest::newRow("similar name untouched") << "https://h/p?telphone=1&phones=2"
                                                << "https://h"
                                                << ""
                                                << "https://h/p?telphone=1&phones=2"
                                                << "/p";
    }

    void requestRecord()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QFETCH(QString, api);
        QFETCH(QString, eventUrl);
        QFETCH(QString, eventApi);
        kxHttp::RequestResult result;
        result.url = url.toStdString();
        result.host = host.toStdString();
        result.api = api.toStdString();
        // Too large for 32 bits, so a narrowing anywhere on the way to the event would change it.
        result.startTime = 1700000000123;
        // The figures from here on all differ from one another, so two fields swapped in the copy
        // would be noticed.
        result.duration = 87;
        result.userId = 42;
        result.libCode = 28;
        result.httpCode = 0;
        result.serverCode = -5001;
        const auto event = HttpRequestRecord::make(result);
        // The type number and the event name are the same for all rows; they do not depend on the
        // request.
        QCOMPARE(event->typeId, 22);
        QCOMPARE(event->eventName, QString("client_buried_point"));
        QCOMPARE(event->url, eventUrl);
        QCOMPARE(event->api, eventApi);
        QCOMPARE(event->startTime, 1700000000123LL);
        QCOMPARE(event->duration, 87LL);
        QCOMPARE(event->userId, 42);
        QCOMPARE(event->libCode, 28);
        QCOMPARE(event->httpCode, 0);
        QCOMPARE(event->serverCode, -5001);
        // The serialized form is checked as well as the url field, since a number left in any
        // other field would be sent along with it.
        QVERIFY(!event->toJson().contains("13800138000"));
    }
};

// The guiless main gives the test a QCoreApplication, which the queued signals and timed waits
// need, without requiring a display.
QTEST_GUILESS_MAIN(TestDownloadWorker)
#include "tst_downloadworker.moc"
