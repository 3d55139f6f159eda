#pragma once

#include <QString>
#include <QtGlobal>

// One installed theme, read from <themes folder>/<name>/info.config. Filled
// once while the themes load and never changed afterwards, so a shared
// pointer to it can be read on any thread.
struct ThemeInfo
{
    QString name; // the folder name
    QString md5; // kept with the theme
    QString effectVersion; // lowest client version it needs; empty: any
    qint64 startTime = 0; // first moment of its window, ms since the epoch
    qint64 endTime = 0; // last moment of its window, ms since the epoch
};
