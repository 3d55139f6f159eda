#pragma once

// Where downloaded packages live on disk, how an extracted package proves it
// is complete, and how old courseware is cleaned up. Free functions without
// state, callable from any thread.
//
// An extracted folder is complete when it holds the marker "<md5>.md5" of
// each archive extracted into it (written after all checks passed) and, where
// asked, its "check.json" and content rules hold (CoursewareChecks.h).

#include <QString>
#include <QStringList>

struct ZorvanCourse;
struct ZorvanPaster;
struct Zorvan10MinutesInfo;

// "<app config>/courses/" and "<app config>/coursesResource/".
QString CoursesRootPath();
QString ResourceRootPath();
// "<courses>/<type>_<level>_<real unit>_<lesson>" and the same with ".zip".
QString CoursewareFolderPath(const ZorvanCourse &course);
QString CoursewareZipPath(const ZorvanCourse &course);
// The one code package shared by all lessons.
QString CoursewareCodeZipPath();
QString ResourceFolderPath(const QString &name);
QString ResourceZipPath(const QString &name);
// True for exactly 32 hexadecimal digits: the only MD5 text from a server
// that may become a file name.
bool IsPackageMd5(const QString &md5);
// "<md5>.md5"; empty when `md5` is not IsPackageMd5 (such a package is never
// marked, so it is never prepared).
QString PackageMarkerName(const QString &md5);
// Writes the empty marker of `md5` into the extracted folder `folder`
// (CommonFunc::createFile); false without writing for an MD5 that is not
// IsPackageMd5.
bool WritePackageMarker(const QString &folder, const QString &md5);
// What preparing a lesson needs on disk: its archive, its folder and the
// code package. The clean-up must leave these alone for a lesson in work.
QStringList CoursewarePreparingPaths(const ZorvanCourse &course);

// The lesson folder holds both markers and both rule sets hold.
bool IsCoursewarePrepared(const ZorvanCourse &course);
// Each entry's folder holds its marker and, with its check flag, passes the
// check-file test. An empty map is prepared.
bool IsTenMinutesPackagesPrepared(const Zorvan10MinutesInfo &info);
bool IsTenMinutesStagesPrepared(const Zorvan10MinutesInfo &info);
// The lesson archive and the code archive are both on disk.
bool IsCourseZipsPresent(const ZorvanCourse &course);
// The sticker's archive and bundle exist and the archive matches its MD5.
bool IsPasterPrepared(const ZorvanPaster &paster);

// Free mebibytes of the volume that holds `path` (its nearest existing
// folder); -1 when it cannot be told.
qint64 FreeDiskSpaceMb(const QString &path);
// The volume of the courses folder has strictly more than `neededMb` free.
bool HasEnoughDiskSpace(int neededMb);
// When the volume of `folder` has no more than `neededMb` free, deletes old
// courseware in `folder` until more than `neededMb` have been counted:
// archives oldest first, then lesson folders oldest first. Entries named in
// `keepPaths` (the lesson being prepared) are never touched.
void ReclaimCoursewareDiskSpace(const QString &folder, int neededMb,
                                const QStringList &keepPaths = QStringList());
// The entries ReclaimCoursewareDiskSpace would delete to count more than
// `toFreeMb`, in deletion order (absolute paths).
QStringList ReclaimCandidates(const QString &folder, int toFreeMb,
                              const QStringList &keepPaths = QStringList());
// Deletes every archive of `folder` modified more than 5 days ago together
// with the folder of the same base name.
void CleanOutdatedCourseware(const QString &folder);
