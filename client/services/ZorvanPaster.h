#pragma once

#include "DownloadManager/DownloadSource.h"

#include <QList>
#include <QMetaType>

// One face-effect sticker package of a lesson.
struct ZorvanPaster
{
    int pasterId = 1000;
    DownloadSource source;
};

Q_DECLARE_METATYPE(ZorvanPaster)
Q_DECLARE_METATYPE(QList<ZorvanPaster>)
