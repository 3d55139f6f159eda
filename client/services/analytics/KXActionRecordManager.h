#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class KXActionRecordManagerPrivate;
class KXActionRecordModelBase;

// The process-wide front end of the analytics pipeline. Recorders on any
// thread hand their events to addRecord, which stamps and serialises them on
// the caller's thread and queues the JSON text to the analytics thread; the
// caller keeps and deletes its event. Uploads, the queue and the per-user
// queue files live on that thread (KXActionRecordWorker).
//
// Calls in the client's life: after a sign-in setConfig({"cookies": login
// text}) then loadFromLocalFile(); at sign-out signOut(); on exit
// writeToLocalFile(); in the crash handler addRecordSync().
//
// Threads: every operation may be called from any thread. The manager is
// never destroyed (its thread runs until the process ends); its log lines
// are emitted on the thread that first called instance().
class KXActionRecordManager : public QObject
{
    Q_OBJECT
public:
    static KXActionRecordManager *instance();

    void addRecord(KXActionRecordModelBase *record);
    void addRecord(const QSharedPointer<KXActionRecordModelBase> &record);
    // The crash path: stamps, serialises, queues and writes the queue file on
    // the calling thread; the record and all queued before it are on disk
    // when this returns.
    void addRecordSync(KXActionRecordModelBase *record);
    void addRecordSync(const QSharedPointer<KXActionRecordModelBase> &record);

    // Only "cookies" is read: the signed-in user's login text, which also
    // names the user's queue file. An object without it clears the login.
    void setConfig(const QJsonObject &config);
    void loadFromLocalFile();
    void writeToLocalFile();
    // Writes the queue to the signed-out user's file, then clears the login,
    // so that later events go out without it and queue for user 0.
    void signOut();

signals:
    // One finished log line of the pipeline; the application writes it to
    // the log at the info level. It never holds an event's fields.
    void signalLoggerRecordAction(QString action);

private:
    KXActionRecordManager();
    ~KXActionRecordManager() override;
    // Stamps the event time and returns the event's JSON text.
    static QString serialise(KXActionRecordModelBase *record);

    KXActionRecordManagerPrivate *d = nullptr;
};
