/*
 * Forwards each public call to the private part, which owns the queues, the worker threads and the
 * locking. The front keeps just a QPointer to it, which does not own the object.
 */
#include "DownloadManager/DownloadManager.h"

#include "DownloadManager/DownloadManagerPrivate.h"
#include "DownloadManager/DownloadTask.h"

DownloadManager *DownloadManager::instance()
{
    // Never destroyed: it lives until the process ends, and its threads are
    // joined when the application object goes.
    static DownloadManager *const manager = new DownloadManager;
    return manager;
}

DownloadManager::DownloadManager()
    : d(new DownloadManagerPrivate(this))
{
}

DownloadManager::~DownloadManager() = default;

DownloadTask *DownloadManager::downloadResource(DownloadResource resource, DownloadPriority priority)
{
    return d->downloadResource(resource, priority);
}

// The list is taken by value, so the caller's copy keeps its types. The type must match the queue:
// the private part uses it to find the slot to free when a task finishes.
QList<DownloadTask *> DownloadManager::resetDownloadList(ResourceType type, QList<DownloadResource> resources)
{
    // Every resource carries the list's type.
    for (DownloadResource &resource : resources)
        resource.resourceType = type;
    return d->resetDownloadList(type, resources);
}

void DownloadManager::cancelTask(DownloadTask *task)
{
    d->cancelTask(task);
}

void DownloadManager::cancelAllDownloadTask()
{
    d->cancelAllDownloadTask();
}

void DownloadManager::setDownloadMode(int mode)
{
    d->setDownloadMode(mode);
}

void DownloadManager::startSchedule()
{
    d->startSchedule();
}

void DownloadManager::stopSchedule()
{
    d->stopSchedule();
}
