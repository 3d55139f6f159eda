#pragma once

#include "DownloadManager/DownloadSource.h"

#include <QJsonArray>
#include <QString>

// One archive of a download request: where it is written, where it is
// extracted (the marker file goes there), what it must match and which
// content checks the extracted folder must pass.
struct DownloadInfo
{
    QString savePath; // full path of the archive; its folder is created when missing
    QString extractPath; // extraction folder
    DownloadSource source;
    bool checkFlag = false; // the folder must pass the "check.json" test
    QString checkMd5; // expected MD5 of "check.json"; empty: not compared, may be missing
    QJsonArray checkRules; // objects with "file_path" and "md5"; an empty array passes
};
