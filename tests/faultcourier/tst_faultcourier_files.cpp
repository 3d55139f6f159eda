// The report sender's file work on its own: names, the private folder, the
// order of leftovers, and what is removed after packing.
#include "ArchiveTool.h"
#include "CourierRig.h"
#include "ReportFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Uses lstat, so a link is judged itself and not its target. The mask drops the file type: 040755
// becomes 0755. A failed call gives 0, which cannot equal the expected 0700.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Creates missing parent folders and replaces old content. The file is closed on return, so a
// snapshot or packing that follows sees all of it.
bool write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}
} // namespace

// Calls ReportFiles directly, with no child process and no server. Slots that touch the disk build
// their own temporary folders, so they do not depend on each other's order.
class TestFaultcourierFiles : public QObject
{
    Q_OBJECT

private slots:
    void safeNames_data();
    void safeNames();
    void privateFolder_data();
    void privateFolder();
    void leftoversOldestFirst();
    void removesOnlyWhatWasPacked();
    void damagedArchiveConfirmsNothing_data();
    void damagedArchiveConfirmsNothing();
};

// One input, two expected results. In these rows they differ only for "", "." and "..": a role is
// used as a folder name by itself and falls back to "Tovrel", while a name still gets ".zip"
// added, which makes even ".." a plain file name.
void TestFaultcourierFiles::safeNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::newRow("client's own") << "TovrelStudent"
                                  << "TovrelStudent"
                                  << "TovrelStudent";
    QTest::newRow("Base64 padding kept") << "Zm9v+/8=_2026_Student"
                                         << "Zm9v__8=_2026_Student"
                                         << "Zm9v__8=_2026_Student";
    QTest::newRow("separators") << "a/b\\c"
                                << "a_b_c"
                                << "a_b_c";
    QTest::newRow("dot-dot") << ".."
                             << ".."
                             << "Tovrel";
    QTest::newRow("dot") << "."
                         << "."
                         << "Tovrel";
    QTest::newRow("empty") << ""
                           << ""
                           << "Tovrel";
    QTest::newRow("three dots are a name") << "..."
                                           << "..."
                                           << "...";
    // The NUL is appended as a QChar because a string literal would end at it. Blank, colon and
    // NUL each turn into one underscore.
    QTest::newRow("blank, colon, NUL") << QString("a b:c") + QChar(0) << "a_b_c_"
                                       << "a_b_c_";
}

void TestFaultcourierFiles::safeNames()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, role);
    QCOMPARE(ReportFiles::safeName(text), name);
    QCOMPARE(ReportFiles::safeRole(text), role);
}

void TestFaultcourierFiles::privateFolder_data()
{
    // The form picks the branch that prepares the path in privateFolder(). "missing" has no branch
    // there, so the path simply does not exist.
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("missing: created") << "missing" << true;
    QTest::newRow("existing 0755: narrowed") << "open" << true;
    QTest::newRow("link to a folder") << "link" << false;
    QTest::newRow("regular file") << "file" << false;
    // Only the last folder may be created; a missing parent is a refusal.
    QTest::newRow("parent missing") << "orphan" << false;
    QTest::newRow("another user's") << "owner" << false;
}

void TestFaultcourierFiles::privateFolder()
{
    QFETCH(QString, form);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QTemporaryDir target;
    QString path = dir.filePath("reports");
    if (form == "open") {
        QVERIFY(QDir().mkdir(path));
        // Set by chmod because the mode mkdir gives depends on the umask.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0755) == 0);
    } else if (form == "link") {
        QVERIFY(QFile::link(target.path(), path));
    } else if (form == "file") {
        QVERIFY(write(path, "x"));
    } else if (form == "orphan") {
        path = dir.filePath("none/reports");
    } else if (form == "owner") {
        QVERIFY(QDir().mkdir(path));
        // The uid is tested first, so chown is tried only as root. As root runs the test, any
        // other uid makes the folder a stranger's.
        if (::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            QSKIP("giving a folder to another user needs root");
    }
    QCOMPARE(ReportFiles::ensurePrivateFolder(path), accepted);
    if (accepted)
        QCOMPARE(modeOf(path), mode_t(0700));
    if (form == "link")
        QCOMPARE(modeOf(target.path()), mode_t(0700)); // QTemporaryDir's own: untouched
}

void TestFaultcourierFiles::leftoversOldestFirst()
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    // Neither alphabetical nor reversed: the times below are 100, 90 and 80 seconds ago, so the
    // right order is b, a, c and sorting by name would fail.
    const QStringList names { "b.zip", "a.zip", "c.zip" };
    for (int i = 0; i < names.size(); ++i) {
        QFile f(dir.filePath(names[i]));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Set explicitly, since files created this quickly could share a time stamp.
        QVERIFY(f.setFileTime(now.addSecs(-100 + 10 * i), QFileDevice::FileModificationTime));
    }
    // Three entries that must not be listed: a name that does not end in .zip, a folder and a
    // link, the last two despite their .zip names.
    QVERIFY(write(dir.filePath("half.zip.Ab12Cd"), "temporary file of a packing"));
    QVERIFY(QDir().mkdir(dir.filePath("folder.zip")));
    QVERIFY(QFile::link(dir.filePath("a.zip"), dir.filePath("link.zip")));
    QCOMPARE(ReportFiles::leftoverArchives(dir.path()),
             QStringList({ dir.filePath("b.zip"), dir.filePath("a.zip"), dir.filePath("c.zip") }));
}

void TestFaultcourierFiles::removesOnlyWhatWasPacked()
{
    QTemporaryDir dir;
    const QString logs = dir.filePath("logs");
    QVERIFY(write(logs + "/old.xlog", "old run"));
    QVERIFY(write(logs + "/growing.xlog", "first lines"));
    QVERIFY(write(logs + "/agora/sdk.log", "sdk"));
    // Taken before packing: it fixes which files may be removed later, whatever turns up in the
    // folder meanwhile.
    const ReportFiles::Snapshot snapshot = ReportFiles::takeSnapshot({ logs });
    QCOMPARE(int(snapshot.files.size()), 3);
    // A new client run starts a log after the snapshot was taken.
    QVERIFY(write(logs + "/new.xlog", "new run"));
    const QString archive = dir.filePath("out.zip");
    // Packing is given the folder and not the snapshot, so new.xlog can get into the archive. The
    // confirmed list still counts just the snapshot's three files.
    QCOMPARE(compressFiles({ logs.toStdWString() }, archive.toStdWString(), nullptr), 0);
    std::vector<size_t> confirmed;
    QVERIFY(ReportFiles::archiveHoldsSnapshot(archive, snapshot, confirmed));
    QCOMPARE(int(confirmed.size()), 3);
    // ... and one packed file is written to after packing.
    QVERIFY(write(logs + "/growing.xlog", "first lines and more"));

    // All three files were confirmed, but growing.xlog went from 11 to 20 bytes since the snapshot
    // and has to stay. That leaves old.xlog and agora/sdk.log, hence 2.
    QCOMPARE(ReportFiles::removePacked(snapshot, confirmed), 2);
    QCOMPARE(CourierRig::filesBelow(logs).keys(), QStringList({ "growing.xlog", "new.xlog" }));
    // A subfolder emptied by the removal goes too.
    QVERIFY(!QFileInfo::exists(logs + "/agora"));
}

void TestFaultcourierFiles::damagedArchiveConfirmsNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("cut short") << "cut";
    QTest::newRow("a byte changed") << "flip";
    QTest::newRow("a file missing") << "missing";
    QTest::newRow("no archive") << "none";
}

// Packs two logs, spoils one thing according to the row and expects the check of archive against
// snapshot to fail.
void TestFaultcourierFiles::damagedArchiveConfirmsNothing()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString logs = dir.filePath("logs");
    // 2000 different numbers keep the compressed data of a.log long enough for the byte changed
    // below to fall inside it.
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += QByteArray::number(i * 7919) + ' ';
    QVERIFY(write(logs + "/a.log", text));
    QVERIFY(write(logs + "/b.log", "b"));
    const QString archive = dir.filePath("out.zip");
    QCOMPARE(compressFiles({ logs.toStdWString() }, archive.toStdWString(), nullptr), 0);
    // Written after packing but before the snapshot, so the archive is intact and yet lacks a file
    // the snapshot lists.
    if (damage == "missing")
        QVERIFY(write(logs + "/c.log", "not packed"));
    const ReportFiles::Snapshot snapshot = ReportFiles::takeSnapshot({ logs });
    QFile f(archive);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    if (damage == "cut") {
        QVERIFY(f.resize(bytes.size() / 2));
    } else if (damage == "flip") {
        // Inside the first entry's compressed data, after its local header.
        bytes[200] = char(bytes[200] ^ 0x5a);
        QVERIFY(f.seek(0));
        f.write(bytes);
    }
    // Closing flushes the changed bytes; without it the check could still read the undamaged
    // archive.
    f.close();
    // Removed only now because the open above needs the file in every row.
    if (damage == "none")
        QVERIFY(QFile::remove(archive));
    std::vector<size_t> confirmed;
    QVERIFY(!ReportFiles::archiveHoldsSnapshot(archive, snapshot, confirmed));
}

QTEST_GUILESS_MAIN(TestFaultcourierFiles)
#include "tst_faultcourier_files.moc"
