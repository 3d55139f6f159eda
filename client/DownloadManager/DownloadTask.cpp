#include "DownloadManager/DownloadTask.h"

void DownloadTask::setResource(const DownloadResource &resource, DownloadPriority taskPriority)
{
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
