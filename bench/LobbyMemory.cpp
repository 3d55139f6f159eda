/*
 * Reads the process's memory figures out of /proc, malloc and Qt, and turns two such readings into
 * lines of text that tell what grew or shrank. take() fills a Snapshot: a few totals each time,
 * and with detail also maps keyed by mapping group, address range, class name and window kind.
 * changes() compares those maps key by key through biggestChanges(), so a key must read the same
 * in both snapshots, which is why run-specific numbers are folded out of names. The object counts
 * rest on shared state: countObjects() puts two callbacks into Qt's hook table, they keep
 * g_objects up to date under g_objectsLock, and readObjects() walks that set later.
 */
#include "LobbyMemory.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlContext>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <malloc.h>
#include <unistd.h>

// Qt's table of hooks for tools that follow its objects: a public symbol of
// QtCore. The order of its slots has stayed the same since Qt 5.4:
// version of the table, its size, the Qt version, then the callbacks for a
// QObject made and one destroyed.
extern quintptr qtHookData[];

namespace LobbyMemory {
namespace {
enum HookSlot { HookTableSize = 1, HookQtVersion = 2, HookAddObject = 3, HookRemoveObject = 4 };
using ObjectHook = void (*)(QObject *);

// QObjects are made and destroyed on every thread.
QMutex g_objectsLock;
// Null until countObjects() has succeeded; readObjects() takes null as "not counted" and leaves
// the map empty. The set is not deleted afterwards, since the hooks stay installed and use it
// without a check.
QSet<QObject *> *g_objects = nullptr;
// Whatever sat in the two slots before, so that another tool's hooks still get their calls.
ObjectHook g_nextAdd = nullptr, g_nextRemove = nullptr;

// Runs from QObject's own constructor, before the derived constructors, so the real class can't be
// read yet. The bare pointer is kept and the class is looked up when a snapshot is taken.
void objectAdded(QObject *object)
{
    {
        // The inner block gives the lock back before the next hook runs. The mutex is not
        // recursive: a next hook that made a QObject would come back here and wait for itself.
        QMutexLocker lock(&g_objectsLock);
        g_objects->insert(object);
    }
    if (g_nextAdd)
        g_nextAdd(object);
}

void objectRemoved(QObject *object)
{
    {
        QMutexLocker lock(&g_objectsLock);
        // Objects older than the hooks are not in the set; removing an unknown pointer does
        // nothing.
        g_objects->remove(object);
    }
    if (g_nextRemove)
        g_nextRemove(object);
}

double megabytes(qint64 kilobytes)
{
    return double(kilobytes) / 1024;
}

// The kB of a "<name>: <kB> kB" line whose name is `nameLength` long.
qint64 lineKilobytes(const QByteArray &line, int nameLength)
{
    // Skips the name and its colon, then the padding. "Rss:      12 kB" with a length of 3 leaves
    // "12 kB", and so 12. Text that is no number gives 0.
    return line.mid(nameLength + 1).trimmed().split(' ').value(0).toLongLong();
}

// "<name>: <kB> kB" of a /proc file, in kB; 0 when missing.
qint64 procKilobytes(const QByteArray &text, const QByteArray &name)
{
    // The colon belongs to the match: without it "Pss" would also fit a line such as "Pss_Anon:".
    // The first match wins.
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith(name + ':'))
            return lineKilobytes(line, name.size());
    }
    return 0;
}

// A file that can't be opened, such as that of a process that has just ended, reads as empty,
// which the parsers here turn into 0 or skip.
QByteArray readProc(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A process's proportional set, MB.
double pssMegabytes(int pid)
{
    // The proportional set splits each shared page among the processes that map it, so take() can
    // add up the children without counting their common pages several times over.
    return megabytes(procKilobytes(readProc(QStringLiteral("/proc/%1/smaps_rollup").arg(pid)), "Pss"));
}

// What backs a mapping, with the numbers that differ from run to run
// folded: the SysV segments (the X server's shared images) and the
// browser engine's shared memory files each make one group.
QString mappingGroup(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("[anonymous]");
    if (path.startsWith(QLatin1String("/SYSV")))
        return QStringLiteral("[SysV shared memory]");
    // Any run of six or more letters or digits becomes "*", words included: "/memfd:pool-4f2a9c
    // (deleted)" turns into "/memfd:pool-* (*)". The prefixes survive because their parts are
    // shorter than six.
    static const QRegularExpression numbers(QStringLiteral("[0-9A-Za-z]{6,}"));
    if (path.startsWith(QLatin1String("/memfd:")) || path.startsWith(QLatin1String("/dev/shm/")))
        return QString(path).replace(numbers, QStringLiteral("*"));
    return path;
}

// Walks smaps as a small state machine: a header line picks the group, and the range if the
// mapping has no path, and the field lines after it add to what was picked.
void readMappings(Snapshot *snapshot)
{
    const QByteArray smaps = readProc(QStringLiteral("/proc/self/smaps"));
    Mapped *group = nullptr;
    Mapped *range = nullptr;
    for (const QByteArray &line : smaps.split('\n')) {
        const int colon = line.indexOf(':');
        // A field has its colon before the first space ("Rss:   12 kB"). A header has a space
        // first, after the address range, and its first colon later, in the device number.
        const bool field = colon > 0 && line.indexOf(' ') > colon;
        if (!field && !line.isEmpty()) {
            // "start-end perms offset dev inode [path]"
            static const QRegularExpression header(
                QStringLiteral("^(\\S+)\\s+\\S+\\s+\\S+\\s+\\S+\\s+\\S+\\s*(.*)$"));
            const QRegularExpressionMatch match = header.match(QString::fromLocal8Bit(line));
            if (!match.hasMatch())
                continue;
            const QString path = match.captured(2);
            group = &snapshot->mappings[mappingGroup(path)];
            ++group->count;
            // Mappings with a name, "[heap]" and "[stack]" among them, get no range of their own.
            // The pointer must go back to null for them, or their fields would overwrite the
            // previous anonymous range.
            range = path.isEmpty() ? &snapshot->anonymousRanges[match.captured(1)] : nullptr;
            if (range)
                range->count = 1;
            continue;
        }
        if (!group)
            continue;
        if (line.startsWith("Rss:")) {
            // A group sums over its mappings, hence +=, while a range is a single mapping and
            // takes the value as it is.
            const qint64 kb = lineKilobytes(line, 3);
            group->rss += kb;
            if (range)
                range->rss = kb;
        } else if (line.startsWith("Anonymous:")) {
            const qint64 kb = lineKilobytes(line, 9);
            group->anonymous += kb;
            if (range)
                range->anonymous = kb;
        }
    }
}

// QML types made from files carry a serial number in their class name.
QString className(const QObject *object)
{
    // "Card_QMLTYPE_12" and "Card_QML_7" both become "Card_QML", so one type keeps one key across
    // snapshots.
    static const QRegularExpression serial(QStringLiteral("_QML(TYPE)?_[0-9]+$"));
    return QString::fromLatin1(object->metaObject()->className()).replace(serial, QStringLiteral("_QML"));
}

void readObjects(Snapshot *snapshot)
{
    // Held for the whole walk: an object being destroyed on another thread waits in
    // objectRemoved(), so its memory stays until the walk is over. Nothing in the loop may make or
    // destroy a QObject, as the hook would wait for this same lock.
    QMutexLocker lock(&g_objectsLock);
    if (!g_objects)
        return;
    for (QObject *object : qAsConst(*g_objects)) {
        QString name = className(object);
        // Contexts tell which QML file made them.
        if (auto *context = qobject_cast<QQmlContext *>(object))
            name += QLatin1Char(' ') + context->baseUrl().fileName();
        ++snapshot->objects[name];
    }
}

// The state is part of the key, such as "QQuickWindow shown, scene graph", so a window that gets
// hidden shows up in changes() as one kind losing a window and another gaining it.
void readWindows(Snapshot *snapshot)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        QString kind = className(window)
            + (window->isVisible() ? QStringLiteral(" shown") : QStringLiteral(" hidden"));
        if (!window->handle())
            kind += QStringLiteral(", no native window");
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isSceneGraphInitialized())
            kind += QStringLiteral(", scene graph");
        ++snapshot->windowKinds[kind];
    }
}

} // namespace

// Maps every process to its parent first, then climbs from each one towards the root; those that
// meet this process on the way are its descendants, at any depth.
QList<int> descendants()
{
    QMap<int, int> parents;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : pids) {
        bool number = false;
        const int pid = name.toInt(&number);
        if (!number)
            continue;
        const QByteArray line = readProc(QStringLiteral("/proc/%1/stat").arg(pid));
        // The process name stands in parentheses and may hold spaces or ")" itself, so the split
        // starts after the last ")". From "120 (my app) S 100 ..." it leaves "S 100 ...", with the
        // parent in field 1. An empty read gives a single field and is skipped.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields.at(1).toInt());
    }
    QList<int> mine;
    const int self = int(getpid());
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        // Starts at the parent, so this process is not in its own list. With self 100, 120 under
        // 100 and 130 under 120, the climb from 130 goes 120, 100 and stops. A parent missing from
        // the map gives 0, which ends the climb.
        for (int p = it.value(); p > 1; p = parents.value(p, 0)) {
            if (p == self) {
                mine << it.key();
                break;
            }
        }
    }
    return mine;
}

namespace {
QString signedMb(double value)
{
    // A negative number brings its own sign; only the plus has to be added.
    return QStringLiteral("%1%2").arg(value >= 0 ? "+" : "").arg(value, 0, 'f', 1);
}

// Compares two maps by the number `size` takes from a value, and keeps changes of at least `least`
// in either direction, biggest first by absolute amount: -1000 comes before +600.
template<typename Value, typename Size>
QList<QPair<QString, Size>> biggestChanges(const QMap<QString, Value> &before,
                                           const QMap<QString, Value> &after, Size (*size)(const Value &),
                                           Size least)
{
    QSet<QString> keys;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        keys << it.key();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        keys << it.key();
    QList<QPair<QString, Size>> list;
    for (const QString &key : qAsConst(keys)) {
        // A key missing on one side gives a default value, whose size is 0, so a new entry counts
        // as growth by its full size and a vanished one as an equal loss.
        const Size change = size(after.value(key)) - size(before.value(key));
        if (std::abs(change) >= least)
            list << qMakePair(key, change);
    }
    std::sort(list.begin(), list.end(),
              [](const auto &a, const auto &b) { return std::abs(a.second) > std::abs(b.second); });
    return list;
}

qint64 rssOf(const Mapped &mapped)
{
    return mapped.rss;
}

int countOf(const int &count)
{
    return count;
}

// "<kind> +N <name> (M <what>)" for each count that changed, biggest first.
QStringList countChanges(const QString &kind, const QString &what, const QMap<QString, int> &before,
                         const QMap<QString, int> &after, int limit)
{
    QStringList lines;
    // The least change of 1 drops the counts that stayed the same. A limit of -1 makes mid()
    // return the whole list.
    for (const auto &entry : biggestChanges<int, int>(before, after, &countOf, 1).mid(0, limit))
        lines << QStringLiteral("%1 %2%3 %4 (%5 %6)")
                     .arg(kind, entry.second > 0 ? "+" : "")
                     .arg(entry.second)
                     .arg(entry.first)
                     .arg(after.value(entry.first))
                     .arg(what);
    return lines;
}
} // namespace

QStringList windowList()
{
    QStringList lines;
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        if (!window->handle())
            continue;
        auto *quick = qobject_cast<QQuickWindow *>(window);
        lines << QStringLiteral("window %1 %2x%3 %4%5%6")
                     .arg(className(window))
                     .arg(window->width())
                     .arg(window->height())
                     .arg(window->isVisible() ? "shown" : "hidden")
                     .arg(window->parent() ? QStringLiteral(", inside ") + className(window->parent())
                                           : QString())
                     .arg(quick && quick->isSceneGraphInitialized() ? ", scene graph" : "");
    }
    // Sorted by text, so that two lists can be compared line by line whatever order Qt returns the
    // windows in.
    lines.sort();
    return lines;
}

QStringList childList()
{
    QStringList lines;
    for (int pid : descendants()) {
        // The browser engine's processes name their kind in "--type=".
        const QList<QByteArray> arguments = readProc(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
        // The program's file name without its folder; with "--type=renderer" among the arguments,
        // "/opt/app/engine" reads "engine renderer".
        QString kind = QString::fromLocal8Bit(arguments.value(0)).section(QLatin1Char('/'), -1);
        for (const QByteArray &argument : arguments) {
            if (argument.startsWith("--type="))
                kind += QLatin1Char(' ') + QString::fromLatin1(argument.mid(7));
        }
        lines << QStringLiteral("child process %1 %2 MB proportional")
                     .arg(kind)
                     .arg(pssMegabytes(pid), 0, 'f', 1);
    }
    lines.sort();
    return lines;
}

bool countObjects()
{
    // The slots are written only if the table reaches the last one used and the running Qt is the
    // very version this was built with.
    if (qtHookData[HookTableSize] <= HookRemoveObject || qtHookData[HookQtVersion] != quintptr(QT_VERSION))
        return false;
    // The set must exist before the hooks go in, because objectAdded() uses it at once. Call this
    // once only: a second call would save objectAdded() as its own next hook and recurse without
    // end.
    g_objects = new QSet<QObject *>;
    g_nextAdd = reinterpret_cast<ObjectHook>(qtHookData[HookAddObject]);
    g_nextRemove = reinterpret_cast<ObjectHook>(qtHookData[HookRemoveObject]);
    qtHookData[HookAddObject] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[HookRemoveObject] = reinterpret_cast<quintptr>(&objectRemoved);
    return true;
}

Snapshot take(bool detail)
{
    Snapshot snapshot;
    const QByteArray status = readProc(QStringLiteral("/proc/self/status"));
    snapshot.rss = megabytes(procKilobytes(status, "VmRSS"));
    snapshot.anon = megabytes(procKilobytes(status, "RssAnon"));
    snapshot.file = megabytes(procKilobytes(status, "RssFile"));
    snapshot.shmem = megabytes(procKilobytes(status, "RssShmem"));
    for (int pid : descendants())
        snapshot.childrenPss += pssMegabytes(pid);
    snapshot.windows = QGuiApplication::allWindows().size();
    // The totals above are cheap enough for frequent readings; the part below parses the full
    // smaps and visits each counted object.
    if (!detail)
        return snapshot;
    readMappings(&snapshot);
    // Read after readMappings(), so the heap figures include the maps this snapshot has filled by
    // then. mallinfo2 has size_t fields, which don't wrap at 2 GB as the int fields of mallinfo
    // do.
    const struct mallinfo2 heap = mallinfo2();
    snapshot.heapInUse = double(heap.uordblks) / (1 << 20);
    snapshot.heapFree = double(heap.fordblks) / (1 << 20);
    snapshot.heapMapped = double(heap.hblkhd) / (1 << 20);
    readObjects(&snapshot);
    readWindows(&snapshot);
    return snapshot;
}

QString headline(const Snapshot &s)
{
    return QStringLiteral("client %1 MB resident (anon %2, file %3, shmem %4) | its child processes %5 MB "
                          "proportional | %6 windows")
        .arg(s.rss, 0, 'f', 0)
        .arg(s.anon, 0, 'f', 0)
        .arg(s.file, 0, 'f', 0)
        .arg(s.shmem, 0, 'f', 0)
        .arg(s.childrenPss, 0, 'f', 0)
        .arg(s.windows);
}

// Both snapshots need detail: without it their maps are empty and the malloc line shows zeros.
QStringList changes(const Snapshot &before, const Snapshot &after, int limit)
{
    QStringList lines;
    lines << QStringLiteral(
                 "malloc: in use %1 -> %2 MB, free inside the heap %3 -> %4 MB, in own mappings %5 -> %6 MB")
                 .arg(before.heapInUse, 0, 'f', 1)
                 .arg(after.heapInUse, 0, 'f', 1)
                 .arg(before.heapFree, 0, 'f', 1)
                 .arg(after.heapFree, 0, 'f', 1)
                 .arg(before.heapMapped, 0, 'f', 1)
                 .arg(after.heapMapped, 0, 'f', 1);
    // Sizes are in kB here: groups that moved by less than half a megabyte are left out, and
    // ranges by less than one.
    const auto mapped = biggestChanges<Mapped, qint64>(before.mappings, after.mappings, &rssOf, 512);
    for (const auto &entry : mapped.mid(0, limit)) {
        const Mapped was = before.mappings.value(entry.first), now = after.mappings.value(entry.first);
        lines << QStringLiteral("mapped %1 MB resident (anon %2) | %3 | %4 -> %5 mappings")
                     .arg(signedMb(megabytes(entry.second)),
                          signedMb(megabytes(now.anonymous - was.anonymous)), entry.first)
                     .arg(was.count)
                     .arg(now.count);
    }
    // The key is the address range itself, so a mapping whose end moved counts as two: the old
    // range gone and the new one new.
    const auto ranges
        = biggestChanges<Mapped, qint64>(before.anonymousRanges, after.anonymousRanges, &rssOf, 1024);
    for (const auto &entry : ranges.mid(0, limit)) {
        const QStringList ends = entry.first.split(QLatin1Char('-'));
        // The bounds are hexadecimal: 7f0000000000-7f0000400000 spans 0x400000 bytes, printed as
        // 4.0 MB. This is the address space taken, which can be far more than the resident part.
        const double size
            = double(ends.value(1).toULongLong(nullptr, 16) - ends.value(0).toULongLong(nullptr, 16))
            / (1 << 20);
        lines << QStringLiteral("anonymous range %1 MB resident | %2 (%3 MB, %4)")
                     .arg(signedMb(megabytes(entry.second)), entry.first)
                     .arg(size, 0, 'f', 1)
                     .arg(before.anonymousRanges.contains(entry.first)
                              ? (after.anonymousRanges.contains(entry.first) ? "grew" : "gone")
                              : "new");
    }
    // Classes are many and their lines short, so they get three times the limit; the window kinds
    // below are listed in full.
    lines << countChanges(QStringLiteral("objects"), QStringLiteral("living"), before.objects, after.objects,
                          limit * 3);
    lines << countChanges(QStringLiteral("windows"), QStringLiteral("now"), before.windowKinds,
                          after.windowKinds, -1);
    return lines;
}

} // namespace LobbyMemory
