/*
 * Resolves one host per request with a blocking look-up and emits the answer; a process-wide flag
 * turns overlapping requests away.
 */
#include "common/kxNetworkMonitorTask.h"

std::atomic<bool> kxNetworkMonitorTask::s_lookupRunning { false };
std::atomic<kxNetworkMonitorTask::LookupFunction> kxNetworkMonitorTask::s_lookup { nullptr };

kxNetworkMonitorTask::kxNetworkMonitorTask(QObject *parent)
    : QObject(parent)
{
}

void kxNetworkMonitorTask::setLookupFunction(LookupFunction lookup)
{
    s_lookup.store(lookup);
}

void kxNetworkMonitorTask::doTask(QString host)
{
    // exchange tests and sets the flag in one step, so two threads cannot both pass.
    if (s_lookupRunning.exchange(true))
        return;
    const LookupFunction lookup = s_lookup.load();
    const QHostInfo info = lookup ? lookup(host) : QHostInfo::fromName(host);
    s_lookupRunning.store(false);
    emit taskResult(info);
}
