#include "DownloadManager/DownloadManagerPrivate.h"

#include "DownloadManager/DownloadTask.h"
#include "DownloadManager/DownloadWorker.h"
#include "common/ClientLog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

const int kScheduleInterval = 1000;
const ResourceType kTypes[] = { ResourceCourseware, ResourcePaster, ResourceTheme, ResourceTenMinutesPackage,
                                ResourceTenMinutesStage };

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// The private part for the post routine of the application object, which
// takes a plain function.
QPointer<DownloadManagerPrivate> g_private;

void shutdownAtExit()
{
    if (g_private)
        g_private->shutdown();
}

} // namespace

DownloadManagerPrivate::DownloadManagerPrivate(DownloadManager *front)
    : q(front)
{
    qRegisterMetaType<DownloadTask *>("DownloadTask*");
    {
        // Held while the threads are set up: the main thread takes it before
        // it first touches them, so the hand-over is ordered (and visible to
        // the thread sanitizer) whichever thread constructs.
        std::lock_guard<std::mutex> lock(mutex);
        for (ResourceType type : kTypes) {
            auto *info = new WorkerInfo(this);
            info->worker = new DownloadWorker;
            info->worker->moveToThread(info);
            workers.insert(type, info);
            DownloadWorker *worker = info->worker;
            connect(info, &QThread::finished, worker, &QObject::deleteLater);
            // By name: these cross threads, and a connection by name holds
            // no slot object whose reference count Qt's libraries change
            // out of the thread sanitizer's sight.
            connect(worker, SIGNAL(signalDoTask(DownloadTask *)), worker, SLOT(doTask(DownloadTask *)));
            connect(worker, SIGNAL(workerStared(DownloadTask *)), this,
                    SLOT(downloadResourceStarted(DownloadTask *)));
            // Direct: the slot is freed on the worker's thread, so a worker
            // never waits for the main thread (which may be joining it at exit).
            connect(worker, &DownloadWorker::workerFinished, this,
                    &DownloadManagerPrivate::downloadResourceFinished, Qt::DirectConnection);
            info->start(QThread::InheritPriority);
        }
    }
    // The tick must not depend on the first caller's thread: the server-call
    // worker blocks its loop in every call. The main thread runs for the
    // whole life of the application.
    QCoreApplication *app = QCoreApplication::instance();
    QThread *mainThread = app ? app->thread() : thread();
    if (mainThread != thread())
        moveToThread(mainThread); // the thread objects move along as children
    if (thread() == QThread::currentThread())
        startOnMainThread();
    else
        QMetaObject::invokeMethod(this, "startOnMainThread", Qt::QueuedConnection);
}

void DownloadManagerPrivate::startOnMainThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
    }
    scheduleTimer = new QTimer(this);
    scheduleTimer->setInterval(kScheduleInterval);
    connect(scheduleTimer, &QTimer::timeout, this, &DownloadManagerPrivate::doSchedule);
    scheduleTimer->start();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &DownloadManagerPrivate::shutdown);
        g_private = this;
        qAddPostRoutine(shutdownAtExit);
    }
}

DownloadTask *DownloadManagerPrivate::newTask(const DownloadResource &resource, DownloadPriority priority)
{
    auto *task = new DownloadTask;
    task->setResource(resource, priority);
    task->setDeleteWhenFinished(true);
    return task;
}

DownloadTask *DownloadManagerPrivate::downloadResource(const DownloadResource &resource,
                                                       DownloadPriority priority)
{
    LOG_INFO("[Download] request a task, resourceKey:%s; priority:%d", utf8(resource.resourceKey).constData(),
             int(priority));
    std::lock_guard<std::mutex> lock(mutex);
    WorkerInfo *info = workers.value(resource.resourceType);
    if (!info) {
        // A type without a worker is never scheduled; the caller still gets
        // a task object, as it always does.
        DownloadTask *task = newTask(resource, priority);
        return task;
    }
    if (resourceDownloading(resource)) {
        LOG_INFO("[Download] task is processing now, resourceKey:%s ",
                 utf8(resource.resourceKey).constData());
        return info->task;
    }
    LOG_INFO("[Download] task is not processing now, resourceKey:%s ",
             utf8(resource.resourceKey).constData());
    if (priority == DownloadPriorityHigh && downloadMode == 1 && info->task)
        abortRunning(*info, "[Download] abort current task:%s which is processing");

    DownloadTask *task = findTaskInList(resource);
    if (!task) {
        LOG_INFO("[Download] task not in tasklist, add. resourceKey:%s",
                 utf8(resource.resourceKey).constData());
        task = newTask(resource, priority);
        info->taskList.append(task);
    } else {
        LOG_INFO("[Download] find task in tasklist, keep. resourceKey: %s",
                 utf8(resource.resourceKey).constData());
        task->setResource(resource, priority);
    }
    return task;
}

QList<DownloadTask *> DownloadManagerPrivate::resetLocked(WorkerInfo &info,
                                                          const QList<DownloadResource> &resources)
{
    // Requesters on other threads may still hold these: they go once control
    // returns to their thread's loop, and their QPointers become null.
    for (DownloadTask *task : qAsConst(info.taskList))
        task->deleteLater();
    info.taskList.clear();
    LOG_INFO("[Download] tasklist cleared");
    for (const DownloadResource &resource : resources) {
        if (!info.task || info.task->resourceKey != resource.resourceKey) {
            info.taskList.append(newTask(resource, DownloadPriorityNormal));
        } else {
            LOG_INFO("[Download] task is processing, do not push to tasklist. resourceKey: %s",
                     utf8(resource.resourceKey).constData());
        }
    }
    LOG_INFO("[Download] tasklist reseted");
    for (int i = 0; i < info.taskList.size(); ++i)
        LOG_INFO("[Download] task-%d resourceKey:%s", i + 1,
                 utf8(info.taskList.at(i)->resourceKey).constData());
    return info.taskList;
}

QList<DownloadTask *> DownloadManagerPrivate::resetDownloadList(ResourceType type,
                                                                const QList<DownloadResource> &resources)
{
    std::lock_guard<std::mutex> lock(mutex);
    WorkerInfo *info = workers.value(type);
    if (!info)
        return {};
    return resetLocked(*info, resources);
}

void DownloadManagerPrivate::abortRunning(WorkerInfo &info, const char *line)
{
    LOG_INFO(line, utf8(info.task->resourceKey).constData());
    if (info.worker)
        info.worker->abortTask();
}

void DownloadManagerPrivate::cancelTask(DownloadTask *task)
{
    if (!task)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    for (WorkerInfo *info : qAsConst(workers)) {
        // Compared, not read: a dropped task may already be gone.
        if (info->task == task)
            abortRunning(*info, "[Download] cancel current task:%s which is processing");
    }
}

void DownloadManagerPrivate::cancelAllDownloadTask()
{
    LOG_INFO("[Download] cancel all Download Task");
    std::lock_guard<std::mutex> lock(mutex);
    for (WorkerInfo *info : qAsConst(workers)) {
        resetLocked(*info, {});
        if (info->task)
            abortRunning(*info, "[Download] cancel current task:%s which is processing");
    }
}

void DownloadManagerPrivate::setDownloadMode(int mode)
{
    downloadMode = mode;
}

void DownloadManagerPrivate::startSchedule()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        scheduleEnabled = true;
    }
    LOG_INFO("[Download] schedule started");
}

void DownloadManagerPrivate::stopSchedule()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        scheduleEnabled = false;
    }
    LOG_INFO("[Download] schedule stoped");
}

void DownloadManagerPrivate::doSchedule()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!scheduleEnabled || stopped)
        return;
    for (WorkerInfo *info : qAsConst(workers)) {
        if (info->task || info->taskList.isEmpty())
            continue;
        DownloadTask *task = findTaskNextToBeDownload(*info);
        info->taskList.removeOne(task);
        LOG_INFO("[Download] send task to worker, resourceKey:%s", utf8(task->resourceKey).constData());
        // Running from here on: a request, reset or cancel until the worker
        // reports the start must find it. An abort meant for the previous
        // task is cleared now, not when the worker starts, so that a cancel
        // in between is kept.
        info->task = task;
        info->worker->clearAbort();
        emit info->worker->signalDoTask(task);
    }
}

void DownloadManagerPrivate::downloadResourceStarted(DownloadTask *)
{
    // The slot was set at hand-out. Setting it here would be wrong: this may
    // arrive after the task has finished and would mark the type busy for good.
}

void DownloadManagerPrivate::downloadResourceFinished(DownloadTask *task)
{
    std::lock_guard<std::mutex> lock(mutex);
    WorkerInfo *info = workers.value(task->resourceType);
    if (info && info->task == task)
        info->task = nullptr;
}

void DownloadManagerPrivate::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopped)
            return;
        stopped = true;
        scheduleEnabled = false;
        for (WorkerInfo *info : qAsConst(workers)) {
            if (info->task)
                abortRunning(*info, "[Download] cancel current task:%s which is processing");
        }
    }
    if (scheduleTimer)
        scheduleTimer->stop();
    // The quit goes through each worker's queue, behind a task handed out and
    // not yet started, which then ends at once with its abort.
    for (WorkerInfo *info : qAsConst(workers))
        info->worker->requestQuit();
    for (WorkerInfo *info : qAsConst(workers))
        info->wait();
    std::lock_guard<std::mutex> lock(mutex);
    for (WorkerInfo *info : qAsConst(workers))
        info->worker = nullptr; // deleted as its thread finished
    LOG_INFO("[Download] workers stopped");
}

bool DownloadManagerPrivate::resourceDownloading(const DownloadResource &resource)
{
    WorkerInfo *info = workers.value(resource.resourceType);
    return info && info->task && info->task->resourceKey == resource.resourceKey;
}

DownloadTask *DownloadManagerPrivate::findTaskInList(const DownloadResource &resource)
{
    WorkerInfo *info = workers.value(resource.resourceType);
    if (!info)
        return nullptr;
    for (DownloadTask *task : qAsConst(info->taskList)) {
        if (task->resourceKey == resource.resourceKey)
            return task;
    }
    return nullptr;
}

DownloadTask *DownloadManagerPrivate::findTaskNextToBeDownload(WorkerInfo &workerInfo)
{
    for (DownloadTask *task : qAsConst(workerInfo.taskList)) {
        if (task->priority == DownloadPriorityHigh)
            return task;
    }
    return workerInfo.taskList.first();
}
