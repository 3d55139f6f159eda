#include "services/analytics/KXActionRecordManager.h"

#include "services/analytics/KXActionRecordManagerPrivate.h"
#include "services/analytics/KXActionRecordModelBase.h"
#include "services/analytics/KXActionRecordWorker.h"

#include <QDateTime>

#include <mutex>

namespace {
// Guards the two below: whether the process stopped the pipeline, and the
// manager once it exists, so that a stop and a first instance() on two
// threads never leave a running thread behind.
std::mutex g_lifeMutex;
bool g_stopped = false;
KXActionRecordManager *g_manager = nullptr;
} // namespace

KXActionRecordManager *KXActionRecordManager::instance()
{
    // Never deleted: events and the crash path may come in until the process
    // ends; stop() ends its thread.
    static KXActionRecordManager *const manager = new KXActionRecordManager;
    return manager;
}

void KXActionRecordManager::stop()
{
    KXActionRecordManager *manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lifeMutex);
        g_stopped = true;
        manager = g_manager;
    }
    if (manager)
        manager->d->stop();
}

KXActionRecordManager::KXActionRecordManager()
{
    std::lock_guard<std::mutex> lock(g_lifeMutex);
    d = new KXActionRecordManagerPrivate(this, !g_stopped);
    g_manager = this;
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
    const QString text = serialise(record);
    d->dispatch([&] { emit d->signalAddRecord(text); }, [&] { d->worker->addRecordAndWrite(text); });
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
    d->dispatch([&] { emit d->signalSetConfig(config); }, [&] { d->worker->slotSetConfig(config); });
}

void KXActionRecordManager::loadFromLocalFile()
{
    // After the stop nothing would send or write back what a load took from
    // the files: they stay as they are.
    d->dispatch([&] { emit d->signalLoadFromLocalFile(); }, [] {});
}

void KXActionRecordManager::writeToLocalFile()
{
    d->dispatch([&] { emit d->signalWriteToLocalFile(); }, [&] { d->worker->slotWriteToLocalFile(); });
}

void KXActionRecordManager::signOut()
{
    // In this order: the write still names the signed-out user's file.
    d->dispatch(
        [&] {
            emit d->signalWriteToLocalFile();
            emit d->signalSetConfig(QJsonObject());
        },
        [&] {
            d->worker->slotWriteToLocalFile();
            d->worker->slotSetConfig(QJsonObject());
        });
}
