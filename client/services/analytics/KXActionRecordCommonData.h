#pragma once

#include <QObject>
#include <QString>

// The twelve device and client facts that stand at the top level of every
// analytics event. Each property name is the event's JSON key; the ones with
// "$" are not C++ identifiers, so their members carry the name without it.
// Owned by one event and filled once by the event's constructor, on the
// thread that builds the event. The screen is read on the GUI thread only:
// readScreenFacts at start keeps what fill hands out on every thread.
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
    // The resolution is the one readScreenFacts kept; on the GUI thread a
    // first fill reads it, on any other thread it stays empty until then.
    void fill();

    // Reads the primary screen's size once, on the GUI thread of a GUI
    // application (elsewhere it does nothing); the application base calls it
    // at start. Any thread may call fill afterwards.
    static void readScreenFacts();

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
