/*
 * Ties the classroom together: it creates the views around the lesson page and connects them with
 * the door keeper, the server-call worker, the lesson clock and the audio recorder. Requests leave
 * as signals to the worker, and the answers are kept in members or close a step of the enter-class
 * record. A join begins with the door keeper's signal, and this window reports progress and result
 * back to it. Construction and destruction both follow a fixed order, because the parts hold plain
 * pointers to each other.
 */
#include "ClassWindow/CCourvaleClassWindow.h"

#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CClassEvaluateView.h"
#include "ClassWindow/CClassLoadingView.h"
#include "ClassWindow/CClassMuteGuideView.h"
#include "ClassWindow/CClassMuteTipView.h"
#include "ClassWindow/CClassTipsView.h"
#include "ClassWindow/CClassToastView.h"
#include "ClassWindow/CClassTokenInvalidView.h"
#include "ClassWindow/CCorrectWords.h"
#include "ClassWindow/CIssueView.h"
#include "ClassWindow/CLowAudioPromptWidget.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/CTrophyWidget.h"
#include "KXConstants.h"
#include "common/ClientLog.h"
#include "common/CommonFunc.h"
#include "common/SystemHelper.h"
#include "lobby/ShadowWindow.h"
#include "services/WsDataAVQuality.h"
#include "services/WsDataNetworkMachine.h"

CCourvaleClassWindow::CCourvaleClassWindow(QObject *mainWindow, CClassManager *classMgr)
    : BaseCefWindow(nullptr, QStringLiteral("about:blank"))
    , m_pMainWindow(mainWindow)
    , m_pClassManager(classMgr)
    , m_zoomInfo(CommonFunc::globalZoomInfo())
    , m_intervals(ClassroomIntervals::fromSettings())
{
    // Qt needs the type registered before it can carry a course record in a queued call.
    qRegisterMetaType<ZorvanCourse>("ZorvanCourse");
    setTitle(QStringLiteral("Tovrel Class"));
    setGeometry(m_zoomInfo.geometry);

    initPreClass();
    // Has to run before the addPopupWindow calls below, which take the pointers of the views
    // created here.
    createChildren();
    registerWithOverlay();
    // The loading, issue, trophy and toast views follow the window's
    // geometry; each hand-over's mute tip view joins them.
    addPopupWindow(m_pLoadingView.data(), false, true);
    addPopupWindow(m_pIssueView.data(), true, true);
    addPopupWindow(m_pTrophyWidget.data(), true, true);
    addPopupWindow(m_pToastView.data(), false, false);
    followGeometry();

    // The signal is emitted on the clock's thread. Queued delivery moves the handler to this
    // window's thread, where it may touch windows and timers.
    connect(&m_classStateThread, &CClassStateThread::ClassStateChanged, this,
            &CCourvaleClassWindow::onClassStateChanged, Qt::QueuedConnection);
    initTimers();
    initMicWatch();
    m_networkQualityClock.start();

    // Without a worker the window still opens, but its request signals have no receiver and no
    // answers arrive.
    if (AsyncTask *worker = ClassroomDoorKeeper::GetInstance()->worker())
        connectWorker(worker);
    else
        LOG_WARN("[CLIENT] class window created before the server-call worker");
    connectDoorKeeper();
    initClassState();
    connectClassJoin();

    for (int i = 0; i < KXConstants::kClassStateCount; ++i)
        m_offlineInfoKeys.insert(KXConstants::kClassStateCodes[i],
                                 QString::fromLatin1(KXConstants::kClassStateKeys[i]));

    m_pAudioRecorder = CreateKXAudioObject();
    // The recorder may be null, and each use has to allow for that. It holds this window as a
    // plain pointer, which the destructor takes back.
    if (m_pAudioRecorder)
        m_pAudioRecorder->setEventHandler(this);
    initPageServices();
}

CCourvaleClassWindow::~CCourvaleClassWindow()
{
    // The class is left first, while the child views and the recorder still exist.
    OfflineClass(Offline_Taskbar);
    // Joins the clock's thread before the views are destroyed, so no further state change is
    // emitted during the teardown.
    m_classStateThread.stopDetect();
    destroyChildren();
    if (m_pAudioRecorder) {
        // The handler is cleared before the recorder is deleted, so that its shutdown does not
        // call into a window that is half destroyed.
        m_pAudioRecorder->setEventHandler(nullptr);
        DeleteKXAudioObject(m_pAudioRecorder);
        m_pAudioRecorder = nullptr;
    }
}

void CCourvaleClassWindow::initTimers()
{
    // These seven fire once per start. The recorder, the two voiceless, the network machine and
    // the video quality timers keep QTimer's default and repeat until stopped. Nothing is started
    // here; only modes and intervals are set.
    for (QTimer *timer : { &m_noticeTimer, &m_muteGuideTimer, &m_joinTimer, &m_joinQuitTimer,
                           &m_channelStateTimer, &m_leaveChannelTimer, &m_loadTimer })
        timer->setSingleShot(true);
    m_noticeTimer.setInterval(m_intervals.notice);
    m_muteGuideTimer.setInterval(m_intervals.muteGuide);
    m_joinTimer.setInterval(m_intervals.join);
    m_joinQuitTimer.setInterval(m_intervals.joinQuit);
    m_channelStateTimer.setInterval(m_intervals.channelState);
    m_leaveChannelTimer.setInterval(m_intervals.leaveChannel);
    m_loadTimer.setInterval(m_intervals.load);
    m_recorderTimer.setInterval(m_lowMicConfig.lowMicInterval);
    m_voicelessTimer.setInterval(m_lowMicConfig.nonMicInterval);
    m_noMicVoicelessTimer.setInterval(m_lowMicConfig.nonMicInterval);
    // The two collection intervals are configured in seconds, so 60 becomes 60000 ms. The
    // low-microphone intervals above are passed on unscaled, as milliseconds.
    m_netMachineTimer.setInterval(int(m_dataCollectionConfig.netMachineInterval * 1000));
    m_videoQualityTimer.setInterval(int(m_dataCollectionConfig.videoQualityInterval * 1000));
}

QList<QTimer *> CCourvaleClassWindow::timers() const
{
    // The method is const but hands out timers that the caller can change, hence the cast. The
    // list names each of the twelve timers that initTimers sets up; a new timer has to be added in
    // both places.
    auto *self = const_cast<CCourvaleClassWindow *>(this);
    return { &self->m_noticeTimer,   &self->m_muteGuideTimer,    &self->m_joinTimer,
             &self->m_joinQuitTimer, &self->m_channelStateTimer, &self->m_leaveChannelTimer,
             &self->m_recorderTimer, &self->m_voicelessTimer,    &self->m_noMicVoicelessTimer,
             &self->m_loadTimer,     &self->m_netMachineTimer,   &self->m_videoQualityTimer };
}

void CCourvaleClassWindow::connectWorker(AsyncTask *worker)
{
    // No connection type is given, so Qt decides at each emit: a direct call if the worker lives
    // on the emitting thread, a queued one otherwise. The arguments therefore have to be types
    // that can be queued.
    connect(this, &CCourvaleClassWindow::signalGetUserClassRoomToken, worker,
            &AsyncTask::GetUserClassRoomToken);
    connect(this, &CCourvaleClassWindow::signalGetUserClassRoomStatus, worker,
            &AsyncTask::GetUserClassRoomStatus);
    connect(this, &CCourvaleClassWindow::signalGetUserIssueList, worker, &AsyncTask::GetUserIssueList);
    connect(worker, &AsyncTask::responseGetUserIssueList, this,
            &CCourvaleClassWindow::onResponseGetUserIssueList);
    connect(this, &CCourvaleClassWindow::signalGetUserTagList, worker, &AsyncTask::GetUserTagList);
    // The tag-list answer goes through the class-state exchange (initClassState).
    connect(this, &CCourvaleClassWindow::signalGetTeacherCertificate, worker,
            &AsyncTask::GetTeacherCertificate);
    // The answer is only stored; onResponseTeacherCertificate sends nothing on.
    connect(worker, &AsyncTask::responseTeacherCertificate, this,
            &CCourvaleClassWindow::onResponseTeacherCertificate);
    connect(this, &CCourvaleClassWindow::signalGetClassRecordScore, worker, &AsyncTask::GetClassRecordScore);
    // This answer has no request signal among the connections here: the door keeper announces the
    // start of that step, and the worker reports its end.
    connect(worker, &AsyncTask::signalGetClassroomInfoEnd, this,
            &CCourvaleClassWindow::onResponseClassroomInfo);
}

void CCourvaleClassWindow::connectDoorKeeper()
{
    ClassroomDoorKeeper *keeper = ClassroomDoorKeeper::GetInstance();
    // The keeper is a shared instance, so these slots hear each join it starts, whichever part of
    // the client asked for it.
    connect(keeper, &ClassroomDoorKeeper::signalJoinStarted, this,
            &CCourvaleClassWindow::DoorKeerperJoinStarted);
    connect(keeper, &ClassroomDoorKeeper::signalGetClassroomInfoBegin, this,
            &CCourvaleClassWindow::DoorKeerperGetClassroomInfo);
    connect(keeper, &ClassroomDoorKeeper::signalOfflineClass, this,
            &CCourvaleClassWindow::DoorKeeperOfflineClass);
    // The way back: the keeper learns through these two signals how far this window has got with
    // the join and how it ended.
    connect(this, &CCourvaleClassWindow::signalDoorKeeperJoinProgress, keeper,
            &ClassroomDoorKeeper::JoinProgress);
    connect(this, &CCourvaleClassWindow::signalDoorKeeperJoinFinished, keeper,
            &ClassroomDoorKeeper::JoinFinished);
    // The end of a door keeper join that never reached this window.
    connect(keeper, &ClassroomDoorKeeper::signalJoinFinished, this, [this] { m_bDoorKeeperJoining = false; });
    connect(keeper, &ClassroomDoorKeeper::signalJoinStoped, this, [this] { m_bDoorKeeperJoining = false; });
}

void CCourvaleClassWindow::SetServerTriggers(const ZorvanServerTriggers &t)
{
    // The braces fill the fields by position, so the order has to follow the declaration of each
    // struct. Two swapped values of the same type would still compile.
    m_networkConfig = ClassNetworkConfig { t.networkUpload, t.networkShow, t.networkZeroBad, t.factorA,
                                           t.factorB,       t.factorQ,     t.networkPeriod };
    m_lowMicConfig = ClassLowMicConfig { t.lowMicDetectEnable, t.lowMicThreshold, t.lowMicInterval,
                                         t.nonMicThreshold, t.nonMicInterval };
    m_interactiveGamesConfig = ClassInteractiveGamesConfig { t.winInteractive, t.winGame };
    m_dataCollectionConfig = ClassDataCollectionConfig { t.netMachine, t.videoQuality, t.netMachineInterval,
                                                         t.videoQualityInterval };
    m_othersMicVolumeConfig = ClassOthersMicVolumeConfig { t.upStageMicVolume, t.downStageMicVolume };
    // The reminder stays JSON text and is not parsed here. The method as a whole only replaces
    // stored settings; timers keep the interval they were given.
    m_sReminderJson = t.reminder;
}

void CCourvaleClassWindow::setInteractiveMode(InteractiveMode mode)
{
    // An unchanged mode emits nothing, so listeners run only on a real change and a listener that
    // writes the same value back cannot start a loop.
    if (m_interactiveMode == mode)
        return;
    m_interactiveMode = mode;
    emit interactiveModeChanged();
}

void CCourvaleClassWindow::setVideoInteractiveMode(VideoInteractiveMode mode)
{
    if (m_videoInteractiveMode == mode)
        return;
    m_videoInteractiveMode = mode;
    emit videoInteractiveModeChanged();
}

void CCourvaleClassWindow::onResponseGetUserIssueList(int code, QString, QString result)
{
    // Cleared before the code is tested, so a failed request leaves an empty list and not the one
    // from an earlier answer.
    m_sIssueList.clear();
    if (code == 0)
        m_sIssueList = result;
}

void CCourvaleClassWindow::onResponseGetUserTagList(bool inClass, int code, QString, QString result)
{
    // Answers meant for the other user of this request arrive here too. They are dropped before
    // the clear, so they cannot wipe the list held for the class.
    if (!inClass)
        return;
    m_sTagList.clear();
    if (code == 0)
        m_sTagList = result;
}

void CCourvaleClassWindow::onResponseTeacherCertificate(int code, QString, QString result)
{
    // Unlike the two lists, a certificate already received survives a later failure.
    if (code == 0)
        m_sTeacherCertificate = result;
}

void CCourvaleClassWindow::DoorKeerperJoinStarted(QSharedPointer<ZorvanCourse> course, bool bPreview)
{
    // Stays set until the keeper signals that the join finished or stopped; both lambdas in
    // connectDoorKeeper clear it.
    m_bDoorKeeperJoining = true;
    startEnterClassRecord(course, bPreview);
}

void CCourvaleClassWindow::DoorKeerperGetClassroomInfo(QSharedPointer<ZorvanCourse>, bool)
{
    LOG_INFO("[CLIENT] DoorKeerperGetClassroomInfo");
    // The record may not exist, hence the test. Setting the step to 0 discards a value from an
    // earlier attempt before onResponseClassroomInfo closes it.
    if (m_pEnterClassSteps)
        m_pEnterClassSteps->classroomInfo = 0;
}

void CCourvaleClassWindow::onResponseClassroomInfo(int code)
{
    // A failed answer leaves the step open, so no time is recorded for it.
    if (code != 0)
        return;
    LOG_INFO("[CLIENT] onResponseClassroomInfo");
    // Both tests are needed: a record can still exist after recording has ended, and a late answer
    // must not change it then. The step is closed with the time elapsed on the timer of the whole
    // entry, not with the length of this request alone.
    if (m_pEnterClassSteps && m_bEnterClassRecording)
        EnterClassSteps::close(m_pEnterClassSteps->classroomInfo, m_enterClassTimer.elapsed());
}
