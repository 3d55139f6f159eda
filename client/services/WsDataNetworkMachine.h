#pragma once

#include "services/WsDataBase.h"

// The machine report ("netMachine"): processor use from the RTC engine's
// statistics, physical memory, and the network quality ratings.
class WsDataNetworkMachine : public WsDataBase
{
    Q_OBJECT
    Q_PROPERTY(double cpuA MEMBER cpuA)
    Q_PROPERTY(double cpuT MEMBER cpuT)
    Q_PROPERTY(double RAML MEMBER RAML)
    Q_PROPERTY(double RAMT MEMBER RAMT)
    Q_PROPERTY(int tx MEMBER tx)
    Q_PROPERTY(int rx MEMBER rx)
public:
    explicit WsDataNetworkMachine(int id);

    // Reads the system's memory text "RAM: <used>/<total> GB": RAMT = total,
    // RAML = total - used (GB). A text without "/" or without two numbers
    // changes nothing and returns false.
    bool setRamUsage(const QString &ramText);

    double cpuA = 0.0;
    double cpuT = 0.0;
    double RAML = 0.0;
    double RAMT = 0.0;
    int tx = 0;
    int rx = 0;
};
