// The archive front end on real archives made by the test: extraction of
// ordinary, hostile and broken archives, the command line, the observer, the
// update command and extractions on several threads at once.
#include "ArchiveTool.h"
#include "ZipFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using ZipFixture::Entry;

// Lets a list of entries be a test data column, which is stored and fetched through the meta-type
// system.
Q_DECLARE_METATYPE(QList<ZipFixture::Entry>)

namespace {

std::wstring w(const QString &text)
{
    return text.toStdWString();
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also proves
// that the file exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing parent folders first, and succeeds only if the whole content was accepted.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Every path below `root` (files, folders, links), relative, sorted.
QStringList tree(const QString &root)
{
    // Hidden and System also bring in dot files and dangling links, so a stray entry of either
    // kind cannot go unnoticed. Links are listed but not followed. Sorting makes two listings
    // comparable, since a folder has no fixed order.
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Keeps the arguments of each call in call order. The file name is copied into a QString, so
// nothing depends on how long the caller's buffer lives.
class Recorder : public IExtractNotifer
{
public:
    void setFileTotalSize(uint64_t size) override { totals.push_back(size); }
    void setFileCompleteSize(uint64_t size) override { completed.push_back(size); }
    void setCurrentFile(const wchar_t *file) override { files << QString::fromWCharArray(file); }
    std::vector<uint64_t> totals;
    std::vector<uint64_t> completed;
    QStringList files;
};

} // namespace

class TestArchive : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Counts over all tests and data rows, so it is not reset between them.
    int m_run = 0;

    // Gives a path that no earlier call returned, such as extract-1 for the first row and
    // extract-2 for the second. It creates nothing; the caller makes the folder.
    QString fresh(const QString &name)
    {
        return m_tmp.filePath(QStringLiteral("%1-%2").arg(name).arg(++m_run));
    }

private slots:
    void extract_data()
    {
        QTest::addColumn<QList<Entry>>("entries");
        // An empty string leaves the target an empty folder. The other words are matched in
        // extract().
        QTest::addColumn<QString>("setup"); // what the target holds before
        // The exit code of the command line: 0 for success, 2 for an archive that is refused or
        // cannot be read.
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected"); // "path=content" after a success

        using namespace ZipFixture;
        QTest::newRow("non-ASCII names and spaces")
            << QList<Entry> { folder("课件 一/"), file("课件 一/图片 a.txt", "alpha"),
                              file("ü ß.json", "{}") }
            << QString() << 0 << QStringList { "课件 一/图片 a.txt=alpha", "ü ß.json={}" };
        QTest::newRow("backslash is a separator") << QList<Entry> { file("a\\b\\c.txt", "deep") } << QString()
                                                  << 0 << QStringList { "a/b/c.txt=deep" };
        // The archive names only the files, so x and x/y have to be created on the way. The
        // leading "./" must vanish, so that both files land in the same x.
        QTest::newRow("folders made without their entries")
            << QList<Entry> { file("x/y/z.txt", "z"), file("./x/w.txt", "w") } << QString() << 0
            << QStringList { "x/y/z.txt=z", "x/w.txt=w" };
        QTest::newRow("existing files replaced, others kept")
            << QList<Entry> { file("a.txt", "new"), file("sub/b.txt", "new b") } << QStringLiteral("existing")
            << 0 << QStringList { "a.txt=new", "sub/b.txt=new b", "keep.txt=kept" };

        // a.txt and the sentinel outside are two names of one file here. Writing into a.txt in
        // place would change the sentinel too, so the old name has to give way to a new file.
        QTest::newRow("hard link in place replaced, not written through")
            << QList<Entry> { file("a.txt", "new") } << QStringLiteral("hardlink") << 0
            << QStringList { "a.txt=new" };
        // Opening a.txt for writing would follow the link and overwrite the sentinel.
        QTest::newRow("link in a file's place replaced")
            << QList<Entry> { file("a.txt", "new") } << QStringLiteral("filelink") << 0
            << QStringList { "a.txt=new" };
        // The good entry comes first, yet the whole run must report 2. The expected list is empty,
        // so the test leaves open whether ok.txt was written.
        QTest::newRow("dot-dot") << QList<Entry> { file("ok.txt", "ok"), file("../evil.txt", "x") }
                                 << QString() << 2 << QStringList();
        // One step down and two up: the name begins harmlessly but ends beside the target, so
        // looking only at the start of a name is not enough.
        QTest::newRow("dot-dot inside")
            << QList<Entry> { file("a/../../evil.txt", "x") } << QString() << 2 << QStringList();
        // Only after backslashes are taken as separators does this name show its dot-dot parts, so
        // the check has to come after that conversion.
        QTest::newRow("dot-dot with backslashes")
            << QList<Entry> { file("a\\..\\..\\evil.txt", "x") } << QString() << 2 << QStringList();
        // The outside folder lies in a temporary directory, so its absolute path is known only at
        // run time. extract() puts it in place of the marker.
        QTest::newRow("absolute name")
            << QList<Entry> { file("@OUTSIDE@/evil.txt", "x") } << QString() << 2 << QStringList();
        QTest::newRow("absolute with backslash")
            << QList<Entry> { file("\\@OUTSIDE@\\evil.txt", "x") } << QString() << 2 << QStringList();
        QTest::newRow("link entry") << QList<Entry> { linkTo("out", "@OUTSIDE@") } << QString() << 2
                                    << QStringList();
        // If the link were created, target/out would point to the outside folder, and the second
        // entry would be written there.
        QTest::newRow("link then through it")
            << QList<Entry> { linkTo("out", "../outside"), file("out/evil.txt", "x") } << QString() << 2
            << QStringList();
        // The link is already in the target and not in the archive, so the entry names look
        // ordinary. Only a look at the disk shows that sub leads out.
        QTest::newRow("symlinked ancestor") << QList<Entry> { folder("sub/"), file("sub/evil.txt", "x") }
                                            << QStringLiteral("linked") << 2 << QStringList();
        // Without an entry for sub, the check must also cover the parents that are made for a
        // file.
        QTest::newRow("symlinked ancestor without folder entry")
            << QList<Entry> { file("sub/deeper/evil.txt", "x") } << QStringLiteral("linked") << 2
            << QStringList();

        // Cutting the file in half removes its end, where a zip keeps its directory of entries.
        QTest::newRow("truncated") << QList<Entry> { file("a.txt", QByteArray(200000, 'a')) }
                                   << QStringLiteral("truncate") << 2 << QStringList();
        // A well-formed tar under a .zip name: the content decides, not the extension.
        QTest::newRow("not a zip") << QList<Entry> { file("a.txt", "tar") } << QStringLiteral("tar") << 2
                                   << QStringList();
        QTest::newRow("garbage") << QList<Entry>() << QStringLiteral("garbage") << 2 << QStringList();
        QTest::newRow("missing archive") << QList<Entry>() << QStringLiteral("missing") << 2 << QStringList();
    }

    // Each row is extracted twice into the same target, first by the command line and then by
    // extractArchive. The second pass therefore meets whatever the first one left, and both must
    // agree on success or failure.
    void extract()
    {
        QFETCH(QList<Entry>, entries);
        QFETCH(QString, setup);
        QFETCH(int, code);
        QFETCH(QStringList, expected);

        const QString base = fresh(QStringLiteral("extract"));
        const QString outside = base + "/outside";
        const QString target = base + "/target";
        // The blank in the name shows that a path stays one argument.
        const QString archive = base + "/in put.zip";
        QVERIFY(writeFile(outside + "/sentinel.txt", "sentinel"));
        QDir().mkpath(target);
        for (Entry &e : entries)
            e.name.replace("@OUTSIDE@", QFile::encodeName(outside));

        if (setup == "existing") {
            QVERIFY(writeFile(target + "/a.txt", "old"));
            QVERIFY(writeFile(target + "/sub/b.txt", "old b"));
            QVERIFY(writeFile(target + "/keep.txt", "kept"));
        } else if (setup == "linked") {
            QVERIFY(QFile::link(outside, target + "/sub"));
        } else if (setup == "hardlink") {
            QCOMPARE(::link(QFile::encodeName(outside + "/sentinel.txt").constData(),
                            QFile::encodeName(target + "/a.txt").constData()),
                     0);
        } else if (setup == "filelink") {
            QVERIFY(QFile::link(outside + "/sentinel.txt", target + "/a.txt"));
        }
        if (setup == "garbage") {
            QVERIFY(writeFile(archive, QByteArray(4096, '\x5a')));
        } else if (setup != "missing") {
            QVERIFY(ZipFixture::write(archive, entries, setup == "tar"));
        }
        if (setup == "truncate") {
            QFile f(archive);
            QVERIFY(f.resize(f.size() / 2));
        }
        // Taken after the setup, so the prepared files and links do not count as changes. It still
        // holds the target's paths, which outsideOf drops before the comparison.
        const QStringList outsideBefore = tree(base);

        // The folder is joined to its switch without a blank.
        const int rc = ArchiveTool::run({ L"exec", L"x", w(archive), L"-o" + w(target), L"-y" }, nullptr);
        QCOMPARE(rc, code);
        QCOMPARE(extractArchive(w(archive), w(target), nullptr), code == 0);

        // Rows that must fail expect nothing, so the loop does not run for them. The text is split
        // at the first equals sign only, so content may contain more of them.
        for (const QString &pair : expected) {
            const QString path = pair.section('=', 0, 0);
            QCOMPARE(readFile(target + "/" + path), pair.section('=', 1).toUtf8());
        }
        // Nothing outside the target changed: the tree minus the target.
        auto outsideOf = [&](QStringList paths) {
            // The slash matters: "target" and "target/a.txt" are dropped, while a stray "target-x"
            // beside it would stay and fail the comparison.
            paths.erase(
                std::remove_if(paths.begin(), paths.end(),
                               [](const QString &p) { return p.startsWith("target/") || p == "target"; }),
                paths.end());
            return paths;
        };
        QCOMPARE(outsideOf(tree(base)), outsideOf(outsideBefore));
        // The listing shows added or removed names, but not a sentinel overwritten in place, so
        // its content is compared as well.
        QCOMPARE(tree(outside), QStringList { "sentinel.txt" });
        QCOMPARE(readFile(outside + "/sentinel.txt"), QByteArray("sentinel"));
        // Refusing the entry must not turn the link into a real folder either.
        if (setup == "linked")
            QVERIFY(QFileInfo(target + "/sub").isSymLink());
    }

    // The folder's own ancestors may be links: they are resolved first.
    void targetBehindLink()
    {
        const QString base = fresh(QStringLiteral("behind"));
        QDir().mkpath(base + "/real");
        QVERIFY(QFile::link(base + "/real", base + "/alias"));
        const QString archive = base + "/a.zip";
        QVERIFY(ZipFixture::write(archive, { ZipFixture::folder("d/"), ZipFixture::file("d/f.txt", "f") }));
        // The opposite of the "symlinked ancestor" rows: a link above the target is accepted, a
        // link below it is not. new/folder does not exist yet and must be made behind the link.
        QVERIFY(extractArchive(w(archive), w(base + "/alias/new/folder"), nullptr));
        QCOMPARE(readFile(base + "/real/new/folder/d/f.txt"), QByteArray("f"));
        QVERIFY(QFileInfo(base + "/alias").isSymLink());
    }

    // Each row is a command line that must be rejected before any work is done. @A@ stands for an
    // archive that exists and @T@ for a target folder, so the arguments alone are at fault.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList { "exec" };
        QTest::newRow("unknown command") << QStringList { "exec", "t", "@A@" };
        QTest::newRow("extract without folder") << QStringList { "exec", "x", "@A@", "-y" };
        QTest::newRow("extract with empty folder") << QStringList { "exec", "x", "@A@", "-o", "-y" };
        QTest::newRow("unknown switch") << QStringList { "exec", "x", "@A@", "-o@T@", "-p", "-y" };
        QTest::newRow("two archives") << QStringList { "exec", "x", "@A@", "@A@", "-o@T@" };
        QTest::newRow("update without items") << QStringList { "exec", "u", "@A@", "-y" };
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        const QString base = fresh(QStringLiteral("cmd"));
        const QString archive = base + "/a.zip";
        QDir().mkpath(base);
        QVERIFY(ZipFixture::write(archive, { ZipFixture::file("f.txt", "f") }));
        std::vector<std::wstring> args;
        // The loop variable is a copy because replace changes the string itself.
        for (QString a : arguments)
            args.push_back(w(a.replace("@A@", archive).replace("@T@", base + "/t")));
        QCOMPARE(ArchiveTool::run(args, nullptr), 7);
        // Even the target folder must not be created for a rejected command.
        QVERIFY(!QFileInfo::exists(base + "/t"));
    }

    void observer()
    {
        const QString base = fresh(QStringLiteral("observer"));
        const QString archive = base + "/a.zip";
        QDir().mkpath(base);
        QVERIFY(ZipFixture::write(archive,
                                  { ZipFixture::folder("d/"),
                                    ZipFixture::file("d/one.bin", QByteArray(300000, '1')),
                                    ZipFixture::file("two.txt", "22") }));
        Recorder recorder;
        QVERIFY(extractArchive(w(archive), w(base + "/out"), &recorder));
        // Announced exactly once, as the sum of the unpacked sizes: 300000 + 2, with nothing added
        // for the folder.
        QCOMPARE(recorder.totals, std::vector<uint64_t> { 300002 });
        QVERIFY(!recorder.completed.empty());
        // The values are running totals over the whole archive and not per file, so they may
        // repeat but never fall, and they end at the announced total.
        QVERIFY(std::is_sorted(recorder.completed.begin(), recorder.completed.end()));
        QCOMPARE(recorder.completed.back(), uint64_t(300002));
        // The observer is given resolved paths, so the root is resolved too, in case the temporary
        // directory lies behind a link. This has to follow the extraction, because the canonical
        // path of a missing folder is empty.
        const QString root = QFileInfo(base + "/out").canonicalFilePath();
        // Archive order, with the folder reported as well and without its trailing slash.
        QCOMPARE(recorder.files, (QStringList { root + "/d", root + "/d/one.bin", root + "/two.txt" }));

        // The update command never calls it.
        Recorder unused;
        QCOMPARE(compressFiles({ w(base + "/out/two.txt") }, w(base + "/b.zip"), &unused), 0);
        QVERIFY(unused.totals.empty() && unused.completed.empty() && unused.files.isEmpty());
    }

    // Creates an archive, updates it and extracts after each step. The two extractions go to
    // separate folders, so a file left from x1 cannot hide an entry missing in x2.
    void updateThenExtract()
    {
        const QString base = fresh(QStringLiteral("update"));
        QVERIFY(writeFile(base + "/src/logs/a.log", "first a"));
        QVERIFY(writeFile(base + "/src/logs/deep/b.log", "b"));
        QVERIFY(writeFile(base + "/src/日志 c.txt", "c"));
        const QString archive = base + "/out dir/report.zip";
        QDir().mkpath(base + "/out dir");

        QCOMPARE(compressFiles({ w(base + "/src/logs"), w(base + "/src/日志 c.txt") }, w(archive), nullptr),
                 0);
        QVERIFY(extractArchive(w(archive), w(base + "/x1"), nullptr));
        // Entries start at the last part of each given path: src/logs is stored as logs, and
        // nothing of src appears.
        QCOMPARE(tree(base + "/x1"),
                 (QStringList { "logs", "logs/a.log", "logs/deep", "logs/deep/b.log", "日志 c.txt" }));

        // Update: the folder again with a changed and a new file, a new item;
        // the entry not named again stays.
        QVERIFY(writeFile(base + "/src/logs/a.log", "second a"));
        QVERIFY(writeFile(base + "/src/logs/new.log", "new"));
        // Removed from the disk but not from the archive: an update adds and replaces entries, and
        // does not delete those whose file is gone. x2 must still contain it.
        QVERIFY(QFile::remove(base + "/src/logs/deep/b.log"));
        QVERIFY(writeFile(base + "/src/crash_dump/d.dmp", "dump"));
        // The trailing slash must not change the stored name, which stays crash_dump.
        QCOMPARE(compressFiles({ w(base + "/src/logs"), w(base + "/src/crash_dump/") }, w(archive), nullptr),
                 0);
        QVERIFY(extractArchive(w(archive), w(base + "/x2"), nullptr));
        QCOMPARE(readFile(base + "/x2/logs/a.log"), QByteArray("second a"));
        QCOMPARE(readFile(base + "/x2/logs/new.log"), QByteArray("new"));
        QCOMPARE(readFile(base + "/x2/logs/deep/b.log"), QByteArray("b"));
        QCOMPARE(readFile(base + "/x2/日志 c.txt"), QByteArray("c"));
        QCOMPARE(readFile(base + "/x2/crash_dump/d.dmp"), QByteArray("dump"));
        // No temporary file is left beside the archive.
        QCOMPARE(QDir(base + "/out dir").entryList(QDir::Files), QStringList { "report.zip" });

        // A missing item is a warning; a damaged archive is not overwritten.
        QCOMPARE(compressFiles({ w(base + "/src/none") }, w(archive), nullptr), 1);
        QVERIFY(writeFile(base + "/bad.zip", "not a zip"));
        QCOMPARE(compressFiles({ w(base + "/src/logs") }, w(base + "/bad.zip"), nullptr), 2);
        QCOMPARE(readFile(base + "/bad.zip"), QByteArray("not a zip"));
    }

    // No shared state: five extractions at once, as the five download workers do.
    void parallel()
    {
        const QString base = fresh(QStringLiteral("parallel"));
        QDir().mkpath(base);
        QList<Entry> entries;
        // Sizes run from 5000 to 5049 bytes and the letter changes with each file, so content
        // mixed up between entries would show.
        for (int i = 0; i < 50; ++i)
            entries << ZipFixture::file(QByteArray("f/") + QByteArray::number(i),
                                        QByteArray(5000 + i, char('a' + i % 26)));
        QVERIFY(ZipFixture::write(base + "/a.zip", entries));
        // The umask can be read only by setting it, so the second call puts the old value back at
        // once. This happens before any thread starts.
        const mode_t umaskBefore = ::umask(022);
        ::umask(umaskBefore);
        std::vector<std::thread> threads;
        // No run is expected to return -1, so a result that was never stored fails the check.
        std::vector<int> results(5, -1);
        for (int t = 0; t < 5; ++t) {
            // t is captured by value, since the loop goes on changing it while the threads run.
            // Each thread writes only its own element of results, so no lock is needed.
            threads.emplace_back([&, t] {
                results[size_t(t)]
                    = ArchiveTool::run({ L"exec", L"x", w(base + "/a.zip"),
                                         L"-o" + w(base + "/out" + QString::number(t)), L"-y" },
                                       nullptr);
            });
        }
        // All threads must have ended before the umask and the results are read.
        for (auto &thread : threads)
            thread.join();
        // The process's umask is shared by every thread: left alone.
        const mode_t umaskAfter = ::umask(umaskBefore);
        QCOMPARE(umaskAfter, umaskBefore);
        for (int t = 0; t < 5; ++t) {
            QCOMPARE(results[size_t(t)], 0);
            // The last entry: 5000 + 49 bytes of the letter at 49 % 26 = 23, which is 'x'.
            QCOMPARE(readFile(base + "/out" + QString::number(t) + "/f/49"),
                     QByteArray(5049, char('a' + 49 % 26)));
        }
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"
