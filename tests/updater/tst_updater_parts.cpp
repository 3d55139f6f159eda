// The updater's parts in-process: command line, log, image provider,
// helpers, extraction with its notifier, package signature and analytics.
#include "ArchiveTool.h"
#include "ExternalImageProvider.h"
#include "ExtractNotifer.h"
#include "HttpRecord.h"
#include "SchoolServer.h"
#include "UpdateSignature.h"
#include "UpdaterHelpers.h"
#include "UpdaterLog.h"
#include "UpdaterRig.h"
#include "updater.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>
#include <unistd.h>
#include <vector>

// Each slot with a _data partner runs once per row, and the slots that touch files work in
// temporary folders of their own. Some of the tested code keeps state for the whole process: the
// log's file and flags, the image provider's picture and key, the last user id found, and
// CURL_CA_BUNDLE in the environment. A slot that changes the log, the image key or the environment
// sets it again at its end, so keep those closing lines when editing.
class TestUpdaterParts : public QObject
{
    Q_OBJECT
private slots:
    void parseArgs_data();
    void parseArgs();
    void analyticsBase_data();
    void analyticsBase();
    void logLines();
    void imageCells_data();
    void imageCells();
    void delDirTakesHiddenAndKeepsParent();
    void copyDirectoryFiles();
    void deleteList_data();
    void deleteList();
    void extractionNotifier();
    void damagedArchiveRetries();
    void processesAndUserId();
    void terminateByName();
    void signature_data();
    void signature();
    void analyticsRetries();
    void analyticsTimeout();

private:
    // Creates missing parent folders and replaces an existing file. False when the file cannot be
    // opened or not all bytes are accepted.
    static bool write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
    }
    // The marker text keeps a missing file apart from an empty one in a QCOMPARE.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

// The columns after args are what the accessors must return. An empty text or a pid of 0 means
// that the option was not taken.
void TestUpdaterParts::parseArgs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<int>("pid");
    // The split is at the first equals sign; the two others belong to the URL.
    QTest::newRow("equals sign in the value")
        << QStringList { "-url=https://h/p?a=b&c=d" } << "https://h/p?a=b&c=d"
        << ""
        << "" << 0;
    // Keys are case-sensitive: -URL and -Type are dropped like unknown keys, not accepted as -url
    // and -type.
    QTest::newRow("other letter case ignored") << QStringList { "-URL=https://h/x", "-Type=all" } << ""
                                               << ""
                                               << "" << 0;
    QTest::newRow("later type wins") << QStringList { "-type=all", "-type=onlyUpdate" } << ""
                                     << "onlyUpdate"
                                     << "" << 0;
    // No trimming and no unquoting: the leading space and the trailing quote stay in the type.
    QTest::newRow("values as they stand") << QStringList { "-type= all\"", "-exe=TovrelStudent" } << ""
                                          << " all\""
                                          << "TovrelStudent" << 0;
    // A name with a separator is dropped whole. It is not cut down to "sh".
    QTest::newRow("exe with a path refused") << QStringList { "-exe=../bin/sh" } << ""
                                             << ""
                                             << "" << 0;
    QTest::newRow("exe with a backslash refused") << QStringList { "-exe=a\\b" } << ""
                                                  << ""
                                                  << "" << 0;
    QTest::newRow("pid") << QStringList { "-pid=4242", "-exe=TovrelStudent" } << ""
                         << ""
                         << "TovrelStudent" << 4242;
    // A negative number leaves the pid at 0, the same as no -pid at all.
    QTest::newRow("bad pid") << QStringList { "-pid=-3" } << ""
                             << ""
                             << "" << 0;
    QTest::newRow("unknown keys ignored") << QStringList { "-foo=bar", "plain" } << ""
                                          << ""
                                          << "" << 0;
}

void TestUpdaterParts::parseArgs()
{
    QFETCH(QStringList, args);
    QFETCH(QString, url);
    QFETCH(QString, type);
    QFETCH(QString, exe);
    QFETCH(int, pid);
    // The first element stands for the program's own name, as in argv, and the row's options
    // follow it.
    updater u(QStringList { "updater" } + args, false);
    QVERIFY(u.isReady());
    QCOMPARE(u.url(), url);
    QCOMPARE(u.runType(), type);
    QCOMPARE(u.programFile(), exe);
    QCOMPARE(int(u.clientPid()), pid);

    // Without even a program name the object is not ready, while unknown options alone leave it
    // ready.
    updater none(QStringList(), false);
    QVERIFY(!none.isReady());
}

void TestUpdaterParts::analyticsBase_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("staging");
    QTest::newRow("staging") << "api-staging.tovrel.invalid" << true;
    // The search for "staging" is case-sensitive, so this host gets the production address.
    QTest::newRow("capital Staging") << "api-Staging.tovrel.invalid" << false;
    QTest::newRow("production") << "api.tovrel.invalid" << false;
}

void TestUpdaterParts::analyticsBase()
{
    QFETCH(QString, host);
    QFETCH(bool, staging);
    updater u(QStringList { "updater", "-host=" + host }, false);
    // The base is made from a fixed pattern and not from the host: the host only decides whether
    // "-staging" goes in after "analytics".
    QCOMPARE(u.analyticsBase(),
             QStringLiteral("https://analytics%1.tovrel.invalid").arg(staging ? "-staging" : ""));
}

// Writes three lines to a file and reads them back by position, so a further log call in between
// would shift the checks below.
void TestUpdaterParts::logLines()
{
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath("log.txt"));
    // Threshold 4 before the log starts: level 5 is not built.
    QVERIFY(log_enabled(2));
    QVERIFY(!log_enabled(5));
    log_set_file(file.constData());
    log_set_flags(LogTime | LogLevel | LogFile);
    {
        // The file name and line number given here do not show up in the expected text, which has
        // the time, the level and then the message.
        LogContext &c = log_begin(2, "src.cpp", 7);
        // Covers the formatting rules in one line: bools as words, a null char pointer as NULL, a
        // 64-bit number in full and a double with six decimals.
        c << "text " << true << ' ' << false << ' ' << static_cast<const char *>(nullptr) << ' '
          << 123456789012345LL << ' ' << -5 << ' ' << 2.5 << "\n";
        log_commit(c);
    }
    // Needs no log_commit() of its own. Its text has no newline, yet the next record starts on a
    // new line, while the newline written by hand above is not doubled.
    log_printf(log_begin(2, nullptr, 0), "%s=%d", "n", 3);
    {
        // A line longer than the buffer is cut at its end.
        LogContext &c = log_begin(2, nullptr, 0);
        c << QString(50000, QLatin1Char('x'));
        log_commit(c);
    }
    log_set_flags(9);
    const QList<QByteArray> lines = read(dir.filePath("log.txt")).split('\n');
    QVERIFY(lines.size() >= 3);
    QVERIFY2(
        QRegularExpression(
            R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3} 2 text true false NULL 123456789012345 -5 2\.500000$)")
            .match(QString::fromUtf8(lines.at(0)))
            .hasMatch(),
        lines.at(0).constData());
    QVERIFY(lines.at(1).endsWith(" 2 n=3"));
    // The prefix with time and level counts towards the limit, so fewer than kLineSize - 1 of the
    // 50000 x characters remain.
    QCOMPARE(lines.at(2).size(), LogContext::kLineSize - 1);
    log_set_file("");
}

// A suffix "/count,index" picks one cell, with the index counted from 0. A positive count divides
// the height into rows, a negative one the width into columns.
void TestUpdaterParts::imageCells_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("colour");
    // 80 / 4 gives rows 20 high; index 1 starts at y = 20, which is green.
    QTest::newRow("second of four rows") << "/4,1" << QSize(40, 20) << qRgb(0, 255, 0);
    // 40 / 4 gives columns 10 wide; index 3 starts at x = 30, inside the yellow strip.
    QTest::newRow("rightmost of four columns") << "/-4,3" << QSize(10, 80) << qRgb(255, 255, 0);
    // A count of 0 must give an invalid size and not lead to a division by it.
    QTest::newRow("count 0") << "/0,0" << QSize() << QRgb(0);
    QTest::newRow("whole picture") << "" << QSize(40, 80) << qRgb(255, 0, 0);
}

void TestUpdaterParts::imageCells()
{
    QFETCH(QString, suffix);
    QFETCH(QSize, size);
    QFETCH(QRgb, colour);
    QTemporaryDir dir;
    // Four rows of colours; the right-hand column's bottom row is yellow.
    QImage picture(40, 80, QImage::Format_ARGB32);
    const QColor rows[] = { Qt::red, Qt::green, Qt::blue, Qt::white };
    QPainter p(&picture);
    for (int i = 0; i < 4; ++i)
        p.fillRect(0, i * 20, 40, 20, rows[i]);
    // Drawn last, so yellow covers x 30 to 39 in all four rows.
    p.fillRect(30, 0, 10, 80, Qt::yellow);
    // The painter has to let go of the picture before it is saved and copied.
    p.end();
    // A comma in the folder's name does not make a cell request.
    const QString path = dir.filePath("a,b/pic.png");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(picture.save(path));
    ExternalImageProvider provider;
    QSize out;
    // The requested size of 5 by 5 is ignored: `out` and the image have the cell's own size.
    const QImage image = provider.requestImage(path + suffix, &out, QSize(5, 5));
    QCOMPARE(out, size);
    // The count 0 row has no valid image to take a pixel from.
    if (size.isValid())
        QCOMPARE(image.pixel(0, 0), colour);

    QVERIFY(provider.requestImage(dir.filePath("missing.png"), &out, QSize()).isNull());
    QVERIFY(!out.isValid());
    // A bare number is looked up as the key of the picture set in memory. Nothing is set under
    // 12345 yet, so the result is null.
    QVERIFY(provider.requestImage("12345", &out, QSize()).isNull());
    ExternalImageProvider::setImage(picture);
    ExternalImageProvider::setImageKey(12345);
    QCOMPARE(provider.requestImage("12345", &out, QSize()).size(), QSize(40, 80));
    // The picture and key are static and outlive this provider. Without the reset the next row's
    // first request for "12345" would find the picture and fail the null check above.
    ExternalImageProvider::setImageKey(0);
}

void TestUpdaterParts::delDirTakesHiddenAndKeepsParent()
{
    QTemporaryDir dir;
    const QString tree = dir.filePath("parent/tree");
    QVERIFY(write(tree + "/.hidden", "h"));
    QVERIFY(write(tree + "/sub/.deep", "d"));
    const QString outside = dir.filePath("outside");
    QVERIFY(write(outside + "/keep.txt", "k"));
    // The link leads out of the tree. DelDir() has to remove the link itself and leave the folder
    // behind it alone, which the read of keep.txt confirms.
    QVERIFY(QFile::link(outside, tree + "/link"));
    QVERIFY(DelDir(tree));
    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(QFileInfo(dir.filePath("parent")).isDir());
    QCOMPARE(read(outside + "/keep.txt"), QByteArray("k"));
    // Nothing to delete counts as success, for a missing folder as for an empty path.
    QVERIFY(DelDir(dir.filePath("missing")));
    QVERIFY(DelDir(QString()));
}

// Copies over a folder that already has files and checks four things: content and mode arrive,
// replaced files land in the backup, links stay links, and an existing filelist.json is left as it
// was.
void TestUpdaterParts::copyDirectoryFiles()
{
    QTemporaryDir dir;
    const QString from = dir.filePath("from"), to = dir.filePath("to"), backup = dir.filePath("backup");
    QVERIFY(write(from + "/a.txt", "new a"));
    QVERIFY(write(from + "/.dot", "new dot"));
    QVERIFY(write(from + "/filelist.json", "{}"));
    QVERIFY(write(from + "/sub/b.txt", "new b"));
    // A relative link, so that the copy can be told from one that still points into `from`.
    QVERIFY(QFile::link("sub/b.txt", from + "/rel-link"));
    QFile::setPermissions(from + "/a.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(write(to + "/a.txt", "old a"));
    QVERIFY(write(to + "/sub/b.txt", "old b"));
    QVERIFY(write(to + "/filelist.json", "kept"));
    QString error;
    // The :: is needed, because the slot of the same name hides the free function inside this
    // class.
    QVERIFY(::copyDirectoryFiles(from, to, backup, true, error));
    QCOMPARE(read(to + "/a.txt"), QByteArray("new a"));
    QVERIFY(QFileInfo(to + "/a.txt").permissions() & QFile::ExeOwner);
    QCOMPARE(read(to + "/.dot"), QByteArray("new dot"));
    QCOMPARE(read(to + "/filelist.json"), QByteArray("kept"));
    // symLinkTarget() resolves against the link's own folder. The copied link must therefore lead
    // to the file in `to`, which shows that its relative text was kept.
    QCOMPARE(QFileInfo(to + "/rel-link").symLinkTarget(), QFileInfo(to + "/sub/b.txt").absoluteFilePath());
    // The backup keeps the layout of the target, subfolders included, with the content from before
    // the copy.
    QCOMPARE(read(backup + "/a.txt"), QByteArray("old a"));
    QCOMPARE(read(backup + "/sub/b.txt"), QByteArray("old b"));
    // Into a folder without one, the package's list is copied like any file.
    QVERIFY(::copyDirectoryFiles(from, dir.filePath("fresh"), QString(), true, error));
    QCOMPARE(read(dir.filePath("fresh/filelist.json")), QByteArray("{}"));
    // No cover: an existing target stays and fails the copy.
    QVERIFY(!copyFileToPath(from + "/a.txt", to + "/sub/b.txt", false));
    QCOMPARE(read(to + "/sub/b.txt"), QByteArray("new b"));
    // A file where a folder must go fails with its text.
    QVERIFY(write(dir.filePath("blocked"), "file"));
    // mkpath cannot make a folder below a plain file, so this fails while the target is being
    // created and the reason comes back in `error`.
    QVERIFY(!::copyDirectoryFiles(from, dir.filePath("blocked/x"), QString(), true, error));
    QVERIFY(error.startsWith("mkpath targetDir failed:"));
}

// A list can fail in two ways. Text that cannot be used gives false with `rejected` unset; an
// entry that leads out of the program folder gives false with `rejected` set. Neither may delete
// anything, so `gone` is empty in all those rows.
void TestUpdaterParts::deleteList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<QStringList>("gone");
    // Type 0 names a file and type 1 a folder, which goes with its content.
    QTest::newRow("file and folder") << QByteArray(
        R"({"delete":[{"name":"a.txt","type":0},{"name":"dir","type":1}]})")
                                     << true << false << QStringList { "a.txt", "dir" };
    // An entry of a type that is not handled is passed over and does not fail the list.
    QTest::newRow("type 2 skipped") << QByteArray(R"({"delete":[{"name":"a.txt","type":2}]})") << true
                                    << false << QStringList();
    QTest::newRow("comments allowed") << QByteArray("// c\n{\"delete\":[{\"name\":\"a.txt\",\"type\":0}]}")
                                      << true << false << QStringList { "a.txt" };
    QTest::newRow("no delete key") << QByteArray(R"({"other":[]})") << false << false << QStringList();
    QTest::newRow("empty") << QByteArray() << false << false << QStringList();
    QTest::newRow("wrong type") << QByteArray(R"({"delete":[{"name":"a.txt","type":"x"}]})") << false << false
                                << QStringList();
    // The good entry comes first on purpose: a.txt has to survive, so the whole list must be
    // checked before the first deletion. @OUT@ is replaced with the real outside folder in
    // deleteList().
    QTest::newRow("absolute") << QByteArray(
        R"({"delete":[{"name":"a.txt","type":0},{"name":"@OUT@/keep.txt","type":0}]})")
                              << false << true << QStringList();
    QTest::newRow("dot-dot") << QByteArray(
        R"({"delete":[{"name":"a.txt","type":0},{"name":"../outside","type":1}]})")
                             << false << true << QStringList();
    // Starts in a real subfolder, but dir/../.. is already the parent of the program folder. A
    // check for a leading ".." would miss it.
    QTest::newRow("dot-dot inside") << QByteArray(
        R"({"delete":[{"name":"dir/../../outside/keep.txt","type":0}]})")
                                    << false << true << QStringList();
    // After JSON unescaping the name is ..\outside\keep.txt, which is refused although a backslash
    // is no separator on Linux.
    QTest::newRow("backslashes") << QByteArray(R"({"delete":[{"name":"..\\outside\\keep.txt","type":0}]})")
                                 << false << true << QStringList();
    // The name has no ".." at all. It leaves the program folder because `link` points to
    // `outside`, so the check has to resolve links.
    QTest::newRow("through a link") << QByteArray(R"({"delete":[{"name":"link/keep.txt","type":0}]})")
                                    << false << true << QStringList();
    QTest::newRow("the folder itself")
        << QByteArray(R"({"delete":[{"name":".","type":1}]})") << false << true << QStringList();
}

void TestUpdaterParts::deleteList()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, result);
    QFETCH(bool, rejected);
    QFETCH(QStringList, gone);
    QTemporaryDir dir;
    const QString program = dir.filePath("program"), outside = dir.filePath("outside");
    // Every row gets the same layout: a file, a folder, and a link to a neighbouring folder that
    // must stay untouched.
    QVERIFY(write(program + "/a.txt", "a"));
    QVERIFY(write(program + "/dir/b.txt", "b"));
    QVERIFY(write(outside + "/keep.txt", "k"));
    QVERIFY(QFile::link(outside, program + "/link"));
    // The temporary folder's path is known only now, so the absolute entry is filled in here. Rows
    // without the placeholder are unchanged.
    list.replace("@OUT@", QFile::encodeName(outside));
    QVERIFY(write(dir.filePath("filelist.json"), list));
    bool wasRejected = false;
    QCOMPARE(DeleteFilesByJson(dir.filePath("filelist.json"), program, QString(), &wasRejected), result);
    QCOMPARE(wasRejected, rejected);
    // Checks both directions: the listed names are gone and the others are still there.
    for (const QString &name : { QStringLiteral("a.txt"), QStringLiteral("dir") })
        QCOMPARE(QFileInfo::exists(program + "/" + name), !gone.contains(name));
    QCOMPARE(read(outside + "/keep.txt"), QByteArray("k"));
}

namespace {
struct Order : QObject
{
    QStringList calls;
};
} // namespace

void TestUpdaterParts::extractionNotifier()
{
    QTemporaryDir dir;
    // 3000 and 5000 bytes make the total of 8000 that is expected below.
    QVERIFY(write(dir.filePath("in/one.txt"), QByteArray(3000, 'a')));
    QVERIFY(write(dir.filePath("in/two.txt"), QByteArray(5000, 'b')));
    const QString zip = dir.filePath("pack with space.zip");
    QCOMPARE(compressFiles({ dir.filePath("in").toStdWString() }, zip.toStdWString(), nullptr), 0);
    ExtractNotifer notifier;
    QObject *asObject = &notifier;
    // Shows that the cast through Qt's meta-object system finds the interface and gives the same
    // pointer as the compiler's own conversion.
    QVERIFY(qobject_cast<IExtractNotifer *>(asObject) == static_cast<IExtractNotifer *>(&notifier));
    QStringList calls;
    int total = 0, last = 0;
    // The lambdas have no receiver object, so they run directly in the emitting thread. qOverload
    // selects the int version of the signal.
    connect(&notifier, qOverload<int>(&ExtractNotifer::setFileTotalSize), [&](int v) {
        calls << "total";
        total = v;
    });
    connect(&notifier, qOverload<int>(&ExtractNotifer::setFileCompleteSize), [&](int v) { last = v; });
    connect(&notifier, &ExtractNotifer::setCurrentFile,
            [&](const wchar_t *f) { calls << QString::fromWCharArray(f); });
    const QString target = dir.filePath("out dir");
    QVERIFY(write(target + "/stale.txt", "removed before the try"));
    QVERIFY(ExtractCoursewareRetry3Times(zip, target, &notifier));
    QCOMPARE(total, 8000);
    // The completed size ends at the announced total, so a bar driven by the two values reaches
    // its end.
    QCOMPARE(last, 8000);
    // The total must come before the first file name, or a listener would have no scale for the
    // progress that follows. Names arrive as full paths in the target folder.
    QCOMPARE(calls.value(0), QStringLiteral("total"));
    QVERIFY(calls.contains(QDir(target).filePath("in/one.txt")));
    QVERIFY(calls.contains(QDir(target).filePath("in/two.txt")));
    QVERIFY(!QFileInfo::exists(target + "/stale.txt"));
    QCOMPARE(read(target + "/in/two.txt"), QByteArray(5000, 'b'));
}

void TestUpdaterParts::damagedArchiveRetries()
{
    QTemporaryDir dir;
    // Begins with the signature of a ZIP entry, but no valid archive follows.
    QVERIFY(write(dir.filePath("bad.zip"), "PK\x03\x04 not really"));
    QElapsedTimer timer;
    timer.start();
    // A null notifier is allowed here. The lower limit on the time shows that the failure came
    // after waiting and trying again, not at once.
    QVERIFY(!ExtractCoursewareRetry3Times(dir.filePath("bad.zip"), dir.filePath("out"), nullptr));
    QVERIFY(timer.elapsed() >= 3000);
}

void TestUpdaterParts::processesAndUserId()
{
    // The test program itself, by its exact name only.
    const QByteArray self = QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The own process is sure to exist, so its pid is the expected answer. The upper-case name
    // gives 0, which stands for no match.
    QCOMPARE(findProcessByName(self), pid_t(getpid()));
    QCOMPARE(findProcessByName(self.toUpper()), pid_t(0));

    QTemporaryDir dir;
    // Here "userinfo" is a string that holds JSON text itself, so it has to be parsed a second
    // time to reach 77. The student's file has a plain object in its place.
    QVERIFY(write(dir.filePath("TovrelTeacher.config"), "{\"userinfo\": \"{\\\"userId\\\": 77}\"}"));
    QVERIFY(write(dir.filePath("TovrelStudent.config"), "{\"userinfo\": {\"userId\": 5}}"));
    // A "userinfo" that is no text counts as missing; the found id is kept.
    QCOMPARE(readClientUserId(dir.path(), "TovrelStudent"), 0);
    QCOMPARE(readClientUserId(dir.path(), "TovrelTeacher"), 77);
    QCOMPARE(readClientUserId(dir.filePath("missing"), "TovrelStudent"), 77);
}

void TestUpdaterParts::terminateByName()
{
    // Copies of one small program under a name of their own, in a folder
    // every user may run from.
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                      | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString sleeper = dir.filePath("tovrel-sleeper");
    const QString alike = dir.filePath("tovrel-sleeper2");
    QVERIFY(QFile::copy(QStandardPaths::findExecutable("sleep"), sleeper));
    QVERIFY(QFile::copy(QStandardPaths::findExecutable("sleep"), alike));
    std::vector<std::unique_ptr<QProcess>> named, kept;
    // A lambda with a return value cannot use QVERIFY, so a failed start comes back as null and
    // the caller checks it.
    auto start = [](const QString &program, const QStringList &args) {
        auto p = std::make_unique<QProcess>();
        p->start(program, args);
        return p->waitForStarted() ? std::move(p) : nullptr;
    };
    // Two processes of the same name, as ending just the first match would not be enough.
    for (int i = 0; i < 2; ++i) {
        named.push_back(start(sleeper, { "300" }));
        QVERIFY(named.back());
    }
    // Its name begins with the searched one, so a prefix match would end it too.
    kept.push_back(start(alike, { "300" }));
    QVERIFY(kept.back());
    // The same program run by another user stays too (only root can start one).
    const bool asOther = getuid() == 0 && !QStandardPaths::findExecutable("setpriv").isEmpty();
    if (asOther) {
        kept.push_back(
            start("setpriv", { "--reuid=65534", "--regid=65534", "--clear-groups", sleeper, "300" }));
        QVERIFY(kept.back());
        // setpriv first runs under its own name and then becomes the sleeper. Until /proc shows
        // the sleeper as its program, the process would be spared merely for its name and the
        // check would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(kept.back()->processId())).symLinkTarget()
                == sleeper,
            30000);
    }

    // Matches on the exact name and, where the test could start one, leaves the other user's
    // process alone.
    QVERIFY(TermiateProcessByName("tovrel-sleeper"));
    for (auto &p : named) {
        QVERIFY(p->waitForFinished(30000));
        QCOMPARE(p->exitStatus(), QProcess::CrashExit); // ended by a signal
    }
    for (auto &p : kept)
        QCOMPARE(p->state(), QProcess::Running);
    QVERIFY(TermiateProcessByName("tovrel-sleeper")); // none left: at once
    // The kept processes would sleep for 300 s, so they are ended here, before their QProcess
    // objects and the folder go away.
    for (auto &p : kept) {
        p->kill();
        p->waitForFinished();
    }
}

// `change` selects what signature() does to the package or to its signature before the check.
void TestUpdaterParts::signature_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("valid");
    QTest::newRow("as signed") << 0 << true;
    QTest::newRow("flipped byte") << 1 << false;
    QTest::newRow("other key") << 2 << false;
    QTest::newRow("no signature") << 3 << false;
    QTest::newRow("not Base64") << 4 << false;
}

void TestUpdaterParts::signature()
{
    QFETCH(int, change);
    QFETCH(bool, valid);
    QTemporaryDir dir;
    const QString package = dir.filePath("update.zip");
    QVERIFY(write(package, QByteArray(100000, 'p')));
    QByteArray sig = UpdateSigning::sign(package, UpdateSigning::devKey());
    QVERIFY(!sig.isEmpty());
    if (change == 1) {
        QByteArray content = read(package);
        // Flips a single bit, so the length stays the same and only the content can give the
        // change away.
        content[500] = char(content[500] ^ 0x40);
        QVERIFY(write(package, content));
    } else if (change == 2) {
        QVERIFY(UpdateSigning::makeKey(dir.filePath("other.pem")));
        // A well-formed signature over the unchanged package, made with a key that the check does
        // not accept.
        sig = UpdateSigning::sign(package, dir.filePath("other.pem"));
    } else if (change == 3) {
        sig.clear();
    } else if (change == 4) {
        // Swaps the first four characters for ones outside the Base64 alphabet and keeps the
        // length.
        sig = "!!!!" + sig.mid(4);
    }
    QCOMPARE(UpdateSignature::verifyFile(package, sig), valid);
}

// The first part makes the server answer 500 and follows one record through its retries; the
// second uses a new HttpRecord, whose queue is empty, to see a record delivered.
void TestUpdaterParts::analyticsRetries()
{
    SchoolServer server;
    QVERIFY(server.start(true));
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(server.caFile()));
    HttpRecord record(QString(), "version=1", server.httpsUrl());
    // postEvent() gives 0 for a delivered event. This proves the connection and the certificate
    // before failures are provoked.
    QCOMPARE(record.postEvent(R"({"eventName":"client_update","data":{}})"), 0);
    QVERIFY(server.reset());
    QVERIFY(server.addScenario({ { "path", "/track" }, { "status", 500 }, { "body", "{}" } }));
    auto add = [&](const QString &note) {
        record.onAddRecord(
            QString::fromUtf8(QJsonDocument(QJsonObject { { "update_action_note", note } }).toJson()));
    };
    // A is posted when it is added and again as later records come in. Ten records leave more than
    // enough rounds for its last retry, so a fifth post of A would show.
    for (const char *note : { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J" })
        add(QString::fromLatin1(note));
    QList<int> triesOfA;
    QString eventName;
    for (const QJsonValue &c : server.captured("/track")) {
        const QJsonObject event
            = QJsonDocument::fromJson(c.toObject().value("body").toString().toUtf8()).object();
        const QJsonObject data = event.value("data").toObject();
        // Picks the posts of A out of all captured ones; RetriedTime tells which attempt each was.
        if (data.value("update_action_note").toString() == "A")
            triesOfA << data.value("RetriedTime").toInt();
        eventName = event.value("eventName").toString();
        QCOMPARE(event.value("$os").toString(), QStringLiteral("windows"));
        QCOMPARE(event.value("client").toString(), QString());
        QVERIFY(
            !c.toObject().value("headers").toObject().contains("user-agent")
            || !c.toObject().value("headers").toObject().value("user-agent").toString().startsWith("Tovrel"));
    }
    // One first try and three retries, in this order; after that A is given up.
    QCOMPARE(triesOfA, (QList<int> { 0, 1, 2, 3 }));
    QCOMPARE(eventName, QStringLiteral("client_update"));

    server.reset();
    HttpRecord fresh(QString(), QString(), server.httpsUrl());
    // The keys of a record decide its event name: update_result_success makes it
    // client_update_result, whereas update_action_note above made client_update.
    fresh.onAddRecord(R"({"update_result_success": true, "update_result_reason": ""})");
    // A delivered record leaves the queue, so nothing is waiting for a retry.
    QCOMPARE(fresh.queued(), 0);
    const QJsonArray events = QJsonDocument::fromJson(server.request("GET", "/__analytics/events")).array();
    QCOMPARE(events.last().toObject().value("event").toObject().value("eventName").toString(),
             QStringLiteral("client_update_result"));
    qunsetenv("CURL_CA_BUNDLE");
}

void TestUpdaterParts::analyticsTimeout()
{
    SchoolServer server;
    QVERIFY(server.start(true));
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(server.caFile()));
    // The answer comes after 8 s, later than the client is willing to wait.
    QVERIFY(server.addScenario(
        { { "path", "/track" }, { "delayMs", 8000 }, { "status", 200 }, { "body", "{}" } }));
    HttpRecord record(QString(), QString(), server.httpsUrl());
    // 28 is curl's code for a timed-out operation.
    QCOMPARE(record.postEvent("{}"), 28);
    // Plain HTTP is refused, redirects included.
    HttpRecord plain(QString(), QString(), server.url());
    // 1 is curl's code for an unsupported protocol, so the request fails before anything is sent.
    QCOMPARE(plain.postEvent("{}"), 1);
    qunsetenv("CURL_CA_BUNDLE");
}

int main(int argc, char **argv)
{
    // Set before the application object exists, since Qt picks its platform plugin while
    // constructing it. The tests then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestUpdaterParts t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_updater_parts.moc"
