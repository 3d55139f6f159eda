/*
 * Maps lessons and resources to paths under the application's config folder, decides whether an
 * extracted package is complete, and deletes old courseware. Nothing is remembered in memory: the
 * marker written into an extracted folder is what the readiness tests look for later. The clean-up
 * works from directory listings and modification times, and pairs a lesson's archive with its
 * folder by their shared name. Reclaiming space goes in two steps, first choosing the entries,
 * then deleting them, and spares just the paths its caller passes in.
 */
#include "DownloadManager/CoursewarePackage.h"

#include "DownloadManager/CoursewareChecks.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "services/Zorvan10MinutesInfo.h"
#include "services/ZorvanCourse.h"
#include "services/ZorvanPaster.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>

namespace {

const qint64 kMebibyte = 1048576;

QString configRoot(const QString &name)
{
    // Both values go through one arg() call, so a "%2" inside the config path is not replaced. The
    // trailing slash lets callers append a name directly.
    return QStringLiteral("%1/%2/").arg(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                                        name);
}

// Folder and archive share this name: type 1, level 2, unit 3, lesson 4 give "1_2_3_4" and
// "1_2_3_4.zip". CleanOutdatedCourseware relies on that pairing.
QString lessonName(const ZorvanCourse &course)
{
    return QStringLiteral("%1_%2_%3_%4")
        .arg(course.courseType)
        .arg(course.level)
        .arg(course.realUnit)
        .arg(course.lesson);
}

// Brings paths to one textual form so that they can be compared as strings: "/a/b/../c" becomes
// "/a/c". Symbolic links are not resolved, and the path need not exist.
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool hasMarker(const QString &folder, const QString &md5)
{
    const QString name = PackageMarkerName(md5);
    return !name.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile();
}

// The folder and its marker are tested first, so the check file is examined only in a folder that
// is already marked.
bool isEntryPrepared(const DownloadInfo &info)
{
    if (!QFileInfo(info.extractPath).isDir() || !hasMarker(info.extractPath, info.source.md5))
        return false;
    if (info.checkFlag
        && !CommonFunc::isContentKeepTheCheckFileRules(info.extractPath, info.checkMd5,
                                                       QStringLiteral("/check.json")))
        return false;
    return true;
}

bool isMapPrepared(const QMap<QString, DownloadInfo> &entries)
{
    for (const DownloadInfo &info : entries) {
        if (!isEntryPrepared(info))
            return false;
    }
    return true;
}

} // namespace

QString CoursesRootPath()
{
    return configRoot(QStringLiteral("courses"));
}

QString ResourceRootPath()
{
    return configRoot(QStringLiteral("coursesResource"));
}

QString CoursewareFolderPath(const ZorvanCourse &course)
{
    return CoursesRootPath() + lessonName(course);
}

QString CoursewareZipPath(const ZorvanCourse &course)
{
    return CoursesRootPath() + lessonName(course) + QStringLiteral(".zip");
}

QString CoursewareCodeZipPath()
{
    return CoursesRootPath() + QStringLiteral("code.zip");
}

QString ResourceFolderPath(const QString &name)
{
    return ResourceRootPath() + name;
}

QString ResourceZipPath(const QString &name)
{
    return ResourceRootPath() + name + QStringLiteral(".zip");
}

bool IsPackageMd5(const QString &md5)
{
    if (md5.size() != 32)
        return false;
    // Plain ASCII ranges, because QChar::isDigit() would also accept the digits of other scripts.
    for (const QChar c : md5) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

QString PackageMarkerName(const QString &md5)
{
    // The text comes from a server: anything but a digest could name a path
    // ("../x") or a file that is not a marker.
    if (!IsPackageMd5(md5))
        return QString();
    return QStringLiteral("%1.md5").arg(md5);
}

bool WritePackageMarker(const QString &folder, const QString &md5)
{
    const QString name = PackageMarkerName(md5);
    if (name.isEmpty()) {
        LOG_INFO("[Download] the package MD5 is no digest, the folder is not marked: %s",
                 folder.toUtf8().constData());
        return false;
    }
    return CommonFunc::createFile(folder, name);
}

QStringList CoursewarePreparingPaths(const ZorvanCourse &course)
{
    // The code archive lies beside the lessons and matches "*.zip", so without its entry here
    // ReclaimCandidates could pick it.
    return { CoursewareZipPath(course), CoursewareFolderPath(course), CoursewareCodeZipPath() };
}

// Both archives share one folder, so a single marker proves only half of the lesson. The markers
// are looked up before the content rules are run.
bool IsCoursewarePrepared(const ZorvanCourse &course)
{
    const QString folder = CoursewareFolderPath(course);
    if (!QFileInfo(folder).isDir() || !hasMarker(folder, course.coursewareSource.md5)
        || !hasMarker(folder, course.codeSource.md5))
        return false;
    // Both rule sets are checked, so each logs its own outcome.
    const bool codeHolds = CommonFunc::isContentKeepTheRules(folder, course.codeRules);
    const bool coursewareHolds = CommonFunc::isContentKeepTheRules(folder, course.coursewareRules);
    return codeHolds && coursewareHolds;
}

bool IsTenMinutesPackagesPrepared(const Zorvan10MinutesInfo &info)
{
    return isMapPrepared(info.packages);
}

bool IsTenMinutesStagesPrepared(const Zorvan10MinutesInfo &info)
{
    return isMapPrepared(info.stages);
}

bool IsCourseZipsPresent(const ZorvanCourse &course)
{
    return QFile::exists(CoursewareZipPath(course)) && QFile::exists(CoursewareCodeZipPath());
}

// The archive is hashed last, only once both files are known to exist.
bool IsPasterPrepared(const ZorvanPaster &paster)
{
    const QString zip = CommonFunc::getFuAssetsZipPath(paster.pasterId);
    return CommonFunc::isFileExist(zip)
        && CommonFunc::isFileExist(CommonFunc::getPasterBundlePath(paster.pasterId))
        && CommonFunc::getFileMd5(zip) == paster.source.md5;
}

qint64 FreeDiskSpaceMb(const QString &path)
{
    // The courses folder may not exist yet: its volume is the one of the
    // nearest folder above it that does.
    QFileInfo probe(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    while (!probe.exists()) {
        const QString parent = probe.absolutePath();
        // A root is its own parent. Without this exit the loop would never end for a path on a
        // missing drive.
        if (parent == probe.absoluteFilePath())
            return -1;
        probe = QFileInfo(parent);
    }
    const QStorageInfo storage(probe.absoluteFilePath());
    if (!storage.isValid() || !storage.isReady())
        return -1;
    return storage.bytesAvailable() / kMebibyte;
}

bool HasEnoughDiskSpace(int neededMb)
{
    // An unknown free space arrives as -1 and so counts as too little for any requirement of 0 or
    // more.
    return FreeDiskSpaceMb(CoursesRootPath()) > neededMb;
}

QStringList ReclaimCandidates(const QString &folder, int toFreeMb, const QStringList &keepPaths)
{
    QSet<QString> keep;
    for (const QString &path : keepPaths)
        keep.insert(cleanAbsolute(path));

    const QDir dir(folder);
    // Oldest first, archives before folders: an archive is only the source
    // of its folder, the folder is what a class opens.
    const QDir::SortFlags oldestFirst = QDir::Time | QDir::Reversed;
    QFileInfoList candidates = dir.entryInfoList({ QStringLiteral("*.zip") },
                                                 QDir::AllEntries | QDir::NoDotAndDotDot, oldestFirst);
    candidates += dir.entryInfoList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, oldestFirst);

    QStringList marked;
    // A directory whose name ends in ".zip" appears in both listings; this keeps it from being
    // marked and counted twice.
    QSet<QString> seen;
    qint64 freedMb = 0;
    for (const QFileInfo &entry : qAsConst(candidates)) {
        // Tested before an entry is added, and strictly: with 100 to free and entries of 60, 40
        // and 30, the sum 100 is not enough, so the third is marked too. The list may also run out
        // earlier.
        if (freedMb > toFreeMb)
            break;
        const QString path = cleanAbsolute(entry.absoluteFilePath());
        if (keep.contains(path) || seen.contains(path))
            continue;
        seen.insert(path);
        const qint64 bytes = entry.isDir() ? CommonFunc::dirFileSize(path) : entry.size();
        // Each entry is rounded down by itself: 1.9 MiB counts as 1, and one below 1 MiB is marked
        // but adds 0.
        freedMb += bytes / kMebibyte;
        marked.append(path);
    }
    return marked;
}

// The amount to delete is the whole of `neededMb`, not the shortfall: with 400 free and 500
// needed, entries are marked until more than 500 are counted.
void ReclaimCoursewareDiskSpace(const QString &folder, int neededMb, const QStringList &keepPaths)
{
    // An unknown free space is no reason to delete anything.
    const qint64 freeMb = FreeDiskSpaceMb(folder);
    if (freeMb < 0 || freeMb > neededMb)
        return;
    const QStringList marked = ReclaimCandidates(folder, neededMb, keepPaths);
    for (const QString &path : marked) {
        LOG_INFO("[Download] reclaim disk space, delete:%s", path.toUtf8().constData());
        // Failures leave the entry in place; nothing more can be done here.
        if (QFileInfo(path).isDir())
            CommonFunc::removeDir(path);
        else
            QFile::remove(path);
    }
}

void CleanOutdatedCourseware(const QString &folder)
{
    const QDir dir(folder);
    const QFileInfoList archives = dir.entryInfoList({ QStringLiteral("*.zip") },
                                                     QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (archives.isEmpty()) {
        qDebug() << "no file";
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo &archive : archives) {
        qDebug() << archive.fileName();
        // daysTo() counts changes of date, not spans of 24 hours: a file from the 1st at 23:50 is
        // 6 days old on the 7th at 00:10 and is deleted.
        if (archive.lastModified().daysTo(now) <= 5)
            continue;
        // The whole name before ".zip": a lesson archive and its folder go
        // together, and a dotted name never picks a shorter folder.
        const QString baseName = archive.completeBaseName();
        qDebug() << "file " << baseName << "need delete" << archive.fileName();
        // An empty name would resolve to `folder` itself and remove all the courseware.
        if (!baseName.isEmpty())
            CommonFunc::removeDir(dir.filePath(baseName));
        // The archive goes last because the search starts from archives: if the run stops in
        // between, the next one still finds the pair.
        QFile::remove(archive.absoluteFilePath());
    }
}
