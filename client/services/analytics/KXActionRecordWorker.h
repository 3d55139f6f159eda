#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <mutex>

class QTimer;

namespace kxHttp {
class IKXHttpInterface;
}

// The analytics queue, its per-user queue files and the uploads: one record
// per tick of sendTimer through the worker's own request object.
//
// Threads: lives on the analytics thread (KXActionRecordManagerPrivate), where
// every slot runs through queued signals. The crash path alone calls
// slotAddRecord and slotWriteToLocalFile directly from the crashing thread,
// so the queue, the login and the queue files are guarded by one mutex that
// every slot takes; the lock is never held across an upload, so a crash
// write never waits for the network. The timer and httpRequest are used on
// the analytics thread only. The worker ends only with the thread, which the
// product never stops.
//
// Intervals: sendTimer ticks every 1000 ms, and every 5000 ms after a failed
// upload until the next success. config/interface.ini may set other values
// ([analytics] sendInterval and retryInterval, ms, read at construction;
// values below 1 keep the defaults), which is how tests run faster.
class KXActionRecordWorker : public QObject
{
    Q_OBJECT
public:
    KXActionRecordWorker();
    ~KXActionRecordWorker() override;

    // <application configuration folder>/actiontemp/actionrecord_<userId>.dat;
    // creates the folder and an empty file when the file does not exist.
    static QString localFilePath(int userId);

    // Starts sendTimer; called on the analytics thread when it starts.
    void startSending();

    // The crash path: appends the record and writes the queue file under one
    // lock, so that no upload tick takes the record off the queue between the
    // two steps. Runs on the calling thread.
    void addRecordAndWrite(const QString &jsonString);

signals:
    void signalLoggerRecordAction(QString action);

public slots:
    void slotAddRecord(QString jsonString);
    void slotSetConfig(QJsonObject config);
    void slotLoadFromLocalFile();
    void slotWriteToLocalFile();
    void slotSendRecord();

private:
    // Parses and appends one record; queueMutex is held by the caller.
    QJsonObject appendLocked(const QString &jsonString);
    // Writes the queue, merged behind what the file holds, and empties it on
    // success; queueMutex is held by the caller. Returns the failure text
    // (empty on success or with nothing to write) and the records kept.
    QString writeLocked(int *kept);
    void logAdded(const QJsonObject &record);
    void logWriteFailure(const QString &failure, int kept);
    // Appends the records of one queue file and deletes the file.
    void loadFile(const QString &path);
    // Keeps the newest maxQueueSize records (by event time) in queue order;
    // returns how many were dropped.
    int trimQueue();

    int maxQueueSize = 500;
    int maxRetries = 3;
    QList<QJsonObject> recordQueue;
    QTimer *sendTimer = nullptr;
    int sendInterval = 1000;
    QString cookies;
    int userId = 0;
    kxHttp::IKXHttpInterface *httpRequest = nullptr;

    int normalInterval = 1000;
    int retryInterval = 5000;
    // Guards recordQueue, cookies, userId and the queue files.
    std::mutex queueMutex;
};
