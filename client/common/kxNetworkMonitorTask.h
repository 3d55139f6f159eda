#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>

#include <atomic>

// The network monitor's look-up: lives on the monitor's thread and resolves
// one host per request. One look-up runs at a time in the whole process: a
// request that comes while another monitor's look-up runs is dropped
// without a result.
//
// Threads: doTask runs on the monitor thread; taskResult is queued back to
// the monitor on the GUI thread.
class kxNetworkMonitorTask : public QObject
{
    Q_OBJECT
public:
    using LookupFunction = QHostInfo (*)(const QString &host);

    explicit kxNetworkMonitorTask(QObject *parent = nullptr);

    // The one resolver of every task (QHostInfo::fromName: blocking, with
    // the system resolver's own time-outs). Null puts that back.
    static void setLookupFunction(LookupFunction lookup);

signals:
    void taskResult(QHostInfo info);

public slots:
    void doTask(QString host);

private:
    // Written by the threads of every monitor in the process.
    static std::atomic<bool> s_lookupRunning;
    static std::atomic<LookupFunction> s_lookup;
};
