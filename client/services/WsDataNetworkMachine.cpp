/*
 * Converts the system's memory text into total and free gigabytes. "RAM: 6.5/16 GB" gives RAMT 16
 * and RAML 9.5.
 */
#include "services/WsDataNetworkMachine.h"

#include <QStringList>

WsDataNetworkMachine::WsDataNetworkMachine(int recordId)
    : WsDataBase(recordId)
{
}

bool WsDataNetworkMachine::setRamUsage(const QString &ramText)
{
    QString text = ramText;
    text.remove(QStringLiteral("RAM: ")).remove(QStringLiteral(" GB"));
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return false;
    bool usedOk = false;
    bool totalOk = false;
    const double used = parts.at(0).trimmed().toDouble(&usedOk);
    const double total = parts.at(1).trimmed().toDouble(&totalOk);
    if (!usedOk || !totalOk)
        return false;
    // Assigned only after both numbers have parsed, so a bad text never leaves one field new and
    // the other old.
    RAMT = total;
    RAML = total - used;
    return true;
}
