#pragma once

#include "DownloadManager/DownloadResource.h"

#include <QMetaType>
#include <QObject>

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
// the emission. A finished task deletes itself later on its own thread;
// requesters hold it through QPointer, since a reset or a cancel-all drops
// waiting tasks as well.
class DownloadTask : public QObject
{
    Q_OBJECT
public:
    DownloadTask() = default;

    void setResource(const DownloadResource &resource, DownloadPriority taskPriority);
    DownloadResource resource() const;

    bool needExtract = true;
    bool cleanBeforeExtract = false;
    bool needRecord = true;
    bool continueOnExtractError = true;
    QString resourceKey;
    ResourceType resourceType = ResourceCourseware;
    QList<DownloadInfo> downloadInfos;
    DownloadPriority priority = DownloadPriorityNormal;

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
