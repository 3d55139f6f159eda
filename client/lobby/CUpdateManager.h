#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <sys/types.h>

// The client's half of self-updating: the start-up check for a running or
// interrupted update, the decision on the server's version answer (the
// update tip), and the start of the updater from its temporary copy.
//
// The updater runs from <AppConfigLocation>/updaterTemp and holds
// updater.lock there for its whole run; the check reads that lock. An updater
// started from the program folder itself is found by its exact executable
// path and ended.
//
// GUI thread only; the version answer arrives queued from the worker.
class CUpdateManager : public QObject
{
    Q_OBJECT
public:
    // The owner connects the worker's version answer to onGetClientVersionInfo
    // and starts the updater on signalStartBackgroundUpdate.
    explicit CUpdateManager(QObject *parent = nullptr);

    // The start-up check: false when the client must quit now.
    bool CheckUpdater();
    // Copies the updater and hands its start to the owner (which quits) through
    // signalStartBackgroundUpdate; type "all" or "onlyRecover". True when the
    // start was handed on.
    bool StartUpdater(const QString &type);
    bool IsFullPackage() const { return m_forceUpdate && !m_incForceUpdate; }
    bool IsUpdaterStarted() const { return m_updaterStarted; }
    bool CopyTempUpdater();
    bool parseClientResult(const QByteArray &json);
    static void GetProcessIDByExeName(const std::string &exePath, std::map<pid_t, std::wstring> &processes);
    static QString GetAppVersion();
    bool IsNeedUpdate(const QString &remote, const QString &local);
    bool CheckLocalPackage(const QString &md5);

    // The tip kind: "force_all", "force_increase" or "unforce".
    QString updateType() const;
    QString version() const { return QString::fromUtf8(m_version.c_str()); }
    QString packageUrl() const { return QString::fromUtf8(m_packageUrl.c_str()); }
    QString packageMd5() const { return QString::fromUtf8(m_packageMd5.c_str()); }
    QString packageSignature() const { return QString::fromUtf8(m_packageSignature.c_str()); }
    QString whatsNew() const { return m_whatsNew; }
    bool popUps() const { return m_popUps; }
    bool needUpdate() const { return m_needUpdate; }

    // The temporary updater folder and what is copied into it from the
    // program folder: every file must be there, a missing folder is skipped.
    static QString tempUpdaterDir();
    static QStringList tempUpdaterFiles();
    static QStringList tempUpdaterFolders();
    // The folder the updater builds a new version in, beside the program folder.
    static QString stageDir();

signals:
    void signalShowUpdateTip(QString version, QString logs, QString updateType);
    // Asks the owner to start the copied updater; a failed start is answered
    // at once through updaterStartFailed().
    void signalStartBackgroundUpdate(QString url, QString md5, QString type, QString signature,
                                     bool fullPackage);

public slots:
    void onGetClientVersionInfo(int code, QString result);
    void updaterStartFailed() { m_updaterStarted = false; }

private:
    // True when a live process holds the temporary updater's lock and runs
    // the temporary updater.
    bool tempUpdaterRunning() const;
    void endProgramFolderUpdaters();

    std::string m_version;
    std::string m_packageUrl;
    std::string m_packageMd5;
    QString m_whatsNew;
    bool m_forceUpdate = true;
    bool m_incForceUpdate = false;
    bool m_popUps = false;
    bool m_needUpdate = false;
    bool m_updaterStarted = false;
    // Base64 Ed25519 signature of the package, from "signature" or
    // "incSignature" with its URL and MD5.
    std::string m_packageSignature;
};
