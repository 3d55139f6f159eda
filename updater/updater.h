#pragma once

#include <QAtomicInt>
#include <QMutex>
#include <QQuickView>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class HttpRecord;
class CFontConfig;
class VdApi;
class VdToolTipManager;
class ExternalImageProvider;
typedef void CURL;

// The updater's window and its installation run. The window lives on the GUI
// thread; Install runs on one thread of Qt's global pool and reaches the
// window only through queued signals. One run at a time: a second start is
// refused while one is active.
class updater : public QQuickView
{
    Q_OBJECT
public:
    // Parses the application's arguments; when that succeeds, starts the log
    // and the run (init).
    explicit updater(QWindow *parent = nullptr);
    // For tests: parses `arguments` (program path first) and, when `start`,
    // goes on as the program does.
    updater(const QStringList &arguments, bool start);
    ~updater() override;

    bool parseArgs();
    void init();
    // The window part of init: the view, its context and its QML.
    void buildWindow();
    bool isReady() const { return m_ready; }

    void recordAction(const QString &type, const QString &process, const QString &result,
                      const QString &note);
    void recordResult(bool success, const QString &reason);

    // The run, on the pool thread.
    void Install();

    Q_INVOKABLE int GetCurrentProcess();
    Q_INVOKABLE void retryInstall();
    Q_INVOKABLE void minimizeWindow();
    Q_INVOKABLE void quitApp(bool bStartMain = false);

    // The client to start once the window is gone and the lock released;
    // empty when the run did not ask for it.
    QString clientToStart() const;
    QString failureReason() const;
    // Where the run stages the new version: "<parent>/.<folder>.stage".
    static QString stagePath(const QString &installDir);

    // Parsed arguments, read by tests.
    QString url() const { return m_strURL; }
    QString md5() const { return m_strMD5; }
    QString packagePath() const { return m_strFileName; }
    QString runType() const { return m_runType; }
    QString installDir() const { return m_installDir; }
    QString programFile() const { return m_programFile; }
    QString userAgent() const { return m_userAgent; }
    QString deviceInfo() const { return m_deviceInfo; }
    QString apiHost() const { return m_apiHost; }
    QString dnsServers() const { return m_dnsServers; }
    QString signature() const { return m_signature; }
    pid_t clientPid() const { return m_clientPid; }
    QString analyticsBase() const;

    // The transfer's progress: the percentage, and a stop when the program quits.
    static int downloadProgressCallback(void *user, double dltotal, double dlnow, double ultotal,
                                        double ulnow);

signals:
    void setProcessStep(int nProcess);
    void beginDownload();
    void downLoadFinish();
    void unzipCover();
    void beginInstallPackage();
    void installFinish();
    void intallFailed(int nError);
    void showView();
    void recover();
    void signalAddRecord(QString jsonEvent);

public slots:
    void onShowView();
    void setFileTotalSize(int nTotalSize);
    void setFileCompleteSize(int nCompleted_size);
    void setCurrentFile(const wchar_t *szCurrentFile);

private:
    bool startRun();
    bool downloadFile();
    bool checkLocalUpdate();
    bool checkLocalUpdate(const QString &fileName, const QString &strMd5);
    bool verifyPackage();
    bool packageFolderIsOurs();
    int unzipAndCover();
    int installStage(const QString &stage, const QString &source, const QString &deleteList);
    void recoverInstall();
    void startMainExe(bool removeStage = true);
    void setFailure(const QString &reason);

    CURL *m_curl = nullptr;
    HttpRecord *m_record = nullptr;
    QString m_deviceInfo;
    QString m_userAgent;
    QString m_strURL;
    QString m_strFileName;
    QString m_runType;
    QString m_installDir;
    QString m_programFile;
    QString m_strMD5;
    QString m_apiHost;
    QString m_dnsServers;
    QString m_signature;
    pid_t m_clientPid = 0;
    QString m_failReason;
    VdApi *m_vdApi = nullptr;
    VdToolTipManager *m_toolTipManager = nullptr;
    CFontConfig *m_fontConfig = nullptr;
    ExternalImageProvider *m_imageProvider = nullptr;
    int m_extractTotal = 0;
    int m_extractDone = 0;
    QString m_currentFile;

    QStringList m_arguments;
    bool m_ready = false;
    bool m_windowShown = false;
    bool m_quitDone = false;
    QString m_clientToStart;
    QAtomicInt m_running;
    QAtomicInt m_abort;
    mutable QMutex m_stateLock; // failure reason, client to start
    QMutex m_recordLock; // one hand-over to the analytics sender at a time
};
