#pragma once

#include "common/CUserDataProtector.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <json/value.h>

#include <mutex>
#include <string>
#include <vector>

// The client's settings store: one JSON object in TovrelStudent.config beside
// the program, loaded once and rewritten whole (through QSaveFile, so a crash
// leaves the old or the new file) after every change; a change that cannot
// be written stays in memory and is reported by saveFailed. Published to QML
// as ConfigMgr; every accessor is a public slot that QML can call, some
// through a QML form beside the C++ one.
//
// The account record (userinfo) is stored protected for the current user
// (CUserDataProtector); a plain record from an older file is still read and is
// protected on that first read. Strings stored by the courseware page through
// the web-profile accessors live under their own object "web_profile", apart
// from the settings.
//
// Threads: mostly the GUI thread; the server-call worker calls the two
// resolve-list accessors on its own thread. One recursive mutex guards the
// document, the load, every accessor and the save.
class CConfigManager : public QObject
{
    Q_OBJECT
public:
    // The process-wide store on the program's TovrelStudent.config; created on
    // first call and never destroyed.
    static CConfigManager *GetInstance();

    // A store on another file (the process-wide one uses
    // <application directory>/TovrelStudent.config). The account record's key
    // file: keyFile, or CUserDataProtector's default when empty.
    explicit CConfigManager(const QString &filePath, const QString &keyFile = QString());
    ~CConfigManager() override;

    QString filePath() const { return m_filePath; }

public slots:
    void ClearAccountInfo();
    void SetAccountInfo(QString sUserInfo);
    bool GetAccountInfo(QString &sUserInfo);
    void SetLastEquipInfo(QString sMac, QString sCamera, QString sSpeaker, QString sMicrophone);
    void GetLastEquipInfo(QString &sMac, QString &sCamera, QString &sSpeaker, QString &sMicrophone);
    void SetShowMuteGuide(int nMute);
    int GetShowMuteGuide();
    void SetMuteUser(QString sClassRoom, int nUserId, bool bAudioEnable);
    void GetMuteUser(QString sClassRoom, std::vector<int> &users);
    bool IsUserMuted(QString sClassRoom, int nUserId);
    void SetLocalVideoStatus(QString sClassRoom, int nUserId, bool bAudioEnable);
    void GetLocalVideoDisabledUser(QString sClassRoom, std::vector<int> &users);
    bool IsLocalVideoDisabled(QString sClassRoom, int nUserId);
    bool IsLowDeviceVideoMuted(QString sClassRoom, int nUserId);
    void SetGuideVideoPlayCount(int nCount);
    int GetGuideVideoPlayCount();
    bool IsGuideVideoPlayed();
    void SetGuideVideoPlayed(bool bPlayed);
    void SetGuideVideoPlayed();
    void SetWindowState(Qt::WindowState windowState);
    Qt::WindowState GetWindowState();
    bool IsFirstLogin();
    void SetFirstLogin(bool bFirst);
    void SetFirstLogin();
    bool GetStageAnimation(QString key);
    void SetStageAnimation(QString key);
    void SetWebProfileString(QString sKey, QString sValue);
    QString GetWebProfileString(QString sKey);
    bool IsFirstReviewNavbar();
    void SetFirstReviewNavbar(bool bFirst);
    void SetFirstReviewNavbar();
    void SetLastAdShowTime(qlonglong lastTime);
    qlonglong GetLastAdShowTime();
    bool IsAdEnable(int adId);
    void EnableAd(int adId, bool enabled);
    bool IsShadowEnable();
    void SetShadowEnable(bool enable);
    void SetResolveIp(QString host, QString sIp);
    std::string GetResolveIp();
    bool isFirstInstall(int flag);
    bool isFirstInstall();

public slots:
    // The forms QML can call of the accessors above that hand their result
    // through references or as std::string; each reads as its C++ form.
    // The account record, "" when none.
    QString GetAccountInfo();
    // {"mac", "camera", "speaker", "microphone"}.
    QVariantMap GetLastEquipInfo();
    // The user ids, in list order.
    QVariantList GetMuteUser(QString sClassRoom);
    QVariantList GetLocalVideoDisabledUser(QString sClassRoom);
    // The text of GetResolveIp.
    QString GetResolveIpList();

signals:
    // A change could not be written to the file (read-only folder, full
    // disk): it lasts in memory until the process ends. `reason` is the
    // system's error text, without any setting's value. Emitted on the
    // setter's thread with the store's lock held (a receiver on another
    // thread connects queued).
    void saveFailed(const QString &reason);

private:
    void load();
    // Rewrites the file whole; false (logged, saveFailed emitted) when it
    // could not be written.
    bool save();
    // The root as an object (a file whose top level is something else is
    // treated as empty and rewritten whole by the next save).
    Json::Value &root();
    // Reads a member, adding it as null when absent (the keys whose readers
    // add it), and counting a member of the wrong type as absent.
    QString readAddedString(const char *key);
    int readAddedInt(const char *key);

    // std::recursive_mutex rather than QRecursiveMutex: the thread sanitizer
    // sees it. Recursive because accessors call one another.
    mutable std::recursive_mutex m_mutex;
    QString m_filePath;
    Json::Value m_root;
    CUserDataProtector m_protector;
};
