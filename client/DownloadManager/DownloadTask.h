#pragma once

#include "DownloadManager/DownloadResource.h"

#include <QMetaType>
#include <QObject>

#include <mutex>
#include <string>

class KXActionRecordDownloadCourseware;
class KXActionRecordExtractCourseware;

// The queued or running form of a download request. The manager creates it,
// overwrites the fields of a waiting task when its resource is requested
// again, and hands it to the worker of its type; from the hand-out on the
// fields no longer change and only the worker reads them.
//
// Signals are emitted on the worker's thread. Receivers connect directly,
// with the task as context object, and forward what they need to their own
// thread; the records of recordDownload and recordExtract exist only during
// the emission. A manager's task deletes itself later on its own thread
// once taskFinished has been emitted;
// requesters hold it through QPointer, since a reset or a cancel-all drops
// waiting tasks as well.
class DownloadTask : public QObject
{
    Q_OBJECT
public:
    DownloadTask() = default;
    ~DownloadTask() override;

    // Both guarded, so that the worker's copy of the fields taken after the
    // hand-out is ordered after the manager's last write.
    void setResource(const DownloadResource &resource, DownloadPriority taskPriority);
    DownloadResource resource() const;

    // The manager's tasks delete themselves (later, on their own thread) once
    // finished.
    void setDeleteWhenFinished(bool on);
    // The worker's last word: emits taskFinished, then, when asked, schedules
    // the deletion. Deleting only after the emission has returned keeps the
    // task's own thread from destroying it while the worker still emits.
    void finish(int code);
    // Drops every connection to the signals below but taskStarted, so that a
    // task taken over from an earlier request reports to the new one only.
    // The manager's own deletion of the task is no such connection and stays.
    void disconnectReports();

    bool needExtract = true;
    bool cleanBeforeExtract = false;
    bool needRecord = true;
    bool continueOnExtractError = true;
    QString resourceKey;
    ResourceType resourceType = ResourceCourseware;
    QList<DownloadInfo> downloadInfos;
    DownloadPriority priority = DownloadPriorityNormal;

private:
    mutable std::mutex m_fieldsMutex;
    bool m_deleteWhenFinished = false;

signals:
    void taskStarted();
    void taskFinished(int code);
    void downloadStarted(); // never emitted
    void downloadProcess(std::string process, std::string speed);
    void downloadFinished(int code);
    void extractStarted();
    void extractProcess(int process); // never emitted: extraction reports no progress
    void extractFinished(int code);
    void recordDownload(KXActionRecordDownloadCourseware &action);
    void recordExtract(KXActionRecordExtractCourseware &action);
};

Q_DECLARE_METATYPE(DownloadTask *)
