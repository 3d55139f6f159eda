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
// writeToLocalFile(), then stop() from the application's exit path; in the
// crash handler addRecordSync().
//
// Threads: every operation may be called from any thread. The manager is
// never destroyed; its thread runs until stop(). Its log lines are emitted
// on the thread that first called instance().
class KXActionRecordManager : public QObject
{
    Q_OBJECT
public:
    static KXActionRecordManager *instance();

    // Ends the pipeline for the rest of the process: no upload starts any
    // more and one under way is cut (about a second at most; its record is
    // queued again), the queue is written to the current user's file on the
    // analytics thread, the upload timer stops and the thread is joined;
    // returns when all that is done. Afterwards every operation works on the
    // calling thread straight on the file: addRecord writes the event at
    // once, setConfig, writeToLocalFile and signOut act directly, and
    // loadFromLocalFile does nothing, so no event is lost and none is sent.
    // Creates no manager: without one it only makes a later one start
    // stopped. A second call does nothing. Not for the analytics thread.
    static void stop();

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
