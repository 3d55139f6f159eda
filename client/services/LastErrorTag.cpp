/*
 * Keeps one process-wide tag: set overwrites it, take returns it and resets it to "0" under one
 * lock.
 */
#include "services/LastErrorTag.h"

#include <QMutexLocker>

LastErrorTag &LastErrorTag::instance()
{
    static LastErrorTag tag;
    return tag;
}

void LastErrorTag::set(const QString &tag)
{
    QMutexLocker lock(&m_mutex);
    m_tag = tag;
}

QString LastErrorTag::take()
{
    QMutexLocker lock(&m_mutex);
    QString tag = m_tag;
    m_tag = QStringLiteral("0");
    return tag;
}
