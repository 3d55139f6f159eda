#pragma once

#include "DownloadManager/DownloadInfo.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One worker thread and one queue per value.
enum ResourceType {
    ResourceCourseware = 0, // a lesson's code package and courseware package
    ResourcePaster = 1, // face-effect sticker packages, key "paster"
    ResourceTheme = 2, // theme package, key "theme"
    ResourceTenMinutesPackage = 3, // ten-minute practice packages
    ResourceTenMinutesStage = 4, // ten-minute practice stages
};

// A high-priority task goes to its worker before every normal one.
enum DownloadPriority {
    DownloadPriorityNormal = 0,
    DownloadPriorityHigh = 1,
};

// One request to the download manager: a resource named by type and key with
// the archives to fetch and unpack, processed in list order. Two requests of
// one type with equal keys are the same resource.
struct DownloadResource
{
    bool needExtract = true; // false: the task ends after the download step
    bool cleanBeforeExtract = false; // delete the first file's extract folder before extracting
    bool needRecord = true; // time attempts and extractions for analytics
    bool continueOnExtractError = true; // go on with the next file after a failed extraction
    QString resourceKey;
    ResourceType resourceType = ResourceCourseware;
    QList<DownloadInfo> downloadInfos;
};

Q_DECLARE_METATYPE(DownloadResource)
