#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class QJsonParseError;
class QObject;
class QTimer;

// The client's common file, folder, JSON, timer and path helpers. Stateless and
// reentrant: callable from any thread (the timer helpers from the timer's own
// thread). Failures show only in the result; nothing is logged except the
// look-up record of NSLookupURL.
//
// Paths may use "/" or "\"; a "\" is taken as "/". Paths are UTF-8 QStrings.
namespace CommonFunc {

// --- files and folders ---
bool isFileExist(const QString &path);
// Creates an empty file `fileName` in `dirPath`. A missing folder is created
// instead and the call returns false; the next call then creates the file.
bool createFile(const QString &dirPath, const QString &fileName);
// Removes the folder and everything inside it, hidden entries, broken links,
// sockets and pipes included; links are removed as links, never followed.
// Parent folders are never removed.
bool removeDir(const QString &dirPath);
// Total size in bytes of the non-hidden files below the folder; 0 when missing.
qint64 dirFileSize(const QString &dirPath);
bool copyFileToPath(QString sourcePath, QString targetPath, bool coverFileIfExist);
bool copyDirectoryFiles(const QString &sourceDir, const QString &targetDir, bool coverFileIfExist);
// Lower-case hexadecimal MD5 of the file's bytes; "" when it cannot be opened.
QString getFileMd5(const QString &filePath);
// "[code]text" with the system's message for an errno value.
QString formatSystemError(int code);

// --- JSON text ---
QString jsonObjectToString(const QJsonObject &object);
QJsonObject jsonObjectFromString(const QString &text);
QJsonArray jsonArrayFromString(const QString &text, QJsonParseError *error = nullptr);

// --- QObject properties <-> JSON ---
// Own properties of the object's class from the JSON members of the same name;
// a missing member resets the property (or writes its type's default).
void propertiesFromJson(QObject *object, const QJsonObject &json);
// All properties except objectName.
void propertiesToJson(QObject *object, QJsonObject &json);
// Only the properties declared by the object's own class.
void ownPropertiesToJson(QObject *object, QJsonObject &json);

// --- timers (call on the timer's thread) ---
void stopTimer(QTimer *timer);
void restartTimer(QTimer *timer, int msec);

// --- fixed asset paths (no file-system access) ---
// "<application dir>/FuAssets/"
QString getFuAssetsDir();
// getFuAssetsDir() + "/pasterResource_<id>.bundle" (the doubled separator is
// kept: callers store and compare these paths in this form).
QString getPasterBundlePath(int id);
// getFuAssetsDir() + "/<id>.zip"
QString getFuAssetsZipPath(int id);
// "<application dir>/Res/"
QString getResDir();
QString getResPath(const QString &name);
// getResDir() + "/<name>.zip"
QString getResZipPath(const QString &name);

// --- update package ---
// The downloaded update package: <user cache>/Tovrel<Role>/full-update.zip
// (the full kind) or update.zip (the incremental kind) by the data center's
// user kind (QStandardPaths::CacheLocation); both kinds are signed zips.
// Creates the folder with mode 0700 (narrows an existing one); empty for
// another kind, or when the folder cannot be made this user's own.
QString getUpdatePackagePath(bool exe);

// --- system ---
// Output of an A-record look-up of the URL's host at the DNS server; "" when the
// host or the server is not a plain host name or IP address (nothing is run).
QString NSLookupURL(const QString &url, const QString &dnsServer);
// True for the low-end processor families: Intel Celeron and Pentium, and AMD
// parts whose model starts with "A" and numbers below 10 (A4, A6, A8, Athlon).
bool isLowEndCpu();
// The rule of isLowEndCpu applied to a given processor brand string.
bool isLowEndCpuName(const QString &cpuName);

} // namespace CommonFunc
