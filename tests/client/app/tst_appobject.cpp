// The application object's rules: the updater's command line as a stand-in
// updater receives it, the runtime folders on PATH, the [ANS] readers of
// config/interface.ini, the API host of the probe and the ping delay. Runs
// from a temporary program folder (ProgramCopy), with its own settings.
#include "ProgramCopy.h"
#include "UpdateSigning.h"
#include "UrlCatcher.h"
#include "app/CCorvaleApp.h"
#include "common/CLogWarpper.h"
#include "common/ClientSystemInfo.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordWorker.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {
const char kHostData[]
    = R"({"code":0,"result":{"studentHost":"https://api.example.test","dnsServers":["127.0.0.1","127.0.0.2"]}})";

// Built at each call, because applicationDirPath needs a living application object. A constant at
// namespace scope would be set before main creates one.
QString iniPath()
{
    return QCoreApplication::applicationDirPath() + "/config/interface.ini";
}
} // namespace

class TestAppObject : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void updaterCommandLine_data();
    void updaterCommandLine();
    void runtimeFoldersOnPath_data();
    void runtimeFoldersOnPath();
    void ansReaders_data();
    void ansReaders();
    void apiHost_data();
    void apiHost();
    void pingDelay_data();
    void pingDelay();
    void localUpdate_data();
    void localUpdate();
    void localUpdateWithoutUpdateInfo();
    void userIdReachesTheLog();
    void finishStopsTheProbes();

private:
    CCorvaleApp *app() const { return CCorvaleApp::instance(); }
};

void TestAppObject::initTestCase()
{
    QVERIFY(app());
    app()->dataCenter()->SetAppHostConfig(QString::fromLatin1(kHostData));
    // The stand-in updater writes its arguments (one a line) and its folder.
    const QString program = CCorvaleApp::updaterProgram();
    QVERIFY(program.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
    QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
    QFile standIn(program);
    QVERIFY(standIn.open(QIODevice::WriteOnly));
    // The record is written under a temporary name and then renamed, so a test that sees the .args
    // file can read it whole. The first line is the working folder, then one line for each
    // argument. printf with a fixed format prints arguments that begin with a dash, or hold a
    // backslash, as they are.
    standIn.write("#!/bin/sh\n"
                  "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.args.tmp\"\n"
                  "mv \"$0.args.tmp\" \"$0.args\"\n");
    // Closing flushes the script to disk before it gets its execute permission and is started.
    standIn.close();
    QVERIFY(standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestAppObject::updaterCommandLine_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("fullPackage");
    QTest::addColumn<bool>("withUrl");
    QTest::newRow("zip package") << "all" << false << true;
    QTest::newRow("full installer") << "force_all" << true << true;
    // This type drops the three download arguments although the test passes a URL, a sum and a
    // signature in every row. The next row differs only in the case of one letter and keeps them.
    QTest::newRow("restore only: no -url, -sum, -sig") << "onlyRecover" << false << false;
    QTest::newRow("type compared by case") << "onlyrecover" << false << true;
}

void TestAppObject::updaterCommandLine()
{
    QFETCH(QString, type);
    QFETCH(bool, fullPackage);
    QFETCH(bool, withUrl);
    const QString record = CCorvaleApp::updaterProgram() + ".args";
    // A record left by the row before would end the wait below at once and be compared with the
    // wrong arguments.
    QFile::remove(record);
    const QString url = "https://files.example.test/pkg/update.zip?a=1&b=2";
    // The URL holds ? and &, the signature +, / and =. All of them must arrive unchanged and as
    // one argument each, with no shell splitting or encoding in between.
    QVERIFY(app()->runBackgroundUpdate(url, "0123abcd", type, "c2ln+/w==", fullPackage));
    // The updater is a process of its own, so a true result does not mean it has written its
    // record yet.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // Every line ends in a newline, so split leaves one empty string at the end. Removing it here
    // keeps it out of the comparison and shows that the last line was complete.
    QCOMPARE(lines.takeLast(), QString());
    const QString dir = QCoreApplication::applicationDirPath();
    // The first line is the updater's working folder. Canonical paths are compared because pwd and
    // Qt may name the same folder differently when a symbolic link is on the way.
    QCOMPARE(QFileInfo(lines.takeFirst()).canonicalFilePath(), QFileInfo(dir).canonicalFilePath());

    QStringList expected;
    if (withUrl)
        expected << "-url=" + url << "-sum=0123abcd"
                 << "-sig=c2ln+/w==";
    const QString package
        = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
              .filePath(fullPackage ? "TovrelStudent/full-update.zip" : "TovrelStudent/update.zip");
    // These arguments are there in every row, and the list comparison fixes their order too. The
    // host and the comma-joined DNS servers come from kHostData, the process id is this test's
    // own, and fullPackage changes only the file name in -path.
    expected << "-path=" + QDir::cleanPath(package) << "-dir=" + dir << "-exe=TovrelStudent"
             << "-type=" + type << "-ua=" + GetUserAgent() << "-xdev=" + GetDeviceInfo()
             << "-host=https://api.example.test"
             << "-dns=127.0.0.1,127.0.0.2" << QString("-pid=%1").arg(QCoreApplication::applicationPid());
    QCOMPARE(lines, expected);
    QVERIFY(!dir.contains('\\'));
}

void TestAppObject::runtimeFoldersOnPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("appended") << "/usr/bin:/bin"
                              << "/opt/tovrel"
                              << "/usr/bin:/bin:/opt/tovrel/lightning/bin/32bit:/opt/tovrel/runtime";
    // An empty entry in PATH means the current folder to a Unix shell, so joining "" and the new
    // folders with a leading colon would add a search place nobody asked for.
    QTest::newRow("empty PATH: no empty entry") << ""
                                                << "/opt/tovrel"
                                                << "/opt/tovrel/lightning/bin/32bit:/opt/tovrel/runtime";
    QTest::newRow("UTF-8 folder") << "/bin" << QString::fromUtf8("/home/学生/程序")
                                  << QString::fromUtf8(
                                         "/bin:/home/学生/程序/lightning/bin/32bit:/home/学生/程序/runtime");
}

void TestAppObject::runtimeFoldersOnPath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    // Both inputs are passed in, so the rows neither read nor change the PATH of the test process.
    QCOMPARE(CCorvaleApp::pathWithRuntimeFolders(path, folder), expected);
}

void TestAppObject::ansReaders_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("twiring");
    QTest::addColumn<float>("elevoc");
    // The 7 is the fallback that ansReaders passes to readAnsVendor. The other two readers take no
    // fallback and give zero.
    QTest::newRow("no file") << QByteArray() << 7 << 0 << 0.0f;
    QTest::newRow("values") << QByteArray("[ANS]\nvendor=2\nTwiring=-10\nElevoc=0.5\n") << 2 << -10 << 0.5f;
    QTest::newRow("no number") << QByteArray("[ANS]\nElevoc=abc\n") << 7 << 0 << 0.0f;
    // A leading number counts and the text after it is dropped: 12dB gives 12 and 0.5x gives 0.5.
    // In the row above, abc has no leading number and gives 0.
    QTest::newRow("number then text") << QByteArray("[ANS]\nElevoc=0.5x\nTwiring=12dB\n") << 7 << 12 << 0.5f;
    QTest::newRow("other section") << QByteArray("[log]\nvendor=1\n") << 7 << 0 << 0.0f;
}

void TestAppObject::ansReaders()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, vendor);
    QFETCH(int, twiring);
    QFETCH(float, elevoc);
    // A failed check returns early and skips the removal at the end, so each row clears the file
    // first as well.
    QFile::remove(iniPath());
    if (!ini.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(iniPath()).absolutePath()));
        // The file object lives only in this block. Its destructor closes the file, so the content
        // is on disk before the readers open it.
        QFile f(iniPath());
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(ini) == ini.size());
    }
    QCOMPARE(app()->readAnsVendor(7), vendor);
    QCOMPARE(app()->readAnsTwiring(), twiring);
    QCOMPARE(app()->readAnsElevoc(), elevoc);
    QFile::remove(iniPath());
}

void TestAppObject::apiHost_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("host");
    QTest::newRow("scheme and host") << "https://h"
                                     << "h";
    QTest::newRow("port and path") << "https://h:8443/p"
                                   << "h";
    QTest::newRow("address") << "http://127.0.0.1:8080"
                             << "127.0.0.1";
    QTest::newRow("empty") << "" << CCorvaleApp::productDomain();
    // Without a scheme the text "h/p" is a path and names no host, so the product domain is used
    // as it is for an empty address.
    QTest::newRow("no scheme") << "h/p" << CCorvaleApp::productDomain();
}

void TestAppObject::apiHost()
{
    QFETCH(QString, domain);
    QFETCH(QString, host);
    QCOMPARE(CCorvaleApp::apiHostOf(domain), host);
}

void TestAppObject::pingDelay_data()
{
    QTest::addColumn<QString>("average");
    QTest::addColumn<int>("delay");
    QTest::newRow("whole") << "23ms" << 23;
    // The fraction is cut, not rounded: 0.046 gives 0 and 41.7 gives 41. A delay of 0 can
    // therefore mean a very fast answer or, as in the last row, no summary.
    QTest::newRow("iputils fraction") << " 0.046ms" << 0;
    QTest::newRow("fraction") << " 41.7ms" << 41;
    QTest::newRow("no summary") << "--" << 0;
}

void TestAppObject::pingDelay()
{
    QFETCH(QString, average);
    QFETCH(int, delay);
    QCOMPARE(CCorvaleApp::pingDelayOf(average), delay);
}

void TestAppObject::localUpdate_data()
{
    QTest::addColumn<QString>("signature"); // "good", "other key", "altered", "none"
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("opened");
    QTest::newRow("signed") << "good" << true << true;
    QTest::newRow("signed by another key") << "other key" << true << false;
    QTest::newRow("changed after signing") << "altered" << true << false;
    QTest::newRow("no signature") << "none" << true << false;
    // The signature is made while the file still exists, so this row fails for the missing package
    // alone.
    QTest::newRow("no package") << "good" << false << false;
}

void TestAppObject::localUpdate()
{
    QFETCH(QString, signature);
    QFETCH(bool, present);
    QFETCH(bool, opened);
    QTemporaryDir dir;
    const QString package = dir.filePath("update.zip");
    QFile f(package);
    // The space after \x06 ends the hex escape. The count is 2 letters, 2 control bytes and 8
    // characters of " package", 12 in all.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("PK\x05\x06 package") == 12);
    f.close();
    QByteArray sig;
    if (signature == "other key") {
        // A second key gives a well-formed signature that does not match the key sign uses by
        // default.
        QVERIFY(UpdateSigning::makeKey(dir.filePath("other.pem")));
        sig = UpdateSigning::sign(package, dir.filePath("other.pem"));
    } else if (signature != "none") {
        sig = UpdateSigning::sign(package);
    }
    QVERIFY(signature == "none" || !sig.isEmpty());
    if (signature == "altered") {
        // The signature covers the first 12 bytes and the file now has 13.
        QVERIFY(f.open(QIODevice::Append) && f.write("!") == 1);
        f.close();
    }
    if (!present)
        QVERIFY(f.remove());

    // The desktop's handler of files, as the package would reach it.
    UrlCatcher handler;
    QDesktopServices::setUrlHandler("file", &handler, "open");
    const bool result = CCorvaleApp::openUpdatePackage(package, QString::fromLatin1(sig));
    // Taken back before the checks, since a failing check returns at once and would leave the
    // handler registered for later tests.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(result, opened);
    // The list is compared whole: one open with exactly this file, or none at all. A refused
    // package must not reach the desktop even once.
    QCOMPARE(handler.urls, opened ? QList<QUrl> { QUrl::fromLocalFile(package) } : QList<QUrl> {});
}

void TestAppObject::localUpdateWithoutUpdateInfo()
{
    // A signed package in the cache, but no update answer names its signature.
    const QString package = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                .filePath("TovrelStudent/update.zip");
    QVERIFY(QDir().mkpath(QFileInfo(package).absolutePath()));
    QFile f(package);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("PK") == 2);
    f.close();
    // Signing works for this file, but the result is handed to nobody. The refusal below is thus
    // not due to a package that could not be signed.
    QVERIFY(!UpdateSigning::sign(package).isEmpty());
    UrlCatcher handler;
    QDesktopServices::setUrlHandler("file", &handler, "open");
    QVERIFY(!app()->runLocalUpdate());
    QDesktopServices::unsetUrlHandler("file");
    QVERIFY(handler.urls.isEmpty());
}

void TestAppObject::userIdReachesTheLog()
{
    // Holds only while no earlier test sets an id. The log wrapper is checked beside the
    // application, because setUserId has to reach both.
    QCOMPARE(app()->userId(), QString("unlogined"));
    QCOMPARE(app()->logWarpper()->userId(), QString("unlogined"));
    app()->setUserId("20001");
    QCOMPARE(app()->userId(), QString("20001"));
    QCOMPARE(app()->logWarpper()->userId(), QString("20001"));
}

void TestAppObject::finishStopsTheProbes()
{
    // With the pipeline stopped every record lands in the queue file at once.
    KXActionRecordManager::stop();
    // A loopback host keeps the API probe's ping independent of any outside network.
    app()->dataCenter()->SetAppHostConfig(
        QString::fromLatin1(R"({"code":0,"result":{"studentHost":"http://127.0.0.1:9/api"}})"));
    QElapsedTimer timer;
    timer.start();
    app()->startDectetNetwork();
    QTest::qWait(200); // both probes are pinging
    app()->finish();
    // finish waited for the ping of 127.0.0.1 (four echo requests, about
    // three seconds), within its bound; nothing is recorded afterwards, even
    // once the pings would long have ended.
    QVERIFY2(timer.elapsed() >= 2500 && timer.elapsed() < 11000,
             qPrintable(QString::number(timer.elapsed())));
    QTest::qWait(5000);
    // A queue file that does not exist reads as empty, which is right here: nothing was recorded.
    QFile queue(KXActionRecordWorker::localFilePath(0));
    const QByteArray recorded = queue.open(QIODevice::ReadOnly) ? queue.readAll() : QByteArray();
    QVERIFY2(!recorded.contains("start_ping"), recorded.constData());
}

int main(int argc, char **argv)
{
    int rc = 0;
    // When relaunch returns true, rc already holds the result and this process must not create an
    // application of its own.
    if (ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CCorvaleApp app(argc, argv);
    // The name is part of the folders QStandardPaths returns, so it is set before initTestCase
    // asks for them.
    QCoreApplication::setApplicationName("TovrelStudent");
    TestAppObject test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appobject.moc"
