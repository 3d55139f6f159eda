// The memory report: the machine's figures from /proc/meminfo, the process's
// from /proc/self/status and getrusage. Figures of the report that Linux has
// no counterpart for (the kernel pool quotas, the virtual address space
// available) print 0.
#include "VdApi.h"

#include <QDebug>
#include <QFile>
#include <QHash>

#include <sys/resource.h>

namespace {

// "Name:   1234 kB" lines as bytes, by name.
QHash<QByteArray, quint64> readKbTable(const char *path, bool *ok)
{
    QHash<QByteArray, quint64> table;
    QFile file(QString::fromLatin1(path));
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return table;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> fields = line.mid(colon + 1).simplified().split(' ');
        bool number = false;
        const quint64 value = fields.value(0).toULongLong(&number);
        if (!number)
            continue;
        const bool kb = fields.value(1) == "kB";
        table.insert(line.left(colon), kb ? value * 1024 : value);
    }
    return table;
}

} // namespace

void vdPrintMemoryInfo()
{
    bool machineOk = false;
    bool processOk = false;
    const QHash<QByteArray, quint64> mem = readKbTable("/proc/meminfo", &machineOk);
    const QHash<QByteArray, quint64> status = readKbTable("/proc/self/status", &processOk);
    struct rusage usage = {};
    if (!machineOk || !processOk || getrusage(RUSAGE_SELF, &usage) != 0 || mem.value("MemTotal") == 0) {
        qDebug() << "get memoryinfo faild";
        return;
    }
    const quint64 totalPhys = mem.value("MemTotal");
    const quint64 availPhys = mem.value("MemAvailable", mem.value("MemFree"));
    const quint64 load = 100 - (availPhys * 100) / totalPhys;
    // The commit limit plays the part of the page file.
    const quint64 totalPageFile = mem.value("CommitLimit");
    const quint64 committed = mem.value("Committed_AS");
    const quint64 availPageFile = totalPageFile > committed ? totalPageFile - committed : 0;
    const quint64 availVirtual = 0;
    const quint64 totalVirtual = 0;
    qDebug() << "mem:";
    qDebug() << load << availPageFile << availPhys << availVirtual << totalPageFile << totalPhys
             << totalVirtual;
    const quint64 pageFaults = quint64(usage.ru_minflt) + quint64(usage.ru_majflt);
    qDebug() << pageFaults << status.value("VmData") << status.value("VmHWM") << quint64(0) << quint64(0)
             << quint64(0) << quint64(0) << status.value("VmRSS");
}
