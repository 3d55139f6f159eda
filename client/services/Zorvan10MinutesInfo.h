#pragma once

#include "DownloadManager/DownloadInfo.h"
#include "DownloadManager/DownloadResource.h"

#include <QMap>
#include <QString>

// The ten-minute practice material of a class: packages and stages, each an
// archive under the shared courseware-resource folder, keyed by name.
struct Zorvan10MinutesInfo
{
    QString reply;
    QMap<QString, DownloadInfo> packages;
    QMap<QString, DownloadInfo> stages;

    // Rebuilds both maps from the reply's `packages` and `stage` arrays. The
    // name becomes part of the archive path and of the folder that is
    // cleaned before extraction, so an entry whose name is not a plain file
    // name is skipped and logged.
    void fromJson(const QString &text);

    // Requests of type 3 (packages) and 4 (stages): all entries in name
    // order, keyed by their MD5 values joined with "_".
    DownloadResource GetPackagesResource() const;
    DownloadResource GetStagesResource() const;

    // Letters, digits, ".", "_" and "-" only, and neither "." nor "..".
    static bool IsSafeName(const QString &name);
};
