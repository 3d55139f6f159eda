#pragma once

#include "BaseWindow/CBaseWindow.h"
#include "services/ZorvanCourse.h"
#include "services/ZorvanServerTriggers.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QScopedPointer>
#include <QString>

#include <functional>

class ArdmoorAccess;
class CAccountManager;
class CClassManager;
class CClassTipsView;
class CCourvaleClassWindow;
class CCommonPopup;
class CEquipManager;
class CGuideVideoManager;
class COutlineWindow;
class RankLevelWindow;
class StageTestWindow;
class ShadowWindow;

// The lobby: the client's one top-level window outside the classroom. Its
// QML ("MainFrame.qml") shows the sign-in views, then the lobby. The window
// creates and owns the lobby's controllers and secondary windows, publishes
// them to its QML, applies the server's triggers, decides whether the advert
// is due, and turns every close request into the quit confirmation: the
// client ends only through Exit().
//
// Created by the application object after the init answer, Init() once; it
// lives to the end of the process. GUI thread only.
class CCourvaleMainWindow : public CBaseWindow
{
    Q_OBJECT
public:
    CCourvaleMainWindow();
    ~CCourvaleMainWindow() override;

    void Init();

    // Applies the server's trigger configuration (account manager, when the
    // triggers have arrived).
    void SetServerTriggers(ZorvanServerTriggers config);
    void LoginLoadingStart();
    // Called by the course list controller when the first lists arrived.
    Q_INVOKABLE void LoginLoadingEnd();
    Q_INVOKABLE WId GetTestCamera();
    Q_INVOKABLE void ShowCamera(bool bShow);
    // The lobby class-tips view, before it joins a class: a preview lesson
    // that may be open ends.
    Q_INVOKABLE void CleanAllPopupWindow();
    // Called by the course tips timer.
    Q_INVOKABLE void ShowClassTipsView(QString strClassData, bool autoenter);
    CCommonPopup *GetReturnMessageBox() const { return m_returnMessageBox.data(); }
    void ShowReturnMessageBox();

    // The advert is offered at most once per calendar day, never for an id
    // the user switched off (the local dates of the last showing and now).
    static bool isAdvertDue(qint64 lastShowMs, bool enabled, const QDateTime &now);
    // The local time the advert rules read; tests set their own.
    static std::function<QDateTime()> &clock();

    QWindow *cameraTestWindow() const { return m_cameraTestWindow; }
    CAccountManager *accountManager() const { return m_accountManager.data(); }
    CEquipManager *equipManager() const { return m_equipManager.data(); }
    CClassManager *classManager() const { return m_classManager.data(); }
    CCourvaleClassWindow *classWindow() const { return m_classWindow.data(); }
    CGuideVideoManager *guideVideoManager() const { return m_guideVideoMgr.data(); }
    COutlineWindow *outlineWindow() const { return m_outline.data(); }
    CClassTipsView *classTipsView() const { return m_classTipsView.data(); }
    ShadowWindow *overlay() const { return m_overlay.data(); }
    CCommonPopup *quitPopup() const { return m_quitPopup.data(); }
    RankLevelWindow *rankLevelWindow() const { return m_rankLevelWindow.data(); }
    StageTestWindow *stageTestWindow() const { return m_stageTestWindow.data(); }
    ArdmoorAccess *ardmoorAccess() const { return m_ardmoorAccess.data(); }

signals:
    void signalAppQuit();
    void signalAutoLoginWithPhoneCode(QString sPhone, QString sPass);
    void signalCloseEquipNoticePopup(bool bShow);
    void signalTokenInvalid(QString error);
    void signalShowUpdateTip(QString version, QString logs, QString updateType);
    void signalShowAdTip(int adId, QString adUrl);
    // To the application object: the signed-in user's id ("0" at sign-out),
    // and the user's yes to the update tip.
    void signalUserId(QString id);
    void signalUpdateAccepted();

public slots:
    Q_INVOKABLE void Exit();
    Q_INVOKABLE QString GetAppVersion();
    Q_INVOKABLE void ChangeTheme(QString themeName);
    Q_INVOKABLE qlonglong GetNow();
    Q_INVOKABLE bool IsShadowEnable();
    Q_INVOKABLE void SetShadowEnable(bool enable);
    Q_INVOKABLE void ShowLoginView(QString sPhone, QString sPass);
    Q_INVOKABLE void RecordShowUpdateTip(QString version, QString updateType);
    Q_INVOKABLE void onUpdateClickResult(bool result, QString version);
    Q_INVOKABLE void RecordShowAdTip(int adId, bool bShow);
    Q_INVOKABLE void RecordDisableAdTip(int adId);
    Q_INVOKABLE void onConfirmTokenInvalid();
    Q_INVOKABLE void doGotoReviewTipRecord(QString roomid, qlonglong starttime);
    Q_INVOKABLE void doGotoReviewChoiceRecord(QString roomid, qlonglong starttime, bool choice);
    Q_INVOKABLE void onQmlLogInfo(QString strLog);
    Q_INVOKABLE void setZoom(double dZoom);
    Q_INVOKABLE void closeEquipNoticePopup(bool bShow);

    void onTokenInvalid(QString error);
    void onGetGroupBuyAdInfo(int code, QString result);
    void onAgoraWarning(int warn, QString msg);
    void onAgoraError(int err, QString msg);
    void onLoginStateChanged(bool bLogin);
    void onShowClass(bool bVisible, bool bPreView, ZorvanCourse lastCourse);
    void onShowOutline(bool bVisible);
    void slotShowCamera();
    void slotHideCamera();
    void quitConfirm();
    void quitConfirmed();
    void ShowClassTipsViewImpl(QString strClassData, bool autoenter);

protected:
    bool event(QEvent *event) override;

private:
    // Whether one of the lobby's web windows covers the lobby.
    bool webWindowVisible() const;
    // Keeps the eye-protection film above the lobby when the lobby is moved,
    // resized, re-exposed or activated.
    void raiseOverlay();

    QScopedPointer<CAccountManager> m_accountManager; // "AccountMgr"
    QScopedPointer<CEquipManager> m_equipManager; // "EquipMgr"
    QScopedPointer<CClassManager> m_classManager; // "ClassMgr"
    QScopedPointer<CGuideVideoManager> m_guideVideoMgr; // "GuideVideoMgr"
    QElapsedTimer m_loginTimer;
    QWindow *m_cameraTestWindow = nullptr; // child window, owned through QObject
    // The classroom, created once and reused for every class.
    QScopedPointer<CCourvaleClassWindow> m_classWindow;
    QScopedPointer<COutlineWindow> m_outline; // "OutlineWindow"
    QScopedPointer<CCommonPopup> m_quitPopup;
    QScopedPointer<CCommonPopup> m_returnMessageBox;
    // The level-ranking, stage-test and partner windows: child windows over
    // the whole lobby, connected to the return box.
    QScopedPointer<RankLevelWindow> m_rankLevelWindow; // "RankLevelWindow"
    QScopedPointer<StageTestWindow> m_stageTestWindow; // "StageTestWindow"
    QScopedPointer<ArdmoorAccess> m_ardmoorAccess; // "ArdmoorAccess"
    // The class reminder over the lobby while a web window covers it.
    QScopedPointer<CClassTipsView> m_classTipsView;
    // The eye-protection film.
    QScopedPointer<ShadowWindow> m_overlay;
};
