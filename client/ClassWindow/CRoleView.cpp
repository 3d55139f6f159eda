/*
 * Runs a participant's video tile: a QML toolbar plus a native child window into which AgoraEngine
 * draws. State arrives through host calls, JSON messages for this uid and engine events; setters
 * store it and call UpdateView, which settles audio muting, visibility, stream type and video
 * muting together. Positions are kept in design coordinates: updateGeometry turns them into window
 * pixels, and storeDraggedRect goes the other way after a drag. Button clicks leave through the
 * host. The destructor does not detach the engine from the video window, so closeView has to run
 * before deletion.
 */
#include "ClassWindow/CRoleView.h"

#include "Agora/AgoraEngine.h"
#include "Agora/StreamTypePolicy.h"
#include "BaseWindow/WindowUrls.h"
#include "ClassWindow/RoleViewHost.h"
#include "ClassWindow/VideoWindow.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"
#include "services/ZorvanUser.h"
#include "services/analytics/KXActionRecordManager.h"
#include "services/analytics/KXActionRecordMuteStudentAV.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QQmlContext>
#include <QQuickItem>

using namespace RoleGeometry;

namespace {
// Null when there is no application object, so callers test the result.
QSharedPointer<ZorvanDataCenter> dataCenter()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
}

// Null without a data centre. Callers then use the high stream and skip the report of the
// teacher's stage state.
QSharedPointer<StreamTypePolicy> streamPolicy()
{
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    return center ? center->GetStreamPolicy() : QSharedPointer<StreamTypePolicy>();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
} // namespace

// The home seat in design coordinates. Students sit in a row with a step of 280 and a width of
// 260, which leaves gaps of 20: index 1 gives x = 280 - 260 = 20, index 2 gives 300. Index 0 would
// lie left of the window at -260. Roles other than teacher and student get an empty rect.
QRect CRoleView::defaultRect(int roleType, int index)
{
    if (roleType == eTeacher)
        return QRect(1140, 80, 280, 258);
    if (roleType == eStudent)
        return QRect(index * 280 - 260, 610, 260, 180);
    return QRect(0, 0, 0, 0);
}

CRoleView::CRoleView(RoleViewHost *classWindow, const RoleBaseInfo &baseInfo, const RoleFuncInfo &funcInfo)
    : CBaseZoomWindow(classWindow->hostWindow(), false, false)
    , m_pHost(classWindow)
{
    LOG_INFO(
        "[CLIENT] RoleView init:\n\tclient_type:%d\n\trole_type:%d\n\tclassroom:%s\n\tname:%s\n\tis_self:%d"
        "\n\tuid:%d\n\tindex:%d\n\tonline:%d\n\taudio_enable:%d\n\tvideo_enable:%d\n\tbViolatedVideo:%d"
        "\n\tpen_able:%d\n\ttrophy:%d",
        baseInfo.client_type, baseInfo.role_type, baseInfo.classroom.toUtf8().constData(),
        baseInfo.name.toUtf8().constData(), int(baseInfo.is_self), baseInfo.uid, funcInfo.index,
        int(funcInfo.online), int(funcInfo.audio_enable), int(funcInfo.video_enable),
        int(funcInfo.bViolatedVideo), int(funcInfo.pen_able), funcInfo.trophy);

    // Created before the page loads and before the engine is used: bindVideo and UpdateView use it
    // without a null check. The event filter brings mouse events over the picture back to the
    // tile.
    m_pVideoWindow = new VideoWindow(this);
    m_pVideoWindow->installEventFilter(this);

    setTitle(QStringLiteral("CRoleView"));
    rootContext()->setContextProperty(QStringLiteral("ClassWindow"), m_pHost->hostObject());
    rootContext()->setContextProperty(QStringLiteral("RoleView"), this);
    setSource(getQmlUrl(QStringLiteral("ClassWindow/RoleView.qml")));
    // Root properties can be set only from here on, since setSource creates the root item.
    setRootProperty("tile", QVariant::fromValue<QObject *>(this));

    m_baseInfo = baseInfo;
    m_funcInfo = funcInfo;
    m_designRect = defaultRect(m_baseInfo.role_type, m_funcInfo.index);
    setRootProperty("eClientType", m_baseInfo.client_type);
    setRootProperty("eRoleType", m_baseInfo.role_type != eTeacher);
    setRootProperty("sName", m_baseInfo.name);
    setRootProperty("bSelf", m_baseInfo.is_self);
    readLocalChoices();

    // Binding comes first, so the engine knows the window handle before UpdateView can show the
    // video window.
    bindVideo();
    UpdateView();
}

// The filter comes off first, so events sent during the deletion do not reach a tile that is being
// destroyed. A child deleted by hand leaves its parent's list, so the base destructor does not
// delete it a second time.
CRoleView::~CRoleView()
{
    if (m_pVideoWindow)
        m_pVideoWindow->removeEventFilter(this);
    delete m_pVideoWindow;
    m_pVideoWindow = nullptr;
}

// The picture fills the tile above the toolbar. In strip mode the tile is just as high as the
// toolbar, so the height becomes 0; qMax keeps a lower tile from giving a negative one.
void CRoleView::fitVideoWindow()
{
    // Set with the geometry as well: a hidden tile gets no resize event.
    if (m_pVideoWindow)
        m_pVideoWindow->setGeometry(0, 0, width(), qMax(0, height() - toolbarHeight()));
}

// updateGeometry takes its strip height from here too, so both round down alike and the picture
// leaves no stray pixel row.
int CRoleView::toolbarHeight() const
{
    return int(kToolbarHeight * m_dZoom);
}

void CRoleView::setRootProperty(const char *name, const QVariant &value)
{
    if (QQuickItem *root = rootObject())
        root->setProperty(name, value);
}

void CRoleView::invokeUpdate()
{
    if (QQuickItem *root = rootObject())
        QMetaObject::invokeMethod(root, "update");
}

// Runs again on each UpdateVideoInfo, so the stored choices then replace an automatic camera
// switch, which is not stored.
void CRoleView::readLocalChoices()
{
    if (m_baseInfo.client_type == eTeacherClient) {
        m_bLocalAudioEnable = true;
        m_bLocalVideoEnable = true;
        return;
    }
    CConfigManager *config = CConfigManager::GetInstance();
    m_bLocalAudioEnable = !config->IsUserMuted(m_baseInfo.classroom, m_baseInfo.uid);
    m_bLocalVideoEnable = !config->IsLocalVideoDisabled(m_baseInfo.classroom, m_baseInfo.uid);
}

void CRoleView::UpdateVideoInfo(RoleBaseInfo baseInfo, RoleFuncInfo funcInfo)
{
    LOG_INFO("[CLIENT] update video info:\n\tindex:%d\n\tonline:%d\n\taudio_enable:%d\n\tvideo_enable:%d"
             "\n\tbViolatedVideo:%d\n\tpen_able:%d\n\ttrophy:%d",
             funcInfo.index, int(funcInfo.online), int(funcInfo.audio_enable), int(funcInfo.video_enable),
             int(funcInfo.bViolatedVideo), int(funcInfo.pen_able), funcInfo.trophy);
    // Compared before m_baseInfo is overwritten. The rebinding at the end relies on the new uid
    // being in place already.
    const bool uidChanged = baseInfo.uid != m_baseInfo.uid;
    m_baseInfo = baseInfo;
    m_funcInfo = funcInfo;
    setRootProperty("eClientType", m_baseInfo.client_type);
    setRootProperty("eRoleType", m_baseInfo.role_type != eTeacher);
    setRootProperty("sName", m_baseInfo.name);
    setRootProperty("bSelf", m_baseInfo.is_self);
    readLocalChoices();
    if (m_baseInfo.role_type == eTeacher) {
        if (const QSharedPointer<StreamTypePolicy> policy = streamPolicy())
            policy->SetTeacherUpStage(isOutsideHome());
    }
    UpdateView();
    if (uidChanged)
        ReBindVideo();
}

// Teacher and student streams have separate quality settings in the policy. Without a policy the
// high stream is used.
bool CRoleView::useLowStream() const
{
    const QSharedPointer<StreamTypePolicy> policy = streamPolicy();
    if (!policy)
        return false;
    return m_baseInfo.role_type == eTeacher ? !policy->IsTeacherHigh() : !policy->IsStudentHigh();
}

// Works on the current window geometry, so it has to follow setGeometry. One pixel shared with the
// hot area is enough to count as being at home.
bool CRoleView::isOutsideHome() const
{
    return !geometry().intersects(m_pHost->GetHotAreaByRole(m_baseInfo.role_type));
}

// Derives everything anew from the fields, so a setter just stores its value and calls this. Audio
// is handled before the return for a hidden tile; otherwise a mute change for that participant
// would not reach the engine.
void CRoleView::UpdateView()
{
    updateGeometry();
    AgoraEngine *engine = AgoraEngine::GetInstance();

    if (!m_baseInfo.is_self && engine) {
        // The viewer's own mute comes first, then the stage rule, then audio_enable. In stage mode
        // audio_enable is not looked at: a participant off stage is muted even with audio_enable
        // true, and one on stage is heard even with it false.
        bool mute = false;
        if (!m_bLocalAudioEnable)
            mute = true;
        else if (m_bStageState)
            mute = !m_bOnStage;
        else
            mute = !m_funcInfo.audio_enable;
        engine->muteRemoteAudioStream(m_baseInfo.uid, mute);
        if (!mute && m_baseInfo.role_type == eStudent) {
            // Only an audible student gets here, so the up-stage volume goes to students on stage,
            // and the down-stage volume applies while stage mode is off. Without a data centre the
            // default values of ZorvanServerTriggers are used.
            const QSharedPointer<ZorvanDataCenter> center = dataCenter();
            const ZorvanServerTriggers triggers
                = center ? center->GetServerTriggers() : ZorvanServerTriggers();
            engine->setUserVolume(uint(m_baseInfo.uid),
                                  m_bStageState ? triggers.upStageMicVolume : triggers.downStageMicVolume);
        }
    }

    // An index of -1 hides the tile just as being offline does. The return skips the video part,
    // so the engine's video mute stays as it was.
    if (m_funcInfo.index == -1 || !m_funcInfo.online) {
        safe_hide();
        m_pVideoWindow->hide();
        return;
    }

    pushProperties();
    show();

    // On stage, an automatic switch overrides the viewer's own choice to turn the video off.
    const bool hideForLocal = (m_bStageState && m_bOnStage && m_bAutomatic) ? false : !m_bLocalVideoEnable;
    // With video_enable false, a student client hides its classmates and the teacher, and a
    // teacher client hides the teacher's own picture. A teacher still sees a student whose video
    // is off, and students still see themselves. A violated video is hidden from everyone but the
    // participant.
    const bool hideForTeacher = (!m_funcInfo.video_enable
                                 && ((m_baseInfo.client_type == eStudentClient && !m_baseInfo.is_self)
                                     || (m_baseInfo.client_type == eTeacherClient && m_baseInfo.is_self)))
        || (m_funcInfo.bViolatedVideo && !m_baseInfo.is_self);
    LOG_INFO(
        "[client] UpdateView userId:%d role:%d hideVideoForLocalDisable:%d hideVideoForTeacherDisable:%d "
        "m_bVideoFrame:%d",
        m_baseInfo.uid, m_baseInfo.role_type, int(hideForLocal), int(hideForTeacher), int(m_bVideoFrame));

    // A remote picture needs both events, onUserJoined and onVideoFrame. Preview drops the wait
    // for the frame, and one's own tile drops the wait for the join.
    const bool frameReady = m_bVideoFrame || m_baseInfo.preview;
    const bool reachable = m_baseInfo.is_self || m_bJoined;
    if (frameReady && !hideForLocal && !hideForTeacher && reachable) {
        if (engine) {
            engine->muteRemoteVideoStream(m_baseInfo.uid, false);
            if (!m_baseInfo.is_self) {
                // Asked again on each pass, so a changed policy takes hold at the next UpdateView.
                const bool low = useLowStream();
                LOG_INFO("[client] UpdateView userId:%d role:%d stream type lowstream:%d", m_baseInfo.uid,
                         m_baseInfo.role_type, int(low));
                engine->setRemoteVideoStreamType(m_baseInfo.uid,
                                                 low ? agora::rtc::REMOTE_VIDEO_STREAM_LOW
                                                     : agora::rtc::REMOTE_VIDEO_STREAM_HIGH);
            }
        }
        m_pVideoWindow->show();
        return;
    }
    if (engine) {
        // A stream that never sent a frame needs no mute, unless the
        // participant is not in the channel at all.
        if (!reachable || m_bVideoFrame)
            engine->muteRemoteVideoStream(m_baseInfo.uid, true);
    }
    if (m_pVideoWindow->isVisible())
        m_pVideoWindow->hide();
}

// Called only for a tile about to be shown. Changes made while it was hidden reach the page here,
// with the first UpdateView that shows it again.
void CRoleView::pushProperties()
{
    setRootProperty("classState", int(m_eClassState));
    setRootProperty("index", m_funcInfo.index);
    setRootProperty("online", m_funcInfo.online);
    setRootProperty("bAudioEnable", m_bOnStage || m_funcInfo.audio_enable);
    setRootProperty("bLocalAudioEnable", m_bLocalAudioEnable);
    setRootProperty("bVideoEnable", m_funcInfo.video_enable);
    setRootProperty("bLocalVideoEnable", (m_bOnStage && m_bAutomatic) ? true : m_bLocalVideoEnable);
    setRootProperty("bViolatedVideo", m_funcInfo.bViolatedVideo);
    setRootProperty("bPenEnable", m_funcInfo.pen_able);
    setRootProperty("nProphy", m_funcInfo.trophy);
    setRootProperty("nOffsetX", m_nOffsetX);
    setRootProperty("nOffsetY", m_nOffsetY);
    setRootProperty("bNetwork", m_bNetworkGood);
    invokeUpdate();
}

void CRoleView::updateGeometry()
{
    bool full = true;
    // Applies to a classmate on a student client. Being on stage keeps the tile at full height
    // even when the video is off; otherwise one failed condition leaves just the toolbar.
    if (m_baseInfo.client_type == eStudentClient && m_baseInfo.role_type == eStudent && !m_baseInfo.is_self) {
        full = m_funcInfo.online
            && ((m_funcInfo.video_enable && m_bLocalVideoEnable && !m_funcInfo.bViolatedVideo) || m_bOnStage);
    }
    // For the teacher's seat (1140, 80, 280, 258), zoom 0.5 and offset (10, 0) give x = 570 + 10 =
    // 580, y = 40 and a size of 140 x 129. The offset is in window pixels and is not scaled.
    const int x = int(m_designRect.x() * m_dZoom + m_nOffsetX);
    const int y = int(m_designRect.y() * m_dZoom + m_nOffsetY);
    const int w = int(m_designRect.width() * m_dZoom);
    const int h = int(m_designRect.height() * m_dZoom);
    if (full) {
        setGeometry(x, y, w, h);
    } else {
        const int strip = toolbarHeight();
        setGeometry(x, y + h - strip, w, strip);
    }
    // The order counts: the video window is fitted to the size just set, and isOutsideHome below
    // reads the new position.
    fitVideoWindow();
    if (m_baseInfo.role_type == eTeacher) {
        if (const QSharedPointer<StreamTypePolicy> policy = streamPolicy())
            policy->SetTeacherUpStage(isOutsideHome());
    }
}

// Hands the engine the native handle to draw into; winId makes Qt create the native window if
// there is none yet. In class, one's own tile gets the local camera and other tiles the remote
// stream. In preview, one's own tile starts the camera test and other tiles bind nothing. It runs
// in the constructor and again when the participant joins.
void CRoleView::bindVideo()
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    if (!engine)
        return;
    const WId handle = m_pVideoWindow->winId();
    if (!m_baseInfo.preview) {
        if (m_baseInfo.is_self)
            engine->setupLocalVideo(handle);
        else
            setupRemoteVideo();
    } else if (m_baseInfo.is_self) {
        engine->testCamera(true, handle);
    }
}

// Sets the window, stream type and mute in one go, because ReBindVideo relies on it alone to move
// the tile to a new uid.
void CRoleView::setupRemoteVideo()
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    if (!engine)
        return;
    const bool low = useLowStream();
    engine->setupRemoteVideo(uint(m_baseInfo.uid), m_pVideoWindow->winId());
    if (low)
        LOG_INFO("[CLIENT] user uid=%d, use stream low", m_baseInfo.uid);
    else
        LOG_INFO("[CLIENT] user uid=%d, use stream high", m_baseInfo.uid);
    engine->setRemoteVideoStreamType(
        m_baseInfo.uid, low ? agora::rtc::REMOTE_VIDEO_STREAM_LOW : agora::rtc::REMOTE_VIDEO_STREAM_HIGH);
    const QSharedPointer<StreamTypePolicy> policy = streamPolicy();
    // The second argument is the mute flag. At a level of -2 or lower it is true for a student and
    // false for the teacher, so the students' video is dropped and the teacher's kept.
    if (policy && policy->GetLocalStudentLevel() <= -2)
        engine->muteRemoteVideoStream(m_baseInfo.uid, m_baseInfo.role_type == eStudent);
}

// Follows the branches of bindVideo with a handle of 0, so a new case there needs its counterpart
// here. For one's own preview it ends the camera test.
void CRoleView::unbindVideo()
{
    AgoraEngine *engine = AgoraEngine::GetInstance();
    if (!engine)
        return;
    if (!m_baseInfo.preview) {
        if (m_baseInfo.is_self)
            engine->setupLocalVideo(0);
        else
            engine->setupRemoteVideo(uint(m_baseInfo.uid), 0);
    } else if (m_baseInfo.is_self) {
        engine->testCamera(false, 0);
    }
}

// Only a remote tile in class is tied to a uid in the engine. One's own picture and previews are
// bound without one, so for them there is nothing to move and the call is just logged.
void CRoleView::ReBindVideo()
{
    if (!m_baseInfo.is_self && !m_baseInfo.preview)
        setupRemoteVideo();
    else
        LOG_ERROR("[CLIENT] rebind user uid=%d video error.", m_baseInfo.uid);
}

// The flag is set before UpdateView, which keeps a remote picture hidden without it. Binding again
// gives the engine the window for the stream that has now arrived.
void CRoleView::onUserJoined()
{
    m_bJoined = true;
    bindVideo();
    UpdateView();
}

// The tile itself may stay visible, since that depends on online in m_funcInfo. For a remote
// participant UpdateView now hides the picture and mutes the video stream.
void CRoleView::onUserOffline()
{
    m_bJoined = false;
    UpdateView();
}

// Lets UpdateView show the picture. Until then the video window stays hidden, unless in preview,
// and the page behind it can be seen.
void CRoleView::onVideoFrame()
{
    LOG_INFO("[CLIENT] onVideoFrame uid:%d", m_baseInfo.uid);
    m_bVideoFrame = true;
    UpdateView();
}

// The source is the user of this client, written as "0" when no user is known; the target is the
// participant of this tile.
void CRoleView::submitMuteRecord(const char *type, bool enable)
{
    KXActionRecordMuteStudentAV record;
    record.room_id = m_baseInfo.classroom;
    record.mute_type = QString::fromLatin1(type);
    const QSharedPointer<ZorvanDataCenter> center = dataCenter();
    const QSharedPointer<ZorvanUser> user = center ? center->GetUser() : QSharedPointer<ZorvanUser>();
    record.mute_source = QString::number(user ? user->userId : 0);
    record.mute_target = QString::number(m_baseInfo.uid);
    record.mute_av_enable = enable;
    KXActionRecordManager::instance()->addRecord(&record);
}

// Flips, stores and records the choice on a student client. Elsewhere nothing changes, and the
// call ends as a plain refresh.
void CRoleView::SetLocalAudioState()
{
    LOG_INFO("[CLIENT] set local audio state uid:%d local_audio_enable=%d", m_baseInfo.uid,
             int(m_bLocalAudioEnable));
    if (m_baseInfo.client_type == eStudentClient) {
        m_bLocalAudioEnable = !m_bLocalAudioEnable;
        CConfigManager::GetInstance()->SetMuteUser(m_baseInfo.classroom, m_baseInfo.uid, m_bLocalAudioEnable);
        submitMuteRecord("audio", m_bLocalAudioEnable);
    }
    UpdateView();
}

void CRoleView::reverseLocalVideoStatus(bool automatic)
{
    m_bAutomatic = automatic;
    m_bLocalVideoEnable = !m_bLocalVideoEnable;
    LOG_INFO("[CLIENT] set local video state uid:%d local_video_enable=%d", m_baseInfo.uid,
             int(m_bLocalVideoEnable));
    // Only a switch made by hand is stored. An automatic one must not replace the viewer's lasting
    // choice, though on a student client it is still recorded below.
    if (!automatic)
        CConfigManager::GetInstance()->SetLocalVideoStatus(m_baseInfo.classroom, m_baseInfo.uid,
                                                           m_bLocalVideoEnable);
    if (m_baseInfo.client_type == eStudentClient)
        submitMuteRecord("video", m_bLocalVideoEnable);
    UpdateView();
}

void CRoleView::MuteLocalAudio(bool confirm)
{
    if (m_baseInfo.client_type == eTeacherClient) {
        LOG_INFO("[CLIENT] mute local audio eTeacherClient confirm=%d", int(confirm));
        // Changes no flag on a teacher client. The real switch is the message below, which takes
        // effect where SetAudioEnable is called for it.
        SetLocalAudioState();
        // Once the class state is past ClassState_Before, the teacher's own tile asks for audio on
        // whatever its state, so a click there cannot silence the teacher. In other cases the
        // opposite is sent: audio_enable true gives enable = false.
        const bool enable
            = (m_eClassState > ClassState_Before && m_baseInfo.is_self) ? true : !m_funcInfo.audio_enable;
        sendTyped(QStringLiteral("SetAudioEnable"), { { QStringLiteral("enable"), enable } });
    } else if (m_baseInfo.client_type == eStudentClient) {
        LOG_INFO("[CLIENT] mute local audio eStudentClient confirm=%d, local_audio_enable=%d", int(confirm),
                 int(m_bLocalAudioEnable));
        if (m_funcInfo.audio_enable) {
            // Only muting asks the viewer, and only when confirm is set; unmuting takes effect at
            // once. The answer to the question has to come back with confirm false, or the
            // question would open again.
            if (m_bLocalAudioEnable && confirm)
                m_pHost->ShowClassMuteConfirmView(m_baseInfo.uid, m_baseInfo.name);
            else
                SetLocalAudioState();
        } else {
            // The teacher's switch comes before the viewer's, so the local choice stays as it is
            // and the viewer is told that the teacher has turned the sound off.
            m_pHost->Toast(m_baseInfo.name + QStringLiteral("小朋友的声音暂时被老师关闭了哦~"));
        }
    }
}

void CRoleView::sendTyped(const QString &type, const QVariantMap &extra)
{
    QJsonObject message = QJsonObject::fromVariantMap(extra);
    // Written after the extra values, so an entry there cannot replace the type or the target.
    message.insert(QStringLiteral("type"), type);
    message.insert(QStringLiteral("target"), m_baseInfo.uid);
    SendSingleMsg(compact(message));
}

void CRoleView::ReceiveSingleMsg(QString json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject message = doc.object();
    // Each tile filters by uid. {"type":"SetPenEnable","target":12,"enable":true} changes the tile
    // of uid 12 alone. A target that is missing or not a number is dropped, and a missing enable
    // counts as false.
    const QJsonValue target = message.value(QStringLiteral("target"));
    if (!target.isDouble() || target.toInt() != m_baseInfo.uid)
        return;
    const QString type = message.value(QStringLiteral("type")).toString();
    const bool enable = message.value(QStringLiteral("enable")).toBool();
    if (type == QLatin1String("SetVideoPos"))
        SetVideoPos(message.value(QStringLiteral("x")).toInt(), message.value(QStringLiteral("y")).toInt(),
                    message.value(QStringLiteral("width")).toInt(),
                    message.value(QStringLiteral("height")).toInt());
    else if (type == QLatin1String("AddTrophy"))
        AddTrophy();
    else if (type == QLatin1String("SetAudioEnable"))
        SetAudioEnable(enable);
    else if (type == QLatin1String("SetPenEnable"))
        SetPenEnable(enable);
    else if (type == QLatin1String("SetVideoEnable"))
        SetVideoEnable(enable);
    else if (type == QLatin1String("setPasterEnable"))
        SetPasterEnable(message.value(QStringLiteral("pasterId")).toInt());
}

// Takes design coordinates, not window pixels, so the same message fits clients with different
// zoom.
void CRoleView::SetVideoPos(int x, int y, int width, int height)
{
    if (x < 0 || x + width > kDesignWidth || y < 0 || y + height > kDesignHeight)
        LOG_ERROR("[CLIENT] set video pos data error: x=%d, y=%d, w=%d, h=%d", x, y, width, height);
    m_designRect = QRect(x, y, width, height);
    UpdateView();
}

void CRoleView::AddTrophy()
{
    ++m_funcInfo.trophy;
    UpdateView();
}

void CRoleView::SetAudioEnable(bool bEnable, bool)
{
    m_funcInfo.audio_enable = bEnable;
    UpdateView();
}

void CRoleView::SetStudentStageState(bool bStageState, bool bOnStage)
{
    m_bStageState = bStageState;
    m_bOnStage = bOnStage;
    UpdateView();
}

void CRoleView::SetPenEnable(bool bEnable)
{
    m_funcInfo.pen_able = bEnable;
    UpdateView();
}

void CRoleView::SetVideoEnable(bool bEnable)
{
    m_funcInfo.video_enable = bEnable;
    UpdateView();
}

void CRoleView::SetViolatedVideo(bool bViolated)
{
    m_funcInfo.bViolatedVideo = bViolated;
    UpdateView();
}

// Applies to one's own picture only. All bundles are switched off first, so at most one is active
// afterwards; an id of 0 or less just clears them.
void CRoleView::SetPasterEnable(int pasterId)
{
    if (!m_baseInfo.is_self)
        return;
    if (AgoraEngine *engine = AgoraEngine::GetInstance()) {
        engine->disableAllBundles();
        if (pasterId > 0)
            engine->enableBundle(pasterId);
    }
}

// Shows or hides a remote picture for a time without touching the fields, so the next UpdateView
// works out the usual state again. It cannot bring back a video that video_enable has turned off.
void CRoleView::SetAwardVideoEnable(bool bEnable)
{
    if (m_baseInfo.is_self)
        return;
    const bool show = bEnable && m_funcInfo.video_enable;
    if (AgoraEngine *engine = AgoraEngine::GetInstance())
        engine->muteRemoteVideoStream(m_baseInfo.uid, !show);
    m_pVideoWindow->setVisible(m_funcInfo.online && show);
}

void CRoleView::SendVideoPos()
{
    if (m_baseInfo.client_type != eTeacherClient || !m_funcInfo.online)
        return;
    // In stage mode only the change of place is sent, up or down, without coordinates. Outside it
    // the full design rect goes out.
    if (m_pHost->GetStageStatus()) {
        QJsonObject message { { QStringLiteral("type"),
                                isOutsideHome() ? QStringLiteral("upStage") : QStringLiteral("downStage") },
                              { QStringLiteral("target"), m_baseInfo.uid } };
        m_pHost->SendStageMsg(compact(message));
        return;
    }
    sendTyped(QStringLiteral("SetVideoPos"),
              { { QStringLiteral("x"), m_designRect.x() },
                { QStringLiteral("y"), m_designRect.y() },
                { QStringLiteral("width"), m_designRect.width() },
                { QStringLiteral("height"), m_designRect.height() } });
}

void CRoleView::onBtnAddTrophy()
{
    if (m_baseInfo.client_type == eTeacherClient && m_baseInfo.role_type == eStudent && m_funcInfo.online)
        sendTyped(QStringLiteral("AddTrophy"));
}

void CRoleView::onBtnSetAudioEnable()
{
    if (!m_funcInfo.online)
        return;
    const bool teacherClient = m_baseInfo.client_type == eTeacherClient;
    LOG_INFO("[CLIENT] click audio btn: uid=%d, is_teacher=%d, local_audio_enable=%d, audio_enable=%d",
             m_baseInfo.uid, int(teacherClient), int(m_bLocalAudioEnable), int(m_funcInfo.audio_enable));
    // A teacher in stage mode passes on the stage state, so the host can tell whether the click is
    // for someone on stage. All other clicks carry the local audio choice.
    const bool value = (m_bStageState && teacherClient) ? m_bOnStage : m_bLocalAudioEnable;
    m_pHost->MuteStudent(m_baseInfo.uid, teacherClient, value);
}

void CRoleView::onVideoBtnClicked()
{
    if (m_funcInfo.online)
        m_pHost->onUserVideoBtnClicked(m_baseInfo.uid);
}

// Asks for the opposite of video_enable without changing it. Until SetVideoEnable is called, a
// second call asks for the same value again.
void CRoleView::sendReverseVideoMsg()
{
    sendTyped(QStringLiteral("SetVideoEnable"), { { QStringLiteral("enable"), !m_funcInfo.video_enable } });
}

void CRoleView::onBtnSetPenEnable()
{
    if (m_baseInfo.client_type == eTeacherClient && m_baseInfo.role_type == eStudent && m_funcInfo.online)
        sendTyped(QStringLiteral("SetPenEnable"), { { QStringLiteral("enable"), !m_funcInfo.pen_able } });
}

void CRoleView::SendSingleMsg(QString json)
{
    m_pHost->SendSingleMsg(json);
}

int CRoleView::parentwidth()
{
    return m_nParentWidth;
}

int CRoleView::parentheight()
{
    return m_nParentHeight;
}

// The host stays in drag state until windowMoved ends it, so the two calls belong together.
void CRoleView::windowDraged()
{
    m_pHost->setDragState(true);
    raise();
}

// bMoved false stands for a press without a move: nothing is stored or sent, but the drag state
// still has to be cleared. The rect is stored before SendVideoPos, which reads it.
void CRoleView::windowMoved(bool bMoved)
{
    if (bMoved) {
        storeDraggedRect();
        SendVideoPos();
    }
    m_pHost->setDragState(false);
}

void CRoleView::storeDraggedRect()
{
    const QRect g = geometry();
    // Touching the home area is enough to snap back to the seat, so the tile need not be dropped
    // exactly on it.
    if (g.intersects(m_pHost->GetHotAreaByRole(m_baseInfo.role_type))) {
        resetVideoPos();
        return;
    }
    // Undoes the mapping in updateGeometry: with offset 10 and zoom 1.5, a window x of 40 gives
    // (40 - 10) / 1.5 = 20.
    const int x = int((g.x() - m_nOffsetX) / m_dZoom);
    const int y = int((g.y() - m_nOffsetY) / m_dZoom);
    if (m_pHost->GetStageStatus()) {
        m_designRect = QRect(x, y, int(g.width() / m_dZoom), int(g.height() / m_dZoom));
    } else {
        // Outside stage mode a dragged tile takes the student size, so the teacher's 280 x 258
        // becomes 260 x 180. The window still has its old size and is therefore placed again.
        m_designRect = QRect(x, y, 260, 180);
        updateGeometry();
    }
}

void CRoleView::setClassState(ClassState state)
{
    m_eClassState = state;
    setRootProperty("classState", int(state));
    invokeUpdate();
    // When class starts, the teacher's own tile turns on camera and microphone if they are off,
    // through the same path as a click. It needs online to be set already, and it asks again on
    // each later InClass call while one of them is still off.
    if (state == ClassState_InClass && m_baseInfo.client_type == eTeacherClient
        && m_baseInfo.role_type == eTeacher && m_baseInfo.is_self && m_funcInfo.online) {
        if (!m_funcInfo.video_enable)
            onVideoBtnClicked();
        if (!m_funcInfo.audio_enable)
            onBtnSetAudioEnable();
    }
}

void CRoleView::setVolume(int volume)
{
    if (!rootObject())
        return;
    // On teacher and support clients the level of a silenced student is not passed on while both
    // stage flags are off.
    if (m_baseInfo.role_type == eStudent
        && (m_baseInfo.client_type == eTeacherClient || m_baseInfo.client_type == eSupportClient)
        && !m_funcInfo.audio_enable && !m_bStageState && !m_bOnStage)
        return;
    setRootProperty("nVolume", volume);
}

void CRoleView::setNetworkGood(bool good)
{
    m_bNetworkGood = good;
    setRootProperty("bNetwork", good);
}

// Zoom and offset are stored before updateGeometry, which reads them. The design rect is left
// alone, so the tile keeps its relative place when the class window changes.
void CRoleView::setOffset(int nOffsetX, int nOffsetY, double dZoom)
{
    LOG_INFO("[CLIENT] setOffset: nOffsetX=%d, nOffsetY=%d, dZoom=%f", nOffsetX, nOffsetY, dZoom);
    m_nOffsetX = nOffsetX;
    m_nOffsetY = nOffsetY;
    m_dZoom = dZoom;
    setZoom(dZoom);
    updateGeometry();
}

void CRoleView::setParentSize(int width, int height)
{
    m_nParentWidth = width;
    m_nParentHeight = height;
}

// Goes through SetVideoPos, so the whole tile is refreshed. It sends nothing; after a drag
// windowMoved does that.
void CRoleView::resetVideoPos()
{
    const QRect r = defaultRect(m_baseInfo.role_type, m_funcInfo.index);
    SetVideoPos(r.x(), r.y(), r.width(), r.height());
}

// Unbinds while the native window still exists, so the engine stops drawing into it before it is
// closed.
void CRoleView::closeView()
{
    unbindVideo();
    safe_hide();
    close();
}

// The video window covers the tile and would swallow its mouse input. Presses, moves and releases
// are therefore passed to the tile's own handlers, so it can be dragged by the picture too.
bool CRoleView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pVideoWindow
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseMove)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Built from the global position, because the original event's local position belongs to
        // the video window. The copy is a separate event, so accepting it does not mark the
        // original as accepted.
        QMouseEvent translated(event->type(), mapFromGlobal(mouse->globalPos()), mouse->globalPos(),
                               mouse->button(), mouse->buttons(), mouse->modifiers());
        if (event->type() == QEvent::MouseButtonPress)
            mousePressEvent(&translated);
        else if (event->type() == QEvent::MouseButtonRelease)
            mouseReleaseEvent(&translated);
        else
            mouseMoveEvent(&translated);
    }
    return CBaseZoomWindow::eventFilter(watched, event);
}

// The base class goes first, then the video window is fitted to the new size, which also covers
// resizes that do not come from updateGeometry.
void CRoleView::resizeEvent(QResizeEvent *event)
{
    CBaseZoomWindow::resizeEvent(event);
    fitVideoWindow();
    update();
}

void CRoleView::moveEvent(QMoveEvent *event)
{
    CBaseZoomWindow::moveEvent(event);
    update();
}
