/*
 * Decides whether the client needs an update and prepares a separate updater to carry it out. A
 * server answer enters through onGetClientVersionInfo, is merged with the local config/update.json
 * into one set of members and may end in the update tip. StartUpdater copies the updater out of
 * the program folder and emits the package data from those members for the owner to launch it.
 * CheckUpdater comes before any of this: it detects a running updater, clears leftovers and may
 * start a recovery.
 */
#include "lobby/CUpdateManager.h"

#include "ProcessScan.h"
#include "common/ClientLog.h"
#include "common/CommonAPI.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLockFile>
#include <QMetaMethod>
#include <QStandardPaths>

namespace {

QString programDir()
{
    return QDir(QCoreApplication::applicationDirPath()).absolutePath();
}

// One part of a version text as a base-10 number; no number counts as 0.
long long versionPart(const QStringList &parts, int index)
{
    if (index >= parts.size())
        return 0;
    bool ok = false;
    // Text such as "3b", or a number too large for the type, fails as a whole and gives 0.
    const long long value = parts.at(index).toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

CUpdateManager::CUpdateManager(QObject *parent)
    : QObject(parent)
{
}

// CopyTempUpdater deletes this folder with all its contents before each copy, so nothing lasting
// may be kept here.
QString CUpdateManager::tempUpdaterDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/updaterTemp");
}

QStringList CUpdateManager::tempUpdaterFiles()
{
    // The updater links Qt and the system's libraries only (its own code and
    // the GUI library's shared part are linked in statically).
    return { QStringLiteral("updater") };
}

QStringList CUpdateManager::tempUpdaterFolders()
{
    // config/ for the updater's analytics hosts, fonts/ for its font rule;
    // the Qt plug-in folders exist only where a build brings its own Qt.
    return { QStringLiteral("imageformats"), QStringLiteral("platforms"), QStringLiteral("qml"),
             QStringLiteral("config"), QStringLiteral("fonts") };
}

// A hidden sibling of the program folder: /opt/client gives /opt/.client.stage.
QString CUpdateManager::stageDir()
{
    const QFileInfo info(QDir::cleanPath(programDir()));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".stage");
}

void CUpdateManager::GetProcessIDByExeName(const std::string &exePath,
                                           std::map<pid_t, std::wstring> &processes)
{
    winapi::GetProcessIDByExeName(exePath, processes);
}

QString CUpdateManager::GetAppVersion()
{
    return GetClientVersion();
}

QString CUpdateManager::updateType() const
{
    if (!m_forceUpdate)
        return QStringLiteral("unforce");
    return m_incForceUpdate ? QStringLiteral("force_increase") : QStringLiteral("force_all");
}

// Reads the lock's owner without taking the lock. The system may have reused the process id after
// the updater ended, so the process must also run the temporary copy's executable.
bool CUpdateManager::tempUpdaterRunning() const
{
    const QString dir = tempUpdaterDir();
    QLockFile lock(dir + QStringLiteral("/updater.lock"));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    const std::string exe = winapi::ProcessExePath(static_cast<pid_t>(pid));
    const QString wanted = QFileInfo(dir + QStringLiteral("/updater")).canonicalFilePath();
    return !exe.empty() && !wanted.isEmpty() && QString::fromStdString(exe) == wanted;
}

// Searches by the updater's full path in the program folder, not the temporary copy's. One that
// does not end is only logged, and the loop goes on.
void CUpdateManager::endProgramFolderUpdaters()
{
    const std::string exe = QFile::encodeName(programDir() + QStringLiteral("/updater")).toStdString();
    std::map<pid_t, std::wstring> processes;
    GetProcessIDByExeName(exe, processes);
    for (const auto &entry : processes) {
        LOG_INFO("[CLIENT]  GetProcessIDByExeName  sPath:%s pid:%d",
                 QString::fromStdWString(entry.second).toUtf8().constData(), static_cast<int>(entry.first));
        LOG_INFO("[CLIENT]  GetProcessIDByExeName  TerminateProcess");
        if (!winapi::EndProcessOfExe(entry.first, exe))
            LOG_ERROR("[CLIENT] updater %d did not end", static_cast<int>(entry.first));
    }
}

// False tells the caller to quit: a temporary updater is at work or a recovery was handed on. The
// running check must come first, because the later steps end processes and delete folders an
// updater may be using.
bool CUpdateManager::CheckUpdater()
{
    const QString localPath = programDir();
    const QString updaterPath = tempUpdaterDir();
    LOG_INFO("[CLIENT]  CheckUpdater  strLocalPath:%s\n updaterPath:%s", localPath.toUtf8().constData(),
             updaterPath.toUtf8().constData());
    // The temporary updater releases its lock only right before it starts
    // the client again, so a client started earlier than that quits here.
    if (tempUpdaterRunning()) {
        LOG_INFO("[CLIENT] updater.exe is running ,quit and wait");
        return false;
    }
    endProgramFolderUpdaters();
    // No updater runs now: a stage folder is a killed run's leftover.
    const QString stage = stageDir();
    // isDir follows links, so the second test is needed to keep removeDir away from a link to a
    // folder.
    if (QFileInfo(stage).isDir() && !QFileInfo(stage).isSymLink()) {
        LOG_INFO("[CLIENT] removing the leftover stage folder %s", stage.toUtf8().constData());
        CommonFunc::removeDir(stage);
    }
    // A backup folder calls for a recovery run; if that cannot be started, the client carries on.
    if (QFileInfo::exists(localPath + QStringLiteral("/backup"))) {
        if (StartUpdater(QStringLiteral("onlyRecover")))
            return false;
    }
    return true;
}

// True means the copy was made and something is connected to the signal, not that the updater
// runs. m_updaterStarted is set before the copying and taken back on either failure.
bool CUpdateManager::StartUpdater(const QString &type)
{
    LOG_INFO("[CLIENT] start update app");
    m_updaterStarted = true;
    if (!CopyTempUpdater()) {
        LOG_ERROR("[CLIENT] CopyTempUpdater error");
        m_updaterStarted = false;
        return false;
    }
    // A recovery run gets no package data, even if an earlier server answer filled the members.
    const bool recover = type == QLatin1String("onlyRecover");
    const QString url = recover ? QString() : packageUrl();
    const QString md5 = recover ? QString() : packageMd5();
    const QString signature = recover ? QString() : packageSignature();
    const bool handedOn
        = isSignalConnected(QMetaMethod::fromSignal(&CUpdateManager::signalStartBackgroundUpdate));
    if (!handedOn)
        m_updaterStarted = false;
    // The owner quits also when the start fails; the logs of this run are
    // then uploaded at exit like any other.
    emit signalStartBackgroundUpdate(url, md5, type, signature, IsFullPackage());
    LOG_INFO("[CLIENT] start update app end");
    return handedOn;
}

// Removes the old folder first so that no file of an earlier copy survives among the new ones.
// Must not run while a temporary updater is working there.
bool CUpdateManager::CopyTempUpdater()
{
    LOG_INFO("[CLIENT]  CopyTempUpdater begin");
    const QString target = tempUpdaterDir();
    if (QFileInfo::exists(target))
        CommonFunc::removeDir(target);
    if (!QDir().mkpath(target)) {
        LOG_ERROR("[CLIENT] CopyTempUpdater mkdir error");
        return false;
    }
    const QString source = programDir();
    for (const QString &name : tempUpdaterFiles()) {
        const QString from = source + QLatin1Char('/') + name;
        if (!CommonFunc::copyFileToPath(from, target + QLatin1Char('/') + name, true)) {
            LOG_ERROR("[CLIENT] copyFileToPath error,sourcePath:%s", from.toUtf8().constData());
            return false;
        }
    }
    for (const QString &name : tempUpdaterFolders()) {
        const QString from = source + QLatin1Char('/') + name;
        // A folder the program lacks is passed over, whereas a listed file that cannot be copied
        // fails the whole copy.
        if (!QFileInfo(from).isDir())
            continue;
        if (!CommonFunc::copyDirectoryFiles(from, target + QLatin1Char('/') + name, true)) {
            LOG_ERROR("[CLIENT] copyDirectoryFiles error,sourcePath:%s", from.toUtf8().constData());
            return false;
        }
    }
    LOG_INFO("[CLIENT] CopyTempUpdater end");
    return true;
}

// Merges one JSON text into the members. A key that is absent or of another type leaves its member
// as it was, so a second text can override just what it names. Unreadable text or an array gives
// false and changes nothing.
bool CUpdateManager::parseClientResult(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        // Qt's documents hold objects and arrays only: a bare null is read
        // here as the object without keys that it stands for.
        return json.trimmed() == "null";
    if (!document.isObject())
        return document.isNull();
    const QJsonObject o = document.object();
    auto readText = [&o](const char *key, std::string &member) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isString())
            member = v.toString().toStdString();
    };
    auto readBool = [&o](const char *key, bool &member) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isBool())
            member = v.toBool();
    };
    readText("version", m_version);
    readText("downloadUrl", m_packageUrl);
    readText("md5", m_packageMd5);
    readText("signature", m_packageSignature);
    readBool("forceUpdate", m_forceUpdate);
    readBool("popUps", m_popUps);
    const QJsonValue whatsNew = o.value(QLatin1String("whatsNew"));
    if (whatsNew.isString())
        m_whatsNew = whatsNew.toString();
    // Remembered before incForceUpdate can set m_forceUpdate itself. With forceUpdate false and
    // incForceUpdate true, both flags become true but forceBefore stays false, so the inc values
    // still replace the package data and updateType gives "force_increase".
    const bool forceBefore = m_forceUpdate;
    const QJsonValue incForce = o.value(QLatin1String("incForceUpdate"));
    if (incForce.isBool() && !m_forceUpdate) {
        m_forceUpdate = incForce.toBool();
        m_incForceUpdate = incForce.toBool();
    }
    if (!forceBefore) {
        readText("incDownloadUrl", m_packageUrl);
        readText("incMd5", m_packageMd5);
        readText("incSignature", m_packageSignature);
    }
    return true;
}

void CUpdateManager::onGetClientVersionInfo(int code, QString result)
{
    if (code != 0) {
        LOG_INFO("[CLIENT] onGetClientVersionInfo code(%d) != 0 , do not show update tip view", code);
        return;
    }
    if (!parseClientResult(result.toUtf8())) {
        LOG_INFO("[CLIENT] parseClientResult failed , do not show update tip view");
        return;
    }
    // Read after the server's answer, so what this file sets replaces the server's values. The
    // result can be ignored because a file that does not parse changes no member.
    QFile local(programDir() + QStringLiteral("/config/update.json"));
    if (local.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QByteArray text = local.readAll();
        parseClientResult(text);
        LOG_INFO("[CLIENT] the local update info:%s", text.constData());
    }
    const QString appVersion = GetAppVersion();
    // Any difference in the text counts, even a lower number: 1.2.0 from the server against an
    // installed 1.3.0 sets m_needUpdate.
    m_needUpdate = version() != appVersion;
    LOG_INFO("[CLIENT] the local version info,\nappVersion:%s,\nonlineVersion:%s,\nupdate Indeed:%d",
             appVersion.toUtf8().constData(), m_version.c_str(), m_needUpdate ? 1 : 0);
    if (!m_needUpdate) {
        const QString package = CommonFunc::getUpdatePackagePath(IsFullPackage());
        if (!package.isEmpty() && QFileInfo::exists(package))
            QFile::remove(package);
        LOG_INFO("[CLIENT] client did not need update!");
        return;
    }
    if (!m_popUps)
        return;
    const QString kind = updateType();
    // The updater installs only a package it can fetch, check and verify.
    if (m_packageUrl.empty() || m_packageMd5.empty() || m_packageSignature.empty()) {
        LOG_WARN("[CLIENT] the %s package lacks its%s%s%s, do not show update tip view",
                 kind.toUtf8().constData(), m_packageUrl.empty() ? " url" : "",
                 m_packageMd5.empty() ? " md5" : "", m_packageSignature.empty() ? " signature" : "");
        return;
    }
    // Stamped only when the tip is about to be shown; answers stopped above leave the earlier time
    // in place.
    CorvaleAppBase *app = CorvaleAppBase::instance();
    if (app)
        app->setLastUpdateTipTime(QDateTime::currentSecsSinceEpoch());
    LOG_INFO("[CLIENT]  client need update,show update tip view! onlineVerison:%s", m_version.c_str());
    emit signalShowUpdateTip(version(), m_whatsNew, kind);
}

bool CUpdateManager::IsNeedUpdate(const QString &remote, const QString &local)
{
    const QStringList remoteParts = remote.split(QLatin1Char('.'));
    const QStringList localParts = local.split(QLatin1Char('.'));
    // Parts the local text lacks count as 0.
    for (int i = 0; i < remoteParts.size(); ++i) {
        // Extra local parts are not looked at: remote 1.2 against local 1.2.7 ends as equal and
        // gives false.
        const long long r = versionPart(remoteParts, i);
        const long long l = versionPart(localParts, i);
        if (l < r) {
            LOG_INFO("[CLIENT] remote version is new");
            return true;
        }
        if (r < l) {
            LOG_INFO("[CLIENT] local version is new");
            return false;
        }
    }
    LOG_INFO("[CLIENT] local version is equal to remote version");
    return false;
}

// True only when the file's md5 equals the given text exactly, letter case included. A package
// that differs is deleted; with an empty md5 nothing can be checked and the file stays.
bool CUpdateManager::CheckLocalPackage(const QString &md5)
{
    const QString package = CommonFunc::getUpdatePackagePath(IsFullPackage());
    if (md5.isEmpty() || package.isEmpty() || !QFileInfo::exists(package))
        return false;
    if (CommonFunc::getFileMd5(package) == md5)
        return true;
    QFile::remove(package);
    return false;
}
