/*
 * Builds one multi-line text from Qt's system data and the client's own machine queries, and
 * writes it to the log as a single info record.
 */
#include "common/CSystemInfoCollector.h"

#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"

#include <QSysInfo>

QString CSystemInfoCollector::description()
{
    // The toUtf8 temporaries live until the whole expression ends, so their pointers stay valid
    // while asprintf reads them.
    return QString::asprintf(
        "[CLIENT] collectSysInfo: \nOS:%s \nCpuArchitecture:%s \nkernelType:%s \nkernelVersion:%s "
        "\nproductType:%s \t\t\nproductVersion:%s \nprettyProductName:%s \nDiskInfo:%s "
        "\nMemoryInfo:%s",
        GetOsVersionName().toUtf8().constData(), QSysInfo::currentCpuArchitecture().toUtf8().constData(),
        QSysInfo::kernelType().toUtf8().constData(), QSysInfo::kernelVersion().toUtf8().constData(),
        QSysInfo::productType().toUtf8().constData(), QSysInfo::productVersion().toUtf8().constData(),
        QSysInfo::prettyProductName().toUtf8().constData(), GetDiskInfo().toUtf8().constData(),
        GetRamUsage().toUtf8().constData());
}

void CSystemInfoCollector::collectSysInfo()
{
    // The text is passed as a ready QString, so a percent sign in a value is not read as a format.
    if (ClientLog::isEnabled(ClientLog::Info))
        LOG_INFO(description());
}
