/*
 * Runs the log of one program run and hands its files to faultcourier. startLog reads the [log]
 * settings, opens the kit's appender and stores the device id, from which runName later builds the
 * report name. The sender's arguments come from courierArguments in both uses: prepareCrashCourier
 * registers them ahead of a crash, while uploadLogs starts the program at once. Both need the API
 * host from the data center, so host data that arrives after startLog calls for another
 * prepareCrashCourier.
 */
#include "common/CLogWarpper.h"

#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"
#include "common/CorvaleAppBase.h"
#include "common/CrashHandler.h"
#include "services/ZorvanDataCenter.h"

#include "ModulePath.h"
#include "PrivateProfile.h"
#include "XLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

// The key pair's public half with which log files are encrypted when [log]
// crypt is on: 128 lower-case hexadecimal digits, set by the build
// (-DTOVREL_LOG_PUBLIC_KEY=...). Empty: no key is built in.
#ifndef TOVREL_LOG_PUBLIC_KEY
#define TOVREL_LOG_PUBLIC_KEY ""
#endif

namespace {
// Empty while no application object exists; logPrefix then yields "__Student" for a student.
QString appStartTime()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->startTime() : QString();
}
} // namespace

// A role outside 0 to 3 leaves m_role empty here, since no earlier text exists to keep.
CLogWarpper::CLogWarpper(int role)
{
    setRole(role);
}

void CLogWarpper::setRole(int role)
{
    switch (role) {
    case 0:
        m_role = QStringLiteral("Teacher");
        break;
    case 1:
        m_role = QStringLiteral("Student");
        break;
    case 2:
        m_role = QStringLiteral("Support");
        break;
    case 3:
        m_role = QStringLiteral("Record");
        break;
    default:
        break;
    }
}

void CLogWarpper::setUserId(const QString &userId)
{
    // The first comparison is with "unlogined", so passing that text before a sign-in writes
    // nothing.
    if (userId == m_userId)
        return;
    m_userId = userId;
    LOG_INFO("[CLIENT] current user id:%s", userId.toUtf8().constData());
}

QString CLogWarpper::logDirectory()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/logs");
}

QString CLogWarpper::logPrefix() const
{
    return QStringLiteral("%1__%2").arg(appStartTime(), m_role);
}

void CLogWarpper::startLog()
{
    const QString dir = logDirectory();
    const std::string ini = winapi::GetInterfaceIniPath();
    // The third argument is the value used when the key is missing: level 2 (info), no console, no
    // encryption.
    const int level = winapi::GetPrivateProfileInt("log", "level", 2, ini);
    const int console = winapi::GetPrivateProfileInt("log", "console", 0, ini);
    const int crypt = winapi::GetPrivateProfileInt("log", "crypt", 0, ini);

    // Level and console are set before the appender opens, so the start record below is already
    // subject to them.
    xlog::setConsoleLogOpen(console != 0);
    xlog::setLevel(level);
    xlog::setHeaderSelection(xlog::HeaderAll);
    xlog::setCompressAndEncrypt(crypt != 0);
    // An appender that is open already is kept by the kit.
    xlog::appenderOpen(dir.toStdString(), logPrefix().toStdString(), TOVREL_LOG_PUBLIC_KEY);

    const QString deviceId = GetDeviceId();
    LOG_INFO("[CLIENT] start xInfo:%s, logPath:%s, loglevel:%d, logconsole:%d", deviceId.toUtf8().constData(),
             dir.toUtf8().constData(), level, console);
    // Must come before prepareCrashCourier: runName reads m_xInfo, and with it still empty the
    // report name would begin with "_" instead of the device id.
    m_xInfo = deviceId;
    prepareCrashCourier();
}

// The command is a snapshot of role, host and DNS servers at this moment. A later setRole does not
// reach the strings built here until this method runs again.
void CLogWarpper::prepareCrashCourier() const
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    const AppHostConfig hosts = center ? center->GetAppHostConfig() : AppHostConfig();
    // Without an API host the next run's sender takes the report.
    if (hosts.interfaceDomain.isEmpty()) {
        CrashHandlerSetCourier({}, QString());
        return;
    }
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList command = courierArguments(hosts.interfaceDomain, hosts.dnsServers);
    // The crash handler takes one list, so the program path becomes its first element; uploadLogs
    // passes the path separately.
    command.prepend(appDir + QStringLiteral("/faultcourier"));
    CrashHandlerSetCourier(command, appDir);
}

void CLogWarpper::stopLog()
{
    // Written before the close, because the kit drops records once the appender is closed.
    LOG_INFO("[CLIENT] close the log file,stop log");
    xlog::appenderClose();
}

QString CLogWarpper::runName() const
{
    QString id = m_xInfo;
    // A "/" in the id would act as a directory separator in the file name. For example, "ab+c/d="
    // becomes "ab-c_d="; the padding stays.
    id.replace(QLatin1Char('+'), QLatin1Char('-')).replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("%1_%2_%3").arg(id, appStartTime(), m_role);
}

QStringList CLogWarpper::courierArguments(const QString &host, const QString &dnsServers) const
{
    return { QStringLiteral("-role=Tovrel%1").arg(m_role), QStringLiteral("-host=%1").arg(host),
             QStringLiteral("-ua=%1").arg(GetUserAgent()), QStringLiteral("-xdev=%1").arg(GetDeviceInfo()),
             QStringLiteral("-name=%1").arg(runName()),    QStringLiteral("-dns=%1").arg(dnsServers) };
}

// The log is closed before the checks, so it stays closed even when no sender is started; logging
// again needs another startLog.
void CLogWarpper::uploadLogs()
{
    stopLog();
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    if (!center)
        return;
    const AppHostConfig hosts = center->GetAppHostConfig();
    // No start-up answer: the logs stay on disk for the next run.
    if (hosts.interfaceDomain.isEmpty())
        return;
    const QString appDir = QCoreApplication::applicationDirPath();
    // The sender is started detached, so it can go on after this process ends.
    const QString program = QDir::toNativeSeparators(appDir + QStringLiteral("/faultcourier"));
    // Each value is one element of the list: spaces and ";" stay inside it.
    QProcess::startDetached(program, courierArguments(hosts.interfaceDomain, hosts.dnsServers), appDir);
}
