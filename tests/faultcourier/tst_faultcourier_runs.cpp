// Whole runs of the report sender: failed packing, which folders exist, the
// single-instance guard, refused hosts and redirects, hostile names and the
// private folder's checks.
#include "CourierRig.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Lists the archive through bsdtar, which must be in the PATH. Folder entries keep their trailing
// slash, as in "logs/". If the file cannot be written or bsdtar does not start, the list is empty
// and the caller's comparison fails.
QStringList zipEntries(const QByteArray &zip)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("got.zip"));
    if (!f.open(QIODevice::WriteOnly) || f.write(zip) != zip.size())
        return {};
    // bsdtar opens the file by name, so the buffered bytes have to be on disk first.
    f.close();
    QProcess p;
    p.start(QStringLiteral("bsdtar"), { "-tf", f.fileName() });
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every file below the folder, links included (relative paths).
QStringList everything(const QString &folder)
{
    QStringList all;
    // System is what brings in FIFOs and dangling links, Hidden what brings in names such as
    // ".zip".
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!QFileInfo(path).isDir())
            all << QDir(folder).relativeFilePath(path);
    }
    // Directory order is not fixed; sorting lets callers compare with a literal list.
    all.sort();
    return all;
}
} // namespace

// One server serves the whole class, while each slot makes its own rig. Nearly all runs must exit
// with 0 even when the upload is refused or fails, so the real checks are the server's records and
// the files left behind.
class TestFaultcourierRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void packingFailsKeepsEverything();
    void onlyCrashDump();
    void linkAndFifoAreLeftOut();
    void nothingToSend();
    void twoCopiesMakeOneUpload();
    void killedHolderDoesNotBlock();
    void plainHttpHostIsRefused();
    void redirectToHttpIsNotFollowed();
    void names_data();
    void names();
    void trailingSlashInHost();
    void dnsListDoesNotStopTheUpload();
    void folderNotPrivate_data();
    void folderNotPrivate();

private:
    std::unique_ptr<CourierRig> newRig();
    SchoolServer m_server;
};

void TestFaultcourierRuns::initTestCase()
{
    TestEnv::prepareProcess();
    QVERIFY(m_server.start(true));
}

void TestFaultcourierRuns::init()
{
    // Runs before every slot and every data row, so upload counts and index 0 refer to the current
    // one only.
    QVERIFY(Uploads::reset(m_server));
}

std::unique_ptr<CourierRig> TestFaultcourierRuns::newRig()
{
    auto rig = std::make_unique<CourierRig>();
    // Reaches the child as CURL_CA_BUNDLE; without it the child would not accept the test server's
    // certificate.
    rig->setCaFile(m_server.caFile());
    return rig;
}

void TestFaultcourierRuns::packingFailsKeepsEverything()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    // Noise, because text would shrink: 300000 bytes that do not compress cannot fit an archive
    // under the 65536 limit.
    QVERIFY(rig->writeFile("logs/big.xlog", noise(300000)));
    QVERIFY(rig->writeFile("crash_dump/a.dmp", noise(100000)));
    const auto before = CourierRig::filesBelow(rig->appDir());
    // Files the sender writes may not pass 64 KiB; with SIGXFSZ ignored the
    // write fails instead of ending the process.
    const QStringList prefix { "sh", "-c", "trap '' XFSZ; exec prlimit --fsize=65536 -- \"$0\" \"$@\"" };
    // exec replaces the shell and then prlimit replaces itself, so the code seen here is the
    // sender's own. An ignored signal stays ignored across exec.
    QCOMPARE(rig->run(CourierRig::arguments(m_server.httpsUrl()), prefix), 0);
    // Compares contents as well as names, so a log cut short would show up too.
    QCOMPARE(CourierRig::filesBelow(rig->appDir()), before);
    QCOMPARE(rig->waitingArchives(), QStringList());
    QCOMPARE(Uploads::all(m_server).size(), 0);
}

void TestFaultcourierRuns::onlyCrashDump()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QVERIFY(rig->writeFile("crash_dump/crash.dmp", noise(2000)));
    QCOMPARE(rig->run(CourierRig::arguments(m_server.httpsUrl())), 0);
    QCOMPARE(Uploads::all(m_server).size(), 1);
    const QStringList entries = zipEntries(Uploads::fileBytes(m_server, 0));
    // The absent logs folder neither stops the run nor leaves an entry in the archive.
    QCOMPARE(entries, QStringList({ "crash_dump/", "crash_dump/crash.dmp" }));
    QVERIFY(!QFileInfo::exists(rig->appDir() + "/logs"));
}

// Entries that are no regular files stay where they are and hold nothing
// up: the logs beside them go out on every run.
void TestFaultcourierRuns::linkAndFifoAreLeftOut()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    const QString logs = rig->appDir() + "/logs";
    QVERIFY(rig->writeFile("logs/first.log", "first\n"));
    // The target is sent and removed in the first run, so the second run meets the same link
    // dangling.
    QVERIFY(QFile::link(logs + "/first.log", logs + "/link.log"));
    // Opening a FIFO for reading blocks until a writer comes, so a sender that tried to pack it
    // would hang here.
    QCOMPARE(::mkfifo(QFile::encodeName(logs + "/pipe").constData(), 0600), 0);
    const QStringList names { "first.log", "second.log" };
    for (int run = 0; run < names.size(); ++run) {
        QVERIFY(rig->writeFile("logs/" + names[run], names[run].toUtf8()));
        QString errors;
        QCOMPARE(rig->run(CourierRig::arguments(m_server.httpsUrl()), {}, &errors), 0);
        // Both runs belong to one slot, with no reset between them: the second upload is number 2,
        // at index 1.
        QCOMPARE(Uploads::all(m_server).size(), run + 1);
        QCOMPARE(zipEntries(Uploads::fileBytes(m_server, run)),
                 QStringList({ "logs/", "logs/" + names[run] }));
        QCOMPARE(everything(logs), QStringList({ "link.log", "pipe" }));
        QCOMPARE(rig->waitingArchives(), QStringList());
        // One message names both entries together, instead of one message for each.
        QCOMPARE(errors.count("not packed"), 1);
        QVERIFY2(errors.contains("logs/link.log, logs/pipe"), qPrintable(errors));
    }
}

void TestFaultcourierRuns::nothingToSend()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QCOMPARE(rig->run(CourierRig::arguments(m_server.httpsUrl())), 0);
    QCOMPARE(Uploads::all(m_server).size(), 0);
    // Not a single request from the sender. The record query just above does not count in
    // captured(), or this could not be 0.
    QCOMPARE(m_server.captured().size(), 0);
}

void TestFaultcourierRuns::twoCopiesMakeOneUpload()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QVERIFY(rig->writeFile("logs/a.log", "a\n"));
    // Neither start waits, so the two can overlap. Should the second only begin after the first
    // has finished, it finds no logs left; the result is one upload in either case.
    auto first = rig->start(CourierRig::arguments(m_server.httpsUrl()));
    auto second = rig->start(CourierRig::arguments(m_server.httpsUrl()));
    QVERIFY(first->waitForFinished(60000));
    QVERIFY(second->waitForFinished(60000));
    QCOMPARE(first->exitCode(), 0);
    // The copy that finds the other at work counts as a success, not an error.
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(Uploads::all(m_server).size(), 1);
}

void TestFaultcourierRuns::killedHolderDoesNotBlock()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QVERIFY(rig->writeFile("logs/a.log", "a\n"));
    const QString lock = rig->runtimeDir() + "/Tvorelfaultcourier.lock";
    auto holder = rig->start(CourierRig::arguments(m_server.httpsUrl()));
    // The kill has to come while the guard is held, so wait for the lock file and not for a fixed
    // time.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 5000);
    ::kill(pid_t(holder->processId()), SIGKILL);
    QVERIFY(holder->waitForFinished(5000));
    // SIGKILL leaves no chance to clean up, so the lock file of a dead process is exactly what the
    // next run meets.
    QVERIFY(QFileInfo::exists(lock));
    // Killed before anything was sent: a.log is still there for the second run, whose upload is
    // then the only one.
    QCOMPARE(Uploads::all(m_server).size(), 0);

    QCOMPARE(rig->run(CourierRig::arguments(m_server.httpsUrl())), 0);
    QCOMPARE(Uploads::all(m_server).size(), 1);
    // The run that took over the stale lock also removes it at its end.
    QVERIFY(!QFileInfo::exists(lock));
}

void TestFaultcourierRuns::plainHttpHostIsRefused()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QVERIFY(rig->writeFile("logs/a.log", "a\n"));
    QVERIFY(rig->writeFile("crash_dump/c.dmp", "c"));
    const auto before = CourierRig::filesBelow(rig->appDir());
    // url() is the server's plain address. The refusal comes before any request and before
    // packing, as the checks below show: nothing captured, no file changed, no archive in the
    // cache.
    QCOMPARE(rig->run(CourierRig::arguments(m_server.url())), 0);
    QCOMPARE(m_server.captured().size(), 0);
    QCOMPARE(CourierRig::filesBelow(rig->appDir()), before);
    QCOMPARE(everything(rig->cacheDir()), QStringList());
}

void TestFaultcourierRuns::redirectToHttpIsNotFollowed()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QVERIFY(rig->writeFile("logs/a.log", "a\n"));
    // Applies to one request only. Status 307 tells a client to repeat the same method and body at
    // the new address, so following it would send the whole archive unencrypted.
    QVERIFY(m_server.addScenario({ { "path", "/corvale/log/upload" },
                                   { "times", 1 },
                                   { "status", 307 },
                                   { "location", m_server.url() + "/corvale/log/upload" } }));
    QCOMPARE(rig->run(CourierRig::arguments(m_server.httpsUrl())), 0);
    // One request, over TLS: the plain address was never asked.
    QCOMPARE(Uploads::all(m_server).size(), 1);
    QCOMPARE(m_server.captured("/corvale").size(), 1);
    // An unfollowed redirect is no confirmation, so the archive is kept.
    QCOMPARE(rig->waitingArchives(), QStringList { CourierRig::defaultName() + ".zip" });
}

// The role becomes a folder and the name a file, each reduced to a single path part. The expected
// path shows where the archive must end up, with nothing outside the role's own reports folder.
void TestFaultcourierRuns::names_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("archive"); // below the cache folder
    QTest::newRow("slashes") << "a/b"
                             << "a/b"
                             << "a_b/reports/a_b.zip";
    // The name stays ".." and gains ".zip", giving "...zip"; the role cannot stay ".." because it
    // would climb out of the cache folder.
    QTest::newRow("dot-dot") << ".."
                             << ".."
                             << "Tovrel/reports/...zip";
    // Dots survive and slashes do not: "../../x" becomes ".._.._x", which no longer climbs.
    QTest::newRow("climbing") << "../x"
                              << "../../x"
                              << ".._x/reports/.._.._x.zip";
    QTest::newRow("dot and empty") << "."
                                   << ""
                                   << "Tovrel/reports/.zip";
    QTest::newRow("empty role") << ""
                                << "n"
                                << "Tovrel/reports/n.zip";
    QTest::newRow("Base64 id kept with its padding") << "TovrelStudent"
                                                     << "ab+/CD==_2026_Student"
                                                     << "TovrelStudent/reports/ab__CD==_2026_Student.zip";
    // One underscore for each character: two for the end of the role, and four for the two
    // letters, blank and semicolon before the x.
    QTest::newRow("outside ASCII") << "Tovrel学生"
                                   << "名 字;x"
                                   << "Tovrel__/reports/____x.zip";
}

void TestFaultcourierRuns::names()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, archive);
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QVERIFY(rig->writeFile("logs/a.log", "a\n"));
    // Not confirmed: the archive stays where it was made.
    QVERIFY(m_server.addScenario({ { "path", "/corvale/log/upload" }, { "times", 1 }, { "code", 1 } }));
    QCOMPARE(rig->run(CourierRig::arguments(m_server.httpsUrl(), name, role)), 0);
    // Lists the whole cache folder, so an archive that strayed from the expected path would be
    // seen as well.
    QCOMPARE(everything(rig->cacheDir()), QStringList { archive });
    QCOMPARE(everything(rig->tmpDir()), QStringList());
    // The server is told the cleaned file name, not the raw argument.
    QCOMPARE(Uploads::all(m_server).at(0).toObject().value("filename").toString(),
             QFileInfo(archive).fileName());
}

void TestFaultcourierRuns::trailingSlashInHost()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QVERIFY(rig->writeFile("logs/a.log", "a\n"));
    QCOMPARE(rig->run(CourierRig::arguments(m_server.httpsUrl() + "/")), 0);
    const QJsonArray uploads = Uploads::all(m_server);
    QCOMPARE(uploads.size(), 1);
    // The host is put in front of the path as given, so its slash adds to the path's own. The
    // upload must still be confirmed, which is why no archive waits afterwards.
    QCOMPARE(uploads.at(0).toObject().value("path").toString(), QStringLiteral("//corvale/log/upload"));
    QVERIFY(rig->waitingArchives().isEmpty());
}

void TestFaultcourierRuns::dnsListDoesNotStopTheUpload()
{
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QVERIFY(rig->writeFile("logs/a.log", "a\n"));
    QStringList args = CourierRig::arguments(m_server.httpsUrl());
    // Relies on -dns being the last of the arguments.
    args.last() = QStringLiteral("-dns=127.0.0.53,127.0.0.54");
    // The client's terminal is the sender's: a run that goes well says
    // nothing there (no argument list with the device's identity, no word
    // about DNS servers that this libcurl cannot take).
    QProcess process;
    // Set up by hand because run() collects only the error output, and this test needs standard
    // output too, merged into one stream.
    process.setProcessEnvironment(rig->environment());
    process.setWorkingDirectory(rig->appDir());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(rig->appDir() + QStringLiteral("/faultcourier"), args);
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAll()), QString());
    QCOMPARE(Uploads::all(m_server).size(), 1);
    QVERIFY(rig->waitingArchives().isEmpty());
}

void TestFaultcourierRuns::folderNotPrivate_data()
{
    // Both levels are spoiled in turn: a sound reports folder is no protection if the role folder
    // above it leads elsewhere.
    QTest::addColumn<QString>("spoiled"); // below the cache folder
    QTest::addColumn<QString>("form");
    QTest::newRow("reports folder is a link") << "TovrelStudent/reports"
                                              << "link";
    QTest::newRow("role folder is a link") << "TovrelStudent"
                                           << "link";
    QTest::newRow("reports folder is a file") << "TovrelStudent/reports"
                                              << "file";
    QTest::newRow("role folder of another user") << "TovrelStudent"
                                                 << "owner";
}

void TestFaultcourierRuns::folderNotPrivate()
{
    QFETCH(QString, spoiled);
    QFETCH(QString, form);
    auto rig = newRig();
    QVERIFY(rig->isValid());
    QVERIFY(rig->writeFile("logs/a.log", "a\n"));
    QTemporaryDir elsewhere;
    const QString path = rig->cacheDir() + "/" + spoiled;
    // Makes only the folders above the spoiled path, so the path itself is still free for the link
    // or the file.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (form == "link") {
        QVERIFY(QFile::link(elsewhere.path(), path));
    } else if (form == "file") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        // A real folder whose only flaw is its owner. Giving it away takes root, so other users
        // skip this row.
        QVERIFY(QDir().mkpath(path));
        if (::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            QSKIP("giving a folder to another user needs root");
    }
    const auto before = CourierRig::filesBelow(rig->appDir());
    QCOMPARE(rig->run(CourierRig::arguments(m_server.httpsUrl())), 0);
    // The sender gives up instead of using another folder: no upload, and the logs stay for a
    // later run.
    QCOMPARE(Uploads::all(m_server).size(), 0);
    QCOMPARE(CourierRig::filesBelow(rig->appDir()), before);
    // In the link rows this shows that nothing was written through the link.
    QCOMPARE(everything(elsewhere.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestFaultcourierRuns)
#include "tst_faultcourier_runs.moc"
