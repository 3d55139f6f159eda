#pragma once

#include <QLockFile>
#include <QScopedPointer>
#include <QString>

// One client per user: the lock file "CorvaleStudentClient.lock" in the
// user's runtime folder (QStandardPaths::RuntimeLocation, mode 0700). A lock
// left by a process that no longer runs is taken over. Held until the
// object is destroyed. GUI thread.
class SingleInstance
{
public:
    enum State {
        First, // the lock is ours
        Other, // a running client holds it
        NoLock, // it cannot be made (no runtime folder, no rights): run as the first
    };

    SingleInstance();
    State state() const { return m_state; }
    // For Other: the process id that the lock names, 0 when it names none.
    qint64 holderPid() const { return m_holderPid; }

    static QString lockPath();

private:
    QScopedPointer<QLockFile> m_lock;
    State m_state = NoLock;
    qint64 m_holderPid = 0;
};
