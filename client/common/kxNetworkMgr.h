#pragma once

#include <QHostInfo>
#include <QObject>
#include <QString>

#include <QNetworkConfiguration>

class QNetworkConfigurationManager;
class QThread;
class kxNetworkMonitorTask;

// Tells the client whether it can reach the internet. Qt's bearer
// management (its generic plugin polls the links, or NetworkManager tells
// it) suggests a change; the monitor confirms it by resolving the probe host
// on a thread of its own and announces only a confirmed change through
// networkStateChanged. There are no timers of its own.
//
// Threads: the monitor and its configuration manager live on the GUI
// thread; only the look-up runs on the monitor thread, reached by queued
// signals. The destructor stops that thread and waits for a running look-up.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
class kxNetworkMgr : public QObject
{
    Q_OBJECT
public:
    explicit kxNetworkMgr(QObject *parent = nullptr);
    ~kxNetworkMgr() override;

    void setProbeHost(QString host);
    QString probeHost() const { return m_probeHost; }
    // Resolves that host; an empty one means the probe host, or the default
    // probe host when there is none either.
    void checkNetworkState(QString host);
    bool isOnline() const { return m_online; }
    // A build setting (TOVREL_PROBE_HOST).
    static QString defaultProbeHost();
    // The school's API host as the probe host: the host of `interfaceDomain`
    // (the discovered API address), else of the configured school address
    // ([region] domain of config/interface.ini), else the default probe host.
    static QString schoolProbeHost(const QString &interfaceDomain = QString());

signals:
    void doTaskSignal(QString host);
    void outputLogging(QString text);
    void networkStateChanged(bool online);

public slots:
    void OnonlineStateChanged_Slot(bool online);
    void OnConfigurationRemoved_Slot(QNetworkConfiguration configuration);
    void OnConfigurationAdded_Slot(QNetworkConfiguration configuration);
    void OnConfigurationChanged_Slot(QNetworkConfiguration configuration);
    void OnTaskResult_Slot(QHostInfo info);
    // Resolves the probe host, storing the default one first when none is set.
    void checkNetworkRealState();
    // The school's API address is known: it becomes the probe host
    // (schoolProbeHost); while offline it is resolved at once.
    void setSchoolDomain(QString interfaceDomain);

private:
    QNetworkConfigurationManager *m_configManager = nullptr;
    kxNetworkMonitorTask *m_task = nullptr;
    QThread *m_thread = nullptr;
    QString m_probeHost;
    // A working network is assumed until a look-up fails.
    bool m_online = true;
};
QT_WARNING_POP
