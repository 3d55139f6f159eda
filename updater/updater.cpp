/*
 * Drives an update from a frameless QML window: the command line is parsed into members, the log
 * is opened, and init builds the window, clears an old stage, stops running programs and starts
 * the run. The run executes Install on the global thread pool, with m_running admitting one run at
 * a time and m_abort asking it to stop. The GUI thread and the run share the atomic progress value
 * and the mutex-guarded outcome. quitApp reports that outcome and ends the event loop, and the
 * destructor waits for the pool before it frees anything.
 */
#include "updater.h"

#include "BaseWindow/CFontConfig.h"
#include "ExternalImageProvider.h"
#include "FontInfo.h"
#include "HttpRecord.h"
#include "UpdaterHelpers.h"
#include "UpdaterLog.h"
#include "VdApi.h"
#include "VdToolTipManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSettings>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <curl/curl.h>

// The progress percentage that the window polls; written by the run's
// thread (download) and the GUI thread (extraction).
std::atomic<int> g_updaterProgress { 0 };

updater::updater(QWindow *parent)
    : QQuickView(parent)
    , m_arguments(QCoreApplication::arguments())
{
    if (parseArgs()) {
        startLog();
        init();
    }
}

// Takes the arguments from the caller instead of the process. With start false it only parses
// them: no log file, window or run follows.
updater::updater(const QStringList &arguments, bool start)
    : m_arguments(arguments)
{
    if (parseArgs() && start) {
        startLog();
        init();
    }
}

bool updater::parseArgs()
{
    ulog(QStringLiteral("updater::parseArgs begin"));
    qDebug() << "argv: " << m_arguments;
    if (m_arguments.isEmpty()) {
        ulog(QStringLiteral("ERROR:updater::parseArgs argv size less than 1"));
        return false;
    }
    struct Key
    {
        const char *prefix;
        QString *member;
    };
    QString pid;
    const Key keys[] = { { "-url=", &m_strURL },       { "-ua=", &m_userAgent }, { "-xdev=", &m_deviceInfo },
                         { "-path=", &m_strFileName }, { "-type=", &m_runType }, { "-dir=", &m_installDir },
                         { "-exe=", &m_programFile },  { "-sum=", &m_strMD5 },   { "-host=", &m_apiHost },
                         { "-dns=", &m_dnsServers },   { "-pid=", &pid },        { "-sig=", &m_signature } };
    // Index 0 is the program's own name. An argument fills at most one member, the text after the
    // prefix: "-dir=/opt/app" stores "/opt/app". Unknown arguments are ignored, and the last of
    // several with the same prefix wins.
    for (int i = 1; i < m_arguments.size(); ++i) {
        const QString &arg = m_arguments.at(i);
        ulog(QStringLiteral("updater::parseArgs argv size:%1").arg(arg.size()));
        for (const Key &key : keys) {
            const QLatin1String prefix(key.prefix);
            if (arg.startsWith(prefix)) {
                *key.member = arg.mid(prefix.size());
                break;
            }
        }
    }
    bool ok = false;
    const int value = pid.toInt(&ok);
    // A missing, non-numeric or negative pid becomes 0, so 0 stands for no known client process.
    m_clientPid = ok && value > 0 ? pid_t(value) : 0;
    // The program file is a bare name inside the install folder: anything
    // else could name a program elsewhere.
    if (m_programFile.contains(QLatin1Char('/')) || m_programFile.contains(QLatin1Char('\\'))
        || m_programFile == QLatin1String(".") || m_programFile == QLatin1String("..")) {
        ulog(QStringLiteral("updater::parseArgs exe is no bare name, ignored: ") + m_programFile);
        m_programFile.clear();
    }
    ulog(QStringLiteral("updater::parseArgs end"));
    m_ready = true;
    return true;
}

QString updater::analyticsBase() const
{
    // Build settings, overridden by the copied folder's config/interface.ini.
    QSettings ini(QCoreApplication::applicationDirPath() + QStringLiteral("/config/interface.ini"),
                  QSettings::IniFormat);
    // The build setting is used only when the key is absent; a key present with an empty value
    // still overrides it.
    const QString production
        = ini.value(QStringLiteral("updater/analytics_host"), QStringLiteral(TOVREL_UPDATER_ANALYTICS_HOST))
              .toString();
    const QString staging = ini.value(QStringLiteral("updater/analytics_staging_host"),
                                      QStringLiteral(TOVREL_UPDATER_ANALYTICS_STAGING_HOST))
                                .toString();
    // The match is case-sensitive and looks anywhere in the -host= value; an empty value selects
    // production.
    return m_apiHost.contains(QLatin1String("staging")) ? staging : production;
}

// The window's images are a bundle of their own; the view's bundle is
// registered by the program (and the tests) before the window is built.
static void registerUpdaterArt()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(updater_art);
        done = true;
    }
}

void updater::buildWindow()
{
    registerUpdaterArt();
    setResizeMode(QQuickView::SizeRootObjectToView);
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    setColor(Qt::transparent);
    // Done here, before init starts the run, because libcurl's global setup should not overlap
    // with other threads using the library.
    curl_global_init(CURL_GLOBAL_ALL);

    m_vdApi = new VdApi;
    m_toolTipManager = new VdToolTipManager;
    m_fontConfig = new CFontConfig(1.0);
    // Known to QML without a type name, with its list-property type.
    qmlRegisterAnonymousType<FontInfo>("VdGUI", 1);
    setTitle(QStringLiteral("KestrunUpdater"));
    m_imageProvider = new ExternalImageProvider;
    // The engine takes ownership of the provider, which is why the destructor does not delete it.
    engine()->addImageProvider(QStringLiteral("external"), m_imageProvider);
    // The context properties and the image provider must be in place before setSource, because the
    // QML resolves these names while it loads.
    QQmlContext *context = rootContext();
    context->setContextProperty(QStringLiteral("KestrunUpdater"), this);
    context->setContextProperty(QStringLiteral("ResourceUrl"), QStringLiteral("image://external/:Res/"));
    context->setContextProperty(QStringLiteral("VdApi"), m_vdApi);
    context->setContextProperty(QStringLiteral("ToolTipManager"), m_toolTipManager);
    context->setContextProperty(QStringLiteral("FontConfig"), m_fontConfig);
    setSource(QUrl(QStringLiteral("qrc:/qml/updater.qml")));
    connect(this, &updater::showView, this, &updater::onShowView);
    connect(this, &updater::intallFailed, this,
            [](int code) { ulog(QStringLiteral("updater::intallFailed code:%1").arg(code)); });
    // The root object exists only after setSource and is null if the QML failed to load. The name
    // is lowered first, so "Teacher" matches as well.
    if (m_programFile.toLower().contains(QLatin1String("teacher")) && rootObject())
        rootObject()->setProperty("bTeacher", true);
}

void updater::init()
{
    ulog(QStringLiteral("updater::Initialized init"));
    buildWindow();
    // Must exist before the first recordAction, which drops its record while m_record is null.
    m_record = new HttpRecord(m_userAgent, m_deviceInfo, analyticsBase());
    connect(this, &updater::signalAddRecord, m_record, &HttpRecord::onAddRecord);
    recordAction(QStringLiteral("updater"), QStringLiteral("begin"), QStringLiteral("success"), m_runType);
    ulog(QStringLiteral("updater::init getArgs: ") + QStringLiteral("\nurl:\t") + m_strURL
         + QStringLiteral("\nua:\t") + m_userAgent + QStringLiteral("\nxdev:\t") + m_deviceInfo
         + QStringLiteral("\npath:\t") + m_strFileName + QStringLiteral("\ntype:\t") + m_runType
         + QStringLiteral("\ndir:\t") + m_installDir + QStringLiteral("\nexe:\t") + m_programFile
         + QStringLiteral("\nsum:\t") + m_strMD5 + QStringLiteral("\ndns:\t") + m_dnsServers
         + QStringLiteral("\nhost:\t") + m_apiHost);

    // A stage left by a killed run holds either the new version before the
    // swap or the previous one after it; the install folder is whole either way.
    if (!m_installDir.isEmpty())
        DelDir(stagePath(m_installDir));

    if (m_runType != QLatin1String("onlyUpdate") && !m_installDir.isEmpty()) {
        const QDir dir(m_installDir);
        // An empty name would make filePath return the install folder itself, so the call is
        // skipped.
        if (!m_programFile.isEmpty())
            killProcessByImageName(dir.filePath(m_programFile), m_clientPid);
        killProcessByImageName(dir.filePath(QStringLiteral("faultcourier")));
    }
    startRun();
    ulog(QStringLiteral("updater::Initialized init end"));
}

updater::~updater()
{
    ulog(QStringLiteral("updater::~updater begin"));
    // The run's lambda holds a plain pointer to this object, so the run must have ended before any
    // member is deleted. The flag is raised first to keep the wait short; waitForDone covers every
    // task in the global pool, not just this run.
    m_abort.storeRelease(1);
    QThreadPool::globalInstance()->waitForDone();
    if (!m_installDir.isEmpty()) {
        QString reason;
        if (!copyDirectoryFiles(QCoreApplication::applicationDirPath() + QStringLiteral("/logs"),
                                QDir(m_installDir).filePath(QStringLiteral("logs")), QString(), true, reason))
            setFailure(reason);
    }
    ulog(QStringLiteral("updater::~updater end"));
    delete m_record;
    delete m_vdApi;
    delete m_toolTipManager;
    delete m_fontConfig;
    if (m_ready)
        curl_global_cleanup();
}

void updater::recordAction(const QString &type, const QString &process, const QString &result,
                           const QString &note)
{
    const QJsonObject o { { QStringLiteral("update_action_type"), type },
                          { QStringLiteral("update_action_process"), process },
                          { QStringLiteral("update_action_result"), result },
                          { QStringLiteral("update_action_note"), note } };
    // The record object is called directly, in the caller's thread, and the lock keeps calls from
    // different threads apart.
    QMutexLocker guard(&m_recordLock);
    if (m_record)
        m_record->onAddRecord(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
}

void updater::recordResult(bool success, const QString &reason)
{
    const QJsonObject o { { QStringLiteral("update_result_success"), success },
                          { QStringLiteral("update_result_reason"), reason } };
    QMutexLocker guard(&m_recordLock);
    if (m_record)
        m_record->onAddRecord(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
}

void updater::onShowView()
{
    ulog(QStringLiteral("updater::onShowView begin"), 5);
    show();
    ulog(QStringLiteral("updater::onShowView end"), 5);
}

int updater::GetCurrentProcess()
{
    // Returns the progress percentage, not a process; the atomic load needs no lock.
    return g_updaterProgress.load();
}

bool updater::startRun()
{
    // Refused while a run is active: a run owns the transfer, the unpack
    // folder and the stage.
    if (!m_running.testAndSetAcquire(0, 1)) {
        ulog(QStringLiteral("updater::startRun refused: a run is active"));
        return false;
    }
    // The caller returns at once while Install works in a pool thread. Clearing m_running with
    // release order pairs with the acquire above, so a later run sees what this one wrote.
    QThreadPool::globalInstance()->start([this] {
        Install();
        m_running.storeRelease(0);
    });
    return true;
}

void updater::retryInstall()
{
    ulog(QStringLiteral("updater::retryInstall begin"));
    // The result is ignored: while a run is active, a retry does nothing but log the refusal.
    startRun();
    ulog(QStringLiteral("updater::retryInstall end"));
}

void updater::minimizeWindow()
{
    ulog(QStringLiteral("updater::minimizeWindow begin"));
    showMinimized();
    ulog(QStringLiteral("updater::minimizeWindow end"));
}

void updater::quitApp(bool bStartMain)
{
    // Both installFinish signals of a run lead here: the records go out once.
    if (m_quitDone)
        return;
    m_quitDone = true;
    if (m_running.loadAcquire()) {
        // A quit during a run stops it at its next check and waits for it.
        m_abort.storeRelease(1);
        // This blocks the calling thread until the run returns, so the run must not wait for that
        // thread in turn.
        QThreadPool::globalInstance()->waitForDone();
        // A run that finished just before the flag was raised has already set a client or a
        // reason, and that outcome is kept. Only a run that left neither counts as cancelled.
        if (failureReason().isEmpty() && clientToStart().isEmpty())
            setFailure(QStringLiteral("cancelled"));
    }
    recordAction(QStringLiteral("updater"), QStringLiteral("end"), QStringLiteral("success"),
                 bStartMain ? QStringLiteral("StartMainExe") : QString());
    // Read after the wait, so it includes the run's last word. An empty reason means success;
    // "cancelled" is sent as success false with that text.
    const QString reason = failureReason();
    recordResult(reason.isEmpty(), reason);
    ulog(QStringLiteral("updater::quitApp begin"));
    close();
    QCoreApplication::quit();
    ulog(QStringLiteral("updater::quitApp end"));
}

QString updater::clientToStart() const
{
    QMutexLocker guard(&m_stateLock);
    return m_clientToStart;
}

QString updater::failureReason() const
{
    QMutexLocker guard(&m_stateLock);
    return m_failReason;
}

void updater::setFailure(const QString &reason)
{
    QMutexLocker guard(&m_stateLock);
    // A later reason replaces an earlier one.
    m_failReason = reason;
}

QString updater::stagePath(const QString &installDir)
{
    // Cleaning removes a trailing slash, which would otherwise leave fileName empty.
    // "/opt/client/" gives "/opt/.client.stage", a hidden sibling of the install folder rather
    // than a folder inside it.
    const QFileInfo info(QDir::cleanPath(QFileInfo(installDir).absoluteFilePath()));
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".stage");
}

void updater::setFileTotalSize(int nTotalSize)
{
    ulog(QStringLiteral("updater::setFileTotalSize begin"));
    ulog(QStringLiteral("updater::setFileTotalSize totalSize:%1").arg(nTotalSize));
    m_extractTotal = nTotalSize;
    ulog(QStringLiteral("updater::setFileTotalSize end"));
}

void updater::setFileCompleteSize(int nCompleted_size)
{
    m_extractDone = nCompleted_size;
    // Computed in double because an int product would overflow above 21474836. 199 of 200 gives
    // 99.5, stored as 99; a total of zero or less gives 0.
    const double p = m_extractTotal > 0 ? double(nCompleted_size) * 100.0 / double(m_extractTotal) : 0.0;
    g_updaterProgress.store(p < 0 ? 0 : int(p));
}

void updater::setCurrentFile(const wchar_t *szCurrentFile)
{
    // The text is copied into the member, so the caller may reuse its buffer; null clears the
    // name.
    m_currentFile = szCurrentFile ? QString::fromWCharArray(szCurrentFile) : QString();
}
