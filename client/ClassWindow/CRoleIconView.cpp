/*
 * Keeps a participant's seat drawn whatever the video tile does. The setters store a field and
 * call updateTile, which places the window and pushes the state to the QML root item. JSON
 * messages for this uid arrive through ReceiveSingleMsg and end in the same setters, while button
 * clicks go out through the host and change no field here. Class state, volume and network quality
 * skip updateTile and go straight to the root item.
 */
#include "ClassWindow/CRoleIconView.h"

#include "BaseWindow/WindowUrls.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/RoleViewHost.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>

using namespace RoleGeometry;

// The host is asked for the parent window at once, so it must not be null. The context properties
// are set before setSource because the page looks them up while loading, and the root properties
// after it because there is no root item earlier.
CRoleIconView::CRoleIconView(RoleViewHost *classWindow, const RoleBaseInfo &baseInfo,
                             const RoleFuncInfo &funcInfo)
    : CBaseZoomWindow(classWindow->hostWindow(), false, false)
    , m_pHost(classWindow)
{
    setTitle(QStringLiteral("CRoleIconView"));
    rootContext()->setContextProperty(QStringLiteral("ClassWindow"), m_pHost->hostObject());
    rootContext()->setContextProperty(QStringLiteral("RoleIconView"), this);
    setSource(getQmlUrl(QStringLiteral("ClassWindow/RoleIconView.qml")));
    setRootProperty("tile", QVariant::fromValue<QObject *>(this));
    m_baseInfo = baseInfo;
    m_funcInfo = funcInfo;
    m_designRect = CRoleView::defaultRect(m_baseInfo.role_type, m_funcInfo.index);
    setBaseProperties();
    readLocalChoices();
    updateTile();
}

// Does nothing while the page has no root item, for instance after a failed load. The name must
// match a property of the QML root: Qt turns an unknown one into a new dynamic property, which the
// page's bindings do not see.
void CRoleIconView::setRootProperty(const char *name, const QVariant &value)
{
    if (QQuickItem *root = rootObject())
        root->setProperty(name, value);
}

void CRoleIconView::invokeUpdate()
{
    if (QQuickItem *root = rootObject())
        QMetaObject::invokeMethod(root, "update");
}

void CRoleIconView::setBaseProperties()
{
    setRootProperty("eClientType", m_baseInfo.client_type);
    // The page gets a bool here, not the role value: false for the teacher, true for any other
    // role.
    setRootProperty("eRoleType", m_baseInfo.role_type != eTeacher);
    setRootProperty("sName", m_baseInfo.name);
    setRootProperty("bSelf", m_baseInfo.is_self);
}

// A teacher client has no local choices, so both count as on. Other clients read the stored state
// for this classroom and uid and invert it: muted in the config gives false here.
void CRoleIconView::readLocalChoices()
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

// Replaces all the info and reads the stored choices again, which overwrites a switch made by
// reverseLocalVideoStatus. The design rect stays as it is, so a changed index moves the tile only
// after resetVideoPos.
void CRoleIconView::UpdateVideoInfo(RoleBaseInfo baseInfo, RoleFuncInfo funcInfo)
{
    m_baseInfo = baseInfo;
    m_funcInfo = funcInfo;
    setBaseProperties();
    readLocalChoices();
    updateTile();
}

// Pushes the whole set of fields each time, so a setter need not know what depends on its field.
// It ends with show even for an offline participant, where the video tile hides itself and leaves
// this backdrop in view.
void CRoleIconView::updateTile()
{
    updateGeometry();
    setRootProperty("index", m_funcInfo.index);
    setRootProperty("online", m_funcInfo.online);
    setRootProperty("bAudioEnable", m_bOnStage || m_funcInfo.audio_enable);
    setRootProperty("bLocalAudioEnable", m_bLocalAudioEnable);
    setRootProperty("bVideoEnable", m_funcInfo.video_enable);
    // On stage, an automatic switch overrides the viewer's own choice, and the page sees the video
    // as enabled.
    setRootProperty("bLocalVideoEnable", (m_bOnStage && m_bAutomatic) ? true : m_bLocalVideoEnable);
    setRootProperty("bViolatedVideo", m_funcInfo.bViolatedVideo);
    setRootProperty("bPenEnable", m_funcInfo.pen_able);
    setRootProperty("nProphy", m_funcInfo.trophy);
    setRootProperty("nOffsetX", m_nOffsetX);
    setRootProperty("nOffsetY", m_nOffsetY);
    invokeUpdate();
    show();
}

void CRoleIconView::updateGeometry()
{
    bool full = true;
    // Only a classmate seen on a student client can shrink to the toolbar strip; that happens as
    // soon as one of the conditions for showing a picture fails.
    if (m_baseInfo.client_type == eStudentClient && m_baseInfo.role_type == eStudent && !m_baseInfo.is_self) {
        full = m_funcInfo.online && m_funcInfo.video_enable && !m_funcInfo.bViolatedVideo
            && (m_bLocalVideoEnable || (m_bOnStage && m_bAutomatic));
    }
    // Zoom scales the design rect, and the offset is added unscaled. Student index 1 starts at
    // (20, 610); zoom 1.5 and offset (10, 20) give x = 30 + 10 = 40, y = 915 + 20 = 935 and a size
    // of 390 x 270.
    const int x = int(m_designRect.x() * m_dZoom + m_nOffsetX);
    const int y = int(m_designRect.y() * m_dZoom + m_nOffsetY);
    const int w = int(m_designRect.width() * m_dZoom);
    const int h = int(m_designRect.height() * m_dZoom);
    if (full) {
        setGeometry(x, y, w, h);
    } else {
        const int strip = int(kToolbarHeight * m_dZoom);
        // The strip keeps the bottom edge of the full tile, so the toolbar does not jump when the
        // picture goes.
        setGeometry(x, y + h - strip, w, strip);
    }
}

void CRoleIconView::AddTrophy()
{
    ++m_funcInfo.trophy;
    updateTile();
}

void CRoleIconView::SetAudioEnable(bool bEnable, bool)
{
    m_funcInfo.audio_enable = bEnable;
    updateTile();
}

void CRoleIconView::SetStudentStageState(bool bStageState, bool bOnStage)
{
    m_bStageState = bStageState;
    m_bOnStage = bOnStage;
    LOG_DEBUG(
        "[REVNT] set student stage state: uid=%d, audio_enable=%d, local_audio_enable=%d, self_onstage=%d, "
        "onstage_state=%d",
        m_baseInfo.uid, int(m_funcInfo.audio_enable), int(m_bLocalAudioEnable), int(m_bOnStage),
        int(m_bStageState));
    updateTile();
}

void CRoleIconView::SetPenEnable(bool bEnable)
{
    m_funcInfo.pen_able = bEnable;
    updateTile();
}

void CRoleIconView::SetVideoEnable(bool bEnable)
{
    m_funcInfo.video_enable = bEnable;
    updateTile();
}

void CRoleIconView::SetViolatedVideo(bool bViolated)
{
    m_funcInfo.bViolatedVideo = bViolated;
    updateTile();
}

void CRoleIconView::setClassState(ClassState state)
{
    m_eClassState = state;
    setRootProperty("classState", int(state));
    invokeUpdate();
}

// Teacher and support clients ignore the level of a student whose audio is off while no stage flag
// is set; nVolume then keeps its last value.
void CRoleIconView::setVolume(int volume)
{
    if (m_baseInfo.role_type == eStudent
        && (m_baseInfo.client_type == eTeacherClient || m_baseInfo.client_type == eSupportClient)
        && !m_funcInfo.audio_enable && !m_bStageState && !m_bOnStage)
        return;
    setRootProperty("nVolume", volume);
}

void CRoleIconView::setNetworkGood(bool good)
{
    m_bNetworkGood = good;
    setRootProperty("bNetwork", good);
}

// Flips and stores the choice on a student client; on other clients it is just a redraw.
void CRoleIconView::SetLocalAudioState()
{
    LOG_INFO("[REVNT] set local audio state:  uid=%d, LocalAudioEnable=%d", m_baseInfo.uid,
             int(m_bLocalAudioEnable));
    if (m_baseInfo.client_type == eStudentClient) {
        m_bLocalAudioEnable = !m_bLocalAudioEnable;
        CConfigManager::GetInstance()->SetMuteUser(m_baseInfo.classroom, m_baseInfo.uid, m_bLocalAudioEnable);
    }
    updateTile();
}

// Changes the backdrop alone and stores nothing; CRoleView writes the choice to the config when
// the switch is made by hand.
void CRoleIconView::reverseLocalVideoStatus(bool automatic)
{
    m_bAutomatic = automatic;
    m_bLocalVideoEnable = !m_bLocalVideoEnable;
    updateTile();
}

void CRoleIconView::MuteLocalAudio(bool confirm)
{
    if (m_baseInfo.client_type == eTeacherClient) {
        LOG_INFO("[REVNT] mute locale audio:  eTeacherClient confirm=%d", int(confirm));
        SetLocalAudioState();
    } else if (m_baseInfo.client_type == eStudentClient) {
        LOG_INFO("[REVNT] mute locale audio:  eStudentClient confirm=%d, local_audio_enable=%d", int(confirm),
                 int(m_bLocalAudioEnable));
        // The video tile refuses a local mute while the teacher keeps the
        // participant silent; the backdrop must not store one it refused.
        if (!m_funcInfo.audio_enable)
            return;
        // A mute that still needs confirming is left alone, because the video tile opens the
        // question for it. Unmuting, or a call with confirm false, goes on to the switch.
        if (m_bLocalAudioEnable && confirm)
            return;
        SetLocalAudioState();
    }
}

void CRoleIconView::sendTyped(const QString &type, const QVariantMap &extra)
{
    QJsonObject message = QJsonObject::fromVariantMap(extra);
    // Inserted after the extra values, so type and target win over entries of the same name.
    message.insert(QStringLiteral("type"), type);
    message.insert(QStringLiteral("target"), m_baseInfo.uid);
    SendSingleMsg(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void CRoleIconView::ReceiveSingleMsg(QString json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject message = doc.object();
    // The target must be a JSON number equal to this uid; a string such as "12" is dropped. A
    // missing enable counts as false, and message types not named below, such as SetVideoPos, are
    // ignored, so the backdrop stays at its seat.
    const QJsonValue target = message.value(QStringLiteral("target"));
    if (!target.isDouble() || target.toInt() != m_baseInfo.uid)
        return;
    const QString type = message.value(QStringLiteral("type")).toString();
    const bool enable = message.value(QStringLiteral("enable")).toBool();
    if (type == QLatin1String("AddTrophy"))
        AddTrophy();
    else if (type == QLatin1String("SetAudioEnable"))
        SetAudioEnable(enable);
    else if (type == QLatin1String("SetPenEnable"))
        SetPenEnable(enable);
    else if (type == QLatin1String("SetVideoEnable"))
        SetVideoEnable(enable);
}

void CRoleIconView::onBtnAddTrophy()
{
    if (m_baseInfo.client_type == eTeacherClient && m_baseInfo.role_type == eStudent && m_funcInfo.online)
        sendTyped(QStringLiteral("AddTrophy"));
}

void CRoleIconView::onBtnSetAudioEnable()
{
    if (!m_funcInfo.online)
        return;
    const bool teacherClient = m_baseInfo.client_type == eTeacherClient;
    LOG_DEBUG("[CLIENT] click audio btn: uid=%d, is_teacher=%d, audio_enable=%d, local_audio_enable=%d",
              m_baseInfo.uid, int(teacherClient), int(m_funcInfo.audio_enable), int(m_bLocalAudioEnable));
    // In stage mode a teacher's click passes on whether the student is on stage. Otherwise the
    // local audio choice goes out, which is true on a teacher client.
    const bool value = (m_bStageState && teacherClient) ? m_bOnStage : m_bLocalAudioEnable;
    m_pHost->MuteStudent(m_baseInfo.uid, teacherClient, value);
}

void CRoleIconView::onVideoBtnClicked()
{
    if (m_funcInfo.online)
        m_pHost->onUserVideoBtnClicked(m_baseInfo.uid);
}

void CRoleIconView::onBtnSetPenEnable()
{
    // Asks for the opposite of the present state but leaves pen_able alone; that changes when
    // SetPenEnable is called.
    if (m_baseInfo.client_type == eTeacherClient && m_baseInfo.role_type == eStudent && m_funcInfo.online)
        sendTyped(QStringLiteral("SetPenEnable"), { { QStringLiteral("enable"), !m_funcInfo.pen_able } });
}

void CRoleIconView::SendSingleMsg(QString json)
{
    m_pHost->SendSingleMsg(json);
}

void CRoleIconView::setOffset(int nOffsetX, int nOffsetY, double dZoom)
{
    LOG_INFO("[CLIENT] setOffset: nOffsetX=%d, nOffsetY=%d, dZoom=%f", nOffsetX, nOffsetY, dZoom);
    m_nOffsetX = nOffsetX;
    m_nOffsetY = nOffsetY;
    m_dZoom = dZoom;
    setZoom(dZoom);
    updateGeometry();
}

void CRoleIconView::resetVideoPos()
{
    m_designRect = CRoleView::defaultRect(m_baseInfo.role_type, m_funcInfo.index);
    updateGeometry();
}

void CRoleIconView::setParentSize(int width, int height)
{
    m_nParentWidth = width;
    m_nParentHeight = height;
}

void CRoleIconView::closeView()
{
    safe_hide();
    close();
}
