#include "services/analytics/KXActionRecordCommonData.h"

#include "common/ClientSystemInfo.h"
#include "common/CommonAPI.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

KXActionRecordCommonData::KXActionRecordCommonData(QObject *parent)
    : QObject(parent)
{
}

void KXActionRecordCommonData::fill()
{
    cpu = GetProcessorName();
    memory = GetMemorySize();
    device_id = GetDeviceId();
    resolution = GetScreenResolution();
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
