#include "services/analytics/KXActionRecordManagerPrivate.h"

#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordWorker.h"

#include <QCoreApplication>

#include <mutex>

KXActionRecordManagerPrivate::KXActionRecordManagerPrivate(KXActionRecordManager *manager, bool start)
    : worker(new KXActionRecordWorker)
    , q(manager)
    , stopped(!start)
{
    worker->moveToThread(&thread);
    // The worker is not deleted with its thread: the crash path and the
    // operations after a stop still reach the queue and its files through it.
    // The timer starts on the analytics thread itself, so the manager may be
    // created first on any thread, with or without an event loop.
    connect(
        &thread, &QThread::started, worker, [w = worker] { w->startSending(); }, Qt::DirectConnection);
    connect(this, &KXActionRecordManagerPrivate::signalSetConfig, worker,
            &KXActionRecordWorker::slotSetConfig);
    connect(this, &KXActionRecordManagerPrivate::signalAddRecord, worker,
            &KXActionRecordWorker::slotAddRecord);
    connect(this, &KXActionRecordManagerPrivate::signalLoadFromLocalFile, worker,
            &KXActionRecordWorker::slotLoadFromLocalFile);
    connect(this, &KXActionRecordManagerPrivate::signalWriteToLocalFile, worker,
            &KXActionRecordWorker::slotWriteToLocalFile);
    connect(worker, &KXActionRecordWorker::signalLoggerRecordAction, this,
            &KXActionRecordManagerPrivate::slotLoggerRecordAction);
    if (start)
        thread.start();
}

KXActionRecordManagerPrivate::~KXActionRecordManagerPrivate()
{
    stop();
}

void KXActionRecordManagerPrivate::stop()
{
    {
        std::unique_lock<std::shared_mutex> lock(stateLock);
        if (stopped)
            return;
        stopped = true;
    }
    if (QThread::currentThread() == &thread) {
        // Only reachable from a slot of the worker: it cannot wait for its
        // own thread, so the thread ends when that slot returns.
        worker->finish();
        thread.quit();
        return;
    }
    worker->interruptUpload();
    // Queued behind every request handed in before `stopped` was set. By
    // name, so that the call Qt queues carries nothing this thread made.
    QMetaObject::invokeMethod(worker, "finish", Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
    // The log lines of the last upload and the write, which the event loop of
    // this thread may no longer be running to deliver.
    if (QThread::currentThread() == QObject::thread())
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void KXActionRecordManagerPrivate::slotLoggerRecordAction(QString action)
{
    emit q->signalLoggerRecordAction(action);
}
