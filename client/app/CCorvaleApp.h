#pragma once

#include "KXHttpTypes.h"
#include "common/CSystemInfoCollector.h"
#include "common/CorvaleAppBase.h"

#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <atomic>

class AsyncTask;
class CCourvaleMainWindow;
class CUpdateManager;
class KXSystemTrayIcon;
class QSplashScreen;
class QThreadPool;
class ZorvanDataCenter;
class kxNetworkMgr;

// The student client's application object. It owns what lives for the whole
// process (data center, server-call worker, network monitor, tray icon,
// splash, the start-up probes) and drives the run: start() up to the init
// request, onInitTask() to the lobby window, finish() after the event loop.
// Every component reaches it as CorvaleAppBase::instance() or instance().
//
// Threads: GUI thread, except the two network probes, which run on the
// object's own pool (finish() stops and waits for them); recordCrash runs on
// the GUI thread too (RecordCrashNotes at the init answer).
class CCorvaleApp : public CorvaleAppBase
{
    Q_OBJECT
public:
    CCorvaleApp(int &argc, char **argv);
    ~CCorvaleApp() override;

    // The running application object, or null.
    static CCorvaleApp *instance();

    // The start sequence: splash, runtime folders on PATH, log, machine
    // description, the init request.
    void start();
    // After the event loop: stops the probes, then uploads the logs unless
    // the updater was started.
    void finish();

    void runLogUpload() override;
    // The crash event of a note left by a crashed run (RecordCrashNotes, at
    // the init answer), queued for upload.
    void recordCrash(QString reportName, QString appName, QString userId) override;
    QSharedPointer<ZorvanDataCenter> dataCenter() override;

    // Wires an update manager to this application: the worker's version
    // answer in, the updater's start out.
    void connectUpdateManager(CUpdateManager *manager);
    // Starts <AppConfigLocation>/updaterTemp/updater detached from the program
    // folder and quits the event loop; true when the updater started. The
    // package kind is the update manager's (the zip package without one).
    bool runBackgroundUpdate(const QString &url, const QString &sum, const QString &type,
                             const QString &signature = QString());
    bool runBackgroundUpdate(const QString &url, const QString &sum, const QString &type,
                             const QString &signature, bool fullPackage);
    // The updater's command line for runBackgroundUpdate, in its order.
    QStringList updaterArguments(const QString &url, const QString &sum, const QString &type,
                                 bool fullPackage, const QString &signature = QString()) const;
    static QString updaterProgram();
    // Opens the downloaded update package with the desktop's handler when it
    // verifies against the update manager's signature; true when it opened.
    bool runLocalUpdate();
    // The same for `package` and its Base64 `signature`: a missing file
    // answers false quietly, a refused or unopened one is logged.
    static bool openUpdatePackage(const QString &package, const QString &signature);

    void LoadTranlateFiles();

    // Overrides of the noise suppression in config/interface.ini [ANS].
    int readAnsVendor(int defaultVendor);
    int readAnsTwiring();
    float readAnsElevoc();
    // Leading number of a text in the C locale ("0.5x" is 0.5); 0 for none.
    static float ansFloat(const std::string &text);

    // The start-up records (the lobby exists) and the two network probes.
    void DoStartAppActionRecord();
    void startDectetNetwork();
    // The API host to ping: the host name of the interface domain; the
    // product domain when the domain names none.
    static QString apiHostOf(const QString &interfaceDomain);
    // Milliseconds of a ping summary's average text ("23ms", " 0.046ms",
    // "--"); whole milliseconds, 0 when there is no number.
    static int pingDelayOf(const QString &averageText);
    // The public host measured as a yardstick, and the product's own domain
    // (build settings).
    static QString referenceHost();
    static QString productDomain();
    // PATH with the program's two runtime folders appended.
    static QString pathWithRuntimeFolders(const QString &path, const QString &programDir);

    AsyncTask *asyncTask() const;
    CUpdateManager *updateManager() const { return m_updateManager.data(); }
    CCourvaleMainWindow *mainWindow() const { return m_mainWindow; }
    KXSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    kxNetworkMgr *networkMgr() const { return m_networkMgr; }
    QSplashScreen *splash() const { return m_splash.data(); }

    // The signed-in user's id text for the process ("unlogined" until the
    // first sign-in); the log object gets it too.
    void setUserId(const QString &id);
    QString userId() const { return m_userId; }

signals:
    void signalInitTask(UserType type, QString userAgent, QString deviceInfo);

public slots:
    void onlineStateChanged(bool isOnline);
    void onOutputLogging(QString text);
    void onInitTask(QString baseConfig, QString deviceConfig, QString interfaceDomain, QString staticHost,
                    bool autoLogin);

private:
    void init();
    void connectTray();
    void probe(const QString &host, int index);

    CSystemInfoCollector m_systemInfoCollector;
    CCourvaleMainWindow *m_mainWindow = nullptr; // lives to the destructor
    QSharedPointer<ZorvanDataCenter> m_dataCenter;
    QSharedPointer<AsyncTask> m_asyncTask;
    KXSystemTrayIcon *m_trayIcon = nullptr; // child of the application
    kxNetworkMgr *m_networkMgr = nullptr; // child of the application
    QScopedPointer<QSplashScreen> m_splash;
    // Created at the init answer; finish() asks it whether it started the updater.
    QScopedPointer<CUpdateManager> m_updateManager;
    QString m_userId = QStringLiteral("unlogined");
    // The start-up probes; finish() raises the flag and waits for the pool.
    QScopedPointer<QThreadPool> m_probePool;
    std::atomic<bool> m_shuttingDown { false };
};
