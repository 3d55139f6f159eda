/*
 * Builds the lock file's path and takes the lock through QLockFile; the lock object is kept in a
 * member, so the lock lasts until that is destroyed.
 */
#include "CourierLock.h"

#include <QDir>
#include <QStandardPaths>

QString CourierLock::lockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Tvorelfaultcourier.lock");
}

bool CourierLock::tryLock()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}
