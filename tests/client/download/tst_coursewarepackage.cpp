// The courseware package layout and content checks on real folders: rule and
// check-file tests, the prepared tests with the school server's demo
// packages, the free-space test and the two clean-ups.

#include "DownloadManager/CoursewareChecks.h"
#include "DownloadManager/CoursewarePackage.h"
#include "common/CommonFunc.h"
#include "services/Zorvan10MinutesInfo.h"
#include "services/ZorvanStudentCourse.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// QStringLiteral takes a string literal, so SCHOOLSERVER_SEED_DATA has to be a macro that expands
// to one when the suite is compiled.
const QString kSeed = QStringLiteral(SCHOOLSERVER_SEED_DATA);

// A file that cannot be opened reads as an empty array with no error of its own, so a wrong seed
// path shows up only in a later comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first, so callers can write straight into a folder that does not
// exist yet. An existing file is replaced, and a short write returns false.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// toHex() gives lower-case digits. The upper-case rows depend on this: toUpper() then yields a
// different string for the same digest.
QString md5(const QByteArray &content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
}

// Sets the modification time of a file or folder `daysAgo` back.
bool setAge(const QString &path, double daysAgo)
{
    struct timespec times[2];
    // UTIME_OMIT leaves the access time as it is, and the seconds beside it are ignored. Only the
    // second entry, the modification time, is changed.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // Fractions of a day count: 0.5 gives 43200 seconds, 6.1 gives 527040. The cast comes after
    // the multiplication so that the fraction is not lost.
    times[1].tv_sec = time_t(QDateTime::currentSecsSinceEpoch() - qint64(daysAgo * 86400));
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// A file of `mebibytes` MiB without using the disk (sparse), dated back.
bool makeSized(const QString &path, int mebibytes, double daysAgo)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // resize() extends the new file without writing data. The cast to qint64 comes before the
    // multiplication, because 2048 MiB in bytes would already overflow an int. A size of 0 gives
    // an empty file.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(qint64(mebibytes) * 1048576))
        return false;
    // The file is closed before it is dated, so nothing done through this handle can move the
    // modification time afterwards. The parent folder is not dated here; a case that needs an old
    // folder calls setAge() on it.
    file.close();
    return setAge(path, daysAgo);
}

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    return CommonFunc::copyDirectoryFiles(from, to, true);
}

// The demo lesson as the classroom and check calls fill it.
ZorvanStudentCourse demoCourse()
{
    // Each call returns a newly read course, so a case can change its MD5s and rules without
    // affecting the next one.
    ZorvanStudentCourse course;
    course.ReadClassroomInfo(QString::fromUtf8(readFile(kSeed + "/classroom/info.json")));
    course.ReadCheckInfo(QString::fromUtf8(readFile(kSeed + "/courseware/checkinfo.json")));
    return course;
}

// The lesson folder as the download worker leaves it after both archives.
bool prepareLesson(const ZorvanStudentCourse &course)
{
    // Both trees go into the same folder, and the markers come last. The && chain stops at the
    // first failure, so a failed copy leaves no marker behind that would make the folder look
    // complete.
    const QString folder = CoursewareFolderPath(course);
    return copyTree(kSeed + "/package-sources/code", folder)
        && copyTree(kSeed + "/package-sources/lesson-1_1_2_3", folder)
        && WritePackageMarker(folder, course.coursewareSource.md5)
        && WritePackageMarker(folder, course.codeSource.md5);
}

// Drops the temporary folder from the paths and keeps their order, so that an expected list can
// state the order of removal in plain names.
QStringList names(const QStringList &paths)
{
    QStringList out;
    for (const QString &path : paths)
        out << QFileInfo(path).fileName();
    return out;
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so every row
// starts without the courses and resource folders. The two temporary folders last for the whole
// suite, so anything written to m_work stays there for later rows.
class TestCoursewarePackage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void paths();
    void rules_data();
    void rules();
    void checkFile_data();
    void checkFile();
    void demoPayloadsMatchTheirArchives();
    void markerMd5_data();
    void markerMd5();
    void lessonPrepared_data();
    void lessonPrepared();
    void tenMinutesPrepared();
    void freeSpace();
    void reclaimCandidates_data();
    void reclaimCandidates();
    void reclaimDiskSpace();
    void cleanOutdated();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_work;
};

void TestCoursewarePackage::initTestCase()
{
    QVERIFY(m_config.isValid());
    // The application configuration folder, so all package paths, lie here.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    // This check protects the real configuration of whoever runs the suite: init() deletes whole
    // folders below this location. When initTestCase() fails, Qt Test does not go on to the test
    // functions.
    QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).startsWith(m_config.path()));
}

// removeRecursively() also succeeds on a folder that does not exist, so the first run needs no
// special case. freeSpace() relies on the courses folder being gone.
void TestCoursewarePackage::init()
{
    QDir(CoursesRootPath()).removeRecursively();
    QDir(ResourceRootPath()).removeRecursively();
}

void TestCoursewarePackage::paths()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The four numbers all differ, so a swapped pair would show in the folder name: type 1, level
    // 3, real unit 5 and lesson 2 give 1_3_5_2.
    ZorvanCourse course;
    course.courseType = 1;
    course.level = 3;
    course.realUnit = 5;
    course.lesson = 2;
    // The two root paths end in a slash while the folder paths below do not. Code that joins names
    // has to respect this, as lessonPrepared() does when it appends "stolen.txt" directly to the
    // root.
    QCOMPARE(CoursesRootPath(), config + "/courses/");
    QCOMPARE(ResourceRootPath(), config + "/coursesResource/");
    QCOMPARE(CoursewareFolderPath(course), config + "/courses/1_3_5_2");
    QCOMPARE(CoursewareZipPath(course), config + "/courses/1_3_5_2.zip");
    QCOMPARE(CoursewareCodeZipPath(), config + "/courses/code.zip");
    QCOMPARE(ResourceFolderPath("wordmatch"), config + "/coursesResource/wordmatch");
    QCOMPARE(ResourceZipPath("wordmatch"), config + "/coursesResource/wordmatch.zip");
    QCOMPARE(PackageMarkerName("927c822520973219b673e91061cf0ed9"),
             QString("927c822520973219b673e91061cf0ed9.md5"));
    // The list comparison also fixes the order: lesson archive, lesson folder, shared code
    // archive.
    QCOMPARE(
        CoursewarePreparingPaths(course),
        (QStringList { CoursewareZipPath(course), CoursewareFolderPath(course), CoursewareCodeZipPath() }));
}

void TestCoursewarePackage::rules_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("holds");
    // These are the digests of the exact contents that rules() writes, so the two functions have
    // to be changed together.
    const QString a = md5("alpha"), b = md5("beta"), c = md5("gamma"), out = md5("outside");
    // The path is put into the JSON text unescaped, so a row must not use quotes or backslashes in
    // it.
    auto rule = [](const QString &path, const QString &sum) {
        return QString(R"({"file_path":"%1","md5":"%2"})").arg(path, sum);
    };
    QTest::newRow("empty array") << "[]" << true;
    QTest::newRow("all match") << "[" + rule("/a.txt", a) + "," + rule("/sub/b.txt", b) + "]" << true;
    // The rule's MD5 is compared without regard to case, unlike the MD5 of the check file itself,
    // which checkFile_data() expects to match exactly.
    QTest::newRow("upper-case rule MD5") << "[" + rule("/a.txt", a.toUpper()) + "]" << true;
    // The bad rule stands between two good ones, so neither the first nor the last rule alone can
    // decide the result.
    QTest::newRow("second mismatches")
        << "[" + rule("/a.txt", a) + "," + rule("/sub/b.txt", a) + "," + rule("/c.txt", c) + "]" << false;
    QTest::newRow("missing file") << "[" + rule("/missing.txt", a) + "]" << false;
    // The MD5 of a missing file reads empty and so equals the empty one in the rule. A rule like
    // this does not require the file to exist.
    QTest::newRow("missing file, empty MD5") << "[" + rule("/missing.txt", "") + "]" << true;
    QTest::newRow("inside after normalisation") << "[" + rule("/sub/../a.txt", a) + "]" << true;
    // The file exists and its MD5 matches, so only the test for leaving the folder can turn this
    // row down.
    QTest::newRow("leaves the folder") << "[" + rule("/../outside.txt", out) + "]" << false;
    QTest::newRow("leaves through a sub-folder") << "[" + rule("/sub/../../outside.txt", out) + "]" << false;
    // The path is appended to the folder without a separator: "package" and "-x/outside.txt" give
    // "package-x/outside.txt". A bare prefix comparison with the folder name would accept that.
    QTest::newRow("sibling folder with the same prefix") << "[" + rule("-x/outside.txt", out) + "]" << false;
    // Placeholders name the folder itself, whose MD5 reads empty.
    QTest::newRow("no file_path, empty MD5") << "[" + rule("/a.txt", a) + R"(,{"md5":""},{}]")" << true;
    QTest::newRow("no file_path, an MD5") << "[" + QString(R"({"md5":"%1"})").arg(a) + "]" << false;
    // Entries that are not JSON objects do not fail the check; the result is the same as for the
    // empty rule {}.
    QTest::newRow("rule of another type") << R"(["/a.txt",7,null])" << true;
}

void TestCoursewarePackage::rules()
{
    QFETCH(QString, rules);
    QFETCH(bool, holds);
    const QString dir = m_work.filePath("package");
    QVERIFY(writeFile(dir + "/a.txt", "alpha"));
    QVERIFY(writeFile(dir + "/sub/b.txt", "beta"));
    QVERIFY(writeFile(dir + "/c.txt", "gamma"));
    // Files that match their rule but lie outside the package folder.
    QVERIFY(writeFile(m_work.filePath("outside.txt"), "outside"));
    QVERIFY(writeFile(m_work.filePath("package-x/outside.txt"), "outside"));
    // Text that does not parse becomes an empty array, and an empty array holds. A row that
    // expects true therefore proves something only if its JSON is well formed.
    const QJsonArray array = QJsonDocument::fromJson(rules.toUtf8()).array();
    QCOMPARE(CommonFunc::isContentKeepTheRules(dir, array), holds);
}

void TestCoursewarePackage::checkFile_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no check file
    QTest::addColumn<QString>("serverMd5"); // "*": the check file's own MD5
    QTest::addColumn<bool>("holds");
    const QByteArray good = QString(R"([{"file_path":"/a.txt","md5":"%1"}])").arg(md5("alpha")).toUtf8();
    const QByteArray bad = QString(R"([{"file_path":"/a.txt","md5":"%1"}])").arg(md5("beta")).toUtf8();
    QTest::newRow("no MD5, no file") << QByteArray() << "" << true;
    // An object at the top level contains no array of rules, so there is nothing to fail as long
    // as the server gives no MD5.
    QTest::newRow("no MD5, file holding an object") << QByteArray(R"({"file_path":"/x"})") << "" << true;
    QTest::newRow("no MD5, rules hold") << good << "" << true;
    QTest::newRow("no MD5, rules fail") << bad << "" << false;
    QTest::newRow("matching MD5, rules hold") << good << "*" << true;
    QTest::newRow("matching MD5, rules fail") << bad << "*" << false;
    QTest::newRow("upper-case MD5 never matches") << good << "*upper" << false;
    QTest::newRow("other MD5") << good << md5("x") << false;
    // Together with the first row this shows that the server's MD5 makes the check file mandatory:
    // without one, a missing file is accepted.
    QTest::newRow("MD5 but no file") << QByteArray() << md5("x") << false;
}

void TestCoursewarePackage::checkFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, serverMd5);
    QFETCH(bool, holds);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a.txt"), "alpha"));
    // Null and empty differ here: only a null array, as built by QByteArray(), means that no check
    // file is written.
    if (!content.isNull())
        QVERIFY(writeFile(dir.filePath("check.json"), content));
    // The star stands for a digest that depends on the row's content, so it is worked out here and
    // not repeated in the table.
    if (serverMd5 == "*")
        serverMd5 = md5(content);
    else if (serverMd5 == "*upper")
        serverMd5 = md5(content).toUpper();
    QCOMPARE(CommonFunc::isContentKeepTheCheckFileRules(dir.path(), serverMd5, "/check.json"), holds);

    // A check file that cannot be read as a file fails even without an MD5.
    QTemporaryDir unreadable;
    // A folder under the file's name exists but cannot be opened for reading. Taking away the read
    // permission would not have this effect for the root user.
    QVERIFY(QDir(unreadable.path()).mkdir("check.json"));
    QVERIFY(!CommonFunc::isContentKeepTheCheckFileRules(unreadable.path(), "", "/check.json"));
}

void TestCoursewarePackage::demoPayloadsMatchTheirArchives()
{
    // What the server's replies name is what it serves.
    const auto servedFile = [](const DownloadSource &source) {
        // Maps a URL to the file on disk, so no server has to run:
        // "{{server}}/files/courseware/code.zip" becomes the same path below the seed's files
        // folder. A URL with another start gives an empty path.
        if (source.urls.isEmpty())
            return QString();
        const QString url = source.urls.first().url;
        const QString prefix = "{{server}}/files/";
        return url.startsWith(prefix) ? kSeed + "/files/" + url.mid(prefix.size()) : QString();
    };
    const ZorvanStudentCourse course = demoCourse();
    QCOMPARE(course.courseId, QString("cls-1001"));
    QCOMPARE(course.coursewareVersion, QString("cw-1.0.3"));
    QCOMPARE(course.codeVersion, QString("code-2.4.0"));
    QCOMPARE(CommonFunc::getFileMd5(servedFile(course.coursewareSource)), course.coursewareSource.md5);
    QCOMPARE(CommonFunc::getFileMd5(servedFile(course.codeSource)), course.codeSource.md5);
    // QCOMPARE leaves the function when it fails, so the size has to be checked before element 0
    // is read.
    QCOMPARE(course.pasters.size(), 1);
    QCOMPARE(course.pasters[0].pasterId, 1001);
    QCOMPARE(CommonFunc::getFileMd5(servedFile(course.pasters[0].source)), course.pasters[0].source.md5);
    // lessonPrepared() rewrites the first courseware rule, so it needs this list to be non-empty.
    QVERIFY(course.coursewareRules.size() >= 2);
    QVERIFY(course.codeRules.size() >= 2);

    // The course-package query's reply carries the same courseware.
    ZorvanStudentCourse queried;
    queried.ReadCoursewareInfo(QString::fromUtf8(readFile(kSeed + "/courseware/resource.json")));
    QCOMPARE(queried.coursewareSource.md5, course.coursewareSource.md5);
    QCOMPARE(queried.codeSource.md5, course.codeSource.md5);

    Zorvan10MinutesInfo tenMinutes;
    tenMinutes.fromJson(QString::fromUtf8(readFile(kSeed + "/tenminutes.json")));
    QCOMPARE(tenMinutes.packages.keys(), QStringList { "wordmatch" });
    QCOMPARE(tenMinutes.stages.keys(), QStringList { "stage-a" });
    for (const DownloadInfo &info : tenMinutes.packages.values() + tenMinutes.stages.values())
        QCOMPARE(CommonFunc::getFileMd5(servedFile(info.source)), info.source.md5);
    const DownloadInfo wordmatch = tenMinutes.packages.value("wordmatch");
    QVERIFY(wordmatch.checkFlag);
    // The expected value comes from the unpacked source tree, which tenMinutesPrepared() later
    // copies into place. If that check.json changes, the MD5 in the server's reply has to change
    // with it.
    QCOMPARE(wordmatch.checkMd5,
             CommonFunc::getFileMd5(kSeed + "/package-sources/tenminutes-wordmatch/check.json"));
}

void TestCoursewarePackage::markerMd5_data()
{
    QTest::addColumn<QString>("md5");
    QTest::addColumn<bool>("accepted");
    const QString digest = md5("lesson");
    QTest::newRow("digest") << digest << true;
    QTest::newRow("upper-case digest") << digest.toUpper() << true;
    QTest::newRow("short") << "ab12" << false;
    QTest::newRow("31 digits") << digest.left(31) << false;
    QTest::newRow("33 digits") << digest + "a" << false;
    // From here to the wide digits each value is exactly 32 characters long, for example 3 + 29 or
    // 16 + 1 + 15. Only a test of the characters can refuse them, not one of the length.
    QTest::newRow("line end") << digest.left(31) + "\n" << false;
    QTest::newRow("not hexadecimal") << digest.left(31) + "g" << false;
    QTest::newRow("parent folder") << "../" + digest.left(29) << false;
    QTest::newRow("separator") << digest.left(16) + "/" + digest.left(15) << false;
    // U+FF11 is the full-width digit one. Unicode counts it as a digit, so a test such as
    // QChar::isDigit() would let it through although it is not hexadecimal ASCII.
    QTest::newRow("wide digits") << QString(32, QChar(0xFF11)) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestCoursewarePackage::markerMd5()
{
    QFETCH(QString, md5);
    QFETCH(bool, accepted);
    QCOMPARE(IsPackageMd5(md5), accepted);
    QCOMPARE(PackageMarkerName(md5), accepted ? md5 + ".md5" : QString());

    ZorvanStudentCourse course = demoCourse();
    QVERIFY(prepareLesson(course));
    // Confirms that the lesson is complete with its own MD5s, so the result at the end depends
    // only on the MD5 put in below.
    QVERIFY(IsCoursewarePrepared(course));
    const QString folder = CoursewareFolderPath(course);
    // The count includes "." and "..", which does no harm because only the difference is used.
    const int entries = QDir(folder).count();
    // The marker written by prepareLesson() no longer belongs to this MD5, so the course needs a
    // new one before it counts as prepared again.
    course.coursewareSource.md5 = md5;
    QCOMPARE(WritePackageMarker(folder, md5), accepted);
    QCOMPARE(QDir(folder).count(), entries + (accepted ? 1 : 0));
    // For the "../" row, mid(3) leaves the 29 digits: the name the marker would have if it had
    // climbed out of the lesson folder into the courses folder.
    QVERIFY(!QFileInfo::exists(CoursesRootPath() + "/" + md5.mid(3) + ".md5"));
    // Values with a slash are left out because they would name a path in another folder, not a
    // file in this one.
    if (!accepted && !md5.isEmpty() && !md5.contains('/')) {
        // A file of that name planted in the folder does not count either.
        QFile planted(folder + "/" + md5 + ".md5");
        QVERIFY(planted.open(QIODevice::WriteOnly));
    }
    QCOMPARE(IsCoursewarePrepared(course), accepted);
}

void TestCoursewarePackage::lessonPrepared_data()
{
    // The word selects a branch in lessonPrepared(). A word without a branch damages nothing, so a
    // misspelt one would behave like the first row.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("prepared");
    QTest::newRow("prepared folder") << "" << true;
    QTest::newRow("no courseware marker") << "courseware marker" << false;
    QTest::newRow("no code marker") << "code marker" << false;
    QTest::newRow("wrong rule MD5") << "rule md5" << false;
    QTest::newRow("missing file") << "file" << false;
    QTest::newRow("changed code file") << "code file" << false;
    QTest::newRow("escaping file_path") << "escape" << false;
    QTest::newRow("no folder") << "folder" << false;
}

void TestCoursewarePackage::lessonPrepared()
{
    QFETCH(QString, damage);
    QFETCH(bool, prepared);
    ZorvanStudentCourse course = demoCourse();
    QVERIFY(prepareLesson(course));
    const QString folder = CoursewareFolderPath(course);
    if (damage == "courseware marker") {
        QVERIFY(QFile::remove(folder + "/" + PackageMarkerName(course.coursewareSource.md5)));
    } else if (damage == "code marker") {
        QVERIFY(QFile::remove(folder + "/" + PackageMarkerName(course.codeSource.md5)));
    } else if (damage == "rule md5") {
        // toObject() returns a copy, so the changed rule has to be put back into the array to take
        // effect.
        QJsonObject rule = course.coursewareRules[0].toObject();
        rule.insert("md5", md5("something else"));
        course.coursewareRules[0] = rule;
    } else if (damage == "file") {
        // Both markers are still there, so the content rules have to notice the loss.
        QVERIFY(QFile::remove(folder + "/courseware/lesson.json"));
    } else if (damage == "code file") {
        QVERIFY(writeFile(folder + "/code/app.js", "changed"));
    } else if (damage == "escape") {
        // A file outside the lesson folder that matches its rule.
        QVERIFY(writeFile(CoursesRootPath() + "stolen.txt", "stolen"));
        // The rule is added to the existing ones, which still hold, and its MD5 is correct. The
        // result can turn false only because the path leaves the lesson folder.
        course.codeRules.append(QJsonObject { { "file_path", "/../stolen.txt" }, { "md5", md5("stolen") } });
    } else if (damage == "folder") {
        QVERIFY(QDir(folder).removeRecursively());
    }
    QCOMPARE(IsCoursewarePrepared(course), prepared);
}

void TestCoursewarePackage::tenMinutesPrepared()
{
    Zorvan10MinutesInfo info;
    QVERIFY(IsTenMinutesPackagesPrepared(info)); // empty maps are prepared
    QVERIFY(IsTenMinutesStagesPrepared(info));
    info.fromJson(QString::fromUtf8(readFile(kSeed + "/tenminutes.json")));
    // The maps now have entries but nothing has been extracted, so an entry without its folder and
    // marker must count as unprepared.
    QVERIFY(!IsTenMinutesPackagesPrepared(info));
    QVERIFY(!IsTenMinutesStagesPrepared(info));

    const DownloadInfo words = info.packages.value("wordmatch");
    const DownloadInfo stage = info.stages.value("stage-a");
    QVERIFY(copyTree(kSeed + "/package-sources/tenminutes-wordmatch", words.extractPath));
    QVERIFY(CommonFunc::createFile(words.extractPath, PackageMarkerName(words.source.md5)));
    // The stage gets an empty folder and its marker, with no content at all.
    QVERIFY(QDir().mkpath(stage.extractPath));
    QVERIFY(CommonFunc::createFile(stage.extractPath, PackageMarkerName(stage.source.md5)));
    QVERIFY(IsTenMinutesPackagesPrepared(info));
    QVERIFY(IsTenMinutesStagesPrepared(info)); // no check flag: the marker suffices

    // The check file names the game's files: a changed one fails the package.
    QVERIFY(writeFile(words.extractPath + "/game/words.json", "{}"));
    QVERIFY(!IsTenMinutesPackagesPrepared(info));
}

void TestCoursewarePackage::freeSpace()
{
    // The courses folder does not exist yet: its volume is its parent's.
    QVERIFY(!QFileInfo::exists(CoursesRootPath()));
    const qint64 free = FreeDiskSpaceMb(CoursesRootPath());
    QVERIFY(free >= 0);
    // Other processes may write to the volume between the two readings, so a difference below 64
    // is tolerated.
    QVERIFY(qAbs(free - FreeDiskSpaceMb(m_config.path())) < 64);
    QVERIFY(HasEnoughDiskSpace(-1));
    // INT_MAX megabytes is over two petabytes, more than the volume under test is expected to have
    // free.
    QVERIFY(!HasEnoughDiskSpace(INT_MAX));
    // The margin of 64 again allows for other writers. A nearly full volume, with less than 64
    // free, passes without this check meaning anything.
    QVERIFY(HasEnoughDiskSpace(int(free) - 64) || free < 64);
}

void TestCoursewarePackage::reclaimCandidates_data()
{
    QTest::addColumn<int>("toFree");
    QTest::addColumn<QStringList>("expected");
    // Archives of 5 MiB aged 9, 7, 5, 3 and 1 days (old, in use, mid, newer,
    // newest), two lesson folders of 4 MiB aged 8 and 2 days, and "code.zip".
    QTest::newRow("one archive is enough") << 4 << QStringList { "old.zip" };
    // old.zip gives 5 of the 7 needed. inuse.zip would be next by age but is on the keep list, so
    // mid.zip follows and brings the sum to 10.
    QTest::newRow("oldest first, the one in use skipped") << 7 << QStringList { "old.zip", "mid.zip" };
    // old.zip and mid.zip add up to exactly 10, and the sum has to exceed the need, so newer.zip
    // is taken as well.
    QTest::newRow("exactly the need is not enough")
        << 10 << QStringList { "old.zip", "mid.zip", "newer.zip" };
    // The four archives make exactly 20, so one folder is needed too. 1_1_1_1 is 8 days old, older
    // than three of the archives, yet it still comes after them.
    QTest::newRow("folders only after the archives")
        << 20 << QStringList { "old.zip", "mid.zip", "newer.zip", "newest.zip", "1_1_1_1" };
    // All candidates together are only 28 MiB. An unreachable need ends with the full list, and
    // the kept paths stay out of it.
    QTest::newRow("everything but the lesson in work")
        << 1000 << QStringList { "old.zip", "mid.zip", "newer.zip", "newest.zip", "1_1_1_1", "1_1_1_3" };
}

void TestCoursewarePackage::reclaimCandidates()
{
    QFETCH(int, toFree);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString f = dir.path() + "/";
    QVERIFY(makeSized(f + "old.zip", 5, 9));
    QVERIFY(makeSized(f + "inuse.zip", 5, 7));
    QVERIFY(makeSized(f + "mid.zip", 5, 5));
    QVERIFY(makeSized(f + "newer.zip", 5, 3));
    QVERIFY(makeSized(f + "newest.zip", 5, 1));
    QVERIFY(makeSized(f + "code.zip", 5, 0.5));
    QVERIFY(makeSized(f + "1_1_1_1/page.bin", 4, 8));
    QVERIFY(makeSized(f + "1_1_1_3/page.bin", 4, 2));
    QVERIFY(makeSized(f + "inuse/page.bin", 4, 1));
    // The folders are dated after their files, because creating page.bin sets the modification
    // time of its folder to now.
    QVERIFY(setAge(f + "1_1_1_1", 8));
    QVERIFY(setAge(f + "inuse", 6));
    QVERIFY(setAge(f + "1_1_1_3", 2));
    // The keep list holds full paths, for folders without a closing slash.
    const QStringList keep { f + "inuse.zip", f + "inuse", f + "code.zip" };
    QCOMPARE(names(ReclaimCandidates(dir.path(), toFree, keep)), expected);
}

void TestCoursewarePackage::reclaimDiskSpace()
{
    QTemporaryDir dir;
    const QString f = dir.path() + "/";
    QVERIFY(makeSized(f + "old.zip", 1, 3));
    QVERIFY(makeSized(f + "new.zip", 1, 1));
    QVERIFY(makeSized(f + "inuse.zip", 1, 2));
    QVERIFY(makeSized(f + "1_1_1_1/page.bin", 1, 2));

    // Enough free space: nothing is touched.
    ReclaimCoursewareDiskSpace(dir.path(), 0, { f + "inuse.zip" });
    QVERIFY(QFile::exists(f + "old.zip"));
    QVERIFY(QFile::exists(f + "new.zip"));

    // More needed than any disk has: all goes but the lesson in work.
    ReclaimCoursewareDiskSpace(dir.path(), INT_MAX, { f + "inuse.zip" });
    QVERIFY(!QFile::exists(f + "old.zip"));
    QVERIFY(!QFile::exists(f + "new.zip"));
    QVERIFY(!QFileInfo::exists(f + "1_1_1_1"));
    // The kept archive survives even though the need is still not met.
    QVERIFY(QFile::exists(f + "inuse.zip"));
    QVERIFY(QFileInfo(dir.path()).isDir());
}

void TestCoursewarePackage::cleanOutdated()
{
    QTemporaryDir dir;
    const QString f = dir.path() + "/";
    // makeSized() dates only the file, so the lesson folders themselves are new. 1_1_1_6 is still
    // removed further down: a folder goes with its outdated archive, not by its own date.
    QVERIFY(makeSized(f + "1_1_1_5.zip", 0, 5));
    QVERIFY(makeSized(f + "1_1_1_5/index.html", 0, 5));
    // With the 5-day pair kept and this one removed, the age limit is pinned between 5 and 6.1
    // days.
    QVERIFY(makeSized(f + "1_1_1_6.zip", 0, 6.1));
    QVERIFY(makeSized(f + "1_1_1_6/index.html", 0, 6));
    QVERIFY(makeSized(f + "code.zip", 0, 7));
    // Cut at the first dot, this name would give "game"; cut at the last one it gives "game.v2".
    // Both folders exist, so taking the wrong one would show.
    QVERIFY(makeSized(f + "game.v2.zip", 0, 8));
    QVERIFY(makeSized(f + "game.v2/index.html", 0, 8));
    QVERIFY(makeSized(f + "game/index.html", 0, 8));
    CleanOutdatedCourseware(dir.path());
    QVERIFY(QFile::exists(f + "1_1_1_5.zip"));
    QVERIFY(QFile::exists(f + "1_1_1_5/index.html"));
    QVERIFY(!QFile::exists(f + "1_1_1_6.zip"));
    QVERIFY(!QFileInfo::exists(f + "1_1_1_6"));
    // The shared code archive gets no exception from the age limit and goes at 7 days like any
    // other.
    QVERIFY(!QFile::exists(f + "code.zip"));
    QVERIFY(!QFileInfo::exists(f + "game.v2"));
    // The folder of the whole base name goes, not one of a shorter name.
    QVERIFY(QFile::exists(f + "game/index.html"));

    // With nothing to clean, the folder itself has to remain.
    QTemporaryDir empty;
    CleanOutdatedCourseware(empty.path());
    QVERIFY(QFileInfo(empty.path()).isDir());
}

// Runs the suite with a QCoreApplication, so no display is needed. The .moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCoursewarePackage)
#include "tst_coursewarepackage.moc"
