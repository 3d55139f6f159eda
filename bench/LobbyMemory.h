#pragma once

// What the client process holds in memory, for the lobby_idle bench: the
// resident set and its kinds, the child processes' share, and, when asked
// for, the detail that tells which part grew between two snapshots: the
// memory mappings grouped by what backs them, the malloc heap, the living
// QObjects by class and the top-level windows.
//
// Snapshots are taken on the GUI thread.

#include <QMap>
#include <QString>
#include <QStringList>

namespace LobbyMemory {

// Resident kilobytes of one group of mappings.
struct Mapped
{
    qint64 rss = 0;
    qint64 anonymous = 0;
    int count = 0;
};

struct Snapshot
{
    // /proc/self/status, MB: VmRSS and its three kinds.
    double rss = 0, anon = 0, file = 0, shmem = 0;
    // The child processes' (the browser engine's) proportional set, MB.
    double childrenPss = 0;
    int windows = 0;
    // With detail only.
    QMap<QString, Mapped> mappings; // by what backs them
    QMap<QString, Mapped> anonymousRanges; // anonymous mappings by address
    double heapInUse = 0, heapFree = 0, heapMapped = 0; // malloc, MB
    QMap<QString, int> objects; // living QObjects by class name
    QMap<QString, int> windowKinds; // top-level windows by class and state
};

// Counting QObjects needs a hook in place before the first one is made:
// call this first in main when detail is wanted. False when the Qt library's
// hook table is not the one expected (the counts are then left out).
bool countObjects();

Snapshot take(bool detail);
// The process ids of the living descendants of this process.
QList<int> descendants();
// "client 352 MB resident (anon 200, file 140, shmem 12) | ..."
QString headline(const Snapshot &snapshot);
// What changed from `before` to `after`, biggest first, one line each; at
// most `limit` lines per kind.
QStringList changes(const Snapshot &before, const Snapshot &after, int limit = 12);
// The windows that have a native window: class, size, shown or hidden, the
// window they are inside, whether their scene graph is up.
QStringList windowList();
// The child processes: what they are, their proportional set.
QStringList childList();

} // namespace LobbyMemory
