/*
 * Takes the per-user lock file once, in the constructor, without waiting, and keeps the outcome as
 * a state that callers query afterwards.
 */
#include "app/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

QString SingleInstance::lockPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("CorvaleStudentClient.lock"));
}

SingleInstance::SingleInstance()
{
    const QString path = lockPath();
    if (path.isEmpty())
        return;
    m_lock.reset(new QLockFile(path));
    if (m_lock->tryLock(0)) {
        m_state = First;
        return;
    }
    m_state = m_lock->error() == QLockFile::LockFailedError ? Other : NoLock;
    if (m_state == Other) {
        QString host, app;
        if (!m_lock->getLockInfo(&m_holderPid, &host, &app))
            m_holderPid = 0;
    }
    // Reset only after the calls above, since error() and getLockInfo() need the lock object.
    m_lock.reset();
}
