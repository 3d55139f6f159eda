#include "services/analytics/KXActionRecordManager.h"

#include "services/analytics/KXActionRecordManagerPrivate.h"
#include "services/analytics/KXActionRecordModelBase.h"
#include "services/analytics/KXActionRecordWorker.h"

#include <QDateTime>

KXActionRecordManager *KXActionRecordManager::instance()
{
    // Deliberately never deleted: destroying the running analytics thread at
    // exit would abort the process.
    static KXActionRecordManager *const manager = new KXActionRecordManager;
    return manager;
}

KXActionRecordManager::KXActionRecordManager()
    : d(new KXActionRecordManagerPrivate(this))
{
}

KXActionRecordManager::~KXActionRecordManager()
{
    delete d;
}

QString KXActionRecordManager::serialise(KXActionRecordModelBase *record)
{
    record->eventTime = QDateTime::currentMSecsSinceEpoch();
    return record->toJson();
}

void KXActionRecordManager::addRecord(KXActionRecordModelBase *record)
{
    if (!record)
        return;
    emit d->signalAddRecord(serialise(record));
}

void KXActionRecordManager::addRecord(const QSharedPointer<KXActionRecordModelBase> &record)
{
    addRecord(record.data());
}

void KXActionRecordManager::addRecordSync(KXActionRecordModelBase *record)
{
    if (!record)
        return;
    const QString text = serialise(record);
    d->worker->addRecordAndWrite(text);
}

void KXActionRecordManager::addRecordSync(const QSharedPointer<KXActionRecordModelBase> &record)
{
    addRecordSync(record.data());
}

void KXActionRecordManager::setConfig(const QJsonObject &config)
{
    emit d->signalSetConfig(config);
}

void KXActionRecordManager::loadFromLocalFile()
{
    emit d->signalLoadFromLocalFile();
}

void KXActionRecordManager::writeToLocalFile()
{
    emit d->signalWriteToLocalFile();
}

void KXActionRecordManager::signOut()
{
    // Both are queued in this order: the write still names the signed-out
    // user's file.
    emit d->signalWriteToLocalFile();
    emit d->signalSetConfig(QJsonObject());
}
