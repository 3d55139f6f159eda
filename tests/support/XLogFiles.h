#pragma once

#include "XLog.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// The client's log as a test reads it. Only for suites that link the log.
namespace XLogFiles {

namespace detail {
// The contents of every .xlog file in `folder`, one entry a file, in the
// order `sort` gives; with `remove` the files go once read.
inline QStringList contents(const QString &folder, bool remove, QDir::SortFlags sort)
{
    const QDir dir(folder);
    QStringList files;
    for (const QString &name : dir.entryList({ "*.xlog" }, QDir::Files, sort)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            files += QString::fromUtf8(f.readAll());
        if (remove)
            f.remove();
    }
    return files;
}
} // namespace detail

// Closes the appender, so that everything logged is on disk, and answers the
// non-empty lines of every .xlog file in `folder`; the files are removed, so
// the next read sees only what comes later.
inline QStringList closeAndTake(const QString &folder)
{
    xlog::appenderClose();
    QStringList lines;
    for (const QString &text : detail::contents(folder, true, QDir::NoSort))
        lines += text.split('\n', Qt::SkipEmptyParts);
    return lines;
}

// Every line logged so far, the files kept: the appender is closed so that
// everything is on disk, then opened again under `name` in `folder`.
inline QString readAndReopen(const QString &folder, const char *name)
{
    xlog::appenderClose();
    const QString all = detail::contents(folder, false, QDir::Name).join(QString());
    xlog::appenderOpen(folder.toStdString(), name, std::string());
    return all;
}

} // namespace XLogFiles

// The client's log of a suite, read back.
class ClientLogReader
{
public:
    bool open()
    {
        xlog::setLevel(0);
        return xlog::appenderOpen(m_dir.path().toStdString(), "svc", std::string());
    }
    // Everything logged since the last clear.
    QString text()
    {
        m_text += XLogFiles::closeAndTake(m_dir.path()).join('\n');
        xlog::appenderOpen(m_dir.path().toStdString(), "svc", std::string());
        return m_text;
    }
    int count(const QString &line) { return text().count(line); }
    void clear()
    {
        text();
        m_text.clear();
    }

private:
    QTemporaryDir m_dir;
    QString m_text;
};
