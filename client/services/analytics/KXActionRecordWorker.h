#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <memory>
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
// write never waits for the network. The timer is used on the analytics
// thread only; httpRequest too, except that interruptUpload frees it from
// the stopping thread while an upload is inside it.
//
// Stopping (KXActionRecordManager::stop, from the application's exit path):
// interruptUpload on the stopping thread lets no further upload start and
// ends one under way through the request object's quit (kxHttp::FreeObject),
// which holds the stopping thread about a second at most; the cut record goes
// back to the head of the queue unchanged. Then finish, run on the analytics
// thread, stops sendTimer, releases the request object and writes the queue
// to the file, after which the analytics thread is quit and joined. The
// worker outlives its thread: addRecordAndWrite, slotSetConfig and
// slotWriteToLocalFile stay callable from any thread afterwards.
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

    // The first half of the stop, on the stopping thread (never the analytics
    // thread): no upload starts after it, and one under way is cut through
    // the request object's quit; returns once that upload call has returned.
    void interruptUpload();
    // The second half, on the analytics thread after interruptUpload: stops
    // sendTimer, frees the request object and writes the queue to the file.
    Q_INVOKABLE void finish();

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
    // Called by the request object's callback, inside a call of it.
    void noteInsideRequest();
    class UploadWitness;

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

    // The upload gate between the analytics thread and a stopping thread:
    // guards httpRequest's hand-over and the three flags below.
    std::mutex uploadMutex;
    std::condition_variable uploadChanged;
    bool stopRequested = false;
    // An AddEvent call is (about to be) under way on the analytics thread.
    bool uploading = false;
    // The running AddEvent call has reached the request object's callback, so
    // the object counts it as running and FreeObject waits for it to return
    // instead of freeing the object under it.
    bool insideRequest = false;
    // The request object's callback; it only notes that a call is running
    // (no log line, no request-result event comes out of it).
    std::unique_ptr<UploadWitness> witness;
};
