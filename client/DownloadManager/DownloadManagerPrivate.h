#pragma once

#include "DownloadManager/DownloadResource.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QThread>

#include <atomic>
#include <mutex>

class DownloadManager;
class DownloadTask;
class DownloadWorker;
class QTimer;

// One resource type's thread, its worker, the task handed to it and its
// waiting tasks. The last two are guarded by the manager's mutex.
class WorkerInfo : public QThread
{
public:
    using QThread::QThread;

    DownloadWorker *worker = nullptr;
    // Set when the task is handed out, cleared when the worker reports the
    // end: a handed-out task counts as running from the hand-out on.
    DownloadTask *task = nullptr;
    QList<DownloadTask *> taskList;
};

// The manager's state. Lives on the application's main thread (its tick, the
// started slot and the shut-down run there); the other operations run on the
// caller's thread and downloadResourceFinished on the worker's. Queues, slots
// and the schedule switch are touched only under `mutex`.
class DownloadManagerPrivate : public QObject
{
    Q_OBJECT
public:
    explicit DownloadManagerPrivate(DownloadManager *front);

    DownloadTask *downloadResource(const DownloadResource &resource, DownloadPriority priority);
    QList<DownloadTask *> resetDownloadList(ResourceType type, const QList<DownloadResource> &resources);
    void cancelTask(DownloadTask *task);
    void cancelAllDownloadTask();
    void setDownloadMode(int mode);
    void startSchedule();
    void stopSchedule();

public slots:
    // Queued from the worker's thread; the slot was already set at hand-out.
    void downloadResourceStarted(DownloadTask *task);
    // Called directly on the worker's thread, before the task's taskFinished.
    void downloadResourceFinished(DownloadTask *task);
    void doSchedule();
    // Stops the schedule, aborts the running tasks and joins the threads;
    // once only, on the main thread.
    void shutdown();

public:
    // The three helpers expect `mutex` held.
    bool resourceDownloading(const DownloadResource &resource);
    DownloadTask *findTaskInList(const DownloadResource &resource);
    DownloadTask *findTaskNextToBeDownload(WorkerInfo &workerInfo);

private:
    Q_INVOKABLE void startOnMainThread();
    DownloadTask *newTask(const DownloadResource &resource, DownloadPriority priority);
    QList<DownloadTask *> resetLocked(WorkerInfo &info, const QList<DownloadResource> &resources);
    void abortRunning(WorkerInfo &info, const char *line);

    DownloadManager *q = nullptr;
    QTimer *scheduleTimer = nullptr;
    bool scheduleEnabled = false;
    std::atomic<int> downloadMode { 0 };
    QMap<ResourceType, WorkerInfo *> workers;
    std::mutex mutex;
    bool stopped = false;
};
