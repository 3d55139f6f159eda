// The class window's tile controls: trophies for everyone and the trophy
// animation, all students' sound, the local microphone during background
// audio, and the page's network marks on the tiles.
#include "ClassWindow/CCourvaleClassWindow.h"

#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CClassMuteTipView.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/CTrophyWidget.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>

// Runs when m_pTrophyWidget emits startTrophyAnimation, a connection made in createChildren. The
// mute it sets is cleared only by the matching slotEndTrophyAnimation, so both must use the same
// role test and the same reason.
void CCourvaleClassWindow::slotStartTrophyAnimation()
{
    LOG_INFO("[CLIENT] start trophy animation.");
    // The student's voice is off while the celebration plays.
    if (m_eRoleType != Role_Teacher)
        setMuteReason(MuteReason::TrophyAnimation, true);
}

void CCourvaleClassWindow::slotEndTrophyAnimation()
{
    LOG_INFO("[CLIENT] end trophy animation.");
    // The same role test as at the start, so a teacher, for whom no mute was set, has none to
    // clear.
    if (m_eRoleType != Role_Teacher)
        setMuteReason(MuteReason::TrophyAnimation, false);
}

// Takes one string argument holding a JSON object. With m_nUserId 42,
// {"targetid":42,"enable":true} sets the BackgroundPlay reason, and the same object with enable
// false clears it. Anything that fails a check returns before the mute state is touched.
void CCourvaleClassWindow::onBackgroundPlayMuteAll(const QVariantList &arguments)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onBackgroundPlayMuteAll: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onBackgroundPlayMuteAll");
        return;
    }
    if (arguments.size() != 1 || arguments.at(0).type() != QVariant::String) {
        LOG_ERROR("[CLIENT] arguments error onBackgroundPlayMuteAll size:%d", int(arguments.size()));
        return;
    }
    const QString text = arguments.at(0).toString();
    LOG_INFO("[CLIENT] onBackgroundPlayMuteAll: \n\tinfo:%s", text.toUtf8().constData());
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Text that doesn't parse gives a null document, so this one test rejects both bad JSON and a
    // top-level array.
    if (!doc.isObject())
        return;
    const QJsonObject info = doc.object();
    // Both sides are compared as doubles so that nothing is truncated: a targetid of 42.5 doesn't
    // match user 42, and a targetid sent as a string fails isDouble.
    const QJsonValue target = info.value(QStringLiteral("targetid"));
    // Only the page's background audio for the local user mutes it.
    if (!target.isDouble() || target.toDouble() != double(m_nUserId))
        return;
    // A missing or non-boolean enable reads as false, which clears the reason rather than leaving
    // it as it was.
    setMuteReason(MuteReason::BackgroundPlay, info.value(QStringLiteral("enable")).toBool());
}

// Builds the widget's picture of the four seats from the student tiles. Seats count from 1 and the
// arrays from 0, so a student in seat 3 fills sitPos[2] and counts[2]. The targets are left for
// the caller to mark.
CCourvaleClassWindow::TrophySeats CCourvaleClassWindow::trophySeats() const
{
    TrophySeats seats;
    // With more than four students the seats go back as constructed, so no tile is reported as
    // seated.
    if (m_studentViews.size() > 4)
        return seats;
    for (CRoleView *view : m_studentViews) {
        const int seat = view->getIndex();
        if (seat < 1 || seat > 4)
            continue;
        seats.sitPos[seat - 1] = 1;
        seats.counts[seat - 1] = view->getTrophy();
    }
    return seats;
}

void CCourvaleClassWindow::showTrophySeats(const TrophySeats &seats)
{
    if (m_pTrophyWidget)
        m_pTrophyWidget->showTrophy(seats.sitPos, seats.counts, seats.targets);
}

// Awards a trophy to every online student. It first hands the widget the seats with those students
// marked as targets, then raises the count on the tiles. The argument list is ignored.
void CCourvaleClassWindow::onAddAllTrophy(const QVariantList &)
{
    if (!m_bInClassRoom || !m_bLoginClassRoom) {
        LOG_ERROR("[CLIENT] Error call onAddAllTrophy: m_bInClassRoom=%d m_bLoginClassRoom=%d",
                  int(m_bInClassRoom), int(m_bLoginClassRoom));
        return;
    }
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onAddAllTrophy");
        return;
    }
    LOG_INFO("[CLIENT] onAddAllTrophy");
    // The counts are read before AddTrophy runs below, so the widget gets the totals from before
    // this award.
    TrophySeats seats = trophySeats();
    // The same limit as in trophySeats: in a larger class no target is marked, yet the loop
    // further down still awards the trophies.
    if (m_studentViews.size() <= 4) {
        for (CRoleView *view : qAsConst(m_studentViews)) {
            const int seat = view->getIndex();
            if (seat >= 1 && seat <= 4 && view->isOnline())
                seats.targets[seat - 1] = 1;
        }
    }
    showTrophySeats(seats);
    for (int i = 0; i < m_studentViews.size(); ++i) {
        CRoleView *view = m_studentViews.at(i);
        if (!view->isOnline())
            continue;
        view->AddTrophy();
        // Tile and icon are paired by list position, not by uid. This relies on
        // createOrUpdateStudent appending to both lists together; the size test only guards
        // against a shorter icon list.
        if (i < m_studentIconViews.size())
            m_studentIconViews.at(i)->AddTrophy();
    }
}

void CCourvaleClassWindow::onSetAllAudioEnable(const QVariantList &arguments)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onSetAllAudioEnable: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview) {
        LOG_ERROR("[CLIENT] Error preview call onSetAllAudioEnable");
        return;
    }
    LOG_INFO("[CLIENT] onSetAllAudioEnable");
    // The variant must already be a bool; a string or a number is ignored, not converted.
    if (arguments.size() != 1 || arguments.at(0).type() != QVariant::Bool)
        return;
    // true switches every student's sound off.
    const bool enable = !arguments.at(0).toBool();
    for (CRoleView *view : qAsConst(m_studentViews))
        view->SetAudioEnable(enable, true);
    for (CRoleIconView *icon : qAsConst(m_studentIconViews))
        icon->SetAudioEnable(enable, true);
}

// Marks one person's tile and icon with the page's verdict on their network, sent as JSON such as
// {"uid":7,"quality":true}. It does nothing for a student or when m_networkConfig.show is off.
void CCourvaleClassWindow::onSetNetWorkQuality(const QVariantList &arguments)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call onSetNetWorkQuality: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    LOG_DEBUG("[CLIENT] onSetStudentTxQuality");
    if (!m_networkConfig.show || m_eRoleType == Role_Student)
        return;
    if (arguments.isEmpty() || arguments.at(0).type() != QVariant::String)
        return;
    const QString text = arguments.at(0).toString();
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject()) {
        LOG_ERROR("[CLIENT] onSetNetWorkQuality parse error failed. \n\tinfo:%s", text.toUtf8().constData());
        return;
    }
    const QJsonObject info = doc.object();
    const QJsonValue uidValue = info.value(QStringLiteral("uid"));
    const QJsonValue qualityValue = info.value(QStringLiteral("quality"));
    // toInt gives 0 for a number that is no whole int, so a uid of 7.5 compares as 7.5 against 0
    // and is refused, while 7 compares equal and passes.
    if (!uidValue.isDouble() || uidValue.toDouble() != double(uidValue.toInt()) || !qualityValue.isBool())
        return;
    const int uid = uidValue.toInt();
    const bool quality = qualityValue.toBool();
    LOG_DEBUG("[CLIENT] onSetNetWorkQuality uid:%d, quality:%d", uid, int(quality));
    // The teacher is matched first and ends the call, so the student lists are searched only for
    // other uids.
    if (m_pTeacherView && m_pTeacherView->getUid() == uid) {
        m_pTeacherView->setNetworkGood(quality);
        if (m_pTeacherIconView)
            m_pTeacherIconView->setNetworkGood(quality);
        return;
    }
    CRoleView *view = studentView(uid);
    CRoleIconView *icon = studentIconView(uid);
    // A student is marked only when both parts exist, so tile and icon can't show different marks.
    if (view && icon) {
        view->setNetworkGood(quality);
        icon->setNetworkGood(quality);
    }
}

// ---- volume and video buttons ---------------------------------------------

namespace {
// Falls back to the key itself when there is no app object or no language object, so callers
// always get a string to show.
QString translated(const char *key)
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    CGlobalLanguage *language = app ? app->globalLanguage() : nullptr;
    const QString name = QString::fromLatin1(key);
    return language ? language->GetTranslationStr(name) : name;
}

// Reads back the uid that a confirm popup was given through SetData({ nUserId }). The list must
// hold exactly one int; otherwise it returns false and leaves *uid untouched.
bool singleUid(const QVariantList &data, int *uid)
{
    if (data.size() != 1 || data.first().type() != QVariant::Int)
        return false;
    *uid = data.first().toInt();
    return true;
}
} // namespace

void CCourvaleClassWindow::showSeatTip(CRoleView *tile, const char *audioOrVideo, bool bFromTeacher,
                                       bool bEnable)
{
    if (!m_pMuteTipView)
        return;
    // Set before showView, so the tip already knows whether it speaks of audio or video when it
    // appears.
    m_pMuteTipView->rootContext()->setContextProperty(QStringLiteral("audioOrvideo"),
                                                      QString::fromLatin1(audioOrVideo));
    m_pMuteTipView->showView(tile->getUid(), bFromTeacher, bEnable);
    const double zoom = m_zoomInfo.zoom;
    const int seat = tile->getIndex();
    // Seats are 280 units apart and the tip is 260 wide, so seat 1 starts at 20 and seat 2 at 300.
    // With zoom 1.5 and offsetX 100, seat 2 lands at 300 * 1.5 + 100 = 550.
    m_pMuteTipView->setGeometry(int((seat * 280 - 260) * zoom + m_zoomInfo.offsetX),
                                int(560 * zoom + m_zoomInfo.offsetY), int(260 * zoom), int(40 * zoom));
}

// Either explains or mutes. While any student is on stage, a student's uid only brings up the tip;
// otherwise the tile and icon are muted directly. bFromTeacher and bAudioEnable matter only to the
// tip.
void CCourvaleClassWindow::MuteStudent(int nUserId, bool bFromTeacher, bool bAudioEnable)
{
    if (!isVisible() || m_bPreview)
        return;
    const bool teacherUid = m_pTeacherView && m_pTeacherView->getUid() == nUserId;
    // The test asks whether any student is on stage, not whether this one is. The teacher's uid
    // skips this branch and is muted below even then.
    if (anyStudentOnStage() && m_pTeacherView && !teacherUid) {
        // While the stage is open the sound is the stage's; the tip over the
        // seat explains it.
        LOG_INFO("[CLIENT] mute student uid=%d, is_student_onstage:true", nUserId);
        if (CRoleView *view = studentView(nUserId))
            showSeatTip(view, "audio", bFromTeacher, bAudioEnable);
        else
            LOG_ERROR("[CLIENT] mute student uid=%d, view not found!", nUserId);
        return;
    }
    LOG_INFO("[CLIENT] mute student uid=%d, is_student_onstage:false", nUserId);
    if (teacherUid) {
        m_pTeacherView->MuteLocalAudio(true);
        if (m_pTeacherIconView)
            m_pTeacherIconView->MuteLocalAudio(true);
        return;
    }
    CRoleView *view = studentView(nUserId);
    CRoleIconView *icon = studentIconView(nUserId);
    if (view && icon) {
        view->MuteLocalAudio(true);
        icon->MuteLocalAudio(true);
    }
}

// Asks before muting. The uid travels inside the popup's data, and onConfirmMuteUser reads it back
// when Yes is clicked. The popup takes the class window's position and size.
void CCourvaleClassWindow::ShowClassMuteConfirmView(int nUserId, QString sUserName)
{
    const QString text = translated("IDS_CLASSTIPS_STU_MUTE").arg(sUserName);
    m_pMuteConfirmPopup->SetData({ nUserId });
    m_pMuteConfirmPopup->setPosition(position());
    m_pMuteConfirmPopup->resize(size());
    m_pMuteConfirmPopup->showView(text);
}

void CCourvaleClassWindow::onConfirmMuteUser()
{
    int uid = 0;
    if (singleUid(m_pMuteConfirmPopup->GetData(), &uid))
        MuteLocalUserById(uid, false);
}

// Searches only the student lists, so the teacher's uid changes nothing. Tile and icon are handled
// separately, and a missing one doesn't stop the other.
void CCourvaleClassWindow::MuteLocalUserById(int nUserId, bool bConfirm)
{
    if (CRoleView *view = studentView(nUserId))
        view->MuteLocalAudio(bConfirm);
    if (CRoleIconView *icon = studentIconView(nUserId))
        icon->MuteLocalAudio(bConfirm);
}

void CCourvaleClassWindow::onUserVideoBtnClicked(int nUserId)
{
    if (!isVisible() || m_bPreview)
        return;
    if (m_eRoleType == Role_Teacher)
        teacherClickedVideoBtn(nUserId);
    else if (m_eRoleType == Role_Student)
        studentClickedVideoBtn(nUserId);
}

// Leaves the local picture alone and only has the tile send its message. A uid that belongs to no
// student falls back to the teacher's tile.
void CCourvaleClassWindow::teacherClickedVideoBtn(int nUserId)
{
    CRoleView *view = studentView(nUserId);
    if (!view)
        view = m_pTeacherView;
    if (view)
        view->sendReverseVideoMsg();
}

void CCourvaleClassWindow::studentClickedVideoBtn(int nUserId)
{
    CRoleView *view = studentView(nUserId);
    // Students can't use this on their own tile, and the teacher's uid finds no student tile, so
    // both end here.
    if (!view || nUserId == m_nUserId)
        return;
    CRoleIconView *icon = studentIconView(nUserId);
    const RoleFuncInfo &func = view->funcInfo();
    // Local control applies only while the picture is enabled and not marked as a violation.
    // Hiding a visible picture asks first; showing a hidden one happens at once. In the remaining
    // cases a toast says the teacher has closed the picture for now.
    if (func.video_enable && !func.bViolatedVideo) {
        if (view->localVideoEnable()) {
            promptOperateVideoConfirm(nUserId);
        } else {
            view->reverseLocalVideoStatus(false);
            if (icon)
                icon->reverseLocalVideoStatus(false);
        }
        return;
    }
    Toast(view->getName() + QStringLiteral("小朋友的画面暂时被老师关闭了哦~"));
}

void CCourvaleClassWindow::promptOperateVideoConfirm(int nUserId)
{
    CRoleView *view = studentView(nUserId);
    const QString name = view ? view->getName() : QString();
    m_pOperateVideoPopup->SetData({ nUserId });
    m_pOperateVideoPopup->setPosition(position());
    m_pOperateVideoPopup->resize(size());
    m_pOperateVideoPopup->showView(translated("IDS_CLASSTIPS_STU_DISABLEVIDEO").arg(name));
}

void CCourvaleClassWindow::onConfirmOperateVideo()
{
    int uid = 0;
    if (!singleUid(m_pOperateVideoPopup->GetData(), &uid))
        return;
    // The student is looked up again because they may have left while the popup was open; then
    // nothing happens. The call reverses the state instead of setting it, so tile and icon must
    // each get exactly one call to stay in step.
    if (CRoleView *view = studentView(uid))
        view->reverseLocalVideoStatus(false);
    if (CRoleIconView *icon = studentIconView(uid))
        icon->reverseLocalVideoStatus(false);
}

void CCourvaleClassWindow::promptOperateVideoNotAllowOnStage(int nUserId)
{
    if (CRoleView *view = studentView(nUserId))
        showSeatTip(view, "video", false, view->funcInfo().video_enable);
}
