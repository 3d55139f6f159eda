#include "services/analytics/KXActionRecordManagerPrivate.h"

#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordWorker.h"

KXActionRecordManagerPrivate::KXActionRecordManagerPrivate(KXActionRecordManager *manager)
    : worker(new KXActionRecordWorker)
    , q(manager)
{
    worker->moveToThread(&thread);
    connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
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
    thread.start();
}

KXActionRecordManagerPrivate::~KXActionRecordManagerPrivate()
{
    thread.quit();
    thread.wait();
}

void KXActionRecordManagerPrivate::slotLoggerRecordAction(QString action)
{
    emit q->signalLoggerRecordAction(action);
}
