// Joining a class: the door keeper's hand-over, the page load and its watch,
// InitClass and the RTC channel join, showing the window, and the join
// time-out that names the step that never finished.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "Agora/AgoraEngine.h"
#include "Agora/StreamTypePolicy.h"
#include "ClassWindow/CClassTipsView.h"
#include "DownloadManager/CoursewarePackage.h"
#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "common/ClientSystemInfo.h"
#include "common/CommonFunc.h"
#include "common/CorvaleAppBase.h"
#include "services/LastErrorTag.h"
#include "services/WsDataAVQuality.h"
#include "services/WsDataNetworkMachine.h"
#include "services/ZorvanDataCenter.h"

#include <QMetaMethod>

namespace {
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

// Falls back to the key itself when no language table is there, so the progress text is not lost.
QString translated(const QString &key)
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    CGlobalLanguage *language = app ? app->globalLanguage() : nullptr;
    return language ? language->GetTranslationStr(key) : key;
}

// The engine signals a class listens to while its channel is joined, with
// the window's slot for each. A slot not built (yet) is left out.
const QList<QPair<const char *, const char *>> kEngineConnections {
    { "audioVolumeIndication(uint,int)", "onAudioVolumeIndication(uint,int)" },
    { "networkQuality(int,int)", "onNetworkQuality(int,int)" },
    { "firstLocalVideoFrame(int,int,int)", "onFirstLocalVideoFrame(int,int,int)" },
    { "firstRemoteVideoFrameDrawn(uint,int,int,int)", "onFirstRemoteVideoFrame(uint,int,int,int)" },
    { "userOffline(uint,int)", "onUserOffline(uint,int)" },
    { "userJoined(uint,int)", "onUserJoined(uint,int)" },
    { "joinedChannelSuccess(QString,uint,int)", "onJoinChannelSuccess(QString,uint,int)" },
    { "leavedChannelSuccess(agora::rtc::RtcStats)", "onLeavedChannelSuccess(agora::rtc::RtcStats)" },
    { "signalRtcStats(double,double)", "onRtcStats(double,double)" },
    { "localVideoStats(agora::rtc::LocalVideoStats)", "onLocalVideoStats(agora::rtc::LocalVideoStats)" },
    { "remoteVideoStats(agora::rtc::RemoteVideoStats)", "onRemoteVideoStats(agora::rtc::RemoteVideoStats)" },
    { "remoteAudioStats(agora::rtc::RemoteAudioStats)", "onRemoteAudioStats(agora::rtc::RemoteAudioStats)" },
};

// Normalizing the signature makes the lookup independent of spacing and const references in the
// table's text. An unknown name gives an invalid QMetaMethod, which callers must test with
// isValid().
QMetaMethod methodOf(const QObject *object, const char *signature, bool signal)
{
    const QMetaObject *meta = object->metaObject();
    const QByteArray normal = QMetaObject::normalizedSignature(signature);
    const int index = signal ? meta->indexOfSignal(normal) : meta->indexOfSlot(normal);
    return index < 0 ? QMetaMethod() : meta->method(index);
}

// States from 3 up, and negative ones, are named as disconnecting, in step with the default branch
// of checkChannelState.
const char *channelStateText(int state)
{
    switch (state) {
    case 0:
        return "AGORA_CHANNEL_STATE_DISCONNECTED";
    case 1:
        return "AGORA_CHANNEL_STATE_CONNECTING";
    case 2:
        return "AGORA_CHANNEL_STATE_CONNECTED";
    default:
        return "AGORA_CHANNEL_STATE_DISCONNECTING";
    }
}

void logChannelState(int state)
{
    LOG_INFO("Change agora channel state to %s", channelStateText(state));
}
} // namespace

// Call once per window: these connections are not marked unique, so a second call would run the
// handlers twice for one signal or timer tick.
void CCourvaleClassWindow::connectClassJoin()
{
    connect(ClassroomDoorKeeper::GetInstance(), &ClassroomDoorKeeper::signalJoinClass, this,
            &CCourvaleClassWindow::DoorKeerperJoinClass);
    // Without a worker nothing is connected here, and token answers do not reach the window by
    // this route.
    if (AsyncTask *worker = ClassroomDoorKeeper::GetInstance()->worker())
        connect(worker, &AsyncTask::responseGetUserClassRoomToken, this,
                &CCourvaleClassWindow::onClassTokenAnswer);
    connect(&m_joinTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onJoinClassTimeOut);
    connect(&m_joinQuitTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onJoinClassQuitTimeOut);
    connect(&m_channelStateTimer, &QTimer::timeout, this, &CCourvaleClassWindow::checkChannelState);
    connect(&m_loadTimer, &QTimer::timeout, this, &CCourvaleClassWindow::onLoadTimeOut);
}

// Carries a success flag beside the value, so the page can tell a refused request from an empty
// result. Without a view the answer is dropped.
void CCourvaleClassWindow::sendPageAnswer(const char *name, bool success, const QString &value)
{
    if (!m_pCefWindow)
        return;
    QCefEvent event(name);
    event.setBoolProperty(QStringLiteral("success"), success);
    event.setStringProperty(QStringLiteral("value"), value);
    m_pCefWindow->broadcastEvent(QString::fromLatin1(name), event);
}

// Clears what the join time-out and the page state are judged by. m_nChannelState is deliberately
// outside this reset, because the last class's channel may still be closing and checkChannelState
// has to wait for it.
void CCourvaleClassWindow::resetJoinState()
{
    m_bWebLogged = false;
    m_bInitClass = false;
    m_firstRemoteFrame.clear();
    m_studentList = QJsonValue();
    m_bStageStatus = false;
    m_nCurrentPage = 0;
    m_nTotalPage = 0;
}

// Starts a join: leaves any current class, clears the old state, takes over the course, starts the
// join watch and loads the page. The rest follows from the page, through onGetClassInfo and
// onInitClass. A null course changes nothing.
void CCourvaleClassWindow::DoorKeerperJoinClass(QSharedPointer<ZorvanCourse> course,
                                                EnterClassMode enterClassMode)
{
    if (!course)
        return;
    if (m_bInClassRoom)
        OfflineClass(Offline_State);
    // A leave that kept the window visible kept these too; the next class
    // starts without them, and without the answers still owed to the last.
    resetJoinState();
    // The new number makes token requests still in the queue belong to an earlier class, so
    // onClassTokenAnswer drops their answers.
    ++m_nHandOver;
    markClassAnswersStale();
    m_bInClassRoom = true;
    m_bPreview = enterClassMode == EnterClassMode_Preview;
    // The pointer marks a join not yet reported as finished and is released in ShowClassWindow;
    // the copy below it serves the whole class and the rejoin after a render crash.
    m_pJoinCourse = course;
    m_zorvanCourse = *course;
    m_sClassroomId = course->courseId;
    const QString folder = CoursewareFolderPath(*course);
    LOG_INFO("[CLIENT] join class %s start_time=%lld ", folder.toUtf8().constData(),
             static_cast<long long>(course->startTime));
    registerPageMethods();
    setTitle(QStringLiteral("Tovrel少儿英语 %1").arg(course->topic));
    if (m_pEnterClassSteps && m_bEnterClassRecording) {
        const qint64 now = enterClassElapsed();
        // The download's share is the time passed less the classroomInfo part: 5200 on the clock
        // with 1200 for classroomInfo gives 4000.
        m_pEnterClassSteps->downloadCourseware = int(now) - m_pEnterClassSteps->classroomInfo;
        EnterClassSteps::open(m_pEnterClassSteps->initBrowser, now);
    }
    setInteractiveMode(InteractiveMode_None);
    setVideoInteractiveMode(VideoInteractiveMode_None);
    if (m_pJoinCourse)
        emit signalDoorKeeperJoinProgress(m_pJoinCourse, translated(QStringLiteral("IDS_JOINCLASS_ENTER")));
    // The watch starts before the page load, so a page that never comes up is caught as well.
    CommonFunc::restartTimer(&m_joinTimer, m_intervals.join);
    m_bAboveLowMicThreshold = true;
    m_bBelowNonMicThreshold = false;

    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    if (const QSharedPointer<StreamTypePolicy> policy = center ? center->GetStreamPolicy() : nullptr) {
        // The policy is reset before the local settings are read, so the last class's values do
        // not carry over; the server's levels arrive later, in onResponseGetClassInfo.
        policy->Reset();
        policy->LoadLocalConfig();
    }
    const bool develop = center && center->IsDevelop();
    // The flags, the title and the method table are in place by now, as the page may call back
    // once the browser exists.
    loadClassPage(develop ? developPagePath() : folder + QStringLiteral("/demo.html"), false);
    createMuteTipView();
}

void CCourvaleClassWindow::onInitClass(const QVariantList &)
{
    LOG_INFO("[CLIENT] onInitClass");
    if (m_pEnterClassSteps && m_bEnterClassRecording)
        EnterClassSteps::close(m_pEnterClassSteps->initCourseware, enterClassElapsed());
    // Set before the channel check, so a later time-out can tell a page that never sent InitClass
    // from a channel that was never joined.
    m_bInitClass = true;
    checkChannelState();
}

// Advances the join according to m_nChannelState: 0 joins the channel, 1 waits for
// onJoinChannelSuccess, 2 shows the window, and other values try again later. InitClass and
// m_channelStateTimer both lead here, so it must bear being called repeatedly.
void CCourvaleClassWindow::checkChannelState()
{
    LOG_INFO("checkChannelState current state is:%d", m_nChannelState);
    // A preview joins no channel, so the window is shown whatever the channel state.
    if (m_bPreview) {
        ShowClassWindow();
        return;
    }
    switch (m_nChannelState) {
    case 0: {
        // The engine's signals are connected before the join is asked for, so that an early
        // success signal is not missed.
        startAgoraEngine();
        LOG_INFO("[CLIENT] AgoraEngine joinChannel:%s, user_id:%d",
                 m_zorvanCourse.courseId.toUtf8().constData(), m_nUserId);
        if (AgoraEngine *engine = AgoraEngine::GetInstance())
            engine->joinChannel(QString(), m_zorvanCourse.courseId, uint(m_nUserId));
        logChannelState(1);
        if (m_pEnterClassSteps && m_bEnterClassRecording)
            EnterClassSteps::open(m_pEnterClassSteps->joinAgoraChannel, enterClassElapsed());
        // From here a repeated InitClass falls into case 1 and does not join the channel a second
        // time.
        m_nChannelState = 1;
        m_bLoginClassRoom = true;
        createQualityRecords();
        startDataCollectionTimers();
        break;
    }
    case 1:
        break;
    case 2:
        ShowClassWindow();
        break;
    default:
        // The previous class's channel is still being left.
        CommonFunc::restartTimer(&m_channelStateTimer, m_intervals.channelState);
        break;
    }
}

// Connects by name through the meta-object, so a table row whose signal or slot is missing is
// logged and skipped while the others still work.
void CCourvaleClassWindow::startAgoraEngine()
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    if (!engine)
        return;
    engine->enableAudioVolume(true);
    for (const auto &pair : kEngineConnections) {
        const QMetaMethod signal = methodOf(engine, pair.first, true);
        const QMetaMethod slot = methodOf(this, pair.second, false);
        if (!signal.isValid() || !slot.isValid()) {
            LOG_DEBUG("[CLIENT] engine relay not connected: %s", pair.second);
            continue;
        }
        // UniqueConnection keeps a second start without a stop between from delivering each engine
        // signal twice.
        connect(engine, signal, this, slot, Qt::UniqueConnection);
    }
}

// Undoes exactly the pairs of the table, so other connections between the engine and this window
// stay. The table must therefore serve both directions.
void CCourvaleClassWindow::stopAgoraEngine()
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    if (!engine)
        return;
    for (const auto &pair : kEngineConnections) {
        const QMetaMethod signal = methodOf(engine, pair.first, true);
        const QMetaMethod slot = methodOf(this, pair.second, false);
        if (signal.isValid() && slot.isValid())
            disconnect(engine, signal, this, slot);
    }
}

void CCourvaleClassWindow::onJoinChannelSuccess(QString, uint, int)
{
    LOG_INFO("Receive join channel success signal");
    // The success may arrive after the user has left; the window must not open then, and the state
    // is not moved to joined.
    if (!m_bInClassRoom) {
        LOG_INFO("User have canceled join classroom");
        return;
    }
    m_nChannelState = 2;
    logChannelState(2);
    if (m_pEnterClassSteps && m_bEnterClassRecording) {
        EnterClassSteps::close(m_pEnterClassSteps->joinAgoraChannel, enterClassElapsed());
        // Server time is kept beside the step's duration, as a duration alone does not say when
        // the channel was joined.
        m_pEnterClassSteps->joinAgoraTime = serverTime();
    }
    ShowClassWindow();
}

// The common end of a join, reached from a preview, from a channel already joined and from the
// channel's success signal. It shows the window, stops the join timers, reports success and starts
// the class state detection.
void CCourvaleClassWindow::ShowClassWindow()
{
    LOG_INFO("[CLIENT] ShowClassWindow");
    m_nJoinTimeoutCount = 0;
    emit signalShowClass(true, m_bPreview, m_zorvanCourse);
    CConfigManager *config = CConfigManager::GetInstance();
    const Qt::WindowState stored = config ? config->GetWindowState() : Qt::WindowNoState;
    // Minimized or maximized, the class opens maximized.
    m_windowState = stored == Qt::WindowNoState ? Qt::WindowNoState : Qt::WindowMaximized;
    if (m_windowState == Qt::WindowNoState)
        showNormal();
    else
        showMaximized();
    requestActivate();
    // The view is shown before the ready event goes out to the page.
    if (m_pCefWindow) {
        m_pCefWindow->show();
        m_pCefWindow->broadcastEvent(QStringLiteral("callback_VideoEngineReady"),
                                     QCefEvent("callback_VideoEngineReady"));
    }
    CommonFunc::stopTimer(&m_joinTimer);
    // A join that succeeds after the time-out but before the quit timer fires is saved here; left
    // running, that timer would take the user out of an open class.
    CommonFunc::stopTimer(&m_joinQuitTimer);
    if (m_pJoinCourse) {
        const QSharedPointer<ZorvanCourse> course = m_pJoinCourse;
        // Cleared before the signal, with a local pointer keeping the course alive, so a slot that
        // comes back here finds no join pending and the finish is reported once.
        m_pJoinCourse.reset();
        emit signalDoorKeeperJoinFinished(course, 0, QString());
    }
    stopEnterClassRecord(QStringLiteral("0"));
    // Stopped first because the window can be shown more than once in a class, and detection
    // should begin afresh.
    stopDetectClassState();
    startDetectClassState();
}

// Names the first step not reached by testing in join order. A page that logged in but never sent
// InitClass, with the channel at 0, gives NoInitClass: the initCourseware step is closed and the
// error tag becomes 11000_NoInitClass.
void CCourvaleClassWindow::onJoinClassTimeOut()
{
    LOG_INFO("[CLIENT] Please Check Current Memory Usage  used/total %s", GetRamUsage().toUtf8().constData());
    QString reason;
    int *step = nullptr;
    // Null unless the entry is being recorded, so the branches below name a reason in any case but
    // pick a step only when there is a record to close.
    EnterClassSteps *steps = m_bEnterClassRecording ? m_pEnterClassSteps.data() : nullptr;
    if (!m_bWebLogged) {
        reason = QStringLiteral("CefLoadFailed");
        step = steps ? &steps->initBrowser : nullptr;
    } else if (m_nChannelState == 0 && m_bInitClass) {
        reason = QStringLiteral("AgoraNoTimeJoinChannel");
    } else if (m_nChannelState == 0) {
        reason = QStringLiteral("NoInitClass");
        step = steps ? &steps->initCourseware : nullptr;
    } else if (m_nChannelState == 1) {
        reason = QStringLiteral("AgoraJoinChannelFailed");
        step = steps ? &steps->joinAgoraChannel : nullptr;
    } else if (m_nChannelState == 2) {
        reason = QStringLiteral("AgoraJoinSuccessButNoTimeLeft");
    } else {
        reason = QStringLiteral("AgoraLeaveChannelFailed");
    }
    if (step)
        EnterClassSteps::close(*step, enterClassElapsed());
    LOG_INFO("[CLIENT] TimeOut reason: %s", reason.toUtf8().constData());
    LastErrorTag::instance().set(QStringLiteral("11000_") + reason);
    // The page is told the reason while the class still exists; the leave itself waits for the
    // quit timer.
    if (m_pCefWindow) {
        QCefEvent event("SendDisconnectWS");
        event.setStringProperty(QStringLiteral("type"), reason);
        m_pCefWindow->broadcastEvent(QStringLiteral("SendDisconnectWS"), event);
    }
    // With the default intervals the user is taken out 5000 ms after the watch's 100000 ms, unless
    // ShowClassWindow stops this timer first.
    CommonFunc::restartTimer(&m_joinQuitTimer, m_intervals.joinQuit);
}

void CCourvaleClassWindow::onJoinClassQuitTimeOut()
{
    LOG_INFO("onJoinClassQuitTimeOut");
    OfflineClass(Offline_InitTimeout);
}

// Keeps the load watch: it starts when the page's view begins to load and stops when loading ends.
void CCourvaleClassWindow::onLoadingStateChanged(CCefWindow::StatusChangedDataType state)
{
    BaseCefWindow::onLoadingStateChanged(state);
    // Reports from another browser must not start or stop the watch on the class page.
    if (!m_pCefWindow || state.browserId != m_pCefWindow->browserId())
        return;
    if (state.isLoading) {
        CommonFunc::restartTimer(&m_loadTimer, m_intervals.load);
        return;
    }
    CommonFunc::stopTimer(&m_loadTimer);
    // Loading that ends without a URL is recorded as an error of its own, apart from the time-out.
    if (state.url.isEmpty())
        recordCefError(QStringLiteral("cef_exe_injured"));
}

// Loads the page again after a stall. The new load restarts m_loadTimer through
// onLoadingStateChanged, so a page that stalls again comes back here.
void CCourvaleClassWindow::onLoadTimeOut()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const bool develop = center && center->IsDevelop();
    // The folder name is joined from four course numbers: type 1, level 2, unit 3 and lesson 4
    // give /1_2_3_4/demo.html under the courses root.
    const QString page = develop ? developReloadPagePath()
                                 : CoursesRootPath()
            + QStringLiteral("/%1_%2_%3_%4/demo.html")
                  .arg(m_zorvanCourse.courseType)
                  .arg(m_zorvanCourse.level)
                  .arg(m_zorvanCourse.realUnit)
                  .arg(m_zorvanCourse.lesson);
    recordCefError(QStringLiteral("load_timeout"));
    // Stores the URL, and navigates the view when there is one.
    loadClassPage(page, true);
}

// Recovers from a crashed page process by leaving the class and asking the door keeper for the
// same course again.
void CCourvaleClassWindow::onRenderProcessTerminated(QString url)
{
    BaseCefWindow::onRenderProcessTerminated(url);
    // The blank page stands in for a refused one, so rejoining for its sake would only start the
    // same load over.
    if (url == QLatin1String("about:blank"))
        return;
    // Course and preview flag are copied before the leave, so the rejoin does not depend on what
    // OfflineClass does to the members.
    const ZorvanCourse course = m_zorvanCourse;
    const bool preview = m_bPreview;
    OfflineClass(Offline_Render);
    ClassroomDoorKeeper::GetInstance()->JoinCourse(
        course.courseId, uint(course.courseType), uint(course.level), uint(course.realUnit),
        uint(course.lesson), course.startTime, course.topic, course.certificate, preview);
}

// Does nothing unless a preview is on screen and the tips view exists. The view is moved and sized
// to the window before it is shown, so it appears in place.
void CCourvaleClassWindow::ShowClassTipsView(QString sClassData, bool autoenter)
{
    if (!isVisible() || !m_bPreview || !m_pClassTipsView)
        return;
    m_pClassTipsView->setPosition(position());
    m_pClassTipsView->resize(size());
    m_pClassTipsView->showView(sClassData, autoenter);
}
