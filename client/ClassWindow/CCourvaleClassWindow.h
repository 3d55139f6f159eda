#pragma once

#include "Agora/video_faceunity/BundleInfo.h"
#include "BaseWindow/BaseCefWindow.h"
#include "BaseWindow/ZoomInfo.h"
#include "ClassWindow/CClassStateThread.h"
#include "ClassWindow/ClassWindowConfig.h"
#include "ClassWindow/ClassroomDoorKeeper.h"
#include "ClassWindow/EnterClassSteps.h"
#include "ClassWindow/NoticePlayer.h"
#include "ClassWindow/RoleViewHost.h"
#include "IKXAudioInterface.h"
#include "server/AsyncTask.h"
#include "services/ZorvanCourse.h"
#include "services/ZorvanServerTriggers.h"
#include <rtc/RtcEngine.h>

#include <QElapsedTimer>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMediaPlayer>
#include <QPointer>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QTimer>

#include <functional>
#include <memory>

class CClassEvaluateView;
class CClassLoadingView;
class CClassManager;
class CClassMuteGuideView;
class CClassMuteTipView;
class CClassTipsView;
class CClassToastView;
class CClassTokenInvalidView;
class CCommonPopup;
class CCorrectWords;
class CIssueView;
class CLowAudioPromptWidget;
class CTrophyWidget;
class ShadowWindow;
class CRoleIconView;
class CRoleView;
class CSystemHelper;
class DownloadTask;
class WsDataAVQuality;
class WsDataNetworkMachine;
class WsDataRemoteVideo;
class QJsonArray;
class QJsonObject;
struct RoleBaseInfo;
struct RoleFuncInfo;

// The window in which a live class, or the preview of a past lesson, takes
// place: the courseware page in its embedded browser, the participants'
// tiles around it, the class's popups, the voice recorder and the class
// state clock. One exists for the life of the lobby; between classes it is
// hidden and its class state reset. Every way out of a class ends in
// OfflineClass.
//
// Split by concern: construction and stored answers here
// (CCourvaleClassWindow.cpp), window events (ClassWindowEvents.cpp), the
// leave (ClassWindowLeave.cpp), the class analytics
// (ClassWindowAnalytics.cpp), the tiles' host side (ClassWindowTiles.cpp)
// and the in-class views it owns and drives (ClassWindowViews.cpp).
//
// Threads: GUI thread only. Worker requests and answers cross as queued
// signals; the clock's signal is queued.
class CCourvaleClassWindow : public BaseCefWindow, public kxAudio::IKXAudioEvent, public RoleViewHost
{
    Q_OBJECT
    Q_PROPERTY(InteractiveMode interactiveMode READ interactiveMode WRITE setInteractiveMode NOTIFY
                   interactiveModeChanged)
    Q_PROPERTY(VideoInteractiveMode videoInteractiveMode READ videoInteractiveMode WRITE
                   setVideoInteractiveMode NOTIFY videoInteractiveModeChanged)
public:
    enum RoleType { Role_Teacher = 0, Role_Student = 1, Role_Observer = 2 };
    Q_ENUM(RoleType)
    // The page sends these as plain numbers, most of them without a name here:
    // a fixed underlying type lets the enum hold every one.
    enum ServerClassState : int { ServerClassState_None = 0 };
    Q_ENUM(ServerClassState)
    enum InteractiveMode : int { InteractiveMode_None = 0 };
    Q_ENUM(InteractiveMode)
    enum VideoInteractiveMode : int { VideoInteractiveMode_None = 0 };
    Q_ENUM(VideoInteractiveMode)
    // Why a class ends; the text key of each is in m_offlineInfoKeys.
    enum OfflineModel {
        Offline_Cancel = -5,
        Offline_InitTimeout = -4,
        Offline_Render = -3,
        Offline_State = -1,
        Offline_Taskbar = 0,
        Offline_Normal = 1,
        Offline_ClassOver = 2,
        Offline_WebInitFailed = 3,
        Offline_WsFailed = 4,
        Offline_Restart = 6,
        Offline_Token = 7,
        Offline_ClientInitFailed = 9,
        Offline_Preview = 10,
        Offline_LeaveChannel = 11,
    };

    CCourvaleClassWindow(QObject *mainWindow, CClassManager *classMgr);
    ~CCourvaleClassWindow() override;

    void SetServerTriggers(const ZorvanServerTriggers &triggers);
    // A window that takes the class window's geometry when it moves (and at
    // once) or its size when it is resized; removed when it is destroyed.
    void addPopupWindow(QWindow *window, bool bFollowMove, bool bFollowResize);
    struct PopupEntry
    {
        QPointer<QWindow> window;
        bool bFollowMove = false;
        bool bFollowResize = false;
    };
    const QList<PopupEntry> &popupWindows() const { return m_popupWindows; }

    // The mute tip view of a class (ClassWindowViews.cpp): created anew at
    // every hand-over (the previous one deleted), watched by the overlay and
    // listed in m_popupWindows without following; the leave takes it off
    // both lists and keeps the object until the next hand-over.
    void createMuteTipView();
    void removeMuteTipView();
    // The "HelpSeeking" value for an issue report: {"title", "detail"} with
    // the parsed targets ("studentList" for a blocked-camera report); no
    // targets when they are not JSON. jsoncpp's styled text.
    static QString helpSeekingValue(const QString &title, const QString &detail, const QString &targets);

    InteractiveMode interactiveMode() const { return m_interactiveMode; }
    void setInteractiveMode(InteractiveMode mode);
    VideoInteractiveMode videoInteractiveMode() const { return m_videoInteractiveMode; }
    void setVideoInteractiveMode(VideoInteractiveMode mode);

    // RoleViewHost: what the tiles ask of their window.
    QWindow *hostWindow() override { return this; }
    QObject *hostObject() override { return this; }
    void setDragState(bool state) override;
    void ShowClassMuteConfirmView(int nUserId, QString sUserName) override;
    void Toast(QString info) override;
    QRect GetHotAreaByRole(int roleType) override;
    bool GetStageStatus() override;

    // kxAudio::IKXAudioEvent
    void onStartRecord(unsigned int maxRecordTime) override;
    void onStopRecord(kxAudio::ErrorCode code, unsigned int uTotalTime) override;
    void onAudioLogging(const std::string &text) override;
    void onVolumePercentValue(double dValue) override;

    // Read by tests and the later classroom parts.
    const ClassNetworkConfig &networkConfig() const { return m_networkConfig; }
    const ClassLowMicConfig &lowMicConfig() const { return m_lowMicConfig; }
    const ClassDataCollectionConfig &dataCollectionConfig() const { return m_dataCollectionConfig; }
    const ClassOthersMicVolumeConfig &othersMicVolumeConfig() const { return m_othersMicVolumeConfig; }
    const ClassInteractiveGamesConfig &interactiveGamesConfig() const { return m_interactiveGamesConfig; }
    const ClassroomIntervals &intervals() const { return m_intervals; }
    QList<QTimer *> timers() const;
    kxAudio::IKXAudioInterface *audioRecorder() const { return m_pAudioRecorder; }
    QString role() const { return m_sRole; }
    RoleType roleType() const { return m_eRoleType; }
    QString tagList() const { return m_sTagList; }
    QString issueList() const { return m_sIssueList; }
    QString teacherCertificate() const { return m_sTeacherCertificate; }
    QString reminderJson() const { return m_sReminderJson; }
    // The views this window owns (null before they are made).
    CClassLoadingView *loadingView() const { return m_pLoadingView.data(); }
    CIssueView *issueView() const { return m_pIssueView.data(); }
    CTrophyWidget *trophyWidget() const { return m_pTrophyWidget.data(); }
    CLowAudioPromptWidget *lowAudioPrompt() const { return m_pLowAudioPrompt.data(); }
    CClassMuteGuideView *muteGuideView() const { return m_pMuteGuideView.data(); }
    CClassTokenInvalidView *tokenInvalidView() const { return m_pTokenInvalidView.data(); }
    CClassTipsView *classTipsView() const { return m_pClassTipsView.data(); }
    CClassToastView *toastView() const { return m_pToastView.data(); }
    CCorrectWords *correctWords() const { return m_pCorrectWords.data(); }
    CClassEvaluateView *evaluateView() const { return m_pEvaluateView.data(); }
    ShadowWindow *shadowWindow() const { return m_pShadowWindow.data(); }
    CClassMuteTipView *muteTipView() const { return m_pMuteTipView.data(); }
    CCommonPopup *leavePopup() const { return m_pLeavePopup.data(); }
    CCommonPopup *reloadPopup() const { return m_pReloadPopup.data(); }
    CCommonPopup *closePopup() const { return m_pClosePopup.data(); }
    CCommonPopup *muteConfirmPopup() const { return m_pMuteConfirmPopup.data(); }
    CCommonPopup *operateVideoPopup() const { return m_pOperateVideoPopup.data(); }

    // The class analytics (ClassWindowAnalytics.cpp), for the join, the
    // leave, the page watch and the microphone watch.
    void startEnterClassRecord(const QSharedPointer<ZorvanCourse> &course, bool bPreview);
    void stopEnterClassRecord(QString reason);
    void recordOfflineClass(int nModel);
    void recordLeaveChannel(const agora::rtc::RtcStats &stats);
    void recordCefError(QString reason);
    void recordLowMicDetected();
    // The steps of the open enter attempt; null before the first.
    EnterClassSteps *enterClassSteps() const { return m_pEnterClassSteps.data(); }
    qint64 enterClassElapsed() const { return m_enterClassTimer.isValid() ? m_enterClassTimer.elapsed() : 0; }

    // Why the join failed, as the enter-class event names it.
    static QString enterClassFailReasonType(QString reason);

    // The courseware page bridge (ClassWindowBridge.cpp): the page methods in
    // registration order, registered at every hand-over.
    void registerPageMethods();
    static QStringList pageMethodNames();
    // The development pages: in the configuration folder, and the reload
    // page beside the program.
    static QString developPagePath();
    static QString developReloadPagePath();
    // The canonical path of pageFile when the page may hold a class (under
    // the courses root, or a development page); empty otherwise.
    static QString classPageFile(const QString &pageFile);

public slots:
    // The door keeper's hand-over of a course: opens the bridge and loads
    // the class page.
    void DoorKeerperJoinClass(QSharedPointer<ZorvanCourse> course,
                              EnterClassMode enterClassMode = EnterClassMode_Normal);
    // Calls pass only while a class is open.
    void onInvokeMethodNotify(int browserId, int frameId, QString method, QVariantList arguments) override;
    void onClose(const QVariantList &arguments);
    void onHelp(const QVariantList &arguments);
    void onHelpMessage(const QVariantList &arguments);
    void onDrag(const QVariantList &arguments);
    void onLog(const QVariantList &arguments);
    void onSetWebProfileString(const QVariantList &arguments);
    void onGetWebProfileString(const QVariantList &arguments);
    void onWebActionRecord(const QVariantList &arguments);
    void onGetClientInfo(const QVariantList &arguments);
    void onGetClassInfo(const QVariantList &arguments);
    void onGetClassState(const QVariantList &arguments);
    void onUpdateClassState(const QVariantList &arguments);
    void onWsClassState(const QVariantList &arguments);
    void onInitClass(const QVariantList &arguments);
    void onAddAllTrophy(const QVariantList &arguments);
    void onSetAllAudioEnable(const QVariantList &arguments);
    void onResetAllVideoPos(const QVariantList &arguments);
    void onBackgroundPlayMuteAll(const QVariantList &arguments);
    void onReceiveSingleMsg(const QVariantList &arguments);
    void onReceiveStageMsg(const QVariantList &arguments);
    void onPlayNoticeSound(const QVariantList &arguments);
    void onStopNoticeSound(const QVariantList &arguments);
    void onSetNetWorkQuality(const QVariantList &arguments);
    void onSetCurrentPage(const QVariantList &arguments);
    void onInteractiveMode(const QVariantList &arguments);
    void onVideoInteractiveMode(const QVariantList &arguments);
    void onStageForAward(const QVariantList &arguments);
    void onZoomClientMessage(const QVariantList &arguments);
    void onCoursewareLayoutChanged(const QVariantList &arguments);
    void onCloseConfirmModal(const QVariantList &arguments);
    void onShowCorrectWords(const QVariantList &arguments);
    void onHideCorrectWords(const QVariantList &arguments);
    void SetServerClassState(const QVariantList &arguments);
    void GetPreClassResource(const QVariantList &arguments);
    void onWebStartRecord(const QVariantList &arguments);
    void onClassOver(const QVariantList &arguments);
    void onDataCollectConfig(const QVariantList &arguments);

public:
public slots:
    void OfflineClass(int nModel);
    void DoorKeeperOfflineClass();
    void onLeaveClassRoom();
    void DoorKeerperJoinStarted(QSharedPointer<ZorvanCourse> course, bool bPreview);
    void DoorKeerperGetClassroomInfo(QSharedPointer<ZorvanCourse> course, bool isHistory);
    void onResponseClassroomInfo(int code);
    void onClassStateChanged(ClassState state);
    void onResponseGetUserIssueList(int code, QString error, QString result);
    void onResponseGetUserTagList(bool inClass, int code, QString error, QString result);
    void onResponseTeacherCertificate(int code, QString error, QString result);
    void SendSingleMsg(QString msg) override;
    void SendStageMsg(QString msg) override;
    void MuteStudent(int nUserId, bool bFromTeacher = false, bool bAudioEnable = true) override;
    void MuteLocalUserById(int nUserId, bool bConfirm = true);
    void onConfirmMuteUser();
    void onUserVideoBtnClicked(int nUserId) override;
    // The views' calls (ClassWindowViews.cpp).
    void onClickCorrectWords();
    void UploadIssue(QString title, QString detail, QString targets);
    void slotStartTrophyAnimation();
    void slotEndTrophyAnimation();
    void onClickReload();
    void onClickClose();
    void onConfirmClose(int nCode);

signals:
    void signalDoorKeeperJoinProgress(QSharedPointer<ZorvanCourse> course, QString progress);
    void signalDoorKeeperJoinFinished(QSharedPointer<ZorvanCourse> course, int code, QString error);
    void signalShowClass(bool bVisible, bool bPreView, ZorvanCourse lastCourse);
    void signalGetUserClassRoomToken(QSharedPointer<ZorvanCourse> course);
    void signalGetUserClassRoomStatus(bool bGet, QString sClassroomId, int courseType);
    void signalGetUserIssueList();
    void signalGetUserTagList(bool inClass, uint nCourseType, qlonglong nStart);
    void signalGetTeacherCertificate(QString sClassroomId);
    void signalGetClassRecordScore(QString classroomId, QString content, int type, int id, QString file);
    void signalGetPreClassResource(QString classroomId);
    void interactiveModeChanged();
    void videoInteractiveModeChanged();

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    void initPreClass();
    void createChildren();
    void initCorrectWords();
    void registerWithOverlay();
    void destroyChildren();
    void placeLowAudioPrompt();
    void connectWorker(AsyncTask *worker);
    void connectDoorKeeper();
    void initTimers();
    void raiseOverlay();
    void followGeometry();
    void sendPageEvent(const char *name, const QString &value);
    // Loads (or, with bNavigate, navigates the view to) pageFile with its
    // "rand" query, as the one place allowed to call; returns the URL.
    QString loadClassPage(const QString &pageFile, bool bNavigate);

    // Analytics helpers (ClassWindowAnalytics.cpp).
    QString courseLul() const;
    QString coursePage() const;
    qint64 classTime() const;
    qint64 serverTime() const;
    int signedInUserId() const;

    // The leave (ClassWindowLeave.cpp).
    void hidePopups();
    // Lets the hidden views give up what their last show made (scene graph,
    // OpenGL context, native window); they stay ready to be shown again.
    void releaseHiddenViews();
    void resetClassState();

    // Tiles (ClassWindowTiles.cpp).
    CRoleView *studentView(int uid) const;
    CRoleIconView *studentIconView(int uid) const;
    bool anyStudentOnStage() const;

    // Stage and awards, tile controls, microphone watch (svcB)
    // The classroom suites set the class members a join would set.
    friend struct ClassWindowTestAccess;

public:
    // Why the local microphone stream is muted; muted while any is set
    // (ClassWindowMute.cpp). Cleared at the leave.
    enum class MuteReason { TrophyAnimation = 1, BackgroundPlay = 2, NoticeSound = 4 };
    void setMuteReason(MuteReason reason, bool on);
    bool hasMuteReason(MuteReason reason) const { return (m_muteReasons & int(reason)) != 0; }
    bool isLocalAudioMuted() const { return m_muteReasons != 0; }

    // The stage (ClassWindowStage.cpp): a tile is on stage when it is off
    // its role's home area; the checks after every layout change.
    bool IsOnStage(CRoleView *role);
    void CheckStudentsMuteState();
    void CheckAwardVideoState();
    void AdjustZorder();
    void checkLocalPasterResource();
    void SendClassStateToWeb();
    // The physical memory text the award rule reads ("%.2f GB");
    // GetMemorySize unless a test replaces it.
    static std::function<QString()> &memorySizeSource();

public slots:
    // The video buttons by local role and the confirmations
    // (ClassWindowTileControls.cpp).
    void teacherClickedVideoBtn(int nUserId);
    void studentClickedVideoBtn(int nUserId);
    void promptOperateVideoConfirm(int nUserId);
    void onConfirmOperateVideo();
    void promptOperateVideoNotAllowOnStage(int nUserId);
    // The microphone watch and the quality reports (ClassWindowMicWatch.cpp).
    // The level of the local microphone: watched on a teacher client with
    // the low-mic switch on.
    void onLocalRecorderStateChanged(int volume);
    void onRecorderTimerTrigger();
    void onVoicelessTimerTrigger();
    void SendVoicelessWarning(bool voiceless);
    void onRtcStats(double cpuAppUsage, double cpuTotalUsage);
    void onLocalVideoStats(const agora::rtc::LocalVideoStats &stats);
    void onRemoteAudioStats(const agora::rtc::RemoteAudioStats &stats);
    void onRemoteVideoStats(const agora::rtc::RemoteVideoStats &stats);
    void onCollectDataNetMachine();
    void onCollectDataVideoQuality();
    void startDetectClassState();
    void stopDetectClassState();

public:
    // Fresh report records for the local user and the watch flags reset, at
    // every join; then the two report timers as their switches say.
    void createQualityRecords();
    void startDataCollectionTimers();
    WsDataNetworkMachine *netMachineData() const { return m_pNetMachineData.data(); }
    WsDataAVQuality *avQualityData() const { return m_pAVQualityData.data(); }
    // The RAM usage text the machine report reads ("RAM: used/total GB");
    // GetRamUsage unless a test replaces it.
    static std::function<QString()> &ramUsageSource();

private:
    void initMicWatch();
    bool teacherAudioWatched() const;
    WsDataRemoteVideo *remoteQualityRecord(int uid);
    void sendDataCollection(const char *type, const QJsonObject &data);
    // The seat tip over a student tile, "audio" or "video".
    void showSeatTip(CRoleView *tile, const char *audioOrVideo, bool bFromTeacher, bool bEnable);
    void clearMuteReasons();
    void applyLocalAudioMute(bool muted);
    // The trophy view's three arrays by seat 1 to 4 (ClassWindowTileControls.cpp).
    struct TrophySeats
    {
        int sitPos[4] = { 0, 0, 0, 0 };
        int counts[4] = { 0, 0, 0, 0 };
        int targets[4] = { 0, 0, 0, 0 };
    };
    // Seat flags and counts of the student tiles; all 0 beyond four tiles.
    TrophySeats trophySeats() const;
    void showTrophySeats(const TrophySeats &seats);
    // The teacher's video tile when uid is the teacher's, else the student's.
    CRoleView *stageTile(int uid) const;

    // Page calls, recording and notice sounds (ClassWindowPageCalls.cpp,
    // ClassWindowRecord.cpp, ClassWindowNotice.cpp).
public:
    // How Drag moves the top-level window; the default asks the window
    // manager (QWindow::startSystemMove), which fails without one. Null
    // restores the default.
    using SystemMoveFunction = std::function<bool(QWindow *)>;
    static void setSystemMoveFunction(SystemMoveFunction move);
    // The player of the notice sounds, made on first use; tests put in a
    // player of their own. Null restores the QMediaPlayer one.
    static void setNoticePlayerFactory(NoticePlayerFactory factory);
    NoticePlayer *noticePlayer() const { return m_pNoticePlayer.get(); }
    bool noticeSoundPlaying() const { return m_bNoticeSoundPlaying; }
    // "<program folder>/sound/notice_<index>.mp3"
    static QString noticeSoundPath(int index);
    // The private folder of the in-class recordings (mode 0700, in the
    // user's cache location), made when missing.
    static QString recordFolder();
    // The recordings made and not yet answered, oldest first.
    QStringList pendingRecordings() const { return m_pendingRecordFiles; }
    int currentPage() const { return m_nCurrentPage; }
    int totalPage() const { return m_nTotalPage; }

public slots:
    bool showEvaluateView();
    void onViolatedVideoMsg(QJsonObject &violatedJson);
    void onNoticeEnd();
    void onReloadClass();
    void onResponseClassRecordScore(int code, QString error, QString result);
    void SendNoticeSoundOver(QMediaPlayer::State state);

private:
    void initPageServices();
    void playSound(int index);
    void stopSound();
    void removeRecordFile(const QString &file);

    // Class state, layout and relays (ClassWindowState.cpp, ClassWindowLayout.cpp,
    // ClassWindowRelays.cpp, the tile registry in ClassWindowTiles.cpp).
public:
    // The layout of a maximized window on the available area for a
    // courseware area of w x h under a bar: offsets (halves truncated toward
    // zero), zoom w / 1440; geometry stays the given one.
    static ZoomInfo maximizedZoomInfo(const QRect &available, int nWidth, int nHeight, int nBarHeight,
                                      const QRect &geometry);
    // The home area of a role in window pixels; null for other roles.
    static QRect hotArea(const ZoomInfo &zoom, int roleType);
    // The "ClientSizeChanged" value and the state text of a window state
    // ("normal" for any state it does not name).
    static QString clientSizeValue(int width, int height, const QString &state);
    static QString windowStateText(Qt::WindowState windowState);
    // The network-quality rule, in single precision.
    static bool networkQualityGood(const ClassNetworkConfig &config, int txQuality, int rxQuality);
    static QString networkQualityValue(int uid, bool good);

    void SetPosByWebSize(int nWidth, int nHeight, int nBarHeight);
    QWindow *GetCefWindow();
    // Answers to class-state and tag-list requests made before this call are
    // dropped when they arrive: the hand-over calls it before the new class
    // asks anything.
    void markClassAnswersStale();
    // The local user of the class and its role, from the class information.
    void setLocalUser(int nUserId, RoleType role);
    // The channel join sets it; tests of the relays set it without a channel.
    void setLoginClassRoom(bool bJoined) { m_bLoginClassRoom = bJoined; }
    // The device level of the client information (0: a low-end device).
    void setDeviceLevel(int nDeviceLevel) { m_nDeviceLevel = nDeviceLevel; }
    // The pre-class downloads that SetServerClassState cancels.
    void setPreClassDownloadTasks(DownloadTask *game, DownloadTask *stage);

    const ZoomInfo &zoomInfo() const { return m_zoomInfo; }
    Qt::WindowState layoutWindowState() const { return m_windowState; }
    int userId() const { return m_nUserId; }
    CRoleView *teacherView() const { return m_pTeacherView; }
    CRoleIconView *teacherIconView() const { return m_pTeacherIconView; }
    const QList<CRoleView *> &studentViews() const { return m_studentViews; }
    const QList<CRoleIconView *> &studentIconViews() const { return m_studentIconViews; }
    QJsonValue studentList() const { return m_studentList; }
    QString teacherName() const { return m_sTeacherName; }
    bool stageStatus() const { return m_bStageStatus; }
    QString lastClassState() const { return m_sLastClassState; }
    bool lastClassStateGet() const { return m_bLastClassStateGet; }
    int serverClassState() const { return int(m_eServerClassState); }
    ClassState classState() const { return m_eClassState; }
    bool firstRemoteFrame(uint uid) const { return m_firstRemoteFrame.value(uid, false); }
    bool hasFirstRemoteFrameEntry(uint uid) const { return m_firstRemoteFrame.contains(uid); }

public slots:
    void onResponseGetClassState(bool bGet, int code, QString error, QString result);
    void SetServerClassStateImpl(int state);
    void onMuteGuide();
    void onWindowStateChanged(Qt::WindowState windowState);
    void onAudioVolumeIndication(uint uid, int volume);
    void onNetworkQuality(int txQuality, int rxQuality);
    void onFirstLocalVideoFrame(int width, int height, int elapsed);
    void onFirstRemoteVideoFrame(uint uid, int width, int height, int elapsed);
    void onUserJoined(uint uid, int elapsed);
    void onUserOffline(uint uid, int reason);

private:
    void initClassState();
    bool classStateCallAllowed(const char *method);
    void applyTeacher(const QJsonObject &state);
    QJsonArray applyStudents(const QJsonObject &state);
    void applyDeviceConfig();
    void applyWordCorrection(const QJsonObject &state);
    void showNormalOrMaximized(bool bMaximized);
    void shiftMuteTip(const QPoint &shift);
    // The tile registry.
    CRoleView *tileOfUid(int uid) const;
    CRoleIconView *iconOfUid(int uid) const;
    CRoleView *studentOrTeacherView(int uid) const;
    void createOrUpdateTeacher(const RoleBaseInfo &baseInfo, const RoleFuncInfo &funcInfo);
    void createOrUpdateStudent(const RoleBaseInfo &baseInfo, const RoleFuncInfo &funcInfo);
    void removeTeacherTiles();
    void removeStudentTiles();

    // Class join, client and class information, leave (ClassWindowJoin.cpp,
    // ClassWindowInfo.cpp, ClassWindowLeave.cpp)
public:
    // The available area (the screen without the task bar) of the screen
    // holding a point; one function for the page information and the
    // layout. Null restores the real screens.
    using ScreenAreaFunction = std::function<QRect(const QPoint &)>;
    static void setScreenAreaFunction(ScreenAreaFunction function);
    static QRect availableScreenArea(const QPoint &point);
    // The client information the page receives (GetClientInfo's "value").
    QString clientInfoJson();
    int deviceLevel() const { return m_nDeviceLevel; }
    int channelState() const { return m_nChannelState; }
    int joinTimeoutCount() const { return m_nJoinTimeoutCount; }
    bool inClassRoom() const { return m_bInClassRoom; }
    bool isPreview() const { return m_bPreview; }
    bool webLogged() const { return m_bWebLogged; }
    bool classInitialised() const { return m_bInitClass; }
    QString pageUrl() const { return m_sDefaultUrl; }
    const ZorvanCourse &course() const { return m_zorvanCourse; }
    Qt::WindowState classWindowState() const { return m_windowState; }

public slots:
    void onResponseGetClassInfo(int code, QString error, QString result);
    void checkChannelState();
    void startAgoraEngine();
    void stopAgoraEngine();
    void onJoinChannelSuccess(QString channel, uint uid, int elapsed);
    void ShowClassWindow();
    void onJoinClassTimeOut();
    void onJoinClassQuitTimeOut();
    void onLoadTimeOut();
    void onLoadingStateChanged(CCefWindow::StatusChangedDataType state) override;
    void onRenderProcessTerminated(QString url) override;
    void onLeavedChannelSuccess(agora::rtc::RtcStats stats);
    void ShowClassTipsView(QString sClassData, bool autoenter);

private slots:
    // The worker's token answer: answers to requests of an earlier class are
    // dropped, the others go to onResponseGetClassInfo.
    void onClassTokenAnswer(int code, QString error, QString result);

private:
    void connectClassJoin();
    // The page and join marks that no class may inherit.
    void resetJoinState();
    void finishChannelLeave();
    // A page answer with its "success" and "value".
    void sendPageAnswer(const char *name, bool success, const QString &value);
    // Pre-class resources (ClassWindowPreClass.cpp)
    friend class TestPreClass;
    void onGetPreClassResource(int code, QString result, bool b10MinutesPackagesPrepared,
                               bool b10MinutesStagesPrepared, QSharedPointer<Zorvan10MinutesInfo> info);
    void DownloadPreClassGameStarted();
    void DownloadPreClassGameProgress(float progress, QString text);
    void DownloadPreClassGameFinished(bool success, QString text);
    void DownloadPreClassStageStarted();
    void DownloadPreClassStageProgress(float progress, QString text);
    void DownloadPreClassStageFinished(bool success, QString text);
    void downloadPreClassPackages(bool bGame, const DownloadResource &resource);
    void connectPreClassTask(DownloadTask *task, bool bGame);
    // The cancel step of the server class state: 2 cancels the game task, 0,
    // 3 and 4 the game and then the stage task.
    void cancelPreClassDownloads(int state);
    void sendPreClassEvent(const QCefEvent &event);

    QObject *m_pMainWindow = nullptr;
    CClassManager *m_pClassManager = nullptr;

    ZorvanCourse m_zorvanCourse;
    QSharedPointer<ZorvanCourse> m_pJoinCourse;
    QString m_sClassroomId;
    int m_nChannelState = 0;
    int m_nJoinTimeoutCount = 0;
    QElapsedTimer m_enterClassTimer;
    bool m_bEnterClassRecording = false;
    QScopedPointer<EnterClassSteps> m_pEnterClassSteps;
    // A door keeper join runs that has not yet reached this window: its
    // cancel still writes its leave records.
    bool m_bDoorKeeperJoining = false;

    bool m_bInClassRoom = false;
    bool m_bLoginClassRoom = false;
    bool m_bPreview = false;
    bool m_bNoticeSoundPlaying = false;
    bool m_bWebLogged = false;
    bool m_bInitClass = false;
    bool m_bAboveLowMicThreshold = true;
    bool m_bBelowNonMicThreshold = false;
    bool m_bStageStatus = false;
    bool m_bLastClassStateGet = true;

    int m_nUserId = 0;
    QString m_sRole = QStringLiteral("student");
    RoleType m_eRoleType = Role_Student;
    int m_nDeviceLevel = 2;
    QJsonValue m_studentList;
    QString m_sTeacherName;
    QString m_sLastClassState;
    ClassState m_eClassState = ClassState_None;
    ServerClassState m_eServerClassState = ServerClassState_None;
    int m_nCurrentPage = 0;
    int m_nTotalPage = 0;
    InteractiveMode m_interactiveMode = InteractiveMode_None;
    VideoInteractiveMode m_videoInteractiveMode = VideoInteractiveMode_None;
    Qt::WindowState m_windowState = Qt::WindowNoState;
    QString m_sIssueList;
    QString m_sTagList;
    QString m_sTeacherCertificate;
    QString m_sReminderJson;
    QMap<uint, bool> m_firstRemoteFrame;
    ZoomInfo m_zoomInfo;
    QElapsedTimer m_networkQualityClock; // period clock of the network-quality relay
    QMap<int, QString> m_offlineInfoKeys;

    kxAudio::IKXAudioInterface *m_pAudioRecorder = nullptr;
    int m_nRecordId = -1;
    int m_nRecordType = 1;
    QString m_sRecordContent;
    QString m_sRecordFile;

    ClassNetworkConfig m_networkConfig;
    ClassLowMicConfig m_lowMicConfig;
    ClassInteractiveGamesConfig m_interactiveGamesConfig;
    ClassDataCollectionConfig m_dataCollectionConfig;
    ClassOthersMicVolumeConfig m_othersMicVolumeConfig;
    ClassroomIntervals m_intervals;

    QTimer m_noticeTimer;
    QTimer m_muteGuideTimer;
    QTimer m_joinTimer;
    QTimer m_joinQuitTimer;
    QTimer m_channelStateTimer;
    QTimer m_leaveChannelTimer;
    QTimer m_recorderTimer;
    QTimer m_voicelessTimer;
    QTimer m_noMicVoicelessTimer;
    QTimer m_loadTimer;
    QTimer m_netMachineTimer;
    QTimer m_videoQualityTimer;

    // The child objects, in the order they are made (ClassWindowViews.cpp);
    // the destructor releases them in the reverse order.
    QScopedPointer<CSystemHelper> m_pSystemHelper;
    QScopedPointer<CClassLoadingView> m_pLoadingView;
    QScopedPointer<CCommonPopup> m_pLeavePopup;
    QScopedPointer<CIssueView> m_pIssueView;
    QScopedPointer<CTrophyWidget> m_pTrophyWidget;
    QScopedPointer<CLowAudioPromptWidget> m_pLowAudioPrompt;
    QScopedPointer<CCommonPopup> m_pReloadPopup;
    QScopedPointer<CCommonPopup> m_pClosePopup;
    QScopedPointer<CClassMuteGuideView> m_pMuteGuideView;
    QScopedPointer<CCommonPopup> m_pMuteConfirmPopup;
    QScopedPointer<CCommonPopup> m_pOperateVideoPopup;
    QScopedPointer<CClassTokenInvalidView> m_pTokenInvalidView;
    QScopedPointer<CClassTipsView> m_pClassTipsView;
    QScopedPointer<CClassToastView> m_pToastView;
    QScopedPointer<CCorrectWords> m_pCorrectWords;
    QScopedPointer<CClassEvaluateView> m_pEvaluateView;
    // The eye-protection overlay over the class.
    QScopedPointer<ShadowWindow> m_pShadowWindow;
    QScopedPointer<CClassMuteTipView> m_pMuteTipView;

    CClassStateThread m_classStateThread;
    CRoleView *m_pTeacherView = nullptr;
    CRoleIconView *m_pTeacherIconView = nullptr;
    QList<CRoleView *> m_studentViews;
    QList<CRoleIconView *> m_studentIconViews;
    QPointer<DownloadTask> m_pGameDownloadTask;
    QPointer<DownloadTask> m_pStageDownloadTask;

    QList<PopupEntry> m_popupWindows;

    // Stage and awards, tile controls, microphone watch (svcB)
    int m_muteReasons = 0; // MuteReason bits
    QScopedPointer<WsDataNetworkMachine> m_pNetMachineData;
    QScopedPointer<WsDataAVQuality> m_pAVQualityData;

    // Page calls, recording and notice sounds.
    std::unique_ptr<NoticePlayer> m_pNoticePlayer;
    bool m_bRecording = false;
    // The recordings sent for scoring, in the order the answers come back.
    QStringList m_pendingRecordFiles;

    // Class state, layout and relays: requests of each kind whose answers
    // are still to come, and how many of them were made before the last
    // hand-over (the worker answers in order).
    int m_nPendingStatusAnswers = 0;
    int m_nStaleStatusAnswers = 0;
    int m_nPendingTagAnswers = 0;
    int m_nStaleTagAnswers = 0;
    // How far the layout has shifted the mute tip view of this class.
    QPointer<QWindow> m_pShiftedMuteTip;
    QPoint m_muteTipShift;

    // Class join, client and class information, leave
    quint64 m_nHandOver = 0; // hand-overs so far
    QList<quint64> m_tokenRequests; // hand-over of each unanswered token request, oldest first
    // Pre-class resources: every page event of the area is also handed here
    // (tests, which run without a browser engine).
    std::function<void(const QCefEvent &)> m_preClassEventProbe;
};
