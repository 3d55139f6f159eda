// The update manager: the answer keys, the decision on the version answer
// (with config/update.json), the temporary updater folder, the updater's
// command line and the start-up check against real processes. Runs from a
// temporary program folder (ProgramCopy) whose `updater` is a compiled
// stand-in, so nothing can install over the build tree; every process it
// ends is one this suite started.
#include "ProgramCopy.h"
#include "app/CCorvaleApp.h"
#include "common/CommonAPI.h"
#include "common/CommonFunc.h"
#include "lobby/CUpdateManager.h"
#include "services/ZorvanDataCenter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// A package the updater could install: URL, MD5 and signature.
const char kSignedAnswer[] = R"({"downloadUrl":"https://h/f.zip","md5":"aa","signature":"c2ln"})";
// The host answer handed to the data centre at the start. Names under .test are reserved and
// belong to no real server.
const char kHostData[]
    = R"({"code":0,"result":{"studentHost":"https://api.example.test","dnsServers":["127.0.0.1"]}})";

// In the relaunched process this is the temporary copy, so the files the tests write and delete
// here are not those of the build.
QString programDir()
{
    return QCoreApplication::applicationDirPath();
}

// Creates missing parent folders and replaces an existing file. A short write counts as a failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// Places the stand-in at `path` (executable).
bool placeStandIn(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy() does not overwrite, so an earlier copy has to go first. The result is ignored
    // because the file may simply not be there.
    QFile::remove(path);
    return QFile::copy(QStringLiteral(UPDATER_PROCS), path);
}

// A stand-in process of this suite, ended with the test that started it.
class Proc : public QProcess
{
public:
    // A failing check returns from the test at once, and this destructor still ends the process
    // then. The wait makes sure it is gone before its folder is cleared or reused.
    ~Proc() override
    {
        if (state() != NotRunning) {
            kill();
            waitForFinished(10000);
        }
    }
};

// Starts the stand-in at `path` in `mode` and waits for its "ready".
bool startProc(QProcess &process, const QString &path, const QString &mode)
{
    if (!placeStandIn(path))
        return false;
    process.start(path, { mode });
    return process.waitForStarted(10000) && process.waitForReadyRead(10000)
        && process.readAllStandardOutput().startsWith("ready");
}

// The stand-in updater's record of its start: folder first, then arguments.
QStringList startRecord()
{
    const QString path = CUpdateManager::tempUpdaterDir() + "/updater.args";
    // The updater runs on its own, so its record can appear some time after the start. An empty
    // list means that none came within ten seconds.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 10000))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // The text ends with a newline, so the split leaves an empty last element: "a\nb\n" gives "a",
    // "b" and "". Without this, last() would not be the final argument.
    lines.removeLast();
    return lines;
}

QString localUpdateJson()
{
    return programDir() + "/config/update.json";
}
} // namespace

// The tests build their own managers but share the application object, the program folder and the
// temporary updater folder. init() puts the folders back to a known state, so a test should not
// rely on files an earlier one left.
class TestUpdateManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void parseClientResult_data();
    void parseClientResult();
    void versionAnswer_data();
    void versionAnswer();
    void needUpdateCountsMissingPartsAsZero_data();
    void needUpdateCountsMissingPartsAsZero();
    void localPackage();
    void copyTempUpdater();
    void updaterCommandLine_data();
    void updaterCommandLine();
    void failedStartClearsTheFlag();
    void tempUpdaterLockMakesTheClientQuit();
    void staleLockDoesNot();
    void programFolderUpdaterIsEnded();
    void backupStartsTheRestore();

private:
    CCorvaleApp *app() const { return CCorvaleApp::instance(); }
};

void TestUpdateManager::initTestCase()
{
    QVERIFY(app());
    QVERIFY(qEnvironmentVariableIsSet(ProgramCopy::marker()));
    app()->dataCenter()->SetAppHostConfig(QString::fromLatin1(kHostData));
    // The version rows put this text in place of {{app}}, and an empty one would make the "same
    // version" cases meaningless.
    QVERIFY(!GetClientVersion().isEmpty());
}

// Runs before every test function and every data row.
void TestUpdateManager::init()
{
    // Copying afresh also undoes what tests do to the file: one removes its execute permission,
    // others delete it.
    QVERIFY(placeStandIn(programDir() + "/updater"));
    // A local file left by an earlier row would change the decision in the next one.
    QFile::remove(localUpdateJson());
    // A remaining backup folder would make CheckUpdater() start a restore in tests that are about
    // something else.
    CommonFunc::removeDir(programDir() + "/backup");
    // An old updater.args would pass for the record of a new start, and an old lock would be
    // examined by the next start-up check.
    CommonFunc::removeDir(CUpdateManager::tempUpdaterDir());
}

void TestUpdateManager::parseClientResult_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("popUps");

    // Left without its closing brace on purpose, so that a row can append further keys or just
    // "}". It describes both packages, and the row's keys decide which one is chosen.
    const QByteArray both = R"({"version":"2.0","downloadUrl":"https://h/full-update.zip","md5":"aa",
        "signature":"c2ln","popUps":true,"incDownloadUrl":"https://h/update.zip","incMd5":"bb",
        "incSignature":"aW5j")";
    // A missing forceUpdate counts as true, so the full package is taken although incremental
    // values are there as well.
    QTest::newRow("no forceUpdate: full package") << QByteArray() << both + "}" << true << "2.0"
                                                  << "https://h/full-update.zip"
                                                  << "aa"
                                                  << "c2ln"
                                                  << "force_all" << true;
    // forceUpdate false selects the incremental package, and incForceUpdate then decides between
    // "force_increase" and "unforce".
    QTest::newRow("incremental, compulsory")
        << QByteArray() << both + R"(,"forceUpdate":false,"incForceUpdate":true})" << true << "2.0"
        << "https://h/update.zip"
        << "bb"
        << "aW5j"
        << "force_increase" << true;
    QTest::newRow("incremental, free") << QByteArray() << both + R"(,"forceUpdate":false})" << true << "2.0"
                                       << "https://h/update.zip"
                                       << "bb"
                                       << "aW5j"
                                       << "unforce" << true;
    // Values of the wrong type are skipped, not converted: the number 2 gives no version, the
    // string "false" does not select the incremental package, and popUps 1 is not true.
    QTest::newRow("wrong types ignored")
        << QByteArray()
        << QByteArray(
               R"({"version":2,"downloadUrl":["u"],"md5":null,"signature":5,"forceUpdate":"false","popUps":1})")
        << true << ""
        << ""
        << ""
        << ""
        << "force_all" << false;
    // A bare null is accepted as an answer without keys, so the call succeeds and the defaults
    // remain. An array, in the next row, is refused.
    QTest::newRow("null: no keys") << QByteArray() << QByteArray("null") << true << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "force_all" << false;
    QTest::newRow("array fails") << QByteArray() << QByteArray(R"([{"version":"2.0"}])") << false << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "force_all" << false;
    QTest::newRow("no JSON fails") << QByteArray() << QByteArray("{version") << false << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "force_all" << false;
    // The second answer carries only whatsNew. Keys it lacks keep their values, so the incremental
    // choice made by the first answer stands.
    QTest::newRow("second answer keeps the first one's values")
        << both + R"(,"forceUpdate":false})" << QByteArray(R"({"whatsNew":"notes"})") << true << "2.0"
        << "https://h/update.zip"
        << "bb"
        << "aW5j"
        << "unforce" << true;
}

void TestUpdateManager::parseClientResult()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    CUpdateManager manager;
    // Only the last row has a first answer. The same manager takes both, which is what lets values
    // carry over.
    if (!first.isEmpty())
        QVERIFY(manager.parseClientResult(first));
    QCOMPARE(manager.parseClientResult(json), ok);
    QTEST(manager.version(), "version");
    QTEST(manager.packageUrl(), "url");
    QTEST(manager.packageMd5(), "md5");
    QTEST(manager.packageSignature(), "signature");
    QTEST(manager.updateType(), "kind");
    QTEST(manager.popUps(), "popUps");
    // Both incremental kinds, "force_increase" and "unforce", must report that the package is not
    // the full one.
    QCOMPARE(manager.IsFullPackage(), manager.updateType() == "force_all");
}

void TestUpdateManager::versionAnswer_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("localJson"); // config/update.json; empty: none
    QTest::addColumn<bool>("tip");
    // The last two columns tell which of the two downloaded packages is still on disk after the
    // answer.
    QTest::addColumn<bool>("fullKept");
    QTest::addColumn<bool>("zipKept");

    // {{app}} stands for the running version.
    const QByteArray full
        = R"({"version":"9.9.9","downloadUrl":"https://h/f.zip","md5":"aa","signature":"c2ln",
        "popUps":true,"whatsNew":"notes"})";
    // Has no signature, which does not matter here: with the running version no tip is due anyway.
    const QByteArray same
        = R"({"version":"{{app}}","downloadUrl":"https://h/f.zip","md5":"aa","popUps":true})";
    QTest::newRow("error code") << 1 << full << QByteArray() << false << true << true;
    QTest::newRow("unreadable payload") << 0 << QByteArray("[1]") << QByteArray() << false << true << true;
    QTest::newRow("other version: tip") << 0 << full << QByteArray() << true << true << true;
    // The decision asks whether the version text differs, not whether it is higher, so 0.0.1
    // brings a tip as well.
    QTest::newRow("lower version text counts too")
        << 0 << QByteArray(full).replace("9.9.9", "0.0.1") << QByteArray() << true << true << true;
    // The client already runs the offered version, so the downloaded package of the answer's kind
    // is of no more use and is deleted. The other kind is left alone.
    QTest::newRow("same version: only the full package goes")
        << 0 << same << QByteArray() << false << false << true;
    QTest::newRow("same version, incremental kind: only the zip goes")
        << 0 << QByteArray(same).replace("\"popUps\"", "\"forceUpdate\":false,\"popUps\"") << QByteArray()
        << false << true << false;
    // The version differs, so the packages stay. Only the tip is suppressed.
    QTest::newRow("popUps false: nothing")
        << 0 << QByteArray(full).replace("\"popUps\":true", "\"popUps\":false") << QByteArray() << false
        << true << true;
    // The local version replaces the answer's 9.9.9, after which the case is the same as an equal
    // version: no tip, and the full package goes.
    QTest::newRow("update.json names the running version")
        << 0 << full << QByteArray(R"({"version":"{{app}}"})") << false << false << true;
    QTest::newRow("update.json hides the tip")
        << 0 << full << QByteArray(R"({"popUps":false})") << false << true << true;
    QTest::newRow("update.json not JSON: the answer holds")
        << 0 << full << QByteArray("{popUps") << true << true << true;
    // Without a signature or an MD5 the package could not be installed, so the user is not offered
    // it. Files already downloaded stay.
    QTest::newRow("no signature: no tip") << 0 << QByteArray(full).replace("\"signature\":\"c2ln\",", "")
                                          << QByteArray() << false << true << true;
    QTest::newRow("no md5: no tip") << 0 << QByteArray(full).replace("\"md5\":\"aa\",", "") << QByteArray()
                                    << false << true << true;
}

void TestUpdateManager::versionAnswer()
{
    QFETCH(int, code);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, localJson);
    const QByteArray appVersion = GetClientVersion().toUtf8();
    // The running version is known only at run time, so the rows carry a mark that is filled in
    // here.
    answer.replace("{{app}}", appVersion);
    localJson.replace("{{app}}", appVersion);
    if (!localJson.isEmpty())
        QVERIFY(writeFile(localUpdateJson(), localJson));
    const QString fullPackage = CommonFunc::getUpdatePackagePath(true);
    const QString zipPackage = CommonFunc::getUpdatePackagePath(false);
    // Checks the place before anything is written there. The folder name is part of the path the
    // updater is given later.
    QVERIFY(fullPackage.endsWith("/TovrelStudent/full-update.zip"));
    // Both files are created for every row, so a missing one afterwards was deleted by this very
    // answer.
    QVERIFY(writeFile(fullPackage, "PK") && writeFile(zipPackage, "PK"));
    // Starts from zero, so a time found below was set by this row, and rows without a tip can
    // check that it was left alone.
    app()->setLastUpdateTipTime(0);

    CUpdateManager manager;
    QSignalSpy tips(&manager, &CUpdateManager::signalShowUpdateTip);
    manager.onGetClientVersionInfo(code, QString::fromUtf8(answer));
    QFETCH(bool, tip);
    QCOMPARE(tips.count(), tip ? 1 : 0);
    if (tip) {
        QCOMPARE(tips.at(0).at(0).toString(), manager.version());
        QCOMPARE(tips.at(0).at(1).toString(), QString("notes"));
        // Every row that expects a tip uses the full package, hence the fixed kind.
        QCOMPARE(tips.at(0).at(2).toString(), QString("force_all"));
        // The time is stored in seconds. Five seconds of tolerance allow for a slow machine.
        QVERIFY(qAbs(app()->lastUpdateTipTime() - QDateTime::currentSecsSinceEpoch()) < 5);
    } else {
        QCOMPARE(app()->lastUpdateTipTime(), qint64(0));
    }
    QTEST(QFileInfo::exists(fullPackage), "fullKept");
    QTEST(QFileInfo::exists(zipPackage), "zipKept");
    // The version answer alone must not start the updater, whether or not a tip was shown.
    QVERIFY(!manager.IsUpdaterStarted());
}

void TestUpdateManager::needUpdateCountsMissingPartsAsZero_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("newer");
    QTest::newRow("higher part") << "1.2.4"
                                 << "1.2.3" << true;
    // The first differing part decides: 2 is below 3, so the higher last part, 3 against 0, no
    // longer matters.
    QTest::newRow("lower part") << "1.2.3"
                                << "1.3.0" << false;
    QTest::newRow("equal") << "1.2.3"
                           << "1.2.3" << false;
    QTest::newRow("remote has more parts") << "1.2.3.1"
                                           << "1.2.3" << true;
    QTest::newRow("remote has more zero parts") << "1.2.3.0.0"
                                                << "1.2.3" << false;
    // The "x" is read as 0, so 1.0.1 is compared with 1.0.0 and the last part makes it newer.
    QTest::newRow("no number counts as 0") << "1.x.1"
                                           << "1.0.0" << true;
}

void TestUpdateManager::needUpdateCountsMissingPartsAsZero()
{
    QFETCH(QString, remote);
    QFETCH(QString, local);
    CUpdateManager manager;
    QTEST(manager.IsNeedUpdate(remote, local), "newer");
}

void TestUpdateManager::localPackage()
{
    CUpdateManager manager;
    const QString zip = CommonFunc::getUpdatePackagePath(true);
    QVERIFY(writeFile(zip, "PK-package"));
    const QString md5 = CommonFunc::getFileMd5(zip);
    // An empty sum is refused but leaves the file in place, as the successful check on the next
    // line shows.
    QVERIFY(!manager.CheckLocalPackage(QString()));
    QVERIFY(manager.CheckLocalPackage(md5));
    // A wrong sum also deletes the package, so a damaged download is not found again. The right
    // sum therefore fails below: there is no file left.
    QVERIFY(!manager.CheckLocalPackage("0123"));
    QVERIFY(!QFileInfo::exists(zip));
    QVERIFY(!manager.CheckLocalPackage(md5));
}

void TestUpdateManager::copyTempUpdater()
{
    CUpdateManager manager;
    const QString temp = CUpdateManager::tempUpdaterDir();
    // A file from an earlier run. Its absence after the copy shows that the folder is emptied
    // first and not just added to.
    QVERIFY(writeFile(temp + "/leftover", "x"));
    QVERIFY(writeFile(programDir() + "/config/interface.ini", "[updater]\n"));
    QVERIFY(writeFile(programDir() + "/fonts/fonts.conf", "<fontconfig/>"));
    // States the precondition for the last check of this part: a folder the program does not have
    // is skipped, and the copy still succeeds.
    QVERIFY(!QFileInfo::exists(programDir() + "/imageformats"));
    QVERIFY(manager.CopyTempUpdater());
    QVERIFY(!QFileInfo::exists(temp + "/leftover"));
    QVERIFY(QFileInfo(temp + "/updater").isExecutable());
    QVERIFY(QFileInfo::exists(temp + "/config/interface.ini"));
    QVERIFY(QFileInfo::exists(temp + "/fonts/fonts.conf"));
    QVERIFY(!QFileInfo::exists(temp + "/imageformats"));

    // A missing file of the table aborts the copy, and so the start.
    QVERIFY(QFile::remove(programDir() + "/updater"));
    QVERIFY(!manager.CopyTempUpdater());
    // The start makes the copy itself, so it fails at the same place, before the flag is set or a
    // process runs.
    QVERIFY(!manager.StartUpdater("all"));
    QVERIFY(!manager.IsUpdaterStarted());
    QVERIFY(!QFileInfo::exists(temp + "/updater.args"));
}

void TestUpdateManager::updaterCommandLine_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("type");
    // The arguments expected at the front of the command line, in this order.
    QTest::addColumn<QStringList>("head");
    QTest::addColumn<QString>("package");

    // The URL holds "?" and "&" and the signature "+", "/" and "=". They must reach the updater
    // unchanged, without quoting or decoding on the way.
    const QByteArray answer = R"({"version":"9.9.9","downloadUrl":"https://h/f.zip?a=1&b=2","md5":"aa",
        "signature":"c2ln+/w=","incDownloadUrl":"https://h/u.zip","incMd5":"bb","incSignature":"aW5j"})";
    QTest::newRow("all, full package")
        << answer << "all" << QStringList { "-url=https://h/f.zip?a=1&b=2", "-sum=aa", "-sig=c2ln+/w=" }
        << "full-update.zip";
    // forceUpdate false switches all the values together: URL, sum, signature and the name of the
    // package file.
    QTest::newRow("all, incremental")
        << QByteArray(answer).replace("\"version\"", "\"forceUpdate\":false,\"version\"") << "all"
        << QStringList { "-url=https://h/u.zip", "-sum=bb", "-sig=aW5j" } << "update.zip";
    // The answer still offers a package, yet a restore must not pass on its URL, sum or signature.
    // Only the path argument remains, with the full package's name.
    QTest::newRow("onlyRecover: no url, sum or signature")
        << answer << "onlyRecover" << QStringList() << "full-update.zip";
}

void TestUpdateManager::updaterCommandLine()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, type);
    QFETCH(QStringList, head);
    QFETCH(QString, package);
    CUpdateManager manager;
    app()->connectUpdateManager(&manager);
    QVERIFY(manager.parseClientResult(answer));
    QVERIFY(manager.StartUpdater(type));
    QVERIFY(manager.IsUpdaterStarted());
    QStringList lines = startRecord();
    QVERIFY(!lines.isEmpty());
    // Both sides are made canonical, because a temporary folder may be reached through a symbolic
    // link. takeFirst() also removes the folder line, so the indexes below count arguments only.
    QCOMPARE(QFileInfo(lines.takeFirst()).canonicalFilePath(), QFileInfo(programDir()).canonicalFilePath());
    // For "onlyRecover" both sides are empty lists, and the check on the last line of this test
    // covers that case.
    QCOMPARE(lines.mid(0, head.size()), head);
    const QString path = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                         + "/TovrelStudent/" + package);
    // The path follows the head directly: at index 3 for "all" and at index 0 for "onlyRecover".
    QCOMPARE(lines.value(head.size()), "-path=" + path);
    QVERIFY(lines.contains("-type=" + type));
    // The updater is told the pid of the client that started it.
    QCOMPARE(lines.last(), QString("-pid=%1").arg(QCoreApplication::applicationPid()));
    // Three or none: no argument of these kinds may stand anywhere else on the command line
    // either.
    QCOMPARE(lines.filter(QRegularExpression("^-(url|sum|sig)=")).size(), head.size());
}

void TestUpdateManager::failedStartClearsTheFlag()
{
    // The copied updater cannot be run: the start fails, the logs of the run
    // will be uploaded.
    QVERIFY(QFile::setPermissions(programDir() + "/updater", QFile::ReadOwner | QFile::WriteOwner));
    // Unlike the missing file in copyTempUpdater(), the updater is present here and only lacks the
    // execute permission, so it is the start of the process that goes wrong.
    CUpdateManager manager;
    app()->connectUpdateManager(&manager);
    QVERIFY(manager.parseClientResult(kSignedAnswer));
    manager.StartUpdater("all");
    QVERIFY(!manager.IsUpdaterStarted());
}

void TestUpdateManager::tempUpdaterLockMakesTheClientQuit()
{
    Proc temp;
    QVERIFY(startProc(temp, CUpdateManager::tempUpdaterDir() + "/updater", "lock"));
    // One in the program folder too, with a higher id: the check stops first.
    Proc local;
    QVERIFY(startProc(local, programDir() + "/updater", "wait"));
    CUpdateManager manager;
    // False tells the client not to go on starting, so that it does not run while its files are
    // being replaced.
    QVERIFY(!manager.CheckUpdater());
    // A signal sent by the check would need a moment to take effect, and QProcess notices an exit
    // through the event loop. Without the wait both state checks could pass too early.
    QTest::qWait(200);
    QCOMPARE(temp.state(), QProcess::Running);
    QCOMPARE(local.state(), QProcess::Running);
    QVERIFY(!manager.IsUpdaterStarted());
}

void TestUpdateManager::staleLockDoesNot()
{
    // A lock left by a process that is gone, and one held by another program.
    {
        Proc temp;
        QVERIFY(startProc(temp, CUpdateManager::tempUpdaterDir() + "/updater", "lock"));
        // kill() gives the process no chance to remove its lock file, so the file stays behind
        // with the pid of a dead process.
        temp.kill();
        QVERIFY(temp.waitForFinished(10000));
    }
    // Makes sure that there is a stale lock at all. Without it the check below would pass for the
    // wrong reason.
    QVERIFY(QFileInfo::exists(CUpdateManager::tempUpdaterDir() + "/updater.lock"));
    CUpdateManager manager;
    QVERIFY(manager.CheckUpdater());

    QTemporaryDir elsewhere;
    Proc other;
    QVERIFY(startProc(other, elsewhere.filePath("updater"), "wait"));
    {
        // The lock names a live process, but not the temporary updater.
        QFile lock(CUpdateManager::tempUpdaterDir() + "/updater.lock");
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Writes the layout of a QLockFile: pid, application name and host name, one per line. The
        // host is this machine, so the pid can be looked up here and found alive.
        lock.write(QByteArray::number(other.processId()) + "\nupdater_procs\n"
                   + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    // The file name matches and the process lives, but it runs from another folder, so the lock
    // does not count and the process is not ended.
    QVERIFY(manager.CheckUpdater());
    QCOMPARE(other.state(), QProcess::Running);
}

void TestUpdateManager::programFolderUpdaterIsEnded()
{
    Proc local;
    QVERIFY(startProc(local, programDir() + "/updater", "wait"));
    // Same name elsewhere, and a folder whose path starts with the program
    // folder's: both live.
    QTemporaryDir elsewhere;
    Proc decoy;
    QVERIFY(startProc(decoy, elsewhere.filePath("updater"), "wait"));
    // A folder "app" gives "app2" beside it. A comparison of path beginnings without the closing
    // slash would take this updater for the program's own and end it.
    const QString prefixDir = programDir() + "2";
    // The folder is deleted with all its contents at the end, so it must not be one that existed
    // before.
    QVERIFY(!QFileInfo::exists(prefixDir));
    Proc prefix;
    QVERIFY(startProc(prefix, prefixDir + "/updater", "wait"));
    const QString stage = CUpdateManager::stageDir();
    // The stage folder is hidden and named after the program folder: "app" gives ".app.stage".
    QVERIFY(stage.endsWith("/." + QFileInfo(programDir()).fileName() + ".stage"));
    // Leftovers of an interrupted installation, which the start-up check has to clear away.
    QVERIFY(writeFile(stage + "/TovrelStudent", "old"));

    CUpdateManager manager;
    QVERIFY(manager.CheckUpdater());
    QVERIFY(local.waitForFinished(10000));
    QCOMPARE(local.exitStatus(), QProcess::CrashExit); // SIGTERM
    QCOMPARE(decoy.state(), QProcess::Running);
    QCOMPARE(prefix.state(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(stage));
    QVERIFY(!manager.IsUpdaterStarted());
    // The process is stopped before its folder is removed. The folder lies outside any
    // QTemporaryDir, so nothing else would delete it.
    prefix.kill();
    prefix.waitForFinished(10000);
    QVERIFY(QDir(prefixDir).removeRecursively());
}

void TestUpdateManager::backupStartsTheRestore()
{
    // A file in the backup folder is enough to mark an update that was not finished.
    QVERIFY(writeFile(programDir() + "/backup/TovrelStudent", "old"));
    CUpdateManager manager;
    app()->connectUpdateManager(&manager);
    QVERIFY(manager.parseClientResult(kSignedAnswer));
    // False again stops the start-up, this time because the updater was started to put the old
    // files back.
    QVERIFY(!manager.CheckUpdater());
    QVERIFY(manager.IsUpdaterStarted());
    const QStringList lines = startRecord();
    QVERIFY(lines.contains("-type=onlyRecover"));
    // The manager knows a signed package from the answer above, and still none of its values may
    // go along with a restore.
    QVERIFY(lines.filter(QRegularExpression("^-(url|sum|sig)=")).isEmpty());

    // The copy fails: start-up goes on.
    CommonFunc::removeDir(CUpdateManager::tempUpdaterDir());
    QVERIFY(QFile::remove(programDir() + "/updater"));
    // A second manager is needed because the first one's flag is already set.
    CUpdateManager second;
    // The backup is still there, but no updater could be started. The client then goes on instead
    // of refusing to start each time.
    QVERIFY(second.CheckUpdater());
    QVERIFY(!second.IsUpdaterStarted());
}

int main(int argc, char **argv)
{
    int rc = 0;
    // Comes before the application object, whose program folder must already be the temporary one.
    if (ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    // Qt reads the platform when the application object is created, so this must be set before the
    // next line. The tests then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CCorvaleApp app(argc, argv);
    // QStandardPaths builds the cache folder from the application's name, so this fixes where the
    // packages are written and looked for. It must be set before the first test asks for a path.
    QCoreApplication::setApplicationName("TovrelStudent");
    TestUpdateManager test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_updatemanager.moc"
