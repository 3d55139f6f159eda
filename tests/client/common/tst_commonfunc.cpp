/*
 * Calls the client's shared helpers for text, files, checksums, JSON, property mapping, timers,
 * paths and CPU names and compares what they return, or leave on disk, with fixed expectations. Qt
 * Test runs the private slots one by one; a slot ending in _data fills a table, and its partner
 * runs once per row and fetches the columns by name. Tests that write files do so in a temporary
 * folder of their own, through two small read and write helpers, so no test depends on another's
 * leftovers. Two record classes serve the property mapping test alone, which needs an inherited
 * property beside own ones.
 */
#include "common/CommonAPI.h"
#include "common/CommonFunc.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonParseError>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Properties for the JSON mapping: one inherited, two of its own (one resettable).
class BaseRecord : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString base MEMBER m_base)
public:
    // The mapping test overwrites this first, so a later value other than "kept" would show that
    // reading JSON had touched the inherited property.
    QString m_base = QStringLiteral("base");
};

// The count starts at 5 and its reset gives -1, so the two outcomes "not touched" and "reset" can
// be told apart. The name has no reset function, which exercises the other path for a missing key.
class OwnRecord : public BaseRecord
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount RESET resetCount)
    Q_PROPERTY(QString name MEMBER m_name)
public:
    // Property access goes through these functions by way of Qt's meta-object, while the test
    // reads the public field directly and so sees the stored value itself.
    int count() const { return m_count; }
    void setCount(int c) { m_count = c; }
    void resetCount() { m_count = -1; }
    int m_count = 5;
    QString m_name = QStringLiteral("start");
};

// The two helpers stay outside the slots section, or Qt Test would try to run them as tests. They
// report by return value because QVERIFY only returns from the function it stands in; the calling
// test has to wrap them.
class TestCommonFunc : public QObject
{
    Q_OBJECT

    static bool writeFile(const QString &path, const QByteArray &content)
    {
        // QFile does not create folders, so the parents come first; this lets a test name a nested
        // file such as "d/s/t/c" in one call.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // WriteOnly empties an existing file, so a second call replaces the content. The file is
        // closed, and its buffer written out, when f goes out of scope on return.
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A marker instead of an empty result keeps a missing file distinct from an empty one in
        // the comparisons.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    // ---- text conversions ----
    void conversions_data()
    {
        // Columns must be declared before the first row, and their names and types must match the
        // QFETCH lines of the partner slot.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QByteArray>("cp936");
        QTest::newRow("ascii") << "abc" << QByteArray("abc") << QByteArray("abc");
        // Two characters take three bytes each in UTF-8 but two each in code page 936, so mixing
        // up the encodings changes even the length.
        QTest::newRow("chinese") << QString::fromUtf8("中文") << QByteArray("\xE4\xB8\xAD\xE6\x96\x87")
                                 << QByteArray("\xD6\xD0\xCE\xC4");
        // The explicit length 3 keeps the bytes after the NUL; built from the bare literal, each
        // value would end at "a" and the row would test nothing special.
        QTest::newRow("embedded NUL")
            << QString::fromUtf8("a\0b", 3) << QByteArray("a\0b", 3) << QByteArray("a\0b", 3);
        // The euro sign is the single byte 0x80 here, not a two-byte pair like the Chinese
        // characters, so it needs its own row.
        QTest::newRow("euro in 936") << QString::fromUtf8("\xE2\x82\xAC") << QByteArray("\xE2\x82\xAC")
                                     << QByteArray("\x80");
        QTest::newRow("empty") << QString() << QByteArray() << QByteArray();
    }

    // All four conversions meet in one wide string taken from Qt: both narrow forms must lead to
    // it and it must lead back to both. An error that two inverse functions share is thus still
    // caught.
    void conversions()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8);
        QFETCH(QByteArray, cp936);
        const std::wstring wide = text.toStdWString();
        QCOMPARE(CommonAPI::Utf8ToWide(utf8.toStdString()), wide);
        QCOMPARE(QByteArray::fromStdString(CommonAPI::WideToUtf8(wide)), utf8);
        QCOMPARE(QByteArray::fromStdString(CommonAPI::WideToMultiByte(wide)), cp936);
        QCOMPARE(CommonAPI::MultiByteToWide(cp936.toStdString()), wide);
    }

    void conversionsOfInvalidInput()
    {
        // Bytes that are no UTF-8 become the replacement character, not an error.
        QCOMPARE(CommonAPI::Utf8ToWide("a\xFF"), std::wstring(L"a\uFFFD"));
        // A character that code page 936 lacks becomes its default character.
        QCOMPARE(CommonAPI::WideToMultiByte(L"x\U0001F600y"), std::string("x?y"));
    }

    void createDirectories()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        // Only what stands before the last separator counts as a folder: "a/b/c" makes a and a/b
        // and treats c as a file name. With the closing slash added below, c is made as well.
        CommonAPI::CreateDirectories((root + "/a/b/c").toStdWString());
        QVERIFY(QDir(root + "/a/b").exists());
        QVERIFY(!QFileInfo::exists(root + "/a/b/c"));
        CommonAPI::CreateDirectories((root + "/a/b/c/").toStdWString());
        QVERIFY(QDir(root + "/a/b/c").exists());
        // Backslashes separate folders too. Were they taken literally, one entry with backslashes
        // in its name would appear and x/y would be missing.
        CommonAPI::CreateDirectories((root + "\\x\\y\\").toStdWString());
        QVERIFY(QDir(root + "/x/y").exists());
        CommonAPI::CreateDirectories((root + QString::fromUtf8("/课件/一/")).toStdWString());
        QVERIFY(QDir(root + QString::fromUtf8("/课件/一")).exists());
    }

    // ---- files and folders ----
    void createFile()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("missing/deeper");
        // The first call finds no folder, creates the whole path, yet answers false and makes no
        // file. Only the second call, with the folder in place, creates the empty file, so a
        // caller cannot read false as "nothing changed".
        QVERIFY(!CommonFunc::createFile(dir, "1.md5"));
        QVERIFY(QDir(dir).exists());
        QVERIFY(!QFileInfo::exists(dir + "/1.md5"));
        QVERIFY(CommonFunc::createFile(dir, "1.md5"));
        QCOMPARE(QFileInfo(dir + "/1.md5").size(), 0);
        QVERIFY(writeFile(dir + "/2.md5", "keep"));
        // An existing file counts as success and keeps its content: opening it for plain writing
        // would have emptied "keep".
        QVERIFY(CommonFunc::createFile(QString(dir).replace('/', '\\'), "2.md5"));
        QCOMPARE(readFile(tmp.filePath("missing/deeper/2.md5")), QByteArray("keep"));
    }

    void removeDir()
    {
        QTemporaryDir tmp;
        // An empty path is refused, while a folder that does not exist counts as already removed.
        QVERIFY(!CommonFunc::removeDir(QString()));
        QVERIFY(CommonFunc::removeDir(tmp.filePath("nothing")));

        // Only the target goes: its parent stays even when left empty.
        QVERIFY(writeFile(tmp.filePath("X/Y/a.txt"), "a"));
        QVERIFY(writeFile(tmp.filePath("X/Y/sub/b.txt"), "b"));
        QVERIFY(CommonFunc::removeDir(tmp.filePath("X\\Y")));
        QVERIFY(!QFileInfo::exists(tmp.filePath("X/Y")));
        QVERIFY(QDir(tmp.filePath("X")).exists());

        // Hidden entries go too, and so the folder.
        QVERIFY(writeFile(tmp.filePath("H/.hidden"), "h"));
        // This hidden folder has content, so it must be emptied recursively before it can go; a
        // listing that skips hidden entries would leave H non-empty and its removal would fail.
        QVERIFY(writeFile(tmp.filePath("H/.hdir/x"), "x"));
        QVERIFY(writeFile(tmp.filePath("H/seen.txt"), "s"));
        QVERIFY(CommonFunc::removeDir(tmp.filePath("H")));
        QVERIFY(!QFileInfo::exists(tmp.filePath("H")));

        // Links to a folder and a file outside are removed as links, their
        // targets kept; a broken link, a pipe and a socket go as well.
        QVERIFY(writeFile(tmp.filePath("outside/keep.txt"), "k"));
        const QString l = tmp.filePath("L/");
        QVERIFY(QDir().mkpath(l + "sub"));
        // A removal that followed this link would delete keep.txt in the outside folder, which the
        // last check of the test would reveal.
        QVERIFY(QFile::link(tmp.filePath("outside"), l + "link"));
        QVERIFY(QFile::link(tmp.filePath("outside/keep.txt"), l + "sub/.filelink"));
        QVERIFY(QFile::link(tmp.filePath("gone"), l + "broken"));
        QCOMPARE(::mkfifo(QFile::encodeName(l + "pipe").constData(), 0600), 0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        // Binding a Unix socket to a path creates an entry in the file system, and closing the
        // descriptor does not remove it. That leaves a real socket entry for removeDir to deal
        // with.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(l + "sub/sock");
        // The strict comparison leaves room for the closing NUL that qstrcpy writes; a long
        // temporary path fails here instead of running past the fixed array.
        QVERIFY(size_t(socketPath.size()) < sizeof(address.sun_path));
        qstrcpy(address.sun_path, socketPath.constData());
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        // The path ends in a slash here, unlike in the earlier calls, so that form is covered as
        // well.
        QVERIFY(CommonFunc::removeDir(l));
        QVERIFY(!QFileInfo::exists(tmp.filePath("L")));
        QCOMPARE(readFile(tmp.filePath("outside/keep.txt")), QByteArray("k"));
    }

    void dirFileSize()
    {
        QTemporaryDir tmp;
        QCOMPARE(CommonFunc::dirFileSize(tmp.filePath("missing")), qint64(0));
        QVERIFY(writeFile(tmp.filePath("d/a"), QByteArray(10, 'a')));
        QVERIFY(writeFile(tmp.filePath("d/s/b"), QByteArray(200, 'b')));
        QVERIFY(writeFile(tmp.filePath("d/s/t/c"), QByteArray(3000, 'c')));
        QVERIFY(writeFile(tmp.filePath("d/.hidden"), QByteArray(7, 'h')));
        QVERIFY(writeFile(tmp.filePath("d/.hdir/x"), QByteArray(9, 'x')));
        // Adds up 10 + 200 + 3000 = 3210 through all levels. The hidden file's 7 bytes and the 9
        // inside the hidden folder are left out; the sizes are chosen so that the total shows
        // which file was counted.
        QCOMPARE(CommonFunc::dirFileSize(tmp.filePath("d")), qint64(3210));
        QCOMPARE(CommonFunc::dirFileSize(tmp.filePath("d\\s")), qint64(3200));
    }

    void copyFileToPath()
    {
        QTemporaryDir tmp;
        const QString src = tmp.filePath("src.txt");
        QVERIFY(writeFile(src, "new"));
        // Equal after "\" becomes "/": nothing is touched.
        QVERIFY(CommonFunc::copyFileToPath(src, QString(src).replace('/', '\\'), false));
        QCOMPARE(readFile(src), QByteArray("new"));

        // Permission to overwrite does not help when the source is missing: the copy fails.
        QVERIFY(!CommonFunc::copyFileToPath(tmp.filePath("none"), tmp.filePath("t1"), true));
        // The folder "fresh" does not exist beforehand, so the copy has to create the target's
        // parent.
        QVERIFY(CommonFunc::copyFileToPath(src, tmp.filePath("fresh/t.txt"), false));
        QCOMPARE(readFile(tmp.filePath("fresh/t.txt")), QByteArray("new"));

        const QString old = tmp.filePath("old.txt");
        QVERIFY(writeFile(old, "old"));
        // Without permission to overwrite, an existing target means false and its old content
        // stays. This differs from the equal-path case above, which succeeds with the same flag.
        QVERIFY(!CommonFunc::copyFileToPath(src, old, false));
        QCOMPARE(readFile(old), QByteArray("old"));
        QVERIFY(CommonFunc::copyFileToPath(src, old, true));
        QCOMPARE(readFile(old), QByteArray("new"));
    }

    void copyDirectoryFiles()
    {
        QTemporaryDir tmp;
        QVERIFY(writeFile(tmp.filePath("s/a.txt"), "a2"));
        QVERIFY(writeFile(tmp.filePath("s/sub/b.txt"), "b2"));
        QVERIFY(CommonFunc::copyDirectoryFiles(tmp.filePath("s"), tmp.filePath("t"), false));
        QCOMPARE(readFile(tmp.filePath("t/a.txt")), QByteArray("a2"));
        QCOMPARE(readFile(tmp.filePath("t/sub/b.txt")), QByteArray("b2"));

        // Changes the target copy so that the next two calls can be told apart: the refused one
        // must leave "a1", the overwriting one must bring back "a2".
        QVERIFY(writeFile(tmp.filePath("t/a.txt"), "a1"));
        QVERIFY(!CommonFunc::copyDirectoryFiles(tmp.filePath("s"), tmp.filePath("t"), false));
        QCOMPARE(readFile(tmp.filePath("t/a.txt")), QByteArray("a1"));
        QVERIFY(CommonFunc::copyDirectoryFiles(tmp.filePath("s"), tmp.filePath("t"), true));
        QCOMPARE(readFile(tmp.filePath("t/a.txt")), QByteArray("a2"));
        // The target's parent must exist: only one level is created.
        QVERIFY(!CommonFunc::copyDirectoryFiles(tmp.filePath("s"), tmp.filePath("no/such/t"), false));
    }

    void fileMd5_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("md5");
        QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("known text") << QByteArray("The quick brown fox jumps over the lazy dog")
                                    << "9e107d9d372bb6826bd81d3542a419d6";
        // The size is 12305 bytes, three blocks of 4096 and a rest of 17, so a reader that loses
        // the last partial block gets another sum. The expected value comes from hashing the same
        // bytes in one go.
        const QByteArray big(3 * 4096 + 17, 'z');
        QTest::newRow("several chunks")
            << big << QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Md5).toHex());
    }

    void fileMd5()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, md5);
        QTemporaryDir tmp;
        QVERIFY(writeFile(tmp.filePath("f.bin"), content));
        QCOMPARE(CommonFunc::getFileMd5(tmp.filePath("f.bin")), md5);
    }

    // A file that cannot be read gives an empty string, not the checksum of empty content that the
    // "empty" row expects.
    void fileMd5OfMissingFile() { QCOMPARE(CommonFunc::getFileMd5("/nonexistent/file"), QString("")); }

    void formatSystemError()
    {
        // The number in brackets comes first, then the system's text with no space between. For a
        // number the system does not know, only the bracketed part remains.
        QCOMPARE(CommonFunc::formatSystemError(ENOENT), QString("[2]No such file or directory"));
        QCOMPARE(CommonFunc::formatSystemError(987654), QString("[987654]"));
    }

    // ---- JSON ----
    void jsonRoundTrip()
    {
        QJsonObject o;
        o.insert("name", QString::fromUtf8("课件 1"));
        o.insert("n", 3);
        o.insert("list", QJsonArray { 1, "x" });
        const QString text = CommonFunc::jsonObjectToString(o);
        // Pins the indented form with four spaces and a final newline, and below that Chinese text
        // stays readable instead of being escaped.
        QVERIFY(text.startsWith("{\n    \""));
        QVERIFY(text.endsWith("}\n"));
        QVERIFY(text.contains(QString::fromUtf8("\"课件 1\"")));
        QCOMPARE(CommonFunc::jsonObjectFromString(text), o);
    }

    void jsonFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("objectSize");
        QTest::addColumn<int>("arraySize");
        QTest::addColumn<bool>("parseError");
        QTest::newRow("object") << "{\"a\":1,\"b\":2}" << 2 << 0 << false;
        // Valid JSON of the other kind is no error: an array read as an object has size 0, and so
        // has an object read as an array.
        QTest::newRow("array") << "[1,\"x\",{}]" << 0 << 3 << false;
        QTest::newRow("empty object") << "{}" << 0 << 0 << false;
        QTest::newRow("no JSON") << "hello" << 0 << 0 << true;
        QTest::newRow("cut") << "{\"a\":" << 0 << 0 << true;
        QTest::newRow("empty text") << "" << 0 << 0 << true;
    }

    void jsonFromText()
    {
        QFETCH(QString, text);
        QFETCH(int, objectSize);
        QFETCH(int, arraySize);
        QFETCH(bool, parseError);
        QCOMPARE(CommonFunc::jsonObjectFromString(text).size(), objectSize);
        QCOMPARE(CommonFunc::jsonArrayFromString(text).size(), arraySize);
        QJsonParseError error;
        // Starts from an error value, so that NoError afterwards proves the function wrote to it.
        // An untouched variable would otherwise pass for the valid rows.
        error.error = QJsonParseError::MissingObject;
        CommonFunc::jsonArrayFromString(text, &error);
        QCOMPARE(error.error != QJsonParseError::NoError, parseError);
    }

    void propertiesMapping()
    {
        OwnRecord record;
        record.m_base = "kept";
        // The JSON has no count, which therefore goes from 5 to -1 through its reset function. A
        // missing key does not mean "leave unchanged" for own properties, so partial JSON wipes
        // the rest.
        CommonFunc::propertiesFromJson(&record, QJsonObject { { "name", "read" }, { "base", "ignored" } });
        QCOMPARE(record.m_name, QString("read"));
        QCOMPARE(record.m_count, -1); // missing: reset
        QCOMPARE(record.m_base, QString("kept")); // inherited: left alone
        CommonFunc::propertiesFromJson(&record, QJsonObject { { "count", 12 } });
        QCOMPARE(record.m_count, 12);
        QCOMPARE(record.m_name, QString()); // missing, no reset: the type's default

        // The unrelated key must survive and the wrong count must be replaced by 12: writing
        // merges into the given object. This variant includes the inherited base, the one further
        // down leaves it out.
        QJsonObject all { { "other", true }, { "count", "replaced" } };
        CommonFunc::propertiesToJson(&record, all);
        QCOMPARE(all,
                 (QJsonObject { { "other", true }, { "base", "kept" }, { "count", 12 }, { "name", "" } }));
        QJsonObject own;
        CommonFunc::ownPropertiesToJson(&record, own);
        QCOMPARE(own, (QJsonObject { { "count", 12 }, { "name", "" } }));
    }

    void timers()
    {
        QTimer timer;
        timer.setSingleShot(true);
        // Restarting must set the new interval and keep the single-shot flag. No events are
        // processed in this test, so the timer cannot fire between the checks.
        CommonFunc::restartTimer(&timer, 250);
        QVERIFY(timer.isActive());
        QVERIFY(timer.isSingleShot());
        QCOMPARE(timer.interval(), 250);
        CommonFunc::restartTimer(&timer, 40);
        QCOMPARE(timer.interval(), 40);
        CommonFunc::stopTimer(&timer);
        QVERIFY(!timer.isActive());
        // Stopping a timer that is already stopped must be harmless.
        CommonFunc::stopTimer(&timer);
        QVERIFY(!timer.isActive());
    }

    // ---- paths ----
    void assetPaths()
    {
        const QString app = QCoreApplication::applicationDirPath();
        QCOMPARE(CommonFunc::getFuAssetsDir(), app + "/FuAssets/");
        // The double slash is part of the expected text: the folder already ends in a slash and
        // another is added. The system treats both forms alike, but this comparison is by text.
        QCOMPARE(CommonFunc::getPasterBundlePath(7), app + "/FuAssets//pasterResource_7.bundle");
        QCOMPARE(CommonFunc::getFuAssetsZipPath(12), app + "/FuAssets//12.zip");
        QCOMPARE(CommonFunc::getResDir(), app + "/Res/");
        QCOMPARE(CommonFunc::getResPath("skin.png"), app + "/Res/skin.png");
        QCOMPARE(CommonFunc::getResZipPath("theme"), app + "/Res//theme.zip");
    }

    void lowEndCpu_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("lowEnd");
        // The rows fix the shape of the name as well as the brand: Celeron behind a leading space
        // or as a lone word is not low-end. Among the AMD rows, A6 and Athlon count as low-end,
        // A10 and Ryzen do not.
        QTest::newRow("celeron") << "Intel(R) Celeron(R) CPU N3060 @ 1.60GHz" << true;
        QTest::newRow("pentium") << "Intel(R) Pentium(R) CPU G4560 @ 3.50GHz" << true;
        QTest::newRow("core") << "Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz" << false;
        QTest::newRow("amd a6") << "AMD A6-9220 RADEON R4, 5 COMPUTE CORES 2C+3G" << true;
        QTest::newRow("amd athlon") << "AMD Athlon Silver 3050U with Radeon Graphics" << true;
        QTest::newRow("amd a10") << "AMD A10-9600P RADEON R5, 10 COMPUTE CORES 4C+6G" << false;
        QTest::newRow("amd ryzen") << "AMD Ryzen 5 3500U with Radeon Vega Mobile Gfx" << false;
        QTest::newRow("leading space") << " Intel(R) Celeron(R) CPU" << false;
        QTest::newRow("one word") << "Celeron" << false;
    }

    void lowEndCpu()
    {
        QFETCH(QString, brand);
        QFETCH(bool, lowEnd);
        QCOMPARE(CommonFunc::isLowEndCpuName(brand), lowEnd);
    }
};

// Supplies main with a QCoreApplication, which applicationDirPath and the timers need, but without
// a GUI, so no display is required.
QTEST_GUILESS_MAIN(TestCommonFunc)
#include "tst_commonfunc.moc"
