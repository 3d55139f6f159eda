// The start-up records and the network probes of the application object.
#include "app/CCorvaleApp.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/SystemHelper.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordInstall.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordPing.h"
#include "services/analytics/KXActionRecordStartApp.h"

#include <QThreadPool>
#include <QUrl>

// The public host pinged as a yardstick of the user's connection. The
// default names no real host: a deployment sets a well-known one.
#ifndef TOVREL_PING_REFERENCE_HOST
#define TOVREL_PING_REFERENCE_HOST "www.reference.invalid"
#endif

QString CCorvaleApp::referenceHost()
{
    return QStringLiteral(TOVREL_PING_REFERENCE_HOST);
}

QString CCorvaleApp::productDomain()
{
    return AsyncTask::mainDomain();
}

QString CCorvaleApp::apiHostOf(const QString &interfaceDomain)
{
    // Only the host name can be pinged: "host:port/path" would fail and be
    // reported as a measured 0.
    const QString host = QUrl(interfaceDomain).host();
    return host.isEmpty() ? productDomain() : host;
}

int CCorvaleApp::pingDelayOf(const QString &averageText)
{
    QString number = averageText;
    number.remove(QStringLiteral("ms"));
    bool ok = false;
    // Linux's ping gives fractions of a millisecond ("0.046"): whole
    // milliseconds, as the Windows summary has them.
    const double value = number.trimmed().toDouble(&ok);
    return ok && value >= 0 && value < 1e9 ? static_cast<int>(value) : 0;
}

void CCorvaleApp::DoStartAppActionRecord()
{
    KXActionRecordManager *manager = KXActionRecordManager::instance();
    connect(
        manager, &KXActionRecordManager::signalLoggerRecordAction, manager,
        [](QString action) { LOG_INFO("%s", action.toUtf8().constData()); }, Qt::DirectConnection);

    KXActionRecordStartApp start;
    manager->addRecord(&start);
    CConfigManager *config = CConfigManager::GetInstance();
    if (config->IsFirstLogin()) {
        KXActionRecordInstall install;
        install.success = true;
        manager->addRecord(&install);
        config->SetFirstLogin(false);
    }
}

void CCorvaleApp::startDectetNetwork()
{
    LOG_INFO("[CLIENT] startDectetNetwork");
    const QString domain = m_dataCenter ? m_dataCenter->GetAppHostConfig().interfaceDomain : QString();
    const QString apiHost = apiHostOf(domain);
    const QString reference = referenceHost();
    m_probePool->start([this, reference] { probe(reference, 0); });
    m_probePool->start([this, apiHost] { probe(apiHost, 1); });
}

void CCorvaleApp::probe(const QString &host, int index)
{
    // On the probe pool. After finish() nothing is recorded or logged any
    // more: the log is closing and the run's analytics are written.
    if (m_shuttingDown.load())
        return;
    LOG_INFO("[CLIENT] startDectetNetwork ping host:%s", host.toUtf8().constData());
    int loss = 0;
    std::wstring average = L"--";
    {
        CSystemHelper helper;
        helper.PingHost(host.toStdString(), loss, average);
    }
    if (m_shuttingDown.load())
        return;
    KXActionRecordPing record;
    record.ping_delay = pingDelayOf(QString::fromStdWString(average));
    record.ping_loss = static_cast<float>(loss) / 100.0f;
    record.url = host;
    record.url_type = index;
    KXActionRecordManager::instance()->addRecord(&record);
    LOG_INFO("[CLIENT] startDectetNetwork ping host:%s delay:%d, loss:%f", host.toUtf8().constData(),
             record.ping_delay, static_cast<double>(record.ping_loss));
}
