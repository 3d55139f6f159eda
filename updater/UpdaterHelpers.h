#pragma once

// The updater's file and process helpers. All are synchronous, log their
// arguments and failures at level 2 and never throw. Hidden entries are
// handled like any other, symbolic links are copied and removed as links and
// never followed.

#include <QString>
#include <QStringList>
#include <cstdio>
#include <curl/curl.h>
#include <sys/types.h>

class ExtractNotifer;

// Removes the folder tree (its parents stay). Empty or missing path: true.
bool DelDir(const QString &path);
bool copyFileToPath(QString sourceFile, QString targetFile, bool coverFileIfExist);
// Copies the tree; with a backup folder each replaced file's old version is
// kept there first. An install folder's own filelist.json is kept.
bool copyDirectoryFiles(const QString &fromDir, const QString &toDir, const QString &backupDir,
                        bool coverFileIfExist, QString &error);
// Applies the delete list. `rejected`, when given, is set when a name is
// absolute, holds "..", or would reach outside the install folder: then
// nothing at all is deleted.
bool DeleteFilesByJson(const QString &jsonPath, const QString &exeDir, const QString &backupDir,
                       bool *rejected = nullptr);
// True for a relative path that stays inside its folder by its text alone.
bool isSafeRelativeName(const QString &name);
bool ExtractCoursewareRetry3Times(const QString &archive, const QString &targetDir, ExtractNotifer *notifier);
QString getFileMd5(const QString &path);
// UTF-8 unless a byte-order mark says otherwise.
bool readTextFile(const QString &path, QString &text);

// Process id of the first process whose executable file name is `name`
// exactly, from /proc; 0 when none.
pid_t findProcessByName(const QByteArray &name);
// Ends every process of this user whose executable file name is `exeName`
// exactly: SIGTERM, SIGKILL after 1000 ms, pass after pass with 1000 ms
// between them. False when one still runs after ten passes.
bool TermiateProcessByName(const QString &exeName);
// Ends the processes of `exePath` (canonical executable path) that run as this
// user, or only `onlyPid` when it is above 0 and is such a process, with all
// their descendants: SIGTERM, up to `waitMs`, then SIGKILL. Returns how many
// processes were signalled.
int killProcessByImageName(const QString &exePath, pid_t onlyPid = 0, int waitMs = 30000);

struct DownloadTarget
{
    FILE *file = nullptr;
    QString path;
};
size_t writeDownloadData(void *data, size_t size, size_t count, void *target);

// The updater's transfers carry program code or the machine's details: https
// only, redirects included, with the server's certificate and name checked
// (against the CA file CURL_CA_BUNDLE names, when set).
void setHttpsOnly(CURL *curl);
// Runs the transfer, then frees the handle and the header list. *status is
// the HTTP status of a transfer that succeeded, else 0.
CURLcode performAndFree(CURL *curl, curl_slist *headers, long *status);

// Starts <folder>/faultcourier detached (no shell).
bool startReportSender(const QString &host, const QString &ua, const QString &xdev, const QString &name,
                       const QString &role, const QString &folder);
int readClientUserId(const QString &clientFolder, const QString &role);
