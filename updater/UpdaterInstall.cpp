// The installation run: download, verify, extract, stage and swap.
#include "ExtractNotifer.h"
#include "UpdateSignature.h"
#include "UpdaterHelpers.h"
#include "UpdaterLog.h"
#include "updater.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <curl/curl.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Download percentage, stored from inside the transfer; atomic so that another thread can read it
// without a lock.
extern std::atomic<int> g_updaterProgress;

namespace {
enum PackageKind { NoPackage, ZipPackage, InstallerPackage };

// Searches the whole path, folders included, and tests for the zip first. Whatever contains
// neither name is refused by Install.
PackageKind kindOf(const QString &path)
{
    if (path.contains(QLatin1String("update.zip")))
        return ZipPackage;
    if (path.contains(QLatin1String("update.exe")))
        return InstallerPackage;
    return NoPackage;
}

// Scratch space under the user's config folder. Extraction deletes it before each try.
QString unpackFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/update/temp");
}

// Swaps two folders in one step: a kill before it leaves the old version in
// place, a kill after it the new one.
bool exchange(const QString &a, const QString &b)
{
    // Both folders must exist and lie on the same file system, otherwise the call fails and
    // changes nothing. After it succeeds, the stage path holds the old version.
    return syscall(SYS_renameat2, AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD,
                   QFile::encodeName(b).constData(), RENAME_EXCHANGE)
        == 0;
}

// syncfs writes out the whole file system the folder lies on, which saves a separate fsync for
// each file. It has to come before the swap: otherwise a power cut could leave the new folder in
// place with contents that never reached the disk.
bool flushTree(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

// Makes the swap itself durable, since a rename is a change to the parent folder. A failure is
// ignored because the new version is already in place.
void flushFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

// Gives one form without a trailing slash, which the callers need to find the parent: QFileInfo
// takes /opt as the folder of /opt/app, but /opt/app as the folder of /opt/app/.
QString absoluteInstallDir(const QString &dir)
{
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}
} // namespace

// m_runType selects the steps. "onlyRecover" restores the backup and returns; "onlyInstall" skips
// the download and takes the package already at m_strFileName; "onlyUpdate" downloads but neither
// shows the window nor unpacks; other values do both. Failures are reported through setFailure and
// the intallFailed signal, not by a return value.
void updater::Install()
{
    ulog(QStringLiteral("updater::Install begin"));
    // Each run reports its own outcome.
    setFailure(QString());
    {
        // Cleared first, so a run that fails early doesn't leave the client path of an earlier run
        // to be started.
        QMutexLocker guard(&m_stateLock);
        m_clientToStart.clear();
    }
    if (m_runType != QLatin1String("onlyUpdate")) {
        m_windowShown = true;
        emit showView();
    }
    if (m_runType == QLatin1String("onlyRecover")) {
        ulog(QStringLiteral("updater::Install onlyRecover"));
        recoverInstall();
        ulog(QStringLiteral("updater::Install recoverInstall end"));
        return;
    }
    if (m_runType != QLatin1String("onlyInstall")) {
        bool downloaded = false;
        // An abort ends the tries before the next one starts; a running transfer notices it in its
        // progress callback.
        for (int attempt = 0; attempt < 3 && !downloaded && !m_abort.loadAcquire(); ++attempt) {
            downloaded = downloadFile();
            if (!downloaded)
                ulog(QStringLiteral("updater::Install downloadFile failed"));
        }
        if (!downloaded) {
            emit intallFailed(1);
            // Without a window there is nobody to close the updater, so it asks itself to quit.
            // The queued call runs from the event loop of the object's own thread, not inside this
            // function.
            if (!m_windowShown)
                QMetaObject::invokeMethod(this, "quitApp", Qt::QueuedConnection, Q_ARG(bool, false));
            return;
        }
    }
    const PackageKind kind = kindOf(m_strFileName);
    if (kind == ZipPackage) {
        if (m_runType != QLatin1String("onlyUpdate")) {
            // Starts as a failure, so an abort before the first try is reported as 2 and not taken
            // for success.
            int code = 2;
            // Only codes 2 and 4, a failed extraction or a failed copy or swap, are worth another
            // try.
            for (int attempt = 0; attempt < 3 && code != 0 && !m_abort.loadAcquire(); ++attempt) {
                code = unzipAndCover();
                if (code == 0)
                    break;
                ulog(QStringLiteral("updater::Install unzipAndCover failed"));
                // A package that fails its check is gone; a delete list that
                // leaves the folder is the same on every try.
                if (code == 1 || code == 3)
                    break;
            }
            if (code != 0) {
                // The delete-list refusal was told already.
                if (code != 3)
                    emit intallFailed(code == 1 ? 1 : 2);
                return;
            }
        }
    } else {
        // No package is ever run here: an installer package or an unknown
        // kind fails instead of reporting success.
        setFailure(QStringLiteral("unsupported package kind: ") + m_strFileName);
        ulog(QStringLiteral("updater::Install unsupported package kind"));
        emit intallFailed(2);
        if (!m_windowShown)
            QMetaObject::invokeMethod(this, "quitApp", Qt::QueuedConnection, Q_ARG(bool, false));
        return;
    }
    emit installFinish();
    ulog(QStringLiteral("updater::Install end"));
}

// Returning anything but 0 makes curl stop the transfer, which is how an abort reaches a running
// download. The total is 0 as long as the size is unknown and then shows as 0 percent; 512 of 2048
// bytes give 25.
int updater::downloadProgressCallback(void *user, double dltotal, double dlnow, double, double)
{
    auto *self = static_cast<updater *>(user);
    if (self->m_abort.loadAcquire())
        return 1;
    const double p = dltotal > 0 ? dlnow * 100.0 / dltotal : 0.0;
    g_updaterProgress.store(p < 0 ? 0 : int(p));
    return 0;
}

// curl hands this callback integer counts, while the member function takes doubles; this converts
// between the two.
static int transferProgress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                            curl_off_t ulnow)
{
    return updater::downloadProgressCallback(user, double(dltotal), double(dlnow), double(ultotal),
                                             double(ulnow));
}

bool updater::packageFolderIsOurs()
{
    // The package waits here between its check and its use: only a folder of
    // our own that nobody else can write keeps it as it was checked.
    const QString folder = QFileInfo(m_strFileName).absolutePath();
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    // lstat, so that a link standing in the folder's place is seen as a link and fails the S_ISDIR
    // test below.
    if (lstat(path.constData(), &st) != 0) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        // Created with its final mode in one step, so there is no moment at which others could
        // enter it. If something else has taken the name since the check, mkdir fails and the
        // folder is refused.
        if (mkdir(path.constData(), 0700) != 0)
            return false;
        if (lstat(path.constData(), &st) != 0)
            return false;
    }
    // Mode 0755 leaves 055 under the mask and is refused; 0700 leaves 0 and passes. A folder that
    // is too open isn't tightened, because its contents may already have been changed.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// Both checks must pass: the MD5 shows that the expected file arrived whole, the signature that it
// comes from the holder of the key. An empty expected MD5 is refused explicitly, since getFileMd5
// returns an empty string for an unreadable file and the two would match.
bool updater::verifyPackage()
{
    const QString md5 = getFileMd5(m_strFileName);
    const bool ok = !m_strMD5.isEmpty() && md5.compare(m_strMD5, Qt::CaseInsensitive) == 0
        && UpdateSignature::verifyFile(m_strFileName, m_signature.toLatin1());
    ulog(QStringLiteral("updater::verifyPackage ")
         + (ok ? QStringLiteral("passed") : QStringLiteral("failed")));
    return ok;
}

// Asks only whether the package file is there; its contents are judged by verifyPackage.
bool updater::checkLocalUpdate()
{
    ulog(QStringLiteral("updater::checkLocalUpdate begin"));
    ulog(QStringLiteral("updater::checkLocalUpdate m_strFileName") + m_strFileName);
    if (QFileInfo::exists(m_strFileName)) {
        ulog(QStringLiteral("updater::checkLocalUpdate end"));
        return true;
    }
    ulog(QStringLiteral("updater::checkLocalUpdate failed"));
    return false;
}

// The result runs opposite to the overload above: true means the file doesn't match and has to be
// fetched, false that it is already right. A missing file yields an empty MD5, which differs from
// the expected one that downloadFile has already found not to be empty.
bool updater::checkLocalUpdate(const QString &fileName, const QString &strMd5)
{
    const QString calc = getFileMd5(fileName);
    ulog(QStringLiteral("updater::checkLocalUpdate \n\tfileName:\t") + fileName
         + QStringLiteral("\n\tstrMd5:\t") + strMd5 + QStringLiteral("\n\tcalcMD5\t") + calc);
    if (calc == strMd5) {
        ulog(QStringLiteral("updater::checkLocalUpdate matched"));
        return false;
    }
    ulog(QStringLiteral("updater::checkLocalUpdate not matched"));
    return true;
}

// Returns true only when the package at m_strFileName has passed both the MD5 and the signature
// check, whether it was just fetched or already there. One call makes one attempt; Install does
// the repeating.
bool updater::downloadFile()
{
    emit beginDownload();
    recordAction(QStringLiteral("download"), QStringLiteral("begin"), QStringLiteral("success"), m_strURL);
    ulog(QStringLiteral("updater::downloadFile begin"));
    ulog(QStringLiteral("updater::downloadFile args:\n\tm_strURL:\t") + m_strURL
         + QStringLiteral("\n\tm_strMD5:\t") + m_strMD5 + QStringLiteral("\n\tm_strFileName:\t")
         + m_strFileName);
    if (m_strURL.isEmpty() || m_strMD5.isEmpty() || m_strFileName.isEmpty()) {
        const QString reason = QStringLiteral("args empty m_strURL:%1 m_strMD5:%2 m_strFileName:%3")
                                   .arg(m_strURL, m_strMD5, m_strFileName);
        setFailure(reason);
        recordAction(QStringLiteral("download"), QStringLiteral("end"), QStringLiteral("failed"), reason);
        return false;
    }
    if (!packageFolderIsOurs()) {
        const QString reason = QStringLiteral("package folder is not a private folder of ours: ")
            + QFileInfo(m_strFileName).absolutePath();
        setFailure(reason);
        ulog(reason);
        recordAction(QStringLiteral("download"), QStringLiteral("end"), QStringLiteral("failed"), reason);
        return false;
    }
    // A matching package from an earlier run saves the transfer, but the MD5 alone isn't enough to
    // reuse it. If the signature fails, the file is fetched anew.
    if (!checkLocalUpdate(m_strFileName, m_strMD5)) {
        if (UpdateSignature::verifyFile(m_strFileName, m_signature.toLatin1())) {
            recordAction(QStringLiteral("download"), QStringLiteral("end"), QStringLiteral("success"),
                         QStringLiteral("already existed"));
            return true;
        }
        ulog(QStringLiteral("updater::downloadFile present package fails its signature"));
    }
    // A handle in m_curl marks a transfer that is still running; a second one would write to the
    // same file.
    if (m_curl)
        return false;
    // Needed because writeDownloadData opens the file only when body bytes arrive: after an empty
    // answer the old package would still be lying there and be checked as the new one.
    QFile::remove(m_strFileName);

    CURL *curl = curl_easy_init();
    if (!curl)
        return false;
    m_curl = curl;
    DownloadTarget target;
    target.path = m_strFileName;
    curl_slist *headers = nullptr;
    if (!m_deviceInfo.isEmpty())
        headers = curl_slist_append(headers, ("X-DEVICE-INFO:" + m_deviceInfo.toUtf8()).constData());
    const QByteArray url = m_strURL.toUtf8();
    const QByteArray ua = m_userAgent.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // The package is program code: https only, redirects too.
    setHttpsOnly(curl);
    curl_easy_setopt(curl, CURLOPT_DNS_CACHE_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    if (!m_dnsServers.isEmpty()) {
        // libcurl accepts this option only when built with the c-ares resolver. Otherwise the
        // transfer goes on with the normal name lookup, and the static flag limits the log line to
        // one per process.
        const CURLcode rc = curl_easy_setopt(curl, CURLOPT_DNS_SERVERS, m_dnsServers.toUtf8().constData());
        static std::atomic<bool> told { false };
        if (rc != CURLE_OK && !told.exchange(true))
            ulog(QStringLiteral("updater::downloadFile DNS servers not applied: ")
                 + QString::fromUtf8(curl_easy_strerror(rc)));
    }
    // curl leaves the progress function uncalled unless this is 0; both the percentage and the
    // abort depend on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &transferProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Together with the next line: less than 10000 bytes per second for 10 seconds ends the
    // transfer, so a stalled server can't hold the updater.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 10000L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 10L);
    // Keeps curl from using signals for its timeouts, which isn't safe in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_REFERER, TOVREL_UPDATER_REFERER);
    if (!m_userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, ua.constData());
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeDownloadData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &target);
    long status = 0;
    const CURLcode rc = performAndFree(curl, headers, &status);
    // performAndFree has already freed the handle, so the pointer must go before anything else
    // looks at it.
    m_curl = nullptr;
    bool written = true;
    // Closing writes out the last buffered bytes, so a full disk may show only here, and it has to
    // happen before verifyPackage reads the file.
    if (target.file)
        written = std::fclose(target.file) == 0;

    if (rc == CURLE_OK && status == 200 && written) {
        if (verifyPackage()) {
            emit downLoadFinish();
            ulog(QStringLiteral("updater::downloadFile end"));
            recordAction(QStringLiteral("download"), QStringLiteral("end"), QStringLiteral("success"),
                         QString::number(status));
            return true;
        }
        setFailure(QStringLiteral("package check failed"));
    }
    // The number is curl's result, not the HTTP status: a 404 is recorded as failed_0, because the
    // transfer as such succeeded.
    recordAction(QStringLiteral("download"), QStringLiteral("end"), QStringLiteral("failed_%1").arg(int(rc)),
                 QString());
    // Removes a partial or refused file, so that it isn't mistaken for a package later.
    QFile::remove(m_strFileName);
    ulog(QStringLiteral("updater::downloadFile download failed retCode: %1 statusCode:%2")
             .arg(int(rc))
             .arg(status));
    return false;
}

// Result codes: 0 installed, 1 package missing or refused, 2 extraction failed, and 3 or 4 passed
// on from installStage. Install decides by them whether another try makes sense.
int updater::unzipAndCover()
{
    ulog(QStringLiteral("updater::unzipAndCover begin"));
    recordAction(QStringLiteral("unzip"), QStringLiteral("begin"), QStringLiteral("success"), m_strFileName);
    emit unzipCover();
    if (!checkLocalUpdate()) {
        ulog(QStringLiteral("updater::unzipAndCover checkLocalUpdate failed"));
        setFailure(QStringLiteral("package missing"));
        return 1;
    }
    const QString targetDir = unpackFolder();
    const QString jsonDir = targetDir + QStringLiteral("/filelist.json");
    const QString currentDir = absoluteInstallDir(m_installDir);
    const QString stage = stagePath(currentDir);
    ulog(QStringLiteral("updater::unzipAndCover\n\ttargetDir:\t") + targetDir
         + QStringLiteral("\n\tjsonDir:\t") + jsonDir + QStringLiteral("\n\tcurrentDir:\t") + currentDir
         + QStringLiteral("\n\tbackupDir:\t") + stage);

    // Checked right before its use; a package that fails is never unpacked.
    if (!packageFolderIsOurs() || !verifyPackage()) {
        QFile::remove(m_strFileName);
        setFailure(QStringLiteral("package check failed"));
        recordAction(QStringLiteral("unzip"), QStringLiteral("end"), QStringLiteral("failed"), m_strFileName);
        return 1;
    }
    {
        ExtractNotifer notifier;
        connect(&notifier, qOverload<int>(&ExtractNotifer::setFileTotalSize), this,
                &updater::setFileTotalSize);
        connect(&notifier, qOverload<int>(&ExtractNotifer::setFileCompleteSize), this,
                &updater::setFileCompleteSize);
        // Direct, so the slot runs inside the extraction's own emit, on the emitting thread. The
        // two connections above are automatic and are queued when the threads differ.
        connect(&notifier, &ExtractNotifer::setCurrentFile, this, &updater::setCurrentFile,
                Qt::DirectConnection);
        if (!ExtractCoursewareRetry3Times(m_strFileName, targetDir, &notifier)) {
            ulog(QStringLiteral("updater::unzipAndCover ExtractCoursewareRetry3Times failed"));
            setFailure(QStringLiteral("extraction failed"));
            recordAction(QStringLiteral("unzip"), QStringLiteral("end"), QStringLiteral("failed"),
                         m_strFileName);
            emit intallFailed(2);
            return 2;
        }
    }
    recordAction(QStringLiteral("unzip"), QStringLiteral("end"), QStringLiteral("success"), m_strFileName);
    // The unpacked package brings its own delete list, which is why jsonDir points into targetDir.
    const int code = installStage(stage, targetDir, jsonDir);
    if (code != 0)
        return code;
    ulog(QStringLiteral("updater::unzipAndCover startMainExe"));
    // Comes after the swap, when the stage holds the old version; startMainExe removes it.
    startMainExe();
    ulog(QStringLiteral("updater::unzipAndCover end"));
    return 0;
}

// Builds the new version in the stage (a copy of the install folder, the
// delete list applied, the unpacked files over it), then swaps the two. The
// install folder is touched by the swap alone.
int updater::installStage(const QString &stage, const QString &source, const QString &deleteList)
{
    const QString currentDir = absoluteInstallDir(m_installDir);
    // Shared exit for each failure before the swap: the half-built stage is dropped, the reason
    // stored and recorded, and the code both signalled and returned. The install folder needs no
    // undoing, as it hasn't been touched.
    auto fail = [&](int code, const QString &reason) {
        DelDir(stage);
        setFailure(reason);
        recordAction(QStringLiteral("cover"), QStringLiteral("end"), QStringLiteral("failed"), reason);
        ulog(QStringLiteral("updater::unzipAndCover copyDirectoryFiles failed"));
        emit intallFailed(code);
        return code;
    };
    // Without -dir= the folder would be the working folder: nothing is installed.
    if (m_installDir.isEmpty())
        return fail(4, QStringLiteral("args empty dir"));
    ulog(QStringLiteral("updater::installStage copy ") + currentDir + QStringLiteral(" to ") + stage);
    // A run that was killed may have left a stage behind, and copyDirectoryFiles would merge into
    // it, carrying stale files into the new version.
    DelDir(stage);
    QString reason;
    // Copying from a missing folder finds no entries and reports success, so without this test the
    // stage would end up with the package's files alone.
    if (!QFileInfo(currentDir).isDir())
        return fail(4, QStringLiteral("install folder missing: ") + currentDir);
    if (!copyDirectoryFiles(currentDir, stage, QString(), true, reason))
        return fail(4, reason);
    // The abort flag is looked at between the long steps, the last time just before the swap.
    // After the swap the new version stands.
    if (m_abort.loadAcquire())
        return fail(4, QStringLiteral("cancelled"));
    if (!deleteList.isEmpty()) {
        bool rejected = false;
        // Runs before the new files are copied, so a path that is both listed and shipped ends up
        // present. Only a refused name stops the installation; a package whose list is missing or
        // can't be applied is logged and installed all the same.
        if (!DeleteFilesByJson(deleteList, stage, QString(), &rejected)) {
            if (rejected)
                return fail(3, QStringLiteral("delete list names a path outside the program folder"));
            ulog(QStringLiteral("updater::DeleteFilesByJson failed"));
        }
    }
    recordAction(QStringLiteral("cover"), QStringLiteral("begin"), QStringLiteral("success"), QString());
    if (!copyDirectoryFiles(source, stage, QString(), true, reason))
        return fail(4, reason);
    if (!flushTree(stage))
        return fail(4, QStringLiteral("flush failed: ") + stage);
    if (m_abort.loadAcquire())
        return fail(4, QStringLiteral("cancelled"));
    ulog(QStringLiteral("updater::installStage exchange ") + stage + QStringLiteral(" with ") + currentDir);
    // A failure leaves both folders as they were, so dropping the stage is all the cleanup needed.
    if (!exchange(stage, currentDir))
        return fail(4, QStringLiteral("exchange failed: ") + QString::fromLocal8Bit(strerror(errno)));
    flushFolder(QFileInfo(currentDir).absolutePath());
    recordAction(QStringLiteral("cover"), QStringLiteral("end"), QStringLiteral("success"), QString());
    return 0;
}

// With no backup folder there is nothing to restore: `restored` stays true, the install folder is
// left alone and the client is started as it is.
void updater::recoverInstall()
{
    recordAction(QStringLiteral("recover"), QStringLiteral("begin"), QStringLiteral("success"), QString());
    ulog(QStringLiteral("updater::recoverInstall begin"));
    emit recover();
    const QString currentDir = absoluteInstallDir(m_installDir);
    const QString backup = currentDir + QStringLiteral("/backup");
    bool restored = true;
    if (m_installDir.isEmpty()) {
        restored = false;
        setFailure(QStringLiteral("args empty dir"));
    } else if (QFileInfo(backup).isDir() && !QFileInfo(backup).isSymLink()) {
        // The legacy backup goes over a copy of the folder, which then
        // replaces the folder in one step.
        const QString stage = stagePath(currentDir);
        DelDir(stage);
        QString reason;
        // The order is fixed and the first failure stops the chain. The copy of the install folder
        // includes its backup folder, which has to be removed from the stage once its files are
        // laid over, or the restored version would carry it along. Flushing comes directly before
        // the swap, as in installStage.
        restored = copyDirectoryFiles(currentDir, stage, QString(), true, reason)
            && copyDirectoryFiles(backup, stage, QString(), true, reason)
            && DelDir(stage + QStringLiteral("/backup")) && flushTree(stage) && exchange(stage, currentDir);
        if (!restored) {
            // Only the two copies fill in a reason; a failed removal, flush or swap gets this
            // general one.
            if (reason.isEmpty())
                reason = QStringLiteral("restore failed");
            setFailure(reason);
            DelDir(stage);
        }
        flushFolder(QFileInfo(currentDir).absolutePath());
    }
    // A failed restore keeps the backup for the next start.
    startMainExe(restored);
    ulog(QStringLiteral("updater::recoverInstall end"));
    recordAction(QStringLiteral("recover"), QStringLiteral("end"), QStringLiteral("success"), QString());
}

// Starts nothing itself: it clears the stage if asked, stores the client's path and signals the
// end. After a swap the stage is the old version, so removeStage may be true only when the new
// folder is known to be in place.
void updater::startMainExe(bool removeStage)
{
    ulog(QStringLiteral("updater::startMainExe begin"));
    if (removeStage && !m_installDir.isEmpty())
        DelDir(stagePath(m_installDir));
    QThread::msleep(1000);
    // Without a program name the path stays empty, because filePath of an empty name would return
    // the install folder itself.
    const QString mainPath = m_programFile.isEmpty()
        ? QString()
        : QDir(absoluteInstallDir(m_installDir)).filePath(m_programFile);
    {
        // Started by main once the window is gone and the lock released.
        QMutexLocker guard(&m_stateLock);
        m_clientToStart = mainPath;
    }
    ulog(QStringLiteral("updater::startMainExe mainPath:") + mainPath);
    emit installFinish();
    ulog(QStringLiteral("updater::startMainExe end"));
}
