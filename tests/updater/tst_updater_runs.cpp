// The updater program against the school server over HTTPS, with the build's
// real signed package, over temporary program folders.
#include "ArchiveTool.h"
#include "UpdaterRig.h"
#include "updater.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

class TestUpdaterRuns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void success();
    void presentPackage_data();
    void presentPackage();
    void refusedPackages_data();
    void refusedPackages();
    void stageCopyFailsUnderSizeLimit();
    void installerPackageIsNeverRun();
    void onlyRecover_data();
    void onlyRecover();
    void ending();

private:
    // The name is appended as it stands, so it may carry a query that steers the server, such as
    // "update.zip?cutAfter=4000".
    QString url(const QString &name) const { return m_server.httpsUrl() + QStringLiteral("/files/") + name; }
    static QString unpackFolder();
    static QString md5(const QString &path) { return QString::fromLatin1(TestEnv::fileMd5(path)); }
    QStringList standinStarts(const UpdaterRig &rig) const;

    SchoolServer m_server;
    QTemporaryDir m_files;
    // Signature of update.zip, made with the build's development key after the zip has got its
    // final content.
    QByteArray m_goodSig;
    // Made with a freshly generated key over a byte-for-byte copy of update.zip, so only the key
    // sets it apart from the good one.
    QByteArray m_otherSig;
    QByteArray m_flippedSig;
};

// The folder lies under the user's configuration location, not under a rig's root. Runs of
// different rigs therefore share it, and a leftover from one would spoil the checks that it does
// not exist.
QString TestUpdaterRuns::unpackFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/TovrelUpdater/update/temp");
}

QStringList TestUpdaterRuns::standinStarts(const UpdaterRig &rig) const
{
    QFile f(rig.standinLog());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs once before the first test. The order matters: the zip is completed first, then signed,
// then copied for the variants, because a signature holds only for the exact bytes it was made
// over.
void TestUpdaterRuns::initTestCase()
{
    QVERIFY(QFileInfo::exists(UpdaterRig::builtPackage()));
    const QDir files(m_files.path());
    // The build's package with a delete list added (the archive tool's update
    // of an existing archive), signed with the build's development key.
    const QString good = files.filePath(QStringLiteral("update.zip"));
    // Works on a copy, so the build's own package stays unchanged.
    QVERIFY(QFile::copy(UpdaterRig::builtPackage(), good));
    QTemporaryDir listDir;
    QFile list(QDir(listDir.path()).filePath(QStringLiteral("filelist.json")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The path old/victim.txt exists in the rig's program folder before a run. Its absence
    // afterwards shows that an install went through, and its presence shows that none did.
    list.write(R"({"delete": [{"name": "old/victim.txt", "type": 0}, {"name": "gone", "type": 1}]})");
    // Closed before packing, because the archive tool opens the file by its path and would miss
    // data still in the buffer.
    list.close();
    // The package's client is the stand-in, which records how it was started
    // and ends at once.
    const QString client = QDir(listDir.path()).filePath(QStringLiteral("TovrelStudent"));
    QVERIFY(QFile::copy(QDir(TestEnv::binDir()).filePath(QStringLiteral("updater_standin")), client));
    QVERIFY(QFile::setPermissions(client, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(compressFiles({ list.fileName().toStdWString(), client.toStdWString() }, good.toStdWString(),
                           nullptr),
             0);
    m_goodSig = UpdateSigning::sign(good, UpdateSigning::devKey());
    QVERIFY(!m_goodSig.isEmpty());

    const QString other = files.filePath(QStringLiteral("other-update.zip"));
    QVERIFY(QFile::copy(good, other));
    const QString otherKey = files.filePath(QStringLiteral("other.pem"));
    QVERIFY(UpdateSigning::makeKey(otherKey));
    m_otherSig = UpdateSigning::sign(other, otherKey);
    // An empty or equal signature would let the "other key" rows pass or fail for the wrong
    // reason, so it stops the setup here.
    QVERIFY(!m_otherSig.isEmpty() && m_otherSig != m_goodSig);

    const QString flipped = files.filePath(QStringLiteral("flipped-update.zip"));
    QVERIFY(QFile::copy(good, flipped));
    QFile f(flipped);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Changes one bit in the middle and keeps the size: a byte 0x50 would become 0x51. The second
    // seek is needed because reading the byte moved the position one further, and the write would
    // otherwise land on its neighbour.
    f.seek(f.size() / 2);
    char c = 0;
    f.getChar(&c);
    f.seek(f.size() / 2);
    f.putChar(char(c ^ 0x01));
    f.close();
    m_flippedSig = m_goodSig;

    m_server.setFilesDir(m_files.path());
    QVERIFY(m_server.start(true));
}

// Runs before each row of each test. The rows check for an absent unpack folder and for exact
// numbers of requests, so neither may carry over from the row before.
void TestUpdaterRuns::init()
{
    QDir(unpackFolder()).removeRecursively();
    m_server.reset();
}

void TestUpdaterRuns::success()
{
    UpdaterRig rig;
    QVERIFY(rig.isValid());
    rig.setCaFile(m_server.caFile());
    rig.setAnalyticsHost(m_server.httpsUrl());
    // The list of events is compared as a whole further down, so it must hold the records of this
    // run alone.
    m_server.request("POST", QStringLiteral("/__analytics/clear"));
    const QString good = QDir(m_files.path()).filePath(QStringLiteral("update.zip"));
    const auto before = UpdaterRig::tree(rig.installDir());

    const auto r = rig.run(rig.arguments(url(QStringLiteral("update.zip")), md5(good), m_goodSig));
    // A finished run ends by itself with 0. The tail of the log becomes the failure message, cut
    // to 3000 characters to keep it readable.
    QVERIFY2(r.exited && r.exitCode == 0, qPrintable(r.log.right(3000)));
    // The rig gives -1 when the run reported no failure code.
    QCOMPARE(r.failCode, -1);

    // Package files replaced, local files kept, the delete list applied.
    auto after = UpdaterRig::tree(rig.installDir());
    const auto installed = UpdaterRig::tree(UpdaterRig::installedFolder());
    for (auto it = installed.begin(); it != installed.end(); ++it) {
        if (it.key() != QLatin1String("TovrelStudent"))
            QCOMPARE(after.value(it.key()), it.value());
    }
    QCOMPARE(after.value(QStringLiteral("TovrelStudent")), before.value(QStringLiteral("TovrelStudent")));
    QCOMPARE(after.value(QStringLiteral("local/settings.ini")),
             before.value(QStringLiteral("local/settings.ini")));
    QCOMPARE(after.value(QStringLiteral(".hidden")), before.value(QStringLiteral(".hidden")));
    QVERIFY(!after.contains(QStringLiteral("old/victim.txt")));
    // The delete list is itself a file of the package, so it ends up in the program folder like
    // the others.
    QVERIFY(after.contains(QStringLiteral("filelist.json")));
    // The staging folder is a step on the way and must be gone once the new files are in place.
    QVERIFY(!QFileInfo::exists(updater::stagePath(rig.installDir())));
    QVERIFY(QFileInfo::exists(QDir(rig.installDir()).filePath(QStringLiteral("logs"))));

    // The client once, from its folder, without arguments, after the lock was released.
    QTRY_COMPARE_WITH_TIMEOUT(standinStarts(rig).size(), 1, 10000);
    QCOMPARE(standinStarts(rig).first(),
             QStringLiteral("started cwd=%1 lockfree=1 args=0")
                 .arg(QFileInfo(rig.installDir()).canonicalFilePath()));

    // The records in order.
    const QJsonArray events
        = QJsonDocument::fromJson(m_server.request("GET", QStringLiteral("/__analytics/events"))).array();
    QStringList steps;
    // Two kinds of record become one list of strings. A final record gives "result:true" or
    // "result:false"; the others join type, process and result, so download, begin and success
    // become "download:begin:success".
    for (const QJsonValue &e : events) {
        const QJsonObject data
            = e.toObject().value(QStringLiteral("event")).toObject().value(QStringLiteral("data")).toObject();
        if (data.contains(QStringLiteral("update_result_success")))
            steps << QStringLiteral("result:")
                    + (data.value(QStringLiteral("update_result_success")).toBool() ? "true" : "false");
        else
            steps << data.value(QStringLiteral("update_action_type")).toString() + QLatin1Char(':')
                    + data.value(QStringLiteral("update_action_process")).toString() + QLatin1Char(':')
                    + data.value(QStringLiteral("update_action_result")).toString();
    }
    const QStringList expected = { "updater:begin:success", "download:begin:success", "download:end:success",
                                   "unzip:begin:success",   "unzip:end:success",      "cover:begin:success",
                                   "cover:end:success",     "updater:end:success",    "result:true" };
    // Comparing the whole list catches a missing, repeated or misplaced record alike.
    QCOMPARE(steps, expected);
}

void TestUpdaterRuns::presentPackage_data()
{
    // A package already at -path= with the right MD5: only its signature
    // decides. "onlyInstall" never downloads, so the check before
    // extraction is all that stands between it and the install folder.
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("sig"); // 0 good, 1 other key, 2 none
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("fetched"); // downloads of the package
    QTest::newRow("signed") << "all" << 0 << true << 0;
    QTest::newRow("signed, install only") << "onlyInstall" << 0 << true << 0;
    QTest::newRow("other key, install only") << "onlyInstall" << 1 << false << 0;
    QTest::newRow("no signature, install only") << "onlyInstall" << 2 << false << 0;
    // Not taken as it is: fetched again on each attempt, and refused.
    QTest::newRow("other key") << "all" << 1 << false << 3;
}

void TestUpdaterRuns::presentPackage()
{
    QFETCH(QString, type);
    QFETCH(int, sig);
    QFETCH(bool, installed);
    QFETCH(int, fetched);
    UpdaterRig rig;
    QVERIFY(rig.isValid());
    rig.setCaFile(m_server.caFile());
    const QString good = QDir(m_files.path()).filePath(QStringLiteral("update.zip"));
    QDir().mkpath(QFileInfo(rig.packagePath()).absolutePath());
    // The folder is limited to its owner before the package goes in, so its permissions do not
    // decide the row and the signature does.
    QFile::setPermissions(QFileInfo(rig.packagePath()).absolutePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QFile::copy(good, rig.packagePath()));
    const auto before = UpdaterRig::tree(rig.installDir());
    // Any value other than 0 and 1 gives an empty signature, which is how the rows with 2 stand
    // for none.
    const QByteArray signature = sig == 0 ? m_goodSig : sig == 1 ? m_otherSig : QByteArray();
    const auto r = rig.run(rig.arguments(url(QStringLiteral("update.zip")), md5(good), signature, type));
    // A count of 0 shows that the package on disk was used or refused without asking the server. A
    // count of 3 shows that it was fetched anew on each of three attempts.
    QCOMPARE(m_server.captured(QStringLiteral("/files")).size(), fetched);
    if (installed) {
        QVERIFY2(r.exited && r.exitCode == 0 && r.failCode == -1, qPrintable(r.log.right(3000)));
        // The delete list took effect, so the package was really installed and not merely
        // accepted.
        QVERIFY(!UpdaterRig::tree(rig.installDir()).contains(QStringLiteral("old/victim.txt")));
        QTRY_COMPARE_WITH_TIMEOUT(standinStarts(rig).size(), 1, 10000);
        return;
    }
    QCOMPARE(r.failCode, 1);
    // A failed run does not end by itself, unlike a successful one, so both the code and the
    // missing exit are checked.
    QVERIFY(!r.exited);
    QCOMPARE(UpdaterRig::tree(rig.installDir()), before);
    // The refused package is removed as well, so a later run cannot find it at the same path.
    QVERIFY(!QFileInfo::exists(rig.packagePath()));
    // Absent because nothing was extracted: init() removed the folder before the run and a refused
    // package must not bring it back.
    QVERIFY(!QFileInfo::exists(unpackFolder()));
    QVERIFY(standinStarts(rig).isEmpty());
}

// The column "file" names the local file whose MD5 is passed, and "path" is what the updater is
// told to fetch. They differ on purpose: the 404 row passes the sum of update.zip but asks for
// missing.zip. The prefixes "plain:" and "link:" are markers that the test strips off.
void TestUpdaterRuns::refusedPackages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("sig"); // 0 good, 1 other key
    QTest::newRow("signed by another key") << "other-update.zip"
                                           << "other-update.zip" << 1;
    // The sum is taken from the altered file itself and therefore matches. Only the signature,
    // made over the unaltered file, can expose the change.
    QTest::newRow("flipped byte, matching sum") << "flipped-update.zip"
                                                << "flipped-update.zip" << 0;
    QTest::newRow("404") << "update.zip"
                         << "missing.zip" << 0;
    QTest::newRow("cut download") << "update.zip"
                                  << "update.zip?cutAfter=4000" << 0;
    QTest::newRow("no signature") << "update.zip"
                                  << "update.zip" << 2;
    QTest::newRow("plain http") << "update.zip"
                                << "plain:update.zip" << 0;
    QTest::newRow("package folder is a link") << "update.zip"
                                              << "link:update.zip" << 0;
}

void TestUpdaterRuns::refusedPackages()
{
    QFETCH(QString, file);
    QFETCH(QString, path);
    QFETCH(int, sig);
    UpdaterRig rig;
    QVERIFY(rig.isValid());
    rig.setCaFile(m_server.caFile());
    const auto before = UpdaterRig::tree(rig.installDir());
    // The rows use 2 for no signature, which falls through to the empty array.
    const QByteArray signature = sig == 0 ? m_goodSig : sig == 1 ? m_otherSig : QByteArray();
    QString address = url(path);
    // Drops the six characters of "plain:" and uses the server's unencrypted address, so
    // "plain:update.zip" asks for /files/update.zip without TLS.
    if (path.startsWith("plain:"))
        address = m_server.url() + "/files/" + path.mid(6);
    if (path.startsWith("link:")) {
        // A package folder that is a link to a folder others could reach.
        address = url(path.mid(5));
        const QString elsewhere = QDir(rig.root()).filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // The target is limited to its owner, so the link itself is what sets this row apart.
        QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The link takes the place of the package's parent folder, so it must be made before the
        // updater runs and creates that folder itself.
        QVERIFY(QFile::link(elsewhere, QFileInfo(rig.packagePath()).absolutePath()));
    }
    const auto r = rig.run(rig.arguments(address, md5(QDir(m_files.path()).filePath(file)), signature));
    QCOMPARE(r.failCode, 1);
    QVERIFY(!r.exited);
    QCOMPARE(UpdaterRig::tree(rig.installDir()), before);
    QVERIFY(!QFileInfo::exists(rig.packagePath()));
    QVERIFY(!QFileInfo::exists(unpackFolder()));
    // These two are turned down before a request is made, whereas the other rows may reach the
    // server and fail later.
    if (path.startsWith("plain:") || path.startsWith("link:"))
        QCOMPARE(m_server.captured("/files").size(), 0);
    QVERIFY(!QFileInfo::exists(updater::stagePath(rig.installDir())));
    QVERIFY(standinStarts(rig).isEmpty());
}

// Makes the copy into the staging folder fail halfway through an install whose download and
// signature are fine, and checks that the program folder comes out unchanged.
void TestUpdaterRuns::stageCopyFailsUnderSizeLimit()
{
    UpdaterRig rig;
    QVERIFY(rig.isValid());
    rig.setCaFile(m_server.caFile());
    // A local file that the limit lets no copy write; the download and the
    // package's files stay below it (no file of a package is four times the
    // size of the whole package; the sanitizer build's programs are larger).
    const QString good = QDir(m_files.path()).filePath(QStringLiteral("update.zip"));
    // With a package of 10 MiB the limit is 4 + 40 = 44 MiB, and the local file below becomes 88
    // MiB, twice what one file may reach.
    const qint64 limit = 4 * 1024 * 1024 + 4 * QFileInfo(good).size();
    QFile big(QDir(rig.installDir()).filePath(QStringLiteral("local/big.bin")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(2 * limit));
    big.close();
    // Taken after the large file is in place, so that file too must survive the failed run.
    const auto before = UpdaterRig::tree(rig.installDir());
    // The shell ignores SIGXFSZ, and an ignored signal stays ignored across exec. A write past the
    // limit then returns an error that the updater can handle instead of killing it. The words
    // after the script become $0 and $@, so they form the command that prlimit starts.
    const QStringList prefix
        = { QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("trap '' XFSZ; exec prlimit --fsize=%1 \"$0\" \"$@\"").arg(limit) };
    const auto r = rig.run(rig.arguments(url(QStringLiteral("update.zip")), md5(good), m_goodSig), prefix);
    // The log line carries 4 while the rig's failCode is 2, so both are checked separately.
    QVERIFY2(r.log.contains(QLatin1String("updater::intallFailed code:4")), qPrintable(r.log.right(3000)));
    QCOMPARE(r.failCode, 2);
    QCOMPARE(UpdaterRig::tree(rig.installDir()), before);
    QVERIFY(!QFileInfo::exists(updater::stagePath(rig.installDir())));
}

// The address, sum and signature all belong to the good package. Only the local file name ends in
// .exe, so the refusal depends on that name.
void TestUpdaterRuns::installerPackageIsNeverRun()
{
    UpdaterRig rig;
    QVERIFY(rig.isValid());
    rig.setCaFile(m_server.caFile());
    const auto before = UpdaterRig::tree(rig.installDir());
    const QString good = QDir(m_files.path()).filePath(QStringLiteral("update.zip"));
    QStringList args = rig.arguments(url(QStringLiteral("update.zip")), md5(good), m_goodSig);
    // The pattern is tried on each argument in turn and is anchored at both ends, so just the one
    // starting with -path= is replaced as a whole.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^-path=.*$")),
                          QStringLiteral("-path=") + rig.root() + QStringLiteral("/pkg/update.exe"));
    const auto r = rig.run(args);
    QCOMPARE(r.failCode, 2);
    QCOMPARE(UpdaterRig::tree(rig.installDir()), before);
    QVERIFY(standinStarts(rig).isEmpty());
}

void TestUpdaterRuns::onlyRecover_data()
{
    QTest::addColumn<bool>("withBackup");
    QTest::newRow("with backup") << true;
    QTest::newRow("without backup") << false;
}

// Recovery works on local files alone, so the run gets no address, sum or signature and the rig
// needs no certificate file.
void TestUpdaterRuns::onlyRecover()
{
    QFETCH(bool, withBackup);
    UpdaterRig rig;
    QVERIFY(rig.isValid());
    const QDir dir(rig.installDir());
    if (withBackup) {
        // An empty "local" in the backup checks that restoring merges folders: the settings.ini
        // already in the program folder must remain.
        QDir().mkpath(dir.filePath(QStringLiteral("backup/local")));
        QFile a(dir.filePath(QStringLiteral("backup/faultcourier")));
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write("restored\n");
        a.close();
        // A hidden name, because directory listings in Qt skip such files unless they are asked
        // for.
        QFile b(dir.filePath(QStringLiteral("backup/.dotfile")));
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("restored too\n");
        b.close();
    }
    // Taken after the backup is made, so the row without one can demand an entirely unchanged
    // folder.
    const auto before = UpdaterRig::tree(rig.installDir());
    const auto r = rig.run(rig.arguments(QString(), QString(), QByteArray(), QStringLiteral("onlyRecover")));
    QVERIFY2(r.exited && r.exitCode == 0 && r.failCode == -1, qPrintable(r.log.right(3000)));
    const auto after = UpdaterRig::tree(rig.installDir());
    if (withBackup) {
        QFile a(dir.filePath(QStringLiteral("faultcourier")));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("restored\n"));
        QVERIFY(after.contains(QStringLiteral(".dotfile")));
        QVERIFY(!after.contains(QStringLiteral("backup")));
        QCOMPARE(after.value(QStringLiteral("local/settings.ini")),
                 before.value(QStringLiteral("local/settings.ini")));
    } else {
        // Having nothing to restore is not a failure: the run still ends with 0 and the client is
        // started afterwards.
        QCOMPARE(after, before);
    }
    QVERIFY(!QFileInfo::exists(updater::stagePath(rig.installDir())));
    QTRY_COMPARE_WITH_TIMEOUT(standinStarts(rig).size(), 1, 10000);
}

void TestUpdaterRuns::ending()
{
    UpdaterRig rig;
    QVERIFY(rig.isValid());
    rig.setCaFile(m_server.caFile());
    // The client of the folder and a same-named program elsewhere.
    const QString decoyDir = QDir(rig.root()).filePath(QStringLiteral("decoy"));
    QDir().mkpath(decoyDir);
    const QString decoy = QDir(decoyDir).filePath(QStringLiteral("TovrelStudent"));
    QVERIFY(QFile::copy(QDir(rig.installDir()).filePath(QStringLiteral("TovrelStudent")), decoy));
    QFile::setPermissions(decoy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto startStaying = [](const QString &program) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STANDIN_STAY"), QStringLiteral("1"));
        p->setProcessEnvironment(env);
        p->start(program, QStringList());
        p->waitForStarted(5000);
        return p;
    };

    // onlyUpdate ends nothing.
    {
        auto client = startStaying(QDir(rig.installDir()).filePath(QStringLiteral("TovrelStudent")));
        const QString good = QDir(m_files.path()).filePath(QStringLiteral("update.zip"));
        const auto r = rig.run(rig.arguments(url(QStringLiteral("update.zip")), md5(good), m_goodSig,
                                             QStringLiteral("onlyUpdate")));
        QVERIFY2(r.exited && r.exitCode == 0, qPrintable(r.log.right(3000)));
        QVERIFY(client->state() == QProcess::Running);
        // The file from the delete list is still there, so this mode fetched the package without
        // installing it.
        QVERIFY(UpdaterRig::tree(rig.installDir()).contains(QStringLiteral("old/victim.txt")));
        // Stopped here so that the second half starts with no client from the same path still
        // running.
        TestEnv::stopProcess(*client);
    }
    // A run ends the folder's client, not the decoy.
    auto client = startStaying(QDir(rig.installDir()).filePath(QStringLiteral("TovrelStudent")));
    auto other = startStaying(decoy);
    // There is no backup in this folder, so the run changes no files and the test is about the
    // running programs alone.
    const auto r = rig.run(rig.arguments(QString(), QString(), QByteArray(), QStringLiteral("onlyRecover")));
    QVERIFY2(r.exited && r.exitCode == 0, qPrintable(r.log.right(3000)));
    QVERIFY(client->waitForFinished(5000));
    // On Unix this status means that a signal ended the process, so the client did not simply
    // finish by itself.
    QCOMPARE(client->exitStatus(), QProcess::CrashExit);
    QVERIFY(other->state() == QProcess::Running);
    TestEnv::stopProcess(*other);
}

// Gives a QCoreApplication, so the test process needs no display; the updater runs as a separate
// program.
QTEST_GUILESS_MAIN(TestUpdaterRuns)
#include "tst_updater_runs.moc"
