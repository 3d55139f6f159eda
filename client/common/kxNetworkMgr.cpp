/*
 * Tracks whether the network really works by probing a host on a worker thread. Reports from
 * QNetworkConfigurationManager mostly just trigger a probe; only an offline report changes
 * m_online directly. A probe leaves through doTaskSignal to the task in its thread, and the result
 * comes back queued to OnTaskResult_Slot, which updates m_online and emits networkStateChanged
 * when the state differs.
 */
#include "common/kxNetworkMgr.h"

#include "common/kxNetworkMonitorTask.h"

#include "ModulePath.h"
#include "PrivateProfile.h"

#include <QNetworkConfigurationManager>
#include <QThread>
#include <QUrl>

#ifndef TOVREL_PROBE_HOST
#define TOVREL_PROBE_HOST ""
#endif

// Qt's bearer management is deprecated in 5.15 but still what follows the
// links here; its uses stay inside this block.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

kxNetworkMgr::kxNetworkMgr(QObject *parent)
    : QObject(parent)
{
    // A queued connection can carry QHostInfo between threads only once the type is registered.
    qRegisterMetaType<QHostInfo>("QHostInfo");
    m_configManager = new QNetworkConfigurationManager(this);
    connect(m_configManager, &QNetworkConfigurationManager::onlineStateChanged, this,
            &kxNetworkMgr::OnonlineStateChanged_Slot);
    connect(m_configManager, &QNetworkConfigurationManager::configurationAdded, this,
            &kxNetworkMgr::OnConfigurationAdded_Slot);
    connect(m_configManager, &QNetworkConfigurationManager::configurationRemoved, this,
            &kxNetworkMgr::OnConfigurationRemoved_Slot);
    connect(m_configManager, &QNetworkConfigurationManager::configurationChanged, this,
            &kxNetworkMgr::OnConfigurationChanged_Slot);

    // Created without a parent, since Qt refuses to move an object with a parent to another
    // thread; the destructor therefore deletes it by hand.
    m_task = new kxNetworkMonitorTask;
    m_thread = new QThread;
    m_task->moveToThread(m_thread);
    connect(m_task, &kxNetworkMonitorTask::taskResult, this, &kxNetworkMgr::OnTaskResult_Slot,
            Qt::QueuedConnection);
    connect(this, &kxNetworkMgr::doTaskSignal, m_task, &kxNetworkMonitorTask::doTask, Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
}

kxNetworkMgr::~kxNetworkMgr()
{
    // The order matters: quit ends the event loop once a running probe has returned, and wait
    // blocks until then, because a QThread must not be destroyed while it runs.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    // The thread has ended, so its task can go from here.
    delete m_task;
    delete m_configManager;
}

QString kxNetworkMgr::defaultProbeHost()
{
    return QStringLiteral(TOVREL_PROBE_HOST);
}

QString kxNetworkMgr::schoolProbeHost(const QString &interfaceDomain)
{
    // A bare host name without a scheme parses as a path, so host() is empty and the next source
    // is tried: the argument, then the interface ini file, then the default.
    QString host = QUrl(interfaceDomain).host();
    if (host.isEmpty()) {
        const QString configured = QString::fromStdString(
            winapi::GetPrivateProfileString("region", "domain", "", winapi::GetInterfaceIniPath()));
        host = QUrl(configured).host();
    }
    return host.isEmpty() ? defaultProbeHost() : host;
}

void kxNetworkMgr::setSchoolDomain(QString interfaceDomain)
{
    m_probeHost = schoolProbeHost(interfaceDomain);
    // While online, the new host is only stored and serves from the next probe on.
    if (!m_online)
        checkNetworkRealState();
}

void kxNetworkMgr::setProbeHost(QString host)
{
    m_probeHost = host;
}

void kxNetworkMgr::checkNetworkState(QString host)
{
    // A host given here serves this one probe and does not replace m_probeHost.
    if (host.isEmpty())
        host = m_probeHost.isEmpty() ? defaultProbeHost() : m_probeHost;
    emit doTaskSignal(host);
}

void kxNetworkMgr::checkNetworkRealState()
{
    if (m_probeHost.isEmpty())
        m_probeHost = defaultProbeHost();
    emit doTaskSignal(m_probeHost);
}

void kxNetworkMgr::OnonlineStateChanged_Slot(bool online)
{
    // An online report is not taken as proof; the state changes only when the probe succeeds.
    if (online) {
        checkNetworkRealState();
        return;
    }
    if (m_online) {
        emit networkStateChanged(false);
        m_online = false;
        emit outputLogging(QStringLiteral("the network is not normal"));
    }
}

void kxNetworkMgr::OnConfigurationAdded_Slot(QNetworkConfiguration configuration)
{
    Q_UNUSED(configuration)
    emit outputLogging(QStringLiteral("OnConfigurationAdded_Slot"));
    if (!m_online)
        checkNetworkRealState();
}

void kxNetworkMgr::OnConfigurationRemoved_Slot(QNetworkConfiguration configuration)
{
    Q_UNUSED(configuration)
    emit outputLogging(QStringLiteral("OnConfigurationRemoved_Slot"));
    if (m_online)
        checkNetworkRealState();
}

void kxNetworkMgr::OnConfigurationChanged_Slot(QNetworkConfiguration configuration)
{
    if (configuration.type() == QNetworkConfiguration::Invalid) {
        emit outputLogging(QStringLiteral("OnConfigurationChanged_Slot, the conf is invalid"));
        return;
    }
    const int state = static_cast<int>(configuration.state());
    // Compares whole values, not bits, because in Qt the Active value includes the Defined bit. A
    // probe starts only if the new state could contradict m_online.
    if (state == QNetworkConfiguration::Defined && m_online)
        checkNetworkRealState();
    else if (state == QNetworkConfiguration::Active && !m_online)
        checkNetworkRealState();
    emit outputLogging(QStringLiteral("OnConfigurationChanged_Slot,the state is %1").arg(state));
}

void kxNetworkMgr::OnTaskResult_Slot(QHostInfo info)
{
    if (info.error() != QHostInfo::NoError) {
        emit outputLogging(QStringLiteral("the network is not normal"));
        if (m_online) {
            emit networkStateChanged(false);
            m_online = false;
        }
        return;
    }
    emit outputLogging(QStringLiteral("the network is normal"));
    if (!m_online) {
        // Emitted before m_online changes, so a directly connected receiver that calls back in
        // still meets the old state. Repeated equal results are only logged.
        emit networkStateChanged(true);
        m_online = true;
    }
}

#include "moc_kxNetworkMgr.cpp"

QT_WARNING_POP
