#pragma once

#include "DownloadManager/DownloadResource.h"
#include "IKXHttpCallback.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <mutex>

class DownloadTask;
namespace kxHttp {
class IKXHttpInterface;
}

// Processes the download tasks of one resource type, one at a time: the
// download step fetches every file that is missing or damaged, trying its
// addresses in order and checking the MD5; the extract step unpacks every
// archive without its marker, checks the content and writes the marker.
//
// Threads: created by the manager, moved to its own thread; doTask (reached
// through the queued signalDoTask), the steps, the HTTP callbacks and every
// task signal run there. abortTask and clearAbort are called from other
// threads and touch only the atomic flag and the HTTP object's cancel. The
// worker is deleted on its thread when that thread finishes; a running task
// is ended early only by aborting its transfer.
class DownloadWorker : public QObject, public kxHttp::IKXHttpCallback
{
    Q_OBJECT
public:
    DownloadWorker();
    ~DownloadWorker() override;

    // Any thread: the running transfer stops with 42, no further file or
    // address is fetched, and the task ends without extraction.
    void abortTask();
    // The manager, under its lock, as it hands a task to this worker: an abort
    // meant for the previous task must not end the next one.
    void clearAbort();

    int doDownloadStep(DownloadTask *task);
    int doExtractStep(DownloadTask *task);
    int downloadFile(const DownloadResource &resource, int index);
    int extractFile(const DownloadInfo &info);

    // Any thread: ends the worker's thread from inside it, behind the events
    // queued before (a task handed out and not yet started). The worker is
    // deleted as its thread finishes.
    void requestQuit();

    // The total size last reported by the transfer, in bytes.
    double downloadSize() const { return m_downloadSize; }
    // The record's figures: MiB, and KiB/s (0 for a duration of 0 ms).
    static double courseSizeMiB(double bytes);
    static double networkSpeedKiBps(double bytes, qint64 milliseconds);

    void onProgressCallback(const std::string &speed, const std::string &remainingTime,
                            const std::string &percent, double total, double now, double uploadTotal,
                            double uploadNow) override;
    void onHttpLog(const std::string &line) override;
    void onNotify(const std::string &message) override;
    void onRequestResult(kxHttp::RequestResult result) override;

signals:
    void workerStared(DownloadTask *task);
    // Connected directly: the manager frees the type's slot before the task's
    // taskFinished is emitted.
    void workerFinished(DownloadTask *task);
    void signalDoTask(DownloadTask *task);

public slots:
    void doTask(DownloadTask *task);
    void cleanupHistoryCourseware();

private:
    Q_INVOKABLE void quitThread();
    void emitDownloadRecord(const DownloadResource &resource, int index, const QString &url, int result);

    std::atomic<bool> m_aborted { false };
    // Taken by clearAbort at hand-out and by doTask at its start, and by
    // requestQuit and quitThread: orders the manager's last writes (to the
    // task, or its last touch of the worker) before what this thread does next.
    std::mutex m_handOver;
    DownloadTask *m_currentTask = nullptr;
    kxHttp::IKXHttpInterface *m_http = nullptr;
    QElapsedTimer m_downloadTimer;
    double m_downloadSize = 0;
    QElapsedTimer m_extractTimer;
};
