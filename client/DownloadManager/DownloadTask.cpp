/*
 * Carries a request's settings from the manager's thread to the worker's as one copy under a
 * mutex, and ends the task in a fixed order: emit, then schedule the deletion, then let the
 * destructor through.
 */
#include "DownloadManager/DownloadTask.h"

void DownloadTask::setResource(const DownloadResource &resource, DownloadPriority taskPriority)
{
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
    needExtract = resource.needExtract;
    cleanBeforeExtract = resource.cleanBeforeExtract;
    needRecord = resource.needRecord;
    continueOnExtractError = resource.continueOnExtractError;
    resourceKey = resource.resourceKey;
    resourceType = resource.resourceType;
    downloadInfos = resource.downloadInfos;
    priority = taskPriority;
}

DownloadResource DownloadTask::resource() const
{
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
    // The priority stays behind: it belongs to the task and is not part of the returned request.
    DownloadResource r;
    r.needExtract = needExtract;
    r.cleanBeforeExtract = cleanBeforeExtract;
    r.needRecord = needRecord;
    r.continueOnExtractError = continueOnExtractError;
    r.resourceKey = resourceKey;
    r.resourceType = resourceType;
    r.downloadInfos = downloadInfos;
    return r;
}

DownloadTask::~DownloadTask()
{
    // Ordered after the worker's last touch in finish().
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
}

void DownloadTask::setDeleteWhenFinished(bool on)
{
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
    m_deleteWhenFinished = on;
}

void DownloadTask::disconnectReports()
{
    disconnect(this, &DownloadTask::downloadProcess, nullptr, nullptr);
    disconnect(this, &DownloadTask::downloadFinished, nullptr, nullptr);
    disconnect(this, &DownloadTask::extractStarted, nullptr, nullptr);
    disconnect(this, &DownloadTask::extractFinished, nullptr, nullptr);
    disconnect(this, &DownloadTask::taskFinished, nullptr, nullptr);
    disconnect(this, &DownloadTask::recordDownload, nullptr, nullptr);
    disconnect(this, &DownloadTask::recordExtract, nullptr, nullptr);
}

void DownloadTask::finish(int code)
{
    // Emitted before the mutex is taken, so a directly connected receiver can call resource() or
    // setDeleteWhenFinished() without a deadlock.
    emit taskFinished(code);
    std::lock_guard<std::mutex> lock(m_fieldsMutex);
    // The mutex is still held while the deletion is scheduled; the destructor locks it too and so
    // waits for this method.
    if (m_deleteWhenFinished)
        deleteLater();
}
