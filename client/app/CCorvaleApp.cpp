/*
 * Carries the student client from construction to exit. The constructor builds the services and
 * the network monitor, start() sends the init request through the worker, and the answer enters
 * onInitTask(), where the update check decides between quitting and building the lobby. After the
 * event loop, finish() settles the probes and the logs. The update functions turn a package
 * description into the updater's command line, launch it and ask the event loop to end. The update
 * manager and the lobby window exist only from the init answer on, so code that can run earlier
 * tests them for null.
 */
#include "app/CCorvaleApp.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "DownloadManager/DownloadManager.h"

#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "common/CLogWarpper.h"
#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"
#include "common/CommonFunc.h"
#include "common/CrashHandler.h"
#include "common/KXSystemTrayIcon.h"
#include "common/kxNetworkMgr.h"
#include "lobby/CCourvaleMainWindow.h"
#include "lobby/CUpdateManager.h"
#include "server/AsyncTask.h"
#include "services/ZorvanDataCenter.h"
#include "services/analytics/KXActionRecordClientCrash.h"
#include "services/analytics/KXActionRecordManager.h"

#include "ModulePath.h"
#include "PrivateProfile.h"
#include "SystemParameters.h"
#include "UpdateSignature.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <unistd.h>

namespace {
const char *const kAppIcon = ":/Res/OldUi/MainWindow/app.ico";
const char *const kSplashImage = ":/Res/OldUi/MainWindow/welcome.png";
// The same text runClient() sets as the application name; the updater receives it as -exe.
const char *const kClientProgram = "TovrelStudent";
// The update type that needs no download: updaterArguments() leaves out url, sum and signature for
// it.
const char *const kOnlyRecover = "onlyRecover";
} // namespace

// The order matters: LoadTranlateFiles() reads the user type from the data center, and the door
// keeper takes the worker's address, so both objects are created before those calls.
CCorvaleApp::CCorvaleApp(int &argc, char **argv)
    : CorvaleAppBase(argc, argv)
    , m_probePool(new QThreadPool)
{
    // signalInitTask carries a UserType, and a queued connection can only copy argument types that
    // are registered by name.
    qRegisterMetaType<UserType>("UserType");
    // One thread for each of the two probes of startDectetNetwork(), so a slow ping of one host
    // does not hold up the other.
    m_probePool->setMaxThreadCount(2);
    QGuiApplication::setQuitOnLastWindowClosed(true);
    setWindowIcon(QIcon(QString::fromLatin1(kAppIcon)));
    m_dataCenter = QSharedPointer<ZorvanDataCenter>::create(1);
    m_asyncTask = QSharedPointer<AsyncTask>::create();
    // The download manager is first used here, on the GUI thread; the door
    // keeper sends its classroom requests to the worker.
    DownloadManager::instance();
    ClassroomDoorKeeper::GetInstance()->setWorker(m_asyncTask.data());
    LoadTranlateFiles();
    init();
}

CCorvaleApp::~CCorvaleApp()
{
    // Raised here as well as in finish(), because a second instance leaves runClient() without
    // ever calling finish().
    m_shuttingDown.store(true);
    // The lobby lives as long as the process; it goes at the very end, while
    // the application and the services its controllers use still exist.
    delete m_mainWindow;
    // The tray icon is a child of the application and outlives this body; its handler tests this
    // pointer.
    m_mainWindow = nullptr;
    // A probe still pinging ends within the ping's own deadline.
    m_probePool.reset();
    m_splash.reset();
    // The door keeper holds a bare pointer, so it is withdrawn before this object lets go of the
    // worker.
    ClassroomDoorKeeper::GetInstance()->setWorker(nullptr);
    m_asyncTask.reset();
    m_dataCenter.reset();
}

CCorvaleApp *CCorvaleApp::instance()
{
    // Null also when the running application object is of another class, not only when there is
    // none.
    return qobject_cast<CCorvaleApp *>(QCoreApplication::instance());
}

void CCorvaleApp::init()
{
    m_networkMgr = new kxNetworkMgr(this);
    // Without a notification area (a bare X server, some desktops) there is
    // no icon to show and no balloon to give.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon = new KXSystemTrayIcon(this);
        m_trayIcon->setIcon(QIcon(QString::fromLatin1(kAppIcon)));
        m_trayIcon->setToolTip(QStringLiteral("Tovrel"));
    }
    // Connected before the first check below, so that a state reported during that check is not
    // lost.
    connect(m_networkMgr, &kxNetworkMgr::networkStateChanged, this, &CCorvaleApp::onlineStateChanged);
    connect(m_networkMgr, &kxNetworkMgr::outputLogging, this, &CCorvaleApp::onOutputLogging);
    // The school's host is what the client must reach; the discovered API
    // host replaces the configured one at the init answer.
    const QString probeHost = kxNetworkMgr::schoolProbeHost();
    m_networkMgr->setProbeHost(probeHost);
    m_networkMgr->checkNetworkState(probeHost);
}

// With path "/usr/bin" and programDir "/opt/app" the result is
// "/usr/bin:/opt/app/lightning/bin/32bit:/opt/app/runtime". The program's folders come last, so a
// program of the same name in an earlier folder is found first.
QString CCorvaleApp::pathWithRuntimeFolders(const QString &path, const QString &programDir)
{
    const QString folders = QStringLiteral("%1/lightning/bin/32bit:%1/runtime").arg(programDir);
    // An empty PATH gets no leading separator: an empty entry would make the
    // current folder searchable.
    if (path.isEmpty())
        return folders;
    return path + QLatin1Char(':') + folders;
}

void CCorvaleApp::start()
{
    m_splash.reset(new QSplashScreen(QPixmap(QString::fromLatin1(kSplashImage))));
    if (m_splash)
        m_splash->show();

    const QString programDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    const QString path = pathWithRuntimeFolders(QString::fromUtf8(qgetenv("PATH")), programDir);
    // Changes the environment of this process; child processes started later, the updater among
    // them, inherit it. Each call of start() would append the folders again.
    qputenv("PATH", path.toUtf8());

    logWarpper()->setRole(1);
    logWarpper()->startLog();
    m_systemInfoCollector.collectSysInfo();

    if (!winapi::SetDragFullWindows(false))
        LOG_INFO("[CLIENT] drag full windows left to the window manager");
    GetScreenResolution();

    // Both directions are connected before the emit, otherwise the request or its answer would go
    // unheard. The start-up continues in onInitTask().
    connect(this, &CCorvaleApp::signalInitTask, m_asyncTask.data(), &AsyncTask::InitTask);
    connect(m_asyncTask.data(), &AsyncTask::responseInitTask, this, &CCorvaleApp::onInitTask);
    emit signalInitTask(UserType_Student, GetUserAgent(), GetDeviceInfo());
}

// Meant for one answer per run, since m_mainWindow is assigned without regard to an earlier
// window. The host data is passed on first, then the update check runs, and only a client that may
// stay builds its lobby.
void CCorvaleApp::onInitTask(QString baseConfig, QString deviceConfig, QString interfaceDomain,
                             QString staticHost, bool autoLogin)
{
    Q_UNUSED(deviceConfig)
    Q_UNUSED(staticHost)
    Q_UNUSED(autoLogin)
    LOG_INFO("[CLIENT] init apphost info,\nhost:%s", baseConfig.toUtf8().constData());
    if (m_networkMgr)
        m_networkMgr->setSchoolDomain(interfaceDomain);
    // The worker stored the host data: the crash handler's report sender can
    // now name the API host.
    logWarpper()->prepareCrashCourier();

    m_updateManager.reset(new CUpdateManager);
    // Wired before the check, so that a signal raised inside CheckUpdater() already has its
    // receiver.
    connectUpdateManager(m_updateManager.data());
    if (!m_updateManager->CheckUpdater()) {
        // An updater is at work (or was just started to restore): no lobby.
        LOG_INFO("[CLIENT] the update check says quit");
        // This only ends the event loop: finish() still runs afterwards, and m_mainWindow stays
        // null, which the destructor's delete accepts.
        QCoreApplication::quit();
        return;
    }

    CConfigManager::GetInstance()->IsFirstLogin();
    m_mainWindow = new CCourvaleMainWindow;
    connect(m_mainWindow, &CCourvaleMainWindow::signalUserId, this, &CCorvaleApp::setUserId);
    // The manager is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted manager.
    connect(m_mainWindow, &CCourvaleMainWindow::signalUpdateAccepted, m_updateManager.data(),
            [this] { m_updateManager->StartUpdater(QStringLiteral("all")); });
    // Called after the two connections above, so a user id emitted during Init() reaches
    // setUserId().
    m_mainWindow->Init();
    connectTray();
    connect(m_updateManager.data(), &CUpdateManager::signalShowUpdateTip, m_mainWindow,
            &CCourvaleMainWindow::signalShowUpdateTip);

    // The notes a crashed run left become its crash events. Not earlier: the
    // analytics pipeline takes its server from the host data when it is
    // first used, so it must not start before the init answer.
    const int crashes = RecordCrashNotes();
    if (crashes > 0)
        LOG_INFO("[CLIENT] recorded %d crash note(s) of an earlier run", crashes);
    DoStartAppActionRecord();
    // Without a widget to wait for, finish() closes the splash at once; the object itself stays
    // until the destructor.
    if (m_splash)
        m_splash->finish(nullptr);
    startDectetNetwork();
}

void CCorvaleApp::connectTray()
{
    // There is nothing to connect on a desktop without a notification area, where init() created
    // no icon.
    if (!m_trayIcon || !m_trayIcon->trayIcon())
        return;
    connect(m_trayIcon->trayIcon(), &QSystemTrayIcon::activated, m_trayIcon,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A minimized window still counts as visible, so it passes this test and is
                // restored below; a hidden lobby is not brought up by the tray.
                if (reason != QSystemTrayIcon::DoubleClick || !m_mainWindow || !m_mainWindow->isVisible())
                    return;
                // A minimized lobby comes back maximized, whatever its size was before.
                if (m_mainWindow->windowState() & Qt::WindowMinimized)
                    m_mainWindow->showMaximized();
                m_mainWindow->requestActivate();
            });
}

void CCorvaleApp::finish()
{
    // Set before the wait: a probe still queued then returns at its first check, and one in the
    // middle of its ping drops the result.
    m_shuttingDown.store(true);
    // Waits at most ten seconds. Running out of time is only logged here; the pool's own
    // destructor later waits for whatever is left.
    if (!m_probePool->waitForDone(10000))
        LOG_WARN("[CLIENT] network probes still running at exit");
    // The updater ends this process's companions and may replace the files:
    // no upload then.
    if (m_updateManager && m_updateManager->IsUpdaterStarted()) {
        LOG_INFO("[CLIENT] the updater was started, no log upload");
        return;
    }
    runLogUpload();
}

void CCorvaleApp::runLogUpload()
{
    logWarpper()->uploadLogs();
}

void CCorvaleApp::recordCrash(QString reportName, QString appName, QString userId)
{
    KXActionRecordClientCrash record;
    record.userId = userId;
    record.crash_guid = reportName;
    record.crash_app_name = appName;
    // At the init answer, not inside the crashing process: the event goes out
    // through the queue like any other.
    KXActionRecordManager::instance()->addRecord(&record);
}

QSharedPointer<ZorvanDataCenter> CCorvaleApp::dataCenter()
{
    return m_dataCenter;
}

// A borrowed pointer: the application keeps ownership and drops the worker in its destructor, so
// callers must not delete it or keep it longer.
AsyncTask *CCorvaleApp::asyncTask() const
{
    return m_asyncTask.data();
}

void CCorvaleApp::setUserId(const QString &id)
{
    m_userId = id;
    logWarpper()->setUserId(id);
}

// The config folder depends on the application name, so the path is right only after runClient()
// has set that name.
QString CCorvaleApp::updaterProgram()
{
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                                    + QStringLiteral("/updaterTemp/updater"));
}

// Each argument is one "-key=value" entry of a list, so values with spaces need no quoting. The
// type "all" gives twelve entries, "onlyRecover" the last nine.
QStringList CCorvaleApp::updaterArguments(const QString &url, const QString &sum, const QString &type,
                                          bool fullPackage, const QString &signature) const
{
    // Without a data center a default host config stands in, so -host and -dns are still passed.
    const AppHostConfig hosts = m_dataCenter ? m_dataCenter->GetAppHostConfig() : AppHostConfig();
    QStringList arguments;
    if (type != QLatin1String(kOnlyRecover)) {
        arguments << QStringLiteral("-url=%1").arg(url);
        arguments << QStringLiteral("-sum=%1").arg(sum);
        arguments << QStringLiteral("-sig=%1").arg(signature);
    }
    arguments << QStringLiteral("-path=%1").arg(CommonFunc::getUpdatePackagePath(fullPackage))
              << QStringLiteral("-dir=%1").arg(QDir(QCoreApplication::applicationDirPath()).absolutePath())
              << QStringLiteral("-exe=%1").arg(QLatin1String(kClientProgram))
              << QStringLiteral("-type=%1").arg(type) << QStringLiteral("-ua=%1").arg(GetUserAgent())
              << QStringLiteral("-xdev=%1").arg(GetDeviceInfo())
              << QStringLiteral("-host=%1").arg(hosts.interfaceDomain)
              << QStringLiteral("-dns=%1").arg(hosts.dnsServers)
              << QStringLiteral("-pid=%1").arg(QCoreApplication::applicationPid());
    return arguments;
}

void CCorvaleApp::connectUpdateManager(CUpdateManager *manager)
{
    if (m_asyncTask)
        connect(m_asyncTask.data(), &AsyncTask::responseGetClientVersionInfo, manager,
                &CUpdateManager::onGetClientVersionInfo);
    connect(manager, &CUpdateManager::signalStartBackgroundUpdate, this,
            [this, manager](const QString &url, const QString &md5, const QString &type,
                            const QString &signature, bool fullPackage) {
                // Uses the package kind the signal carries, because the manager wired here need
                // not be m_updateManager. A failed start is reported back to the manager, but the
                // quit requested inside the call stands.
                if (!runBackgroundUpdate(url, md5, type, signature, fullPackage))
                    manager->updaterStartFailed();
            });
}

bool CCorvaleApp::runBackgroundUpdate(const QString &url, const QString &sum, const QString &type,
                                      const QString &signature)
{
    return runBackgroundUpdate(url, sum, type, signature,
                               m_updateManager && m_updateManager->IsFullPackage());
}

bool CCorvaleApp::runBackgroundUpdate(const QString &url, const QString &sum, const QString &type,
                                      const QString &signature, bool fullPackage)
{
    LOG_INFO("[CLIENT] start run updater in background mode");
    const QStringList arguments = updaterArguments(url, sum, type, fullPackage, signature);
    const bool started
        = QProcess::startDetached(updaterProgram(), arguments, QCoreApplication::applicationDirPath());
    if (!started)
        LOG_ERROR("[CLIENT] run updater failed");
    // Requested whether or not the updater started. The loop ends only once control returns to it,
    // so the caller still gets the result.
    QCoreApplication::quit();
    return started;
}

bool CCorvaleApp::runLocalUpdate()
{
    const bool fullPackage = m_updateManager && m_updateManager->IsFullPackage();
    const QString signature = m_updateManager ? m_updateManager->packageSignature() : QString();
    // The path comes from the same function as the updater's -path argument, so both ways of
    // installing name the same file for a given package kind.
    return openUpdatePackage(CommonFunc::getUpdatePackagePath(fullPackage), signature);
}

bool CCorvaleApp::openUpdatePackage(const QString &package, const QString &signature)
{
    if (package.isEmpty() || !QFileInfo(package).isFile())
        return false;
    // The package runs as the user once opened: only what the updater itself
    // would install goes to the handler.
    int error = 0;
    // The errno values are chosen here, not read from a failed call, so that formatSystemError()
    // can supply a reason: EACCES for a refused signature, ENOEXEC when the desktop did not open
    // the file. A refused package does not reach the handler.
    if (!UpdateSignature::verifyFile(package, signature.toLatin1()))
        error = EACCES;
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(package).absoluteFilePath())))
        error = ENOEXEC;
    if (error == 0)
        return true;
    LOG_INFO("[CLIENT] runLocalUpdate faild, errCode:%d  reason:%s", error,
             CommonFunc::formatSystemError(error).toUtf8().constData());
    return false;
}

void CCorvaleApp::LoadTranlateFiles()
{
    // The fallback 1 is the same value the constructor gives the data center.
    CGlobalLanguage::installTranslation(m_dataCenter ? m_dataCenter->GetUserType() : 1);
}

int CCorvaleApp::readAnsVendor(int defaultVendor)
{
    // The caller's default goes along as the fallback for a missing entry, so its choice stands
    // unless the file names a vendor.
    return winapi::GetPrivateProfileInt("ANS", "vendor", defaultVendor, winapi::GetInterfaceIniPath());
}

int CCorvaleApp::readAnsTwiring()
{
    return winapi::GetPrivateProfileInt("ANS", "Twiring", 0, winapi::GetInterfaceIniPath());
}

// The setting is a fraction, which the integer call cannot return, so it is read as text; the
// fallback text "0.0" converts to 0.
float CCorvaleApp::readAnsElevoc()
{
    return ansFloat(
        winapi::GetPrivateProfileString("ANS", "Elevoc", "0.0", winapi::GetInterfaceIniPath(), 260));
}

float CCorvaleApp::ansFloat(const std::string &text)
{
    // The user's locale must not turn "0.5" into 0: the C locale reads it.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    // The end position is not requested, so text without a number and a real "0" give the same
    // result.
    const double value = strtod_l(text.c_str(), nullptr, cLocale);
    return static_cast<float>(value);
}

void CCorvaleApp::onlineStateChanged(bool isOnline)
{
    LOG_INFO("[CLIENT] online changed: %d", isOnline ? 1 : 0);
    // Without a tray icon the change is only logged.
    if (!m_trayIcon)
        return;
    CGlobalLanguage *language = globalLanguage();
    const QString title = language->GetTranslationStr(QStringLiteral("IDS_PRODUCT"));
    const QString message = language->GetTranslationStr(isOnline ? QStringLiteral("IDS_NET_ONLINE")
                                                                 : QStringLiteral("IDS_NET_OUTLINE"));
    m_trayIcon->showMessage(message, title, QSystemTrayIcon::Information, 10000);
}

void CCorvaleApp::onOutputLogging(QString text)
{
    // The text is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    LOG_INFO("%s", text.toUtf8().constData());
}
