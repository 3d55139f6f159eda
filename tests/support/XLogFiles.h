#pragma once

#include "XLog.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// The client's log as a test reads it. Only for suites that link the log.
namespace XLogFiles {

// Closes the appender, so that everything logged is on disk, and answers the
// non-empty lines of every .xlog file in `folder`; the files are removed, so
// the next read sees only what comes later.
inline QStringList closeAndTake(const QString &folder)
{
    xlog::appenderClose();
    const QDir dir(folder);
    QStringList lines;
    for (const QString &name : dir.entryList({ "*.xlog" }, QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        f.remove();
    }
    return lines;
}

// Every line logged so far, the files kept: the appender is closed so that
// everything is on disk, then opened again under `name` in `folder`.
inline QString readAndReopen(const QString &folder, const char *name)
{
    xlog::appenderClose();
    QString all;
    const QDir dir(folder);
    for (const QString &file : dir.entryList({ "*.xlog" }, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(f.readAll());
    }
    xlog::appenderOpen(folder.toStdString(), name, std::string());
    return all;
}

} // namespace XLogFiles
