// Resumable file download (Download, CancelDownload) against the local school
// server's file route: resume, restart, range faults, the final move, bad
// targets, progress reports, the low-speed abort and stopping from another
// thread.
#include "HttpDownloader.h"
#include "KxTestSupport.h"
#include "SchoolServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace {
// Large enough that the throttled and cut transfers below can be stopped part way: at 50000 bytes
// per second these 614400 bytes take about 12 seconds.
constexpr int kFileSize = 600 * 1024;
constexpr int kSmallSize = 40000;
// The five codes from here on follow libcurl's result numbers. Download() returns them through the
// same int as HTTP statuses such as 404 and 416; libcurl's numbers stay below 100, so the two
// kinds do not collide.
constexpr int kTransferError = 23;
constexpr int kCancelled = 42;
constexpr int kTooSlow = 28;
constexpr int kPartialFile = 18;
constexpr int kRefusedProtocol = 1;

// A fixed seed gives the same bytes on each run, so a failure can be repeated. Content without a
// pattern makes a piece written at a wrong offset show up in the checksum.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(generator.bounded(256));
    return data;
}

// A missing file and an empty one both give an empty array; tests that must tell them apart check
// fileState() as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure. The folder must exist already, because opening a file does
// not create it.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QByteArray md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The side file as a download leaves it: 23 unwritten (zero) bytes, then the
// key in a zero-padded field of 1024 bytes.
QByteArray sideFile(const QByteArray &key)
{
    // 1047 is 23 plus 1024. The replacement takes out as many bytes as it puts in, so the size
    // stays fixed: "k1" fills offsets 23 and 24 and the rest remains zero. A key longer than 1024
    // bytes would make the array grow.
    QByteArray side(1047, '\0');
    side.replace(23, key.size(), key);
    return side;
}

// A monotonic clock, so a change of the system time cannot disturb the measured durations.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Collects logs and progress reports; the download thread writes, the test
// reads after the call returned.
class DownloadCallback : public kxHttp::IKXHttpCallback
{
public:
    struct Report
    {
        std::string speed, remaining, percent;
        double total = 0, now = 0;
        // The wall-clock second in which the report arrived; progressOfResumedTransfer() uses it
        // to check how often reports come.
        time_t second = 0;
    };
    void onProgressCallback(const std::string &speed, const std::string &remaining,
                            const std::string &percent, double total, double now, double, double) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        reports.push_back({ speed, remaining, percent, total, now, std::time(nullptr) });
    }
    void onHttpLog(const std::string &line) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        logs.push_back(line);
    }
    // Matches a whole line, not a part of one, so expected texts must be complete.
    bool hasLog(const std::string &line) const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::find(logs.begin(), logs.end(), line) != logs.end();
    }

    // Mutable because hasLog() is const and still has to lock.
    mutable std::mutex mutex;
    std::vector<Report> reports;
    std::vector<std::string> logs;
};
} // namespace

class TestKxHttpsDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void edgeCases_data();
    void edgeCases();
    void rejectedTargets_data();
    void rejectedTargets();
    void cutTransferResumes();
    void progressTexts_data();
    void progressTexts();
    void progressOfResumedTransfer();
    void lowSpeedAbort_data();
    void lowSpeedAbort();
    void stopFromAnotherThread_data();
    void stopFromAnotherThread();
    void protocolsAndRedirects_data();
    void protocolsAndRedirects();

private:
    QString url(const QString &name) const { return m_server.url() + "/files/" + name; }
    // One entry per captured request, in order. A request without a Range header gives an empty
    // string, so a list with one empty string means a full download, while an empty list means the
    // server was not contacted.
    QStringList requestedRanges();
    // With the default limits the call passes a time of 0, the same value as in the second row of
    // lowSpeedAbort_data().
    static int download(kxHttp::CKXObject *object, const QString &url, const QString &folder,
                        const QString &name, const QByteArray &key, double limit = 0, int time = 0)
    {
        return object->Download(url.toStdString(), folder.toStdWString(), name.toStdWString(),
                                key.toStdString(), limit, time);
    }

    // Declared before the servers, so it is destroyed after them and the folder outlives the
    // servers that read from it.
    QTemporaryDir m_files;
    SchoolServer m_server;
    SchoolServer m_otherHost; // on 127.0.0.2, the same files
    QByteArray m_data;
    QByteArray m_small;
};

void TestKxHttpsDownload::initTestCase()
{
    QVERIFY(m_files.isValid());
    // The two seeds differ, so bytes from the wrong file cannot pass for the right ones.
    m_data = randomBytes(kFileSize, 4);
    m_small = randomBytes(kSmallSize, 5);
    QVERIFY(writeFile(m_files.filePath("a.bin"), m_data));
    QVERIFY(writeFile(m_files.filePath("small.bin"), m_small));
    m_server.setFilesDir(m_files.path());
    QVERIFY(m_server.start(false));
    m_otherHost.setFilesDir(m_files.path());
    // Another loopback address counts as another host for a redirect, although both servers run on
    // this machine.
    m_otherHost.setHost("127.0.0.2");
    QVERIFY(m_otherHost.start(false));
}

void TestKxHttpsDownload::init()
{
    // Qt calls this before each data row too, so requestedRanges() sees the requests of the
    // current row alone.
    QVERIFY(m_server.reset());
}

QStringList TestKxHttpsDownload::requestedRanges()
{
    QStringList ranges;
    for (const QJsonValue &request : m_server.captured("/files/"))
        ranges << request.toObject().value("headers").toObject().value("range").toString();
    return ranges;
}

void TestKxHttpsDownload::edgeCases_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("temp"); // null: no ".fd" file before the call
    QTest::addColumn<bool>("hasSide");
    QTest::addColumn<QByteArray>("storedKey"); // the side file's key before the call
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QJsonObject>("options"); // the file route's options for the first answer
    QTest::addColumn<bool>("targetIsFolder");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QStringList>("ranges"); // Range header of each request, in order
    // Three places for the target, the ".fd" file and the ".fd.cfg" file, with a dash for one that
    // is absent. "-FS" is an interrupted download that can be resumed, "T--" a finished one.
    QTest::addColumn<QString>("files"); // fileState() after the call
    QTest::addColumn<QString>("logLine");

    // The prefix holds the true first bytes and the garbage holds wrong ones. A resume on top of
    // garbage would end with a wrong checksum, so the rows using it prove that the old bytes were
    // dropped.
    const QByteArray prefix = m_data.left(1000);
    const QByteArray garbage(1000, '\xAB');
    // Longer than the real file: if the old content were overwritten but not truncated, 5000 stray
    // bytes would remain at the end.
    const QByteArray longGarbage(kFileSize + 5000, '\xAB');
    const QString whole = QStringLiteral("[HTTPSDK] the breakpoint not exist, download the whole file");
    const QString resumed = QStringLiteral("[HTTPSDK] the breakpoint exists,resume download from breakpoint");

    QTest::newRow("fresh: no side files left")
        << "a.bin" << QByteArray() << false << QByteArray() << QByteArray("k1") << QJsonObject() << false << 0
        << QStringList { "" } << "T--" << whole;
    // The temporary file's size becomes the first byte asked for: 1000 bytes are there, at offsets
    // 0 to 999, so the request starts at 1000.
    QTest::newRow("same key resumes at 1000")
        << "a.bin" << prefix << true << QByteArray("k1") << QByteArray("k1") << QJsonObject() << false << 0
        << QStringList { "bytes=1000-" } << "T--" << resumed;
    QTest::newRow("other key starts from 0, stale longer file emptied")
        << "a.bin" << longGarbage << true << QByteArray("old") << QByteArray("new") << QJsonObject() << false
        << 0 << QStringList { "" } << "T--" << whole;
    // The stored key and the given key are equal here, both empty, and that still does not count
    // as a match.
    QTest::newRow("empty key never resumes")
        << "a.bin" << garbage << true << QByteArray("") << QByteArray("") << QJsonObject() << false << 0
        << QStringList { "" } << "T--" << whole;
    QTest::newRow("missing side file starts from 0")
        << "a.bin" << garbage << false << QByteArray() << QByteArray("k1") << QJsonObject() << false << 0
        << QStringList { "" } << "T--" << whole;
    // The temporary file is already complete, so the range starts at 614400, one past the last
    // byte, and the server answers 416. Deleting both files lets a later call start from zero,
    // where keeping them would repeat the same answer.
    QTest::newRow("416 deletes both files")
        << "a.bin" << m_data << true << QByteArray("k1") << QByteArray("k1") << QJsonObject() << false << 416
        << QStringList { QString("bytes=%1-").arg(kFileSize) } << "---" << resumed;
    // The body of an error answer must not be appended to the partial file; edgeCases() compares
    // the bytes to make sure.
    QTest::newRow("404 keeps both files, writes nothing")
        << "missing.bin" << garbage << true << QByteArray("k1") << QByteArray("k1") << QJsonObject() << false
        << 404 << QStringList { "bytes=1000-" } << "-FS"
        << "[HTTPSDK] download error ,the error code is 404";
    // A 200 carries the file from its first byte. Appending it to the 1000 bytes on disk would
    // make the result 1000 bytes too long, so the same answer is written from offset 0 and no
    // second request is made.
    QTest::newRow("resume answered 200 restarts the file from 0")
        << "a.bin" << prefix << true << QByteArray("k1") << QByteArray("k1")
        << QJsonObject { { "ignoreRange", 1 } } << false << 0 << QStringList { "bytes=1000-" } << "T--"
        << "[HTTPSDK] the server ignored the range, download the whole file";
    // The answer starts at 500 although 1000 was asked for, so appending it would repeat 500
    // bytes. A second request without a range follows. The option applies to the first answer
    // alone, so the second one is normal.
    QTest::newRow("resume answered 206 from another byte fetches the whole file")
        << "a.bin" << prefix << true << QByteArray("k1") << QByteArray("k1")
        << QJsonObject { { "rangeStart", 500 } } << false << 0 << QStringList { "bytes=1000-", "" } << "T--"
        << "[HTTPSDK] the server answered another range, download the whole file";
    // The "T" stands for the folder that occupies the target's place, not for a finished file.
    QTest::newRow("failed final move is a write error, files kept")
        << "a.bin" << QByteArray() << false << QByteArray() << QByteArray("k1") << QJsonObject() << true
        << kTransferError << QStringList { "" } << "TFS" << whole;
}

void TestKxHttpsDownload::edgeCases()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, temp);
    QFETCH(bool, hasSide);
    QFETCH(QByteArray, storedKey);
    QFETCH(QByteArray, key);
    QFETCH(QJsonObject, options);
    QFETCH(bool, targetIsFolder);
    QFETCH(int, expected);
    QFETCH(QStringList, ranges);
    QFETCH(QString, files);
    QFETCH(QString, logLine);

    QTemporaryDir dir;
    // The download creates the folders on the way to the target.
    const QString folder = dir.filePath("courseware/unit 1");
    const QString target = folder + "/" + file;
    // The folder is prepared just for rows that put something into it. In the others it is
    // missing, so the download has to create both levels itself.
    if (!temp.isNull() || hasSide || targetIsFolder)
        QVERIFY(QDir().mkpath(folder));
    if (!temp.isNull())
        QVERIFY(writeFile(target + ".fd", temp));
    if (hasSide)
        QVERIFY(writeFile(target + ".fd.cfg", sideFile(storedKey)));
    if (targetIsFolder) {
        QVERIFY(QDir().mkpath(target));
        // A file inside keeps the folder from being removed like an empty one to make room for the
        // move.
        QVERIFY(writeFile(target + "/occupied", "x"));
    }
    // Limited to one answer, so a follow-up request in the same row meets the ordinary file route.
    if (!options.isEmpty())
        QVERIFY(
            m_server.addScenario({ { "path", "/files/" + file }, { "times", 1 }, { "options", options } }));

    ObjectPtr object = makeObject();
    DownloadCallback callback;
    object->SetCallback(&callback);
    QCOMPARE(download(object.get(), url(file), folder, file, key), expected);

    QCOMPARE(requestedRanges(), ranges);
    QCOMPARE(fileState(target), files);
    QVERIFY2(callback.hasLog(logLine.toStdString()), qPrintable(logLine));
    if (targetIsFolder) {
        // The complete bytes and the key wait for the next call.
        QCOMPARE(md5(readFile(target + ".fd")), md5(m_data));
        QCOMPARE(readFile(target + ".fd.cfg"), sideFile(key));
    } else if (files.startsWith('T')) {
        QCOMPARE(md5(readFile(target)), md5(m_data));
    }
    // The garbage must still be there byte for byte, with nothing of the error page added.
    if (expected == 404)
        QCOMPARE(readFile(target + ".fd"), temp);
}

void TestKxHttpsDownload::rejectedTargets_data()
{
    QTest::addColumn<QString>("folder"); // below the test's folder; "<none>" for an empty folder
    QTest::addColumn<QString>("name");

    QTest::newRow("parent folder") << "dl"
                                   << "../escape.bin";
    QTest::newRow("subfolder") << "dl"
                               << "sub/a.bin";
    QTest::newRow("windows subfolder") << "dl"
                                       << "sub\\a.bin";
    QTest::newRow("dot dot") << "dl"
                             << "..";
    QTest::newRow("dot") << "dl"
                         << ".";
    QTest::newRow("empty name") << "dl"
                                << "";
    // This name would stay inside the folder, yet it is refused like the real parent paths above.
    QTest::newRow("two dots inside") << "dl"
                                     << "a..bin";
    // In a C string the name would end at the zero and become "a", a different file from the one
    // the caller named.
    QTest::newRow("zero character") << "dl" << QString("a") + QChar(0) + "b.bin";
    // The name alone has 260 characters, so the limit is passed however short the temporary
    // folder's path is.
    QTest::newRow("path beyond 259 characters") << "dl" << QString(260, 'n');
    QTest::newRow("empty folder") << "<none>"
                                  << "a.bin";
}

void TestKxHttpsDownload::rejectedTargets()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);

    QTemporaryDir dir;
    // An empty column value would still be joined to the temporary folder's path, so a marker is
    // needed to pass a truly empty folder.
    const QString path = folder == "<none>" ? QString() : dir.filePath(folder);
    ObjectPtr object = makeObject();
    QCOMPARE(download(object.get(), url("a.bin"), path, name, "k1"), kTransferError);
    // The refusal comes before any request, and the listing below shows that it also comes before
    // the folder is created. Hidden entries are included, and "../escape.bin" would land in the
    // very folder that is listed.
    QCOMPARE(requestedRanges(), QStringList());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestKxHttpsDownload::cutTransferResumes()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("a.bin");
    // The server breaks off after 200000 of the 614400 bytes, which libcurl reports as a partial
    // file. The option is spent after one answer, so the second call can fetch the remaining
    // 414400.
    QVERIFY(m_server.addScenario({ { "path", "/files/a.bin" },
                                   { "times", 1 },
                                   { "options", QJsonObject { { "cutAfter", 200000 } } } }));

    ObjectPtr object = makeObject();
    DownloadCallback callback;
    object->SetCallback(&callback);
    QCOMPARE(download(object.get(), url("a.bin"), dir.path(), "a.bin", "key-7"), kPartialFile);
    QCOMPARE(fileState(target), QString("-FS"));
    QCOMPARE(QFileInfo(target + ".fd").size(), 200000);
    QCOMPARE(readFile(target + ".fd.cfg"), sideFile("key-7"));
    QVERIFY(callback.hasLog("[HTTPSDK] start http request ,the url is " + url("a.bin").toStdString()));
    QVERIFY(callback.hasLog("[HTTPSDK] finish http request ,the url is " + url("a.bin").toStdString()));

    // A trailing "\" on the folder, as Windows callers write it, is dropped.
    QCOMPARE(download(object.get(), url("a.bin"), dir.path() + "\\", "a.bin", "key-7"), 0);
    // Covers both calls: the first had nothing to resume, the second went on from the size of the
    // file that was kept.
    QCOMPARE(requestedRanges(), (QStringList { "", "bytes=200000-" }));
    QCOMPARE(fileState(target), QString("T--"));
    QCOMPARE(md5(readFile(target)), md5(m_data));
    QVERIFY(callback.hasLog("[HTTPSDK] the breakpoint exists,resume download from breakpoint"));
}

void TestKxHttpsDownload::progressTexts_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("total"); // of this transfer
    QTest::addColumn<double>("now"); // of this transfer
    QTest::addColumn<QString>("speedText");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("percent");

    // Without a speed the remaining time would be a division by zero, so both dependent texts stay
    // empty.
    QTest::newRow("no speed yet: no time or percent") << 0.0 << 0.0 << 1000.0 << 0.0 << "0.00 B/s"
                                                      << ""
                                                      << "";
    QTest::newRow("bytes") << 512.0 << 0.0 << 10240.0 << 0.0 << "512.00 B/s"
                           << "00:00:20"
                           << "0";
    // The unit changes above 1024, not at it. The time is (102400 - 51200) / 1024 = 50 seconds,
    // and half the bytes are done.
    QTest::newRow("exactly 1024 stays B") << 1024.0 << 0.0 << 102400.0 << 51200.0 << "1024.00 B/s"
                                          << "00:00:50"
                                          << "50";
    QTest::newRow("1536 is 1.50 KB") << 1536.0 << 0.0 << 1536.0 << 0.0 << "1.50 KB/s"
                                     << "00:00:01"
                                     << "0";
    QTest::newRow("1 MiB stays KB") << 1048576.0 << 0.0 << 1048576.0 << 1048576.0 << "1024.00 KB/s"
                                    << "00:00:00"
                                    << "100";
    // Fractions of a second are cut, not rounded: 1000000000 / 1572864 is about 635.8, shown as
    // 635 seconds, or 10:35.
    QTest::newRow("1.5 MiB") << 1572864.0 << 0.0 << 1.0e9 << 0.0 << "1.50 MB/s"
                             << "00:10:35"
                             << "0";
    QTest::newRow("1 GiB stays MB") << 1073741824.0 << 0.0 << 1.0 << 0.0 << "1024.00 MB/s"
                                    << "00:00:00"
                                    << "0";
    QTest::newRow("1.5 GiB is G") << 1610612736.0 << 0.0 << 1.0 << 0.0 << "1.50 G/s"
                                  << "00:00:00"
                                  << "0";
    // 3661.5 seconds are cut to 3661, which is 3600 + 60 + 1.
    QTest::newRow("hours, minutes, seconds") << 1.0 << 0.0 << 3661.5 << 0.0 << "1.00 B/s"
                                             << "01:01:01"
                                             << "0";
    // The offset counts for the percentage but not for the time: 1000 of 2000 bytes are present,
    // which gives 50, while 1000 bytes at 100 per second still take 10 seconds.
    QTest::newRow("resumed half way counts the offset") << 100.0 << 1000.0 << 1000.0 << 0.0 << "100.00 B/s"
                                                        << "00:00:10"
                                                        << "50";
    // 9000 + 900 of 10000 bytes give 99 percent, and the last 100 bytes take one second.
    QTest::newRow("resumed near the end") << 100.0 << 9000.0 << 1000.0 << 900.0 << "100.00 B/s"
                                          << "00:00:01"
                                          << "99";
}

void TestKxHttpsDownload::progressTexts()
{
    QFETCH(double, speed);
    QFETCH(double, offset);
    QFETCH(double, total);
    QFETCH(double, now);
    QFETCH(QString, speedText);
    QFETCH(QString, remaining);
    QFETCH(QString, percent);

    const auto report = kxHttp::HttpDownloader::MakeReport(speed, offset, total, now);
    QCOMPARE(QString::fromStdString(report.speed), speedText);
    QCOMPARE(QString::fromStdString(report.remaining), remaining);
    QCOMPARE(QString::fromStdString(report.percent), percent);
    // The reported sizes describe the whole file, so a caller sees no jump back to zero when a
    // transfer is resumed.
    QCOMPARE(report.total, offset + total);
    QCOMPARE(report.now, offset + now);
}

void TestKxHttpsDownload::progressOfResumedTransfer()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("a.bin");
    const int offset = 300000;
    QVERIFY(writeFile(target + ".fd", m_data.left(offset)));
    QVERIFY(writeFile(target + ".fd.cfg", sideFile("k")));
    // The remaining 314400 bytes at 100000 per second take about 3.1 seconds, long enough for
    // several reports.
    QVERIFY(m_server.addScenario(
        { { "path", "/files/a.bin" }, { "times", 1 }, { "options", QJsonObject { { "rate", 100000 } } } }));

    ObjectPtr object = makeObject();
    DownloadCallback callback;
    object->SetCallback(&callback);
    QCOMPARE(download(object.get(), url("a.bin"), dir.path(), "a.bin", "k"), 0);
    QCOMPARE(md5(readFile(target)), md5(m_data));

    // About three seconds of transfer: a report per second, never two in one.
    QVERIFY2(callback.reports.size() >= 2, qPrintable(QString::number(callback.reports.size())));
    const QRegularExpression speedForm("^\\d+\\.\\d\\d (B|KB|MB|G)/s$");
    const QRegularExpression timeForm("^\\d\\d:\\d\\d:\\d\\d$");
    time_t previous = 0;
    for (const auto &r : callback.reports) {
        // Strictly rising seconds mean that no two reports fell into the same one.
        QVERIFY(r.second > previous);
        previous = r.second;
        QCOMPARE(r.total, double(kFileSize));
        QVERIFY(r.now >= offset && r.now <= kFileSize);
        QVERIFY2(speedForm.match(QString::fromStdString(r.speed)).hasMatch(), r.speed.c_str());
        // Such a report carries no remaining time and no percentage, so the checks below do not
        // apply to it.
        if (r.speed == "0.00 B/s")
            continue;
        QVERIFY2(timeForm.match(QString::fromStdString(r.remaining)).hasMatch(), r.remaining.c_str());
        QCOMPARE(QString::fromStdString(r.percent), QString::number(int(r.now / r.total * 100)));
        // In whole numbers the lower bound is 300000 * 100 / 614400 = 48, so a percentage that
        // ignored the offset would start below it and fail.
        QVERIFY(std::stoi(r.percent) >= offset * 100 / kFileSize);
    }
}

void TestKxHttpsDownload::lowSpeedAbort_data()
{
    QTest::addColumn<double>("limit");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("rate"); // of the server, bytes per second
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");

    // At 2000 bytes per second the 40000 bytes would need 20 seconds, so an end within 8 seconds
    // cannot be a finished download. The lower bound rules out an abort before the two seconds
    // have had time to pass.
    QTest::newRow("limits of the call") << 50000.0 << 2 << 2000 << 1500 << 8000;
    // 500 bytes per second is below both 5000 and 1000, so this row checks the length of the
    // window, not which limit applies. A complete transfer would take 80 seconds, well past the
    // upper bound.
    QTest::newRow("time 0: 20 s below 1000 B/s") << 5000.0 << 0 << 500 << 18000 << 35000;
}

void TestKxHttpsDownload::lowSpeedAbort()
{
    QFETCH(double, limit);
    QFETCH(int, time);
    QFETCH(int, rate);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);

    QTemporaryDir dir;
    const QString target = dir.filePath("small.bin");
    QVERIFY(m_server.addScenario(
        { { "path", "/files/small.bin" }, { "times", 1 }, { "options", QJsonObject { { "rate", rate } } } }));
    ObjectPtr object = makeObject();
    const qint64 started = steadyMs();
    QCOMPARE(download(object.get(), url("small.bin"), dir.path(), "small.bin", "slow", limit, time),
             kTooSlow);
    const qint64 elapsed = steadyMs() - started;
    QVERIFY2(elapsed >= minMs && elapsed <= maxMs, qPrintable(QString::number(elapsed)));
    QCOMPARE(fileState(target), QString("-FS"));
    // The slow bytes are kept, so a later call with the same key has something to resume from.
    QVERIFY(QFileInfo(target + ".fd").size() > 0);
}

void TestKxHttpsDownload::stopFromAnotherThread_data()
{
    QTest::addColumn<bool>("freeObject");
    QTest::newRow("CancelDownload") << false;
    QTest::newRow("FreeObject") << true;
}

void TestKxHttpsDownload::stopFromAnotherThread()
{
    QFETCH(bool, freeObject);

    QTemporaryDir dir;
    const QString target = dir.filePath("a.bin");
    QVERIFY(m_server.addScenario(
        { { "path", "/files/a.bin" }, { "times", 1 }, { "options", QJsonObject { { "rate", 50000 } } } }));
    ObjectPtr holder = makeObject();
    // The worker uses the plain pointer, because holder gives up its own when the object is freed
    // below.
    kxHttp::CKXObject *object = holder.get();
    DownloadCallback callback;
    object->SetCallback(&callback);

    std::atomic<int> result { -1 };
    std::atomic<qint64> endedAt { 0 };
    const std::string link = url("a.bin").toStdString();
    const std::wstring folder = dir.path().toStdWString();
    // The lambda refers to local variables, so the thread must be joined before this function
    // returns. Put no QVERIFY or QCOMPARE before the join: a failing one returns early, and
    // destroying a thread that was not joined ends the whole program.
    std::thread worker([&] {
        result = object->Download(link, folder, L"a.bin", "stop-key", 0, 0);
        endedAt = steadyMs();
    });
    const qint64 waitUntil = steadyMs() + 10000;
    // Waits for the first bytes on disk, so the stop hits a running transfer and not its start. A
    // missing file also has size 0, and the loop gives up after 10 seconds so that a failed start
    // cannot hang the test.
    while (QFileInfo(target + ".fd").size() == 0 && steadyMs() < waitUntil)
        QThread::msleep(10);
    const qint64 stoppedAt = steadyMs();
    if (freeObject)
        kxHttp::FreeObject(holder.release());
    else
        object->CancelDownload();
    worker.join();

    QCOMPARE(result.load(), kCancelled);
    // The rest of the file would take many more seconds at this rate, so ending within 1.5 seconds
    // shows that the transfer was really interrupted.
    QVERIFY2(endedAt - stoppedAt < 1500, qPrintable(QString::number(endedAt - stoppedAt)));
    // A freed object clears its callback as it raises the quit flag, so the
    // line may or may not reach it.
    if (!freeObject)
        QVERIFY(callback.hasLog("[HTTPSDK] user cancel the download task,or the app quit"));
    QCOMPARE(fileState(target), QString("-FS"));
    QVERIFY(QFileInfo(target + ".fd").size() > 0);
    QCOMPARE(readFile(target + ".fd.cfg"), sideFile("stop-key"));
}

void TestKxHttpsDownload::protocolsAndRedirects_data()
{
    // "{other}" stands for the second server's base URL, on 127.0.0.2.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("location"); // the answer of /files/moved.bin, a 302 to it; empty: none
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("files");

    // Refused before the target folder exists, unlike the redirect row below, where a permitted
    // request has already begun and left an empty ".fd" file and its side file.
    QTest::newRow("file URL: refused before any file is written") << "file:///etc/hostname"
                                                                  << "" << kRefusedProtocol << "---";
    QTest::newRow("ftp URL: refused before any file is written") << "ftp://127.0.0.1:1/a.bin"
                                                                 << "" << kRefusedProtocol << "---";
    QTest::newRow("redirect to a file URL: refused, nothing received")
        << "moved.bin"
        << "file:///etc/hostname" << kRefusedProtocol << "-FS";
    // Both servers offer the same folder, so the bytes can be checked against m_data although
    // another host delivered them.
    QTest::newRow("redirect to another host: followed") << "moved.bin"
                                                        << "{other}/files/a.bin" << 0 << "T--";
}

void TestKxHttpsDownload::protocolsAndRedirects()
{
    QFETCH(QString, link);
    QFETCH(QString, location);
    QFETCH(int, expected);
    QFETCH(QString, files);

    if (!location.isEmpty()) {
        QVERIFY(m_server.addScenario(
            { { "path", "/files/moved.bin" },
              { "status", 302 },
              { "location", QString(location).replace("{other}", m_otherHost.url()) } }));
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath("dl");
    // The saved name comes from the argument and not from the link, so one target path fits the
    // rows whatever they download.
    const QString target = folder + "/hostname";
    ObjectPtr object = makeObject();
    // A full URL is passed on unchanged; a bare name such as "moved.bin" is looked up on the
    // school server.
    QCOMPARE(download(object.get(), link.contains("://") ? link : url(link), folder, "hostname", "k1"),
             expected);
    QCOMPARE(fileState(target), files);
    if (files == "---")
        QVERIFY(!QFileInfo::exists(folder));
    else if (files.startsWith('T'))
        QCOMPARE(md5(readFile(target)), md5(m_data));
    else
        QCOMPARE(QFileInfo(target + ".fd").size(), 0);
}

QTEST_GUILESS_MAIN(TestKxHttpsDownload)
#include "tst_kxhttps_download.moc"
