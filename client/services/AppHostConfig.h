#pragma once

#include <QString>

// What the host-data reply said, copied out whole.
struct AppHostConfig
{
    // Stands only until the host data is set.
    static const char *const DefaultDeviceConfig;

    QString baseConfig; // the whole reply text
    QString deviceConfig = QString::fromLatin1(DefaultDeviceConfig);
    QString interfaceDomain;
    QString staticHost;
    QString dnsServers; // joined with ","
    bool autoLogin = false;
};
