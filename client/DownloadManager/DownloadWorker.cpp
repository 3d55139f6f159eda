/*
 * Runs one task from start to end: fetches its files, extracts its archives and reports one final
 * code. doTask drives the two steps; each works on its own copy of the request and goes on or
 * stops by the codes its per-file helper returns. One HTTP object serves all transfers and calls
 * back into this object, which is how progress reaches the current task and the size reaches the
 * download record. The abort flag is read before each address, after each transfer and on each
 * progress call, so a cancel that the library loses still takes effect.
 */
#include "DownloadManager/DownloadWorker.h"

#include "DownloadManager/ArchiveExtract.h"
#include "DownloadManager/CoursewareChecks.h"
#include "DownloadManager/CoursewarePackage.h"
#include "DownloadManager/DownloadTask.h"
#include "KXLogMask.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "kxHttps.h"
#include "services/analytics/HttpRequestRecord.h"
#include "services/analytics/KXActionRecordDownloadCourseware.h"
#include "services/analytics/KXActionRecordExtractCourseware.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

// Non-zero results of the steps, passed on unchanged to the logs, signals and records. doTask
// repeats the download for 416 alone, and 42 is the only failure after which downloadFile leaves
// the remaining addresses untried.
const int kRangeNotSatisfiable = 416;
const int kAborted = 42;
const int kFolderFailed = 9999;
const int kArchiveMissing = 10000;
const int kExtractFailed = 10001;
const int kExtractException = 10002;
const int kContentFailed = 10003;
const int kMarkerFailed = 10005;
const int kDamagedDownload = 10006;

const char *outcome(int code)
{
    return code == 0 ? "succeed" : "failed";
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

DownloadWorker::DownloadWorker()
{
    m_http = kxHttp::CreateObject();
    m_http->SetCallback(this);
}

DownloadWorker::~DownloadWorker()
{
    kxHttp::FreeObject(m_http);
}

void DownloadWorker::abortTask()
{
    // The flag goes up before the cancel: in the other order the cancelled transfer could return
    // while the flag was still down, and downloadFile would take it for an ordinary failure and
    // try the next address.
    m_aborted = true;
    m_http->CancelDownload();
}

void DownloadWorker::clearAbort()
{
    std::lock_guard<std::mutex> lock(m_handOver);
    m_aborted = false;
}

double DownloadWorker::courseSizeMiB(double bytes)
{
    return bytes / 1024 / 1024;
}

double DownloadWorker::networkSpeedKiBps(double bytes, qint64 milliseconds)
{
    // A duration of 0 would divide by zero. Otherwise 2 MiB in 4000 ms gives 2048 KiB / 4000 *
    // 1000 = 512 KiB/s.
    if (milliseconds <= 0)
        return 0;
    return bytes / 1024 / double(milliseconds) * 1000;
}

void DownloadWorker::doTask(DownloadTask *task)
{
    {
        std::lock_guard<std::mutex> lock(m_handOver);
    }
    m_currentTask = task;
    const QByteArray key = utf8(task->resource().resourceKey);
    LOG_INFO("[Download] worker start processing task. resourceKey: %s", key.constData());
    emit workerStared(task);
    emit task->taskStarted();

    int code = doDownloadStep(task);
    // At most three download steps run: the first 416 is logged with tries 1 and the step
    // repeated, the second with 2, and a third ends the loop with 416 as the task's code. Each
    // repetition emits downloadFinished again, so receivers may see it more than once per task.
    for (int tries = 1; code == kRangeNotSatisfiable; ++tries) {
        LOG_ERROR("[Download] worker processing task error:%d; resourceKey: %s. Try again:%d", code,
                  key.constData(), tries);
        if (tries >= 3)
            break;
        code = doDownloadStep(task);
    }
    if (code == 0)
        code = doExtractStep(task);

    LOG_INFO("[Download] worker finish processing task. resourceKey: %s, result:%s, code:%d", key.constData(),
             outcome(code), code);
    emit workerFinished(task);
    // finish may schedule the task's deletion, so it comes last and task is not used after it.
    task->finish(code);
}

int DownloadWorker::doDownloadStep(DownloadTask *task)
{
    const DownloadResource resource = task->resource();
    LOG_INFO("[Download] worker start DownloadStep, resourceKey: %s", utf8(resource.resourceKey).constData());
    int code = 0;
    for (int i = 0; i < resource.downloadInfos.size(); ++i) {
        const DownloadInfo &info = resource.downloadInfos.at(i);
        const QString folder = QFileInfo(info.savePath).absolutePath();
        const bool folderExists = QFileInfo(folder).isDir();
        // isFile is tested first so that a missing file is not hashed. A file already in place is
        // skipped without a record, which also lets a repeated step pass over what the previous
        // one fetched.
        const bool inPlace
            = QFileInfo(info.savePath).isFile() && CommonFunc::getFileMd5(info.savePath) == info.source.md5;
        if (!folderExists && !QDir().mkpath(folder)) {
            code = kFolderFailed;
            break;
        }
        if (!inPlace) {
            code = downloadFile(resource, i);
            if (code != 0)
                break;
        }
    }
    LOG_INFO("[Download] worker finish DownloadStep, resourceKey: %s, result:%s, code:%d",
             utf8(resource.resourceKey).constData(), outcome(code), code);
    emit task->downloadFinished(code);
    return code;
}

int DownloadWorker::downloadFile(const DownloadResource &resource, int index)
{
    const DownloadInfo &info = resource.downloadInfos.at(index);
    const QFileInfo target(info.savePath);
    const std::wstring folder = target.absolutePath().toStdWString();
    const std::wstring fileName = target.fileName().toStdWString();
    const std::string md5 = info.source.md5.toStdString();
    // A file that must be fetched and has nowhere to come from is as damaged
    // as one that came wrong: it must not count as fetched.
    if (info.source.urls.isEmpty()) {
        LOG_ERROR("[Download] no address to download file:%s", utf8(info.savePath).constData());
        return kDamagedDownload;
    }

    int result = 0;
    for (const DownloadUrl &address : info.source.urls) {
        // The flag is cleared when the manager hands the task out, so a
        // cancel that came before this file, or before the task started,
        // still holds here.
        if (m_aborted) {
            result = kAborted;
            break;
        }
        if (resource.needRecord)
            m_downloadTimer.restart();
        // A signed address carries its token in the query: masked as the
        // HTTP library masks it in its own lines.
        const QString shownAddress = QString::fromStdString(kxHttp::MaskSecrets(address.url.toStdString()));
        LOG_INFO("%s",
                 utf8(QStringLiteral("[Download] Start Download (%1 + %2) + %3")
                          .arg(info.source.md5, target.fileName(), shownAddress))
                     .constData());
        result = m_http->Download(address.url.toStdString(), folder, fileName, md5, address.minSpeed * 1024.0,
                                  address.frequency);
        // The library clears its own cancel flag as a transfer starts: an
        // abort that came just before would otherwise be lost.
        if (m_aborted)
            result = kAborted;
        LOG_INFO(
            "%s",
            utf8(
                QStringLiteral("[Download] End Download result:%1, code:%2").arg(outcome(result)).arg(result))
                .constData());
        // A transfer that reports success still has to match the MD5. A mismatch becomes 10006,
        // which sends the loop on to the next address.
        if (result == 0) {
            const QString actual = CommonFunc::getFileMd5(info.savePath);
            if (actual != info.source.md5) {
                result = kDamagedDownload;
                LOG_ERROR("[CLIENT] download file zip rediculous: %s", utf8(info.savePath).constData());
                LOG_ERROR("[CLIENT] remote md5 %s; downloaded md5 %s", utf8(info.source.md5).constData(),
                          utf8(actual).constData());
            }
        }
        if (resource.needRecord)
            emitDownloadRecord(resource, index, address.url, result);
        if (result == 0 || result == kAborted)
            break;
    }
    // The code is that of the last address tried: a 416 from the first address followed by a good
    // second one returns 0, and doTask repeats nothing.
    return result;
}

void DownloadWorker::emitDownloadRecord(const DownloadResource &resource, int index, const QString &url,
                                        int result)
{
    KXActionRecordDownloadCourseware record;
    record.success = result == 0;
    record.code = result;
    record.url = url;
    record.duration = m_downloadTimer.isValid() ? m_downloadTimer.elapsed() : 0;
    record.course_size = courseSizeMiB(m_downloadSize);
    record.network_speed = networkSpeedKiBps(m_downloadSize, record.duration);
    record.resource_type = resource.resourceType;
    record.file_type = index;
    record.md5 = resource.downloadInfos.at(index).source.md5;
    // Reset here so that the next attempt, if it reports no size, is not recorded with this one's.
    m_downloadSize = 0;
    // Aborted attempts are left out, and so are successes for which no size was reported.
    // qFuzzyCompare compares relatively and is no use against 0, hence the added 1; a single byte
    // is about 0.00000095 MiB, far above its tolerance of roughly 1e-12.
    if (result == kAborted || (result == 0 && qFuzzyCompare(1 + record.course_size, 1)))
        return;
    if (m_currentTask)
        emit m_currentTask->recordDownload(record);
}

int DownloadWorker::doExtractStep(DownloadTask *task)
{
    const DownloadResource resource = task->resource();
    LOG_INFO("[Download] worker start ExtractStep, resourceKey: %s", utf8(resource.resourceKey).constData());
    // Returns before extractStarted, so a task without extraction emits neither extract signal.
    if (!resource.needExtract)
        return 0;
    emit task->extractStarted();
    const QList<DownloadInfo> &infos = resource.downloadInfos;
    // Only the first entry's folder is removed, and markers inside it go too, so their archives
    // are unpacked again. A failed removal is logged and the step carries on.
    if (resource.cleanBeforeExtract && !infos.isEmpty() && !infos.first().extractPath.isEmpty()) {
        const bool removed = CommonFunc::removeDir(infos.first().extractPath);
        LOG_INFO(
            "%s",
            utf8(
                QStringLiteral("[Download] Remove %1 %2").arg(infos.first().extractPath).arg(removed ? 1 : 0))
                .constData());
    }

    // The step's code is the first failure's: a later success must not hide
    // a package that did not extract.
    int code = 0;
    bool goOn = true;
    for (int i = 0; goOn && i < infos.size(); ++i) {
        const DownloadInfo &info = infos.at(i);
        const QFileInfo archive(info.savePath);
        // For /c/a.b.zip this is /c/a.b, as completeBaseName drops the last suffix only.
        // extractFile writes the marker under extractPath, so a later run skips the archive when
        // extractPath is this same folder.
        const QString markerFolder = archive.absolutePath() + QLatin1Char('/') + archive.completeBaseName();
        const bool markerFolderExists = QFileInfo(markerFolder).isDir();
        const bool hasMarker
            = QFileInfo(markerFolder + QLatin1Char('/') + PackageMarkerName(info.source.md5)).isFile();
        int fileCode = 0;
        if (!markerFolderExists && !QDir().mkpath(info.extractPath)) {
            fileCode = kFolderFailed;
        } else if (markerFolderExists && hasMarker) {
            continue;
        } else {
            if (resource.needRecord)
                m_extractTimer.restart();
            fileCode = extractFile(info);
            if (resource.needRecord) {
                KXActionRecordExtractCourseware record;
                record.duration = m_extractTimer.elapsed();
                record.resource_type = resource.resourceType;
                record.file_type = i;
                record.md5 = info.source.md5;
                record.code = fileCode;
                emit task->recordExtract(record);
            }
        }
        if (fileCode != 0) {
            if (code == 0)
                code = fileCode;
            // With results 0, 10001 and 10003 for three archives the step returns 10001, and the
            // third is reached only if continueOnExtractError is set.
            goOn = resource.continueOnExtractError;
        }
    }
    LOG_INFO("[Download] worker finish ExtractStep, resourceKey: %s, result:%s, code:%d",
             utf8(resource.resourceKey).constData(), outcome(code), code);
    emit task->extractFinished(code);
    return code;
}

int DownloadWorker::extractFile(const DownloadInfo &info)
{
    LOG_INFO("[Download] extract zip start. file:%s", utf8(info.savePath).constData());
    int code = 0;
    try {
        const QString marker = QDir(info.extractPath).filePath(PackageMarkerName(info.source.md5));
        if (!QFileInfo(info.savePath).isFile()) {
            code = kArchiveMissing;
        } else {
            // A marker left from an earlier extraction would vouch for
            // content that is about to be replaced and checked again.
            QFile::remove(marker);
            // The order matters: the marker is created last, so that it stands for a finished
            // extraction whose content checks passed. An earlier failure leaves no new marker, and
            // the next run unpacks the archive again.
            if (!CommonFunc::extractArchiveWithRetry(info.savePath, info.extractPath))
                code = kExtractFailed;
            else if (info.checkFlag
                     && !CommonFunc::isContentKeepTheCheckFileRules(info.extractPath, info.checkMd5,
                                                                    QStringLiteral("/check.json")))
                code = kContentFailed;
            else if (!CommonFunc::isContentKeepTheRules(info.extractPath, info.checkRules))
                code = kContentFailed;
            else if (!CommonFunc::createFile(info.extractPath, PackageMarkerName(info.source.md5)))
                code = kMarkerFailed;
        }
    } catch (...) {
        // Qt does not support exceptions leaving a slot, and this runs inside doTask; whatever is
        // thrown becomes a code, so the task still finishes.
        code = kExtractException;
    }
    LOG_INFO("[Download] extract zip finished. file:%s, result: %s, code:%d", utf8(info.savePath).constData(),
             outcome(code), code);
    return code;
}

void DownloadWorker::requestQuit()
{
    // Held while the call is posted: quitThread takes the same mutex before it quits, so the
    // worker cannot be deleted with its thread until this method has released it.
    std::lock_guard<std::mutex> lock(m_handOver);
    QMetaObject::invokeMethod(this, "quitThread", Qt::QueuedConnection);
}

void DownloadWorker::quitThread()
{
    {
        std::lock_guard<std::mutex> lock(m_handOver);
    }
    QThread::currentThread()->quit();
}

void DownloadWorker::cleanupHistoryCourseware()
{
    CleanOutdatedCourseware(CoursesRootPath());
    LOG_INFO("[Download] Clean up Courseware out date.");
}

void DownloadWorker::onProgressCallback(const std::string &speed, const std::string &remainingTime,
                                        const std::string &percent, double total, double, double, double)
{
    LOG_INFO("[Download] the progress of download Courseware,speed:%s ,remain:%s ,percent:%s", speed.c_str(),
             remainingTime.c_str(), percent.c_str());
    // An abort that the library's flag reset swallowed takes effect here.
    if (m_aborted)
        m_http->CancelDownload();
    if (m_currentTask)
        emit m_currentTask->downloadProcess(percent, speed);
    // A total of 0 is logged and not stored, so the last size known for the transfer survives for
    // its record.
    if (qFuzzyCompare(1 + total, 1))
        LOG_ERROR("[Download] the progress of download Courseware,size:%f", total);
    else
        m_downloadSize = total;
}

void DownloadWorker::onHttpLog(const std::string &) { }

void DownloadWorker::onNotify(const std::string &) { }

void DownloadWorker::onRequestResult(kxHttp::RequestResult result)
{
    HttpRequestRecord::record(result);
}
