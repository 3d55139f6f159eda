#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <shared_mutex>

class KXActionRecordManager;
class KXActionRecordWorker;

// The private half of the analytics manager: owns the analytics thread and
// the worker that lives on it, and carries the manager's requests there as
// queued signals. Lives on the thread that first asked for the manager, which
// also relays the worker's log lines.
//
// After stop the thread is gone and the manager's operations reach the
// worker directly on the calling thread (the worker guards its queue and
// files); `stopped` and `stateLock` make that switch.
class KXActionRecordManagerPrivate : public QObject
{
    Q_OBJECT
public:
    // `start` false: a manager made after the pipeline was stopped; its
    // thread never runs.
    KXActionRecordManagerPrivate(KXActionRecordManager *manager, bool start);
    ~KXActionRecordManagerPrivate() override;

    // The stop of KXActionRecordManager::stop; a second call does nothing.
    void stop();
    // Runs `queued` (emits a signal to the worker) while the thread runs, or
    // `direct` on the calling thread once the pipeline is stopped.
    template<typename Queued, typename Direct> void dispatch(Queued queued, Direct direct)
    {
        std::shared_lock<std::shared_mutex> lock(stateLock);
        if (!stopped) {
            // Under the lock: a signal emitted here is queued ahead of the
            // stop's own request to the thread.
            queued();
            return;
        }
        lock.unlock();
        direct();
    }

    QThread thread;
    KXActionRecordWorker *worker = nullptr;
    KXActionRecordManager *q = nullptr;

signals:
    void signalSetConfig(QJsonObject config);
    void signalAddRecord(QString jsonString);
    void signalLoadFromLocalFile();
    void signalWriteToLocalFile();

public slots:
    void slotLoggerRecordAction(QString action);

private:
    // Shared by the operations that hand work to the thread; taken
    // exclusively by stop to set `stopped`.
    std::shared_mutex stateLock;
    bool stopped = false;
};
