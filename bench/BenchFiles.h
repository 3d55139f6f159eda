#pragma once

// Input files of the benchmarks.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

// A file of `size` random bytes, the same bytes for the same seed.
inline bool writeRandomFile(const QString &path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk(4 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qint64 left = size; left > 0; left -= chunk.size()) {
        generator.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
        const qint64 n = qMin<qint64>(left, chunk.size());
        if (file.write(chunk.constData(), n) != n)
            return false;
    }
    return true;
}
