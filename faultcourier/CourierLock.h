#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Only one sender runs at a time: a lock file "Tvorelfaultcourier.lock" in the
// user's runtime folder. A holder that died (even by SIGKILL) is taken over,
// since the file names its process, which no longer runs; a live holder is
// never taken over however long its upload lasts.
class CourierLock
{
public:
    // The lock file's path: in the runtime folder, else in the user's own cache folder.
    static QString lockPath();

    // True when this copy holds the lock now; false at once when another does.
    bool tryLock();

private:
    std::unique_ptr<QLockFile> m_lock;
};
