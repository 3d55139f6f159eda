#pragma once

#include "DownloadManager/DownloadResource.h"

#include <QList>
#include <QObject>
#include <QPointer>

class DownloadManagerPrivate;
class DownloadTask;

// The process-wide entry point for every download of the client: one queue
// and one worker thread per resource type, fed by a 1000 ms scheduling tick
// that hands the next waiting task of each idle type to its worker. Requests
// for a resource that waits or runs are merged into its task; a
// high-priority request jumps its queue and, in download mode 1, aborts the
// different task running in its type.
//
// Threads: every operation may be called from any thread (the GUI thread, the
// server-call worker's). The private part and its tick live on the
// application's main thread whoever calls instance() first. Tasks are created
// on the calling thread and delete themselves there after taskFinished;
// waiting tasks dropped by a reset or a cancel-all are deleted later too, so
// requesters hold tasks through QPointer. At aboutToQuit (or when the
// application object goes) the schedule stops, running tasks are aborted and
// the worker threads are joined.
class DownloadManager : public QObject
{
    Q_OBJECT
public:
    static DownloadManager *instance();

    // The task that carries the resource, never null: the running task of its
    // key unchanged, or the waiting one (updated from the request), or a new
    // one at the end of its queue.
    DownloadTask *downloadResource(DownloadResource resource,
                                   DownloadPriority priority = DownloadPriorityNormal);
    // Drops the type's waiting tasks and queues one new task per resource,
    // except for the key that runs; returns the queue after the reset.
    QList<DownloadTask *> resetDownloadList(ResourceType type, QList<DownloadResource> resources);
    // Aborts the task when it runs (or has been handed to its worker); a
    // waiting task stays queued. The pointer is only compared.
    void cancelTask(DownloadTask *task);
    void cancelAllDownloadTask();
    // 1: a high-priority request aborts a different running task of its type.
    void setDownloadMode(int mode);
    void startSchedule();
    void stopSchedule();

private:
    DownloadManager();
    ~DownloadManager() override;

    QPointer<DownloadManagerPrivate> d;
};
