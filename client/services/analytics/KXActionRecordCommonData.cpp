#include "services/analytics/KXActionRecordCommonData.h"

#include "common/ClientSystemInfo.h"
#include "common/CommonAPI.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include <QGuiApplication>
#include <QThread>

#include <mutex>

namespace {
// The screen facts as read on the GUI thread; guarded by `mutex`.
struct ScreenFacts
{
    std::mutex mutex;
    bool read = false;
    QString resolution;
};

ScreenFacts &screenFacts()
{
    static ScreenFacts facts;
    return facts;
}

bool onGuiThread()
{
    const QCoreApplication *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

QString cachedResolution()
{
    ScreenFacts &facts = screenFacts();
    {
        std::lock_guard<std::mutex> lock(facts.mutex);
        if (facts.read)
            return facts.resolution;
    }
    // Qt's screens belong to the GUI thread: other threads wait for the
    // read at start instead of reaching them.
    if (!onGuiThread())
        return QString();
    KXActionRecordCommonData::readScreenFacts();
    std::lock_guard<std::mutex> lock(facts.mutex);
    return facts.resolution;
}
} // namespace

void KXActionRecordCommonData::readScreenFacts()
{
    if (!onGuiThread())
        return;
    const QString resolution = GetScreenResolution();
    ScreenFacts &facts = screenFacts();
    std::lock_guard<std::mutex> lock(facts.mutex);
    if (facts.read)
        return;
    facts.resolution = resolution;
    facts.read = true;
}

KXActionRecordCommonData::KXActionRecordCommonData(QObject *parent)
    : QObject(parent)
{
}

void KXActionRecordCommonData::fill()
{
    cpu = GetProcessorName();
    memory = GetMemorySize();
    device_id = GetDeviceId();
    resolution = cachedResolution();
    cpu_frequency = GetCpuFrequency();
    client_version = GetClientVersion();
    os_version = GetOsVersionName();
    os_name = GetOsProductName();
    network_type = GetNetworkType();
    carrier = GetCarrier();
    os = QStringLiteral("windows");

    // Only the teacher kind (0) reports as teacher; student, support and
    // record kinds, and a program without a data center, report as student.
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    client = center && center->GetUserType() == 0 ? QStringLiteral("teacher") : QStringLiteral("student");
}
