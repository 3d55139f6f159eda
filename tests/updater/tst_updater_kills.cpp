// A SIGKILL at the first log line of each step of a run leaves the program
// folder as the whole old or the whole new version, and the next run
// finishes cleanly.
#include "ArchiveTool.h"
#include "UpdaterRig.h"
#include "updater.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>

// initTestCase() builds the old folder, the new folder and the signed package once; every row of
// killAtStep() then works on a rig of its own. m_oldTree and m_newTree are the two states allowed
// after a kill, and the fixtures themselves are not changed by the rows.
class TestUpdaterKills : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void killAtStep_data();
    void killAtStep();

private:
    static bool write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
    }
    // The same seed gives the same bytes. Whole 32-bit words are filled, so size must be a
    // multiple of 4. Noise hardly compresses, which keeps the package large enough for a slow
    // download.
    static QByteArray noise(int size, quint32 seed)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
        return bytes;
    }

    SchoolServer m_server;
    QTemporaryDir m_dir;
    QString m_old, m_new, m_package, m_md5;
    QByteArray m_sig;
    QMap<QString, QByteArray> m_oldTree, m_newTree;
};

void TestUpdaterKills::initTestCase()
{
    const QDir d(m_dir.path());
    m_old = d.filePath("old");
    m_new = d.filePath("new");
    const QString source = d.filePath("source");
    // The old version, with the stand-in client.
    QVERIFY(write(m_old + "/a.txt", "old a"));
    // Not in the package, so it shows that an update carries over files it does not know.
    QVERIFY(write(m_old + "/keep.txt", "kept"));
    QVERIFY(write(m_old + "/big.bin", noise(50 << 20, 1)));
    QVERIFY(QFile::copy(QDir(TestEnv::binDir()).filePath("updater_standin"), m_old + "/TovrelStudent"));
    // The package's files, and the new version they make over the old one.
    QVERIFY(write(source + "/a.txt", "new a"));
    QVERIFY(write(source + "/b/c.txt", "new c"));
    QVERIFY(write(source + "/big.bin", noise(50 << 20, 2)));
    QVERIFY(UpdaterRig::copyTree(m_old, m_new));
    for (const QString name : { "a.txt", "big.bin", "b/c.txt" }) {
        // QFile::copy needs a free target. For b/c.txt there is nothing to remove, and the next
        // line makes its folder.
        QFile::remove(m_new + "/" + name);
        QDir().mkpath(QFileInfo(m_new + "/" + name).absolutePath());
        QVERIFY(QFile::copy(source + "/" + name, m_new + "/" + name));
    }
    m_oldTree = UpdaterRig::tree(m_old);
    m_newTree = UpdaterRig::tree(m_new);
    // With equal trees the check after the kill would pass whatever happened.
    QVERIFY(m_oldTree != m_newTree);

    const QDir files(d.filePath("files"));
    QDir().mkpath(files.path());
    m_package = files.filePath("update.zip");
    std::vector<std::wstring> items;
    for (const QString name : { "a.txt", "b", "big.bin" })
        items.push_back(QDir(source).filePath(name).toStdWString());
    QCOMPARE(compressFiles(items, m_package.toStdWString(), nullptr), 0);
    m_sig = UpdateSigning::sign(m_package, UpdateSigning::devKey());
    QVERIFY(!m_sig.isEmpty());
    m_md5 = QString::fromLatin1(TestEnv::fileMd5(m_package));
    m_server.setFilesDir(files.path());
    QVERIFY(m_server.start(true));
}

void TestUpdaterKills::killAtStep_data()
{
    QTest::addColumn<QString>("marker");
    QTest::newRow("download") << "updater::downloadFile begin";
    QTest::newRow("extraction") << "updater::unzipAndCover begin";
    QTest::newRow("stage copy") << "updater::installStage copy";
    QTest::newRow("exchange") << "updater::installStage exchange";
    QTest::newRow("stage removal") << "updater::startMainExe begin";
}

void TestUpdaterKills::killAtStep()
{
    QFETCH(QString, marker);
    UpdaterRig rig;
    QVERIFY(rig.isValid());
    rig.setCaFile(m_server.caFile());
    // Replaces the rig's default content, so that its tree can be compared with m_oldTree and
    // m_newTree.
    QVERIFY(rig.resetInstallDir(m_old));
    // A slow download, so that the kill lands inside it.
    const QStringList args
        = rig.arguments(m_server.httpsUrl() + "/files/update.zip?rate=20000000", m_md5, m_sig);

    auto p = rig.start(args);
    QElapsedTimer timer;
    timer.start();
    // Polls every 2 ms, so the kill comes shortly after the marker is written. The loop also ends
    // when the updater exits or 120 s pass, hence the check for the marker below.
    while (!rig.logText().contains(marker) && timer.elapsed() < 120000 && p->state() == QProcess::Running)
        QThread::usleep(2000);
    QVERIFY2(rig.logText().contains(marker), qPrintable(rig.logText().right(2000)));
    ::kill(pid_t(p->processId()), SIGKILL);
    // The process must be gone before the folder is read, or the tree could change during the
    // walk.
    QVERIFY(p->waitForFinished(10000));

    const auto tree = UpdaterRig::tree(rig.installDir());
    QVERIFY2(tree == m_oldTree || tree == m_newTree, qPrintable(QStringList(tree.keys()).join(' ')));

    // The same arguments again, on whatever the kill left behind. start() clears the logs first,
    // so the failure code belongs to this run.
    const auto r = rig.run(args);
    QVERIFY2(
        r.exited && r.exitCode == 0 && r.failCode == -1,
        qPrintable(
            QStringLiteral("exited %1 code %2 failure %3\n").arg(r.exited).arg(r.exitCode).arg(r.failCode)
            + r.log.split('\n').filter("updater::").join('\n').right(3000)));
    // Whichever version the kill left, the second run must arrive at the new one and leave no
    // stage folder.
    QCOMPARE(UpdaterRig::tree(rig.installDir()), m_newTree);
    QVERIFY(!QFileInfo::exists(updater::stagePath(rig.installDir())));
}

QTEST_GUILESS_MAIN(TestUpdaterKills)
#include "tst_updater_kills.moc"
