#pragma once

#include <QObject>
#include <QString>

// The twelve device and client facts that stand at the top level of every
// analytics event. Each property name is the event's JSON key; the ones with
// "$" are not C++ identifiers, so their members carry the name without it.
// Owned by one event and filled once by the event's constructor, on the
// thread that builds the event.
class KXActionRecordCommonData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString client MEMBER client)
    Q_PROPERTY(QString cpu MEMBER cpu)
    Q_PROPERTY(QString memory MEMBER memory)
    Q_PROPERTY(QString device_id MEMBER device_id)
    Q_PROPERTY(QString resolution MEMBER resolution)
    Q_PROPERTY(QString cpu_frequency MEMBER cpu_frequency)
    Q_PROPERTY(QString client_version MEMBER client_version)
    Q_PROPERTY(QString $os MEMBER os)
    Q_PROPERTY(QString $os_version MEMBER os_version)
    Q_PROPERTY(QString $os_name MEMBER os_name)
    Q_PROPERTY(QString $network_type MEMBER network_type)
    Q_PROPERTY(QString $carrier MEMBER carrier)
public:
    explicit KXActionRecordCommonData(QObject *parent = nullptr);

    // Reads the system information (cached per process, except the network
    // type, which follows the current route) and the data center's user kind.
    void fill();

    QString client;
    QString cpu;
    QString memory;
    QString device_id;
    QString resolution;
    QString cpu_frequency;
    QString client_version;
    QString os;
    QString os_version;
    QString os_name;
    QString network_type;
    QString carrier;
};
