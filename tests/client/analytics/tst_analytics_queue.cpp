// The analytics worker's queue and its per-user queue files, in-process: the
// worker's slots are called as the analytics thread calls them (no upload
// timer runs), the files lie under a temporary XDG configuration folder.
#include "TestEnv.h"

#include "services/analytics/KXActionRecordAdTipDisable.h"
#include "services/analytics/KXActionRecordClientCrash.h"
#include "services/analytics/KXActionRecordHttpRequestResult.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordRegisterRate.h"
#include "services/analytics/KXActionRecordWorker.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <mutex>
#include <thread>
#include <vector>

namespace {
// Points to a local object in main and is null until main sets it, which happens before the tests
// run. Nothing here owns or deletes it.
QTemporaryDir *g_configHome = nullptr;

// The JSON text of a "client_register_rate" event whose type is `mark`.
QString eventText(const QString &mark, qint64 time = 1700000000000LL)
{
    KXActionRecordRegisterRate event;
    // The mark is stored as data.type in the JSON, which is where marks() looks for it.
    event.type = mark;
    event.eventTime = time;
    return event.toJson();
}

QString compactLine(const QString &mark, qint64 time = 1700000000000LL)
{
    // Parsing and writing again in compact form puts the record on one line whatever the layout of
    // toJson, since the queue file holds one record per line.
    return QString::fromUtf8(
        QJsonDocument::fromJson(eventText(mark, time).toUtf8()).toJson(QJsonDocument::Compact));
}

// A file that cannot be opened gives the same empty list as an empty file. A line that is not JSON
// still counts, as an empty object.
QList<QJsonObject> fileRecords(const QString &path)
{
    QFile f(path);
    QList<QJsonObject> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Splitting after the final newline leaves an empty last piece: "a\nb\n" gives three pieces
    // but two records.
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.isEmpty())
            out.append(QJsonDocument::fromJson(line).object());
    }
    return out;
}

// A record without data.type gives an empty string, so the list is always as long as the input.
QStringList marks(const QList<QJsonObject> &records)
{
    QStringList out;
    for (const QJsonObject &r : records)
        out << r.value("data").toObject().value("type").toString();
    return out;
}

bool writeLines(const QString &path, const QStringList &lines)
{
    // init removes the folder, so it has to be made again before a file can be opened in it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString &line : lines)
        f.write(line.toUtf8() + "\n");
    return true;
}

// The cookies value is JSON text inside a string, not a nested object: login(42) holds a text
// whose userId is the number 42.
QJsonObject login(int userId)
{
    return { { "cookies", QString(R"({"passToken":"t0k3n","userId":%1})").arg(userId) } };
}
} // namespace

// Drives the worker directly and judges it by the files it leaves and the log lines it signals.
// The queue itself is not visible here, so tests write it out and read the file to learn what it
// held and in which order. Most workers live on the test's own thread, where a slot has finished
// when the call returns; the race test moves one to a real thread. All tests share one folder,
// which init removes before each.
class TestAnalyticsQueue : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void queueFilePath();
    void writeMergesWithTheFileAndKeepsUtf8();
    void failedWriteKeepsTheQueue();
    void loadJoinsBothFilesAndRenamesUserZero();
    void loadWithoutLoginReadsOnlyUserZero();
    void loginNamesTheFile_data();
    void loginNamesTheFile();
    void overflowKeepsTheNewest();
    void crashWritesRaceTheAnalyticsThread();
    void addRecordSyncWritesBeforeReturning();

private:
    // The first folder name repeats the application name set in main, so the two must change
    // together; queueFilePath checks that the worker arrives at the same path.
    QString dir() const { return g_configHome->filePath("TovrelStudent/actiontemp"); }
};

void TestAnalyticsQueue::init()
{
    // Removes the folder itself and not only its files, so each test also shows that the worker
    // can start without it.
    QDir(dir()).removeRecursively();
}

void TestAnalyticsQueue::queueFilePath()
{
    const QString path = KXActionRecordWorker::localFilePath(7);
    QCOMPARE(path, dir() + "/actionrecord_7.dat");
    QVERIFY(QFile::exists(path)); // created empty when missing
    QCOMPARE(QFileInfo(path).size(), qint64(0));
}

void TestAnalyticsQueue::writeMergesWithTheFileAndKeepsUtf8()
{
    // A file from an earlier run that this run never loaded.
    const QString path = dir() + "/actionrecord_0.dat";
    QVERIFY(writeLines(path, { compactLine("earlier 1"), compactLine("earlier 早") }));

    KXActionRecordWorker worker;
    // The spy collects the worker's log lines, which arrive by signal; tests compare their number
    // and their text.
    QSignalSpy log(&worker, &KXActionRecordWorker::signalLoggerRecordAction);
    worker.slotAddRecord(eventText("new 中文"));
    worker.slotAddRecord(eventText("new 2"));
    worker.slotWriteToLocalFile();
    // Records already in the file stay in front of the new ones, so the file remains in order of
    // age although it was never loaded.
    QCOMPARE(marks(fileRecords(path)), QStringList({ "earlier 1", "earlier 早", "new 中文", "new 2" }));
    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(bytes.contains(QString("new 中文").toUtf8()));
    QVERIFY(bytes.contains(QString("earlier 早").toUtf8()));
    QVERIFY(bytes.endsWith("}\n"));

    // The queue went to disk: an empty queue leaves the file alone.
    worker.slotWriteToLocalFile();
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), bytes);
    QVERIFY(QDir(dir()).entryList(QDir::Files).contains("actionrecord_0.dat"));
    QCOMPARE(QDir(dir()).entryList(QDir::Files).size(), 1); // no temporary left behind
    // qAsConst keeps the loop from detaching, that is copying, the spy's list.
    for (const QList<QVariant> &line : qAsConst(log))
        QVERIFY(!line.at(0).toString().contains("failed"));
}

void TestAnalyticsQueue::failedWriteKeepsTheQueue()
{
    KXActionRecordWorker worker;
    QSignalSpy log(&worker, &KXActionRecordWorker::signalLoggerRecordAction);
    const QString path = KXActionRecordWorker::localFilePath(0);
    // localFilePath has just created this file, and a folder cannot be made while a file has its
    // name.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path)); // the file's place is taken: neither read nor replaced
    worker.slotAddRecord(eventText("a"));
    worker.slotAddRecord(eventText("b"));
    worker.slotWriteToLocalFile();
    QVERIFY(QFileInfo(path).isDir());
    // Two lines for the two adds and one for the failed write.
    QCOMPARE(log.size(), 3);
    QVERIFY2(log.last().at(0).toString().contains("Track_WriteToLocalFile failed"),
             qPrintable(log.last().at(0).toString()));
    QVERIFY(log.last().at(0).toString().contains("2 records stay queued"));

    // With the path free again, the next write must bring a and b, kept from the failed attempt,
    // ahead of c.
    QVERIFY(QDir(path).removeRecursively());
    worker.slotAddRecord(eventText("c"));
    worker.slotWriteToLocalFile();
    QCOMPARE(marks(fileRecords(path)), QStringList({ "a", "b", "c" }));
}

void TestAnalyticsQueue::loadJoinsBothFilesAndRenamesUserZero()
{
    KXActionRecordClientCrash before;
    before.userId = "0";
    before.crash_guid = "own";
    // Only a userId stored as the text "0" is renamed; here it is the number 0, which must come
    // through unchanged.
    KXActionRecordHttpRequestResult numeric; // its userId is a number: left as it is
    numeric.api = "numeric";
    KXActionRecordClientCrash signedOut;
    signedOut.userId = "0";
    signedOut.crash_guid = "signed out";
    const auto line = [](const KXActionRecordModelBase &e) {
        return QString::fromUtf8(QJsonDocument::fromJson(e.toJson().toUtf8()).toJson(QJsonDocument::Compact));
    };
    // The empty string makes a blank line, which must not become a record; the line "not json" in
    // the other file does become one.
    QVERIFY(writeLines(dir() + "/actionrecord_42.dat", { line(before), "" }));
    QVERIFY(writeLines(dir() + "/actionrecord_0.dat", { line(signedOut), "not json", line(numeric) }));

    KXActionRecordWorker worker;
    // The login has to be set before the load, because it decides which file is read besides that
    // of user 0 and what the user id is renamed to.
    worker.slotSetConfig(login(42));
    worker.slotAddRecord(eventText("in memory"));
    worker.slotLoadFromLocalFile();
    // Loading takes the files away, so from here until the next write the records exist only in
    // memory.
    QVERIFY(!QFile::exists(dir() + "/actionrecord_42.dat"));
    QVERIFY(!QFile::exists(dir() + "/actionrecord_0.dat"));

    worker.slotWriteToLocalFile();
    const QList<QJsonObject> records = fileRecords(dir() + "/actionrecord_42.dat");
    // The order is the record in memory, then the file of user 42, then the file of user 0: 1 + 1
    // + 3 = 5, the blank line not counted.
    QCOMPARE(records.size(), 5);
    QCOMPARE(records.at(0).value("data").toObject().value("type").toString(), QString("in memory"));
    QCOMPARE(records.at(1).value("data").toObject().value("crash_guid").toString(), QString("own"));
    QCOMPARE(records.at(1).value("data").toObject().value("userId").toString(), QString("42"));
    QCOMPARE(records.at(2).value("data").toObject().value("crash_guid").toString(), QString("signed out"));
    QCOMPARE(records.at(2).value("data").toObject().value("userId").toString(), QString("42"));
    QCOMPARE(records.at(3), QJsonObject()); // a line that is not JSON queues as an empty record
    QCOMPARE(records.at(4).value("data").toObject().value("api").toString(), QString("numeric"));
    QCOMPARE(records.at(4).value("data").toObject().value("userId"), QJsonValue(0));
}

void TestAnalyticsQueue::loadWithoutLoginReadsOnlyUserZero()
{
    QVERIFY(writeLines(dir() + "/actionrecord_5.dat", { compactLine("five") }));
    QVERIFY(writeLines(dir() + "/actionrecord_0.dat", { compactLine("zero") }));
    KXActionRecordWorker worker;
    worker.slotLoadFromLocalFile();
    // Without a login, another user's file is neither read nor removed and waits for that user.
    QVERIFY(QFile::exists(dir() + "/actionrecord_5.dat"));
    QVERIFY(!QFile::exists(dir() + "/actionrecord_0.dat"));
    worker.slotWriteToLocalFile();
    QCOMPARE(marks(fileRecords(dir() + "/actionrecord_0.dat")), QStringList({ "zero" }));
}

void TestAnalyticsQueue::loginNamesTheFile_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<int>("fileUser");
    QTest::newRow("login") << login(42) << 42;
    // This row and the next give a login that yields no user id, and the last gives none at all;
    // all three must fall back to user 0.
    QTest::newRow("not JSON") << QJsonObject { { "cookies", "userId=42" } } << 0;
    QTest::newRow("no user id") << QJsonObject { { "cookies", R"({"passToken":"x"})" } } << 0;
    QTest::newRow("cleared") << QJsonObject() << 0;
}

void TestAnalyticsQueue::loginNamesTheFile()
{
    QFETCH(QJsonObject, config);
    QFETCH(int, fileUser);
    KXActionRecordWorker worker;
    // User 9 is set first, so every row also shows that a new config replaces the old login, even
    // when it holds no usable one itself.
    worker.slotSetConfig(login(9));
    worker.slotSetConfig(config);
    worker.slotAddRecord(eventText("x"));
    worker.slotWriteToLocalFile();
    QCOMPARE(marks(fileRecords(dir() + QString("/actionrecord_%1.dat").arg(fileUser))), QStringList({ "x" }));
    // A file that does not exist reads as empty too, so this holds whether or not the worker
    // created one.
    QVERIFY(fileRecords(dir() + "/actionrecord_9.dat").isEmpty());
}

void TestAnalyticsQueue::overflowKeepsTheNewest()
{
    // 520 stored records, oldest first; three newer ones are in memory already.
    QStringList lines;
    // Times run from 1000 to 1519 for the stored records and from 5000 for those in memory, so the
    // newest are the ones that stand first in the queue. Cutting from the front would lose them.
    for (int i = 0; i < 520; ++i)
        lines << compactLine(QString("stored %1").arg(i), 1000 + i);
    QVERIFY(writeLines(dir() + "/actionrecord_0.dat", lines));
    KXActionRecordWorker worker;
    QSignalSpy log(&worker, &KXActionRecordWorker::signalLoggerRecordAction);
    for (int i = 0; i < 3; ++i)
        worker.slotAddRecord(eventText(QString("memory %1").arg(i), 5000 + i));
    worker.slotLoadFromLocalFile();
    // Three adds and one line about the drop: 3 + 520 = 523 records against a limit of 500 leave
    // 23 too many.
    QCOMPARE(log.size(), 4);
    const QString dropped = log.last().at(0).toString();
    QVERIFY2(dropped.startsWith("[CLIENT] ") && dropped.contains("dropped the 23 oldest"),
             qPrintable(dropped));

    worker.slotWriteToLocalFile();
    const QStringList kept = marks(fileRecords(dir() + "/actionrecord_0.dat"));
    QCOMPARE(kept.size(), 500);
    QCOMPARE(kept.mid(0, 3), QStringList({ "memory 0", "memory 1", "memory 2" }));
    // Stored 0 to 22 are gone, so the records from 23 to 519 fill places 3 to 499.
    QCOMPARE(kept.at(3), QString("stored 23"));
    QCOMPARE(kept.last(), QString("stored 519"));
}

void TestAnalyticsQueue::crashWritesRaceTheAnalyticsThread()
{
    // The analytics thread takes queued adds and writes while a crash handler
    // on another thread adds and writes directly.
    QThread analytics;
    // Created without a parent, since moveToThread refuses an object that has one.
    auto *worker = new KXActionRecordWorker;
    worker->moveToThread(&analytics);
    // Ends on its own thread. The hand-over lock shows the thread sanitizer
    // the order of this thread's last use and that deletion, which it cannot
    // see through the waits inside Qt.
    std::mutex handOver;
    // The finished signal is emitted on the ending thread, and the direct connection runs the
    // deletion there. An automatic connection would queue it to this thread, where the QThread
    // object lives.
    connect(
        &analytics, &QThread::finished, &analytics,
        [worker, &handOver] {
            std::lock_guard<std::mutex> lock(handOver);
            delete worker;
        },
        Qt::DirectConnection);
    analytics.start();

    constexpr int kThreads = 4;
    constexpr int kPerThread = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Both values are captured by copy; a reference to t would see the loop's later values.
        threads.emplace_back([worker, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const QString text = eventText(QString("%1-%2").arg(t).arg(i), 1000 + i);
                if (t == 0) {
                    // Thread 0 stands for the crash handler and calls the worker from outside its
                    // thread, so this call meets the queued slots on both the queue and the file.
                    worker->addRecordAndWrite(text);
                } else {
                    // Qt copies the text into the queued call, so the local string may go away.
                    // Calls queued from one thread to one receiver run in the order they were
                    // made, which the check at the end relies on.
                    QMetaObject::invokeMethod(worker, "slotAddRecord", Qt::QueuedConnection,
                                              Q_ARG(QString, text));
                    // Ten writes per thread, at 0, 10 and so on to 90, mixed among the hundred
                    // direct writes of thread 0.
                    if (i % 10 == 0)
                        QMetaObject::invokeMethod(worker, "slotWriteToLocalFile", Qt::QueuedConnection);
                }
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    // All threads have been joined, so this call stands behind every queued add and returns only
    // after its own write. The 400 records stay below the limit of 500, so none is dropped.
    // Blocking works only from another thread; on the worker's own it would deadlock.
    QMetaObject::invokeMethod(worker, "slotWriteToLocalFile", Qt::BlockingQueuedConnection);
    {
        std::lock_guard<std::mutex> lock(handOver);
    }
    analytics.quit();
    analytics.wait();
    {
        std::lock_guard<std::mutex> lock(handOver);
    }

    const QStringList stored = marks(fileRecords(dir() + "/actionrecord_0.dat"));
    QCOMPARE(stored.size(), kThreads * kPerThread);
    // The right total together with as many different marks means that each record is there
    // exactly once.
    QCOMPARE(QSet<QString>(stored.begin(), stored.end()).size(), kThreads * kPerThread);
    // Each thread's records keep their order.
    for (int t = 0; t < kThreads; ++t) {
        // Threads may interleave in any way, so only the numbers within one thread must rise. The
        // mark "2-57" is record 57 of thread 2, and starting at -1 lets record 0 pass.
        int last = -1;
        for (const QString &mark : stored) {
            if (mark.section('-', 0, 0).toInt() != t)
                continue;
            const int i = mark.section('-', 1).toInt();
            QVERIFY2(i > last, qPrintable(mark));
            last = i;
        }
    }
}

void TestAnalyticsQueue::addRecordSyncWritesBeforeReturning()
{
    KXActionRecordClientCrash crash;
    crash.userId = "0";
    crash.crash_guid = "guid-1";
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // The call works on the caller's object and sets its eventTime, so the two clock readings
    // around it must enclose that time. The file is read at once, with no waiting, because the
    // record must be on disk on return.
    KXActionRecordManager::instance()->addRecordSync(&crash);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(crash.eventTime >= before && crash.eventTime <= after);
    const QList<QJsonObject> records = fileRecords(dir() + "/actionrecord_0.dat");
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).value("eventName").toString(), QString("client_crash"));
    // Milliseconds since 1970 do not fit into an int, so the value goes through a variant to a
    // 64-bit number.
    QCOMPARE(records.at(0).value("eventTime").toVariant().toLongLong(), crash.eventTime);
    QCOMPARE(records.at(0).value("data").toObject().value("crash_guid").toString(), QString("guid-1"));
}

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    // Lives until main returns and then removes the folder with all queue files.
    QTemporaryDir configHome;
    g_configHome = &configHome;
    // Set before anything asks for the configuration folder, so the tests never touch the user's
    // own files.
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // Qt's own event dispatcher instead of glib's: under the thread sanitizer
    // the wake-ups of an uninstrumented glib look unsynchronised, while those
    // inside Qt's libraries are suppressed already.
    qputenv("QT_NO_GLIB", "1");
    // The event dispatcher is chosen when the application object is made, so the variable above
    // has to be set by then.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("TovrelStudent");
    TestAnalyticsQueue test;
    const int rc = QTest::qExec(&test, argc, argv);
    // A test made the manager: its thread ends before the application does.
    KXActionRecordManager::stop();
    return rc;
}

#include "tst_analytics_queue.moc"
