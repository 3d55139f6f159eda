/*
 * Holds the file, process and transfer helpers the installation run is built from. The tree
 * functions share one set of lstat-based checks, so a link, even a dangling one, is treated as an
 * entry of its own and not as what it points to. The delete list is parsed and checked as a whole
 * before its entries are backed up and removed with those same functions. The process functions
 * each take a fresh snapshot of /proc and pick their targets from it. The curl functions expect
 * the order configure, perform, free, after which the handle is gone.
 */
#include "UpdaterHelpers.h"

#include "DownloadManager/JsonRead.h"
#include "ExtractNotifer.h"
#include "ProcessScan.h"
#include "UpdaterLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTextStream>
#include <QThread>

#include <json/json.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// System is needed besides Hidden: on Unix it covers dangling links and special files, which a
// copy would otherwise drop without an error.
const QDir::Filters kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Gives a hint for copy-failure messages: whether a process with that executable name is running
// at that moment. Names without the suffix add nothing.
QString exeSuffix(const QString &name)
{
    // Linux programs carry no ".exe"; the suffix rule is kept for packages
    // that still name one.
    if (!name.endsWith(QLatin1String(".exe")))
        return QString();
    return findProcessByName(QFile::encodeName(name)) ? QStringLiteral("(is opened)")
                                                      : QStringLiteral("(is occupyed)");
}

bool isLink(const QString &path)
{
    // lstat describes the entry itself, where stat would follow the link and report its target.
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool copyLink(const QString &from, const QString &to)
{
    // readlink writes no terminator, so one byte is held back for it. The target text is copied
    // unchanged, which means a relative link stays relative to its new place. symlink fails when
    // the destination name is already taken.
    char buf[4096];
    const ssize_t n = readlink(QFile::encodeName(from).constData(), buf, sizeof buf - 1);
    if (n < 0)
        return false;
    buf[n] = '\0';
    return symlink(buf, QFile::encodeName(to).constData()) == 0;
}

bool removeEntry(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo::isDir follows links, so a link to a folder also says true; without the second
    // test the linked folder's contents would be removed instead of the link.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// True for a dangling link as well, which QFileInfo::exists would call missing. Such a link still
// occupies the name and blocks a copy to it.
bool exists(const QString &path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}
} // namespace

bool DelDir(const QString &path)
{
    ulog(QStringLiteral("DelDir") + path);
    // QDir reads an empty path as the current folder, so it must not get as far as the removal.
    if (path.isEmpty())
        return true;
    if (!exists(path)) {
        ulog(QStringLiteral("DelDir path") + path + QStringLiteral(" is not exist"));
        return true;
    }
    if (isLink(path))
        return QFile::remove(path);
    // Hidden entries go as well (a kept dot-file would leave the folder in
    // place); links are removed, never followed; parents stay.
    return QDir(path).removeRecursively();
}

// Copies one file or link, creating the target's parent folders when the target is missing. An
// existing target is removed first with coverFileIfExist; without it the copy fails, because
// neither QFile::copy nor symlink overwrites.
bool copyFileToPath(QString sourceFile, QString targetFile, bool coverFileIfExist)
{
    ulog(QStringLiteral("copyFileToPath\n\tsourceDir:\t") + sourceFile + QStringLiteral("\n\ttoDir:\t")
         + targetFile + QStringLiteral("\n\tcoverFileIfExist:\t") + (coverFileIfExist ? "true" : "false"));
    targetFile.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (sourceFile == targetFile)
        return true;
    if (!exists(sourceFile))
        return false;
    if (!exists(targetFile)) {
        QDir().mkpath(QFileInfo(targetFile).absolutePath());
    } else if (coverFileIfExist) {
        removeEntry(targetFile);
    }
    if (isLink(sourceFile))
        return !exists(targetFile) && copyLink(sourceFile, targetFile);
    return QFile::copy(sourceFile, targetFile);
}

// Merges one tree into another by recursion; entries found only in the target stay. The first
// failure stops the whole copy with its reason in `error`, and what was copied until then remains,
// so a caller that needs all or nothing must copy into a folder it can throw away, as installStage
// does.
bool copyDirectoryFiles(const QString &fromDir, const QString &toDir, const QString &backupDir,
                        bool coverFileIfExist, QString &error)
{
    ulog(QStringLiteral("copyDirectoryFiles\n\tfromDir:\t") + fromDir + QStringLiteral("\n\ttoDir:\t") + toDir
         + QStringLiteral("\n\tbackDir:\t") + backupDir + QStringLiteral("\n\tcoverFileIfExist:\t")
         + (coverFileIfExist ? "true" : "false"));
    const QDir source(fromDir);
    const QDir target(toDir);
    if (!target.exists() && !QDir().mkpath(toDir)) {
        error = QStringLiteral("mkpath targetDir failed:") + toDir;
        ulog(error);
        return false;
    }
    if (!backupDir.isEmpty() && !QDir(backupDir).exists() && !QDir().mkpath(backupDir)) {
        error = QStringLiteral("mkpath backupDir failed:") + backupDir;
        ulog(error);
        return false;
    }
    const QFileInfoList entries = source.entryInfoList(kAllEntries, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        const QString targetPath = target.filePath(name);
        if (info.isDir() && !info.isSymLink()) {
            // A link or file where the folder must go is replaced by a folder.
            if (exists(targetPath) && (isLink(targetPath) || !QFileInfo(targetPath).isDir()))
                QFile::remove(targetPath);
            // The backup mirrors the tree: with backup folder /b, a replaced lib/a.so is kept as
            // /b/lib/a.so. Without a backup folder the empty string is passed down and switches
            // the backup off on each level.
            const QString sub = backupDir.isEmpty() ? QString() : QDir(backupDir).filePath(name);
            if (!copyDirectoryFiles(info.filePath(), targetPath, sub, coverFileIfExist, error))
                return false;
            // Set after the contents are in, since a read-only folder would otherwise refuse the
            // files copied into it.
            QFile::setPermissions(targetPath, info.permissions());
            continue;
        }
        // With coverFileIfExist false this block is skipped, and an existing target then makes the
        // copy below fail and ends the run.
        if (coverFileIfExist && exists(targetPath)) {
            if (!backupDir.isEmpty() && !copyFileToPath(targetPath, QDir(backupDir).filePath(name), true)) {
                error = QStringLiteral("copyFileToPath failed:") + name + exeSuffix(name);
                ulog(error);
                return false;
            }
            // Skipped only when the target already has one; a missing filelist.json is copied like
            // other files. The test compares the bare name, so it holds in subfolders too, and it
            // comes after the backup, which therefore still gets a copy.
            if (name == QLatin1String("filelist.json"))
                continue;
            removeEntry(targetPath);
        }
        const bool copied = info.isSymLink() ? copyLink(info.filePath(), targetPath)
                                             : QFile::copy(info.filePath(), targetPath);
        if (!copied) {
            error = QStringLiteral("QFile::copy failed fileName:") + name + exeSuffix(name)
                + QStringLiteral(" fileInfo.filePath():") + info.filePath();
            ulog(error);
            return false;
        }
    }
    return true;
}

// Judges the text alone and touches no disk. Backslashes count as separators, so "a\..\b" is
// refused like "a/../b", although both would clean up to "b". A drive form such as "C:x" is
// refused by its second character.
bool isSafeRelativeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    const QStringList parts
        = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    // Whole parts are compared, so a name such as "a..b" passes.
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    // "." or "./" would name the folder itself, and deleting that entry would delete everything.
    const QString clean = QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return !clean.isEmpty() && clean != QLatin1String(".");
}

namespace {
// The name stays inside the folder also through the links on its way: the
// canonical parent of the entry lies within the folder's canonical path.
bool staysInside(const QString &root, const QString &name)
{
    if (!isSafeRelativeName(name))
        return false;
    // canonicalFilePath is empty for a missing path. Without this check an empty root would turn
    // the prefix test below into a test for "/", which every absolute path passes.
    const QString rootCanonical = QFileInfo(root).canonicalFilePath();
    if (rootCanonical.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // For root /opt/app and the name x/y/z with no x there, the parent goes from /opt/app/x/y to
    // /opt/app/x to /opt/app and is accepted. Were x a link to /etc, the canonical parent would
    // lie under /etc and be refused. The last component is left out on purpose: if it is a link,
    // it is removed as a link.
    QString parent = QFileInfo(QDir(root).filePath(clean)).absolutePath();
    // The nearest existing parent decides; what does not exist yet is no link.
    while (!QFileInfo::exists(parent) && parent.size() > rootCanonical.size())
        parent = QFileInfo(parent).absolutePath();
    const QString canonical = QFileInfo(parent).canonicalFilePath();
    // The added slash keeps /opt/app2 from passing as inside /opt/app.
    return canonical == rootCanonical || canonical.startsWith(rootCanonical + QLatin1Char('/'));
}

// One line of the delete list: type 0 is a file, type 1 a folder. Other types stay in the list but
// are passed over when it is applied.
struct Entry
{
    QString name;
    int type = 0;
};
} // namespace

// Returns false for an unreadable, empty or malformed list and for a failed backup as well as for
// a refused name. `rejected` singles out the last case, which installStage must treat as final.
bool DeleteFilesByJson(const QString &jsonPath, const QString &exeDir, const QString &backupDir,
                       bool *rejected)
{
    if (rejected)
        *rejected = false;
    ulog(QStringLiteral("DeleteFilesByJson:\n\tsJsonDir:\t") + jsonPath + QStringLiteral("\n\tbackDir:\t")
         + backupDir + QStringLiteral("\n\texeDir:\t") + exeDir);
    QString content;
    if (!readTextFile(jsonPath, content) || content.isEmpty())
        return false;
    ulog(QStringLiteral("DeleteFilesByJson:\n\tjsonContent:\t") + content);

    Json::Value root;
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    std::string errors;
    std::istringstream in(content.toStdString());
    if (!Json::parseFromStream(builder, in, &root, &errors)) {
        ulog(QStringLiteral("reader.parse failed!"));
        return false;
    }
    if (!root.isObject() || !root.isMember("delete")) {
        ulog(QStringLiteral("delete is not member of infoValue"));
        return false;
    }
    // Read and check the whole list before anything is deleted, so that a
    // hostile name leaves the folder as it was.
    QList<Entry> list;
    // jsoncpp throws when a value can't be converted, for example an object given as "name". The
    // catch below turns that, and the two throws here, into a plain false while nothing has been
    // deleted yet.
    try {
        const Json::Value &items = root["delete"];
        if (!items.isArray())
            throw std::runtime_error("delete is no array");
        for (const Json::Value &item : items) {
            if (!item.isObject())
                throw std::runtime_error("element is no object");
            if (!item.isMember("name") || !item.isMember("type"))
                continue;
            Entry e;
            e.name = QString::fromStdString(item["name"].asString());
            e.type = item["type"].asInt();
            // Other types need no check because the loop below does nothing with them.
            if ((e.type == 0 || e.type == 1) && !staysInside(exeDir, e.name)) {
                ulog(QStringLiteral("DeleteFilesByJson: name leaves the folder\n\tfileName:\t") + e.name);
                if (rejected)
                    *rejected = true;
                return false;
            }
            list.append(e);
        }
    } catch (const std::exception &) {
        ulog(QStringLiteral("reader.parse throw error!"));
        return false;
    }
    if (!backupDir.isEmpty() && !QDir(backupDir).exists() && !QDir().mkpath(backupDir)) {
        ulog(QStringLiteral("mkpath backupDir failed"));
        return false;
    }
    ulog(QStringLiteral("fileList size\uFF1A\t%1").arg(list.size()));
    for (const Entry &e : list) {
        const QString installed = QDir(exeDir).filePath(e.name);
        if (e.type == 0) {
            // The backup is complete before the original goes, so a failed backup leaves this
            // entry in place. installStage passes no backup folder, as it works on a copy anyway.
            if (!backupDir.isEmpty() && !copyFileToPath(installed, QDir(backupDir).filePath(e.name), true)) {
                ulog(QStringLiteral("DeleteFilesByJson: copyFileToPath failed\n\tfileName:\t") + e.name);
                return false;
            }
            QFile::remove(installed);
        } else if (e.type == 1) {
            QString error;
            if (!backupDir.isEmpty() && exists(installed)
                && !copyDirectoryFiles(installed, QDir(backupDir).filePath(e.name), QString(), true, error)) {
                ulog(QStringLiteral("DeleteFilesByJson: copyDirectoryFiles failed\n\tfileName:\t") + e.name);
                return false;
            }
            ulog(QStringLiteral("DeleteFilesByJson: delete directory \n\tdirectoryPath:\t") + installed);
            DelDir(installed);
        }
    }
    return true;
}

// The target folder is wiped before each try, so leftovers of a broken extraction can't mix with
// the next one; it must hold nothing worth keeping. The pause follows each failed try, the last
// included, so a bad archive costs at least three seconds.
bool ExtractCoursewareRetry3Times(const QString &archive, const QString &targetDir, ExtractNotifer *notifier)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (exists(targetDir))
            DelDir(targetDir);
        if (extractArchive(archive.toStdWString(), targetDir.toStdWString(), notifier))
            return true;
        QThread::msleep(1000);
    }
    return false;
}

// Reads in blocks of 4096 bytes, so the size of the package doesn't matter for memory. The result
// is lower-case hex, or an empty string when the file can't be opened, which callers must not take
// for a match with an empty expected value.
QString getFileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 size = file.size();
    qint64 done = 0;
    while (done < size) {
        const QByteArray chunk = file.read(4096);
        // A read error or a file that shrank meanwhile yields no bytes; without this exit `done`
        // would stop growing and the loop would not end.
        if (chunk.isEmpty())
            break;
        hash.addData(chunk);
        done += chunk.size();
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool readTextFile(const QString &path, QString &text)
{
    QFile file(path);
    // On failure `text` keeps what the caller had in it. Text mode turns CR LF line ends into LF.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream.setAutoDetectUnicode(true);
    text = stream.readAll();
    return true;
}

namespace {
// One process as seen at the moment of the scan; it may have ended by the time the entry is used.
struct ProcInfo
{
    pid_t pid = 0;
    pid_t parent = 0;
    uid_t uid = 0;
    QString exe;
};

QList<ProcInfo> processList()
{
    QList<ProcInfo> list;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool ok = false;
        // Folders in /proc that aren't numbers, such as "sys", describe no process.
        const pid_t pid = pid_t(name.toInt(&ok));
        if (!ok || pid <= 0)
            continue;
        ProcInfo p;
        p.pid = pid;
        const QString base = QStringLiteral("/proc/") + name;
        struct stat st;
        // The process may have ended since the listing; it is then left out.
        if (stat(QFile::encodeName(base).constData(), &st) != 0)
            continue;
        p.uid = st.st_uid;
        QFile statFile(base + QStringLiteral("/stat"));
        if (statFile.open(QIODevice::ReadOnly)) {
            const QByteArray s = statFile.readAll();
            // The command name in parentheses may hold blanks: fields follow the last ")".
            const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
            // For "12 (a b) S 1 ..." the cut starts after ") " and leaves "S 1 ...", so field 0 is
            // the state and field 1 the parent id, here 1.
            if (fields.size() > 1)
                p.parent = pid_t(fields.at(1).toInt());
        }
        // Stays empty where the link can't be read, as for kernel threads or, usually, other
        // users' processes. When the program file has been deleted, the kernel adds " (deleted)"
        // to the path, so it no longer compares equal.
        p.exe = QFileInfo(base + QStringLiteral("/exe")).symLinkTarget();
        list.append(p);
    }
    return list;
}

bool alive(pid_t pid)
{
    // A zombie has ended already; only its parent's wait is missing.
    QFile statFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!statFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = statFile.readAll();
    const int close = s.lastIndexOf(')');
    // The state letter stands two places after the closing parenthesis: in "12 (x) Z" that is the
    // Z. A record too short to hold it counts as ended.
    return close > 0 && s.size() > close + 2 && s.at(close + 2) != 'Z';
}
} // namespace

// Looks at processes of all users whose executable link is readable, and doesn't leave out the
// caller itself, unlike the scan used for ending processes.
pid_t findProcessByName(const QByteArray &name)
{
    for (const ProcInfo &p : processList()) {
        if (!p.exe.isEmpty() && QFile::encodeName(QFileInfo(p.exe).fileName()) == name)
            return p.pid;
    }
    return 0;
}

namespace {
// This user's processes other than this one whose executable file name is
// exactly `name`.
QList<ProcInfo> ownProcessesNamed(const QByteArray &name)
{
    QList<ProcInfo> found;
    const uid_t me = getuid();
    for (const ProcInfo &p : processList()) {
        if (p.uid == me && p.pid != getpid() && !p.exe.isEmpty()
            && QFile::encodeName(QFileInfo(p.exe).fileName()) == name)
            found.append(p);
    }
    return found;
}
} // namespace

// Also true when no such process ran in the first place. Each pass takes new snapshots, so a
// process started in the meantime is picked up by the next pass.
bool TermiateProcessByName(const QString &exeName)
{
    // A process that does not end (it ignores the signals, or its program
    // file is gone so it can no longer be named) must not hold the caller
    // for ever.
    constexpr int kPasses = 10;
    const QByteArray name = QFile::encodeName(exeName);
    for (int pass = 0; pass < kPasses; ++pass) {
        const QList<ProcInfo> found = ownProcessesNamed(name);
        if (found.isEmpty())
            return true;
        ulog(QStringLiteral("TermiateProcessByName  ExeName:") + exeName);
        // The scan checks the owner and the program again right before each
        // signal, so an id reused in between is spared.
        for (const ProcInfo &p : found)
            winapi::EndProcessOfExe(p.pid, QFile::encodeName(p.exe).toStdString(), 1000);
        // Looking again at once spares the one-second pause when the signals have worked.
        if (ownProcessesNamed(name).isEmpty())
            return true;
        QThread::msleep(1000);
    }
    ulog(QStringLiteral("TermiateProcessByName  ExeName:") + exeName
         + QStringLiteral(" still runs after %1 passes").arg(kPasses));
    return false;
}

int killProcessByImageName(const QString &exePath, pid_t onlyPid, int waitMs)
{
    // The links in /proc carry resolved paths, so the given path must be resolved too before the
    // two can be equal. A missing file resolves to an empty string and ends the call with 0.
    const QString wanted = QFileInfo(exePath).canonicalFilePath();
    ulog(QStringLiteral("killProcessByImageName ") + exePath + QStringLiteral(" pid:%1").arg(onlyPid));
    if (wanted.isEmpty())
        return 0;
    const QList<ProcInfo> all = processList();
    const uid_t me = getuid();
    QSet<pid_t> targets;
    for (const ProcInfo &p : all) {
        if (p.uid != me || p.exe != wanted || p.pid == getpid())
            continue;
        if (onlyPid > 0 && p.pid != onlyPid)
            continue;
        targets.insert(p.pid);
    }
    // Their descendants (the web engine's helpers and the like).
    for (bool grew = true; grew;) {
        grew = false;
        for (const ProcInfo &p : all) {
            if (p.uid == me && !targets.contains(p.pid) && targets.contains(p.parent) && p.pid != getpid()) {
                targets.insert(p.pid);
                grew = true;
            }
        }
    }
    for (pid_t pid : targets)
        ::kill(pid, SIGTERM);
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        bool any = false;
        for (pid_t pid : targets)
            any = any || alive(pid);
        if (!any)
            break;
        // Survivors are checked every 50 ms. Once waitMs has passed they get SIGKILL, and the call
        // returns without waiting for them to vanish.
        if (timer.elapsed() >= waitMs) {
            for (pid_t pid : targets) {
                if (alive(pid))
                    ::kill(pid, SIGKILL);
            }
            break;
        }
        QThread::msleep(50);
    }
    return targets.size();
}

// A curl write callback. The file is opened at the first body bytes, so a transfer without a body
// creates none; the caller closes it. The return value must equal the number of bytes offered, and
// size_t(-1) or a short write makes curl abort the transfer.
size_t writeDownloadData(void *data, size_t size, size_t count, void *target)
{
    auto *t = static_cast<DownloadTarget *>(target);
    if (!t)
        return size_t(-1);
    if (!t->file) {
        t->file = std::fopen(QFile::encodeName(t->path).constData(), "wb");
        if (!t->file)
            return size_t(-1);
    }
    return std::fwrite(data, size, count, t->file) * size;
}

bool startReportSender(const QString &host, const QString &ua, const QString &xdev, const QString &name,
                       const QString &role, const QString &folder)
{
    const QStringList args
        = { QStringLiteral("-role=") + role, QStringLiteral("-host=") + host, QStringLiteral("-ua=") + ua,
            QStringLiteral("-xdev=") + xdev, QStringLiteral("-name=") + name };
    // The arguments go over as a list, so blanks or quotes in a name need no escaping. A true
    // result says only that the program started, not that it sent anything.
    QProcess process;
    process.setProgram(QDir(folder).filePath(QStringLiteral("faultcourier")));
    process.setArguments(args);
    process.setWorkingDirectory(QCoreApplication::applicationDirPath());
    if (!process.startDetached()) {
        ulog(QStringLiteral("CCorvaleApp faultcourier.exe run faild: ") + process.errorString());
        return false;
    }
    return true;
}

// The config holds JSON inside JSON: "userinfo" is a string that must be parsed again.
// {"userinfo":"{\"userId\":42}"} gives 42, while a quoted "42" is no number and gives 0.
int readClientUserId(const QString &clientFolder, const QString &role)
{
    // The first id other than 0 is kept for the rest of the process and answers later calls
    // whatever folder or role they name. A 0 isn't kept, so the file is read again next time.
    static int cache = 0;
    if (cache)
        return cache;
    const QString file = role.contains(QLatin1String("Teacher")) ? QStringLiteral("TovrelTeacher.config")
                                                                 : QStringLiteral("TovrelStudent.config");
    QFile f(QDir(clientFolder).filePath(file));
    if (!f.open(QIODevice::ReadOnly))
        return cache;
    const QJsonObject outer = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonValue info = outer.value(QStringLiteral("userinfo"));
    if (!info.isString())
        return cache;
    const QJsonValue id
        = QJsonDocument::fromJson(info.toString().toUtf8()).object().value(QStringLiteral("userId"));
    int userId = 0;
    if (id.isDouble() && JsonRead::exactInteger(id.toDouble(), &userId))
        cache = userId;
    return cache;
}

void setHttpsOnly(CURL *curl)
{
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate match the host name; the peer check alone would accept a valid
    // certificate of another host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // The curl tool honours this variable but libcurl doesn't, so it is passed on here. Unset or
    // empty leaves the default store in use.
    if (const char *bundle = std::getenv("CURL_CA_BUNDLE"); bundle && *bundle)
        curl_easy_setopt(curl, CURLOPT_CAINFO, bundle);
}

// The handle and the list are invalid after this call. The order matters: the status is read while
// the handle lives, and the header list is freed last because curl keeps only a pointer to it.
CURLcode performAndFree(CURL *curl, curl_slist *headers, long *status)
{
    const CURLcode rc = curl_easy_perform(curl);
    *status = 0;
    // CURLE_OK means that an answer arrived, not that it was a good one: a 404 page gives CURLE_OK
    // with status 404, so callers must test both.
    if (rc == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return rc;
}
