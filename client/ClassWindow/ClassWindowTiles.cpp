#include "ClassWindow/CCourvaleClassWindow.h"

#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"

#include <QJsonDocument>
#include <QJsonObject>

QRect CCourvaleClassWindow::GetHotAreaByRole(int roleType)
{
    const double zoom = m_zoomInfo.zoom;
    const int ox = m_zoomInfo.offsetX;
    const int oy = m_zoomInfo.offsetY;
    if (roleType == Role_Teacher)
        return QRect(int(1140 * zoom + ox), oy, int(300 * zoom), int(810 * zoom));
    if (roleType == Role_Student)
        return QRect(ox, int(610 * zoom + oy), int(1440 * zoom), int(200 * zoom));
    return QRect();
}

bool CCourvaleClassWindow::GetStageStatus()
{
    return m_bStageStatus;
}

void CCourvaleClassWindow::sendPageEvent(const char *name, const QString &value)
{
    if (!m_pCefWindow)
        return;
    QCefEvent event(name);
    event.setBoolProperty(QStringLiteral("success"), true);
    event.setStringProperty(QStringLiteral("value"), value);
    m_pCefWindow->broadcastEvent(QString::fromLatin1(name), event);
}

void CCourvaleClassWindow::SendSingleMsg(QString msg)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call SendSingleMsg: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview)
        return;
    LOG_INFO("[CLIENT] SendSingleMsg: \n\t%s", msg.toUtf8().constData());
    sendPageEvent("SendSingleMsg", msg);
}

void CCourvaleClassWindow::SendStageMsg(QString msg)
{
    if (!m_bInClassRoom) {
        LOG_ERROR("[CLIENT] Error call SendStageMsg: m_bInClassRoom=%d", int(m_bInClassRoom));
        return;
    }
    if (m_bPreview)
        return;
    LOG_INFO("[CLIENT] SendStageMsg: \n\t%s", msg.toUtf8().constData());
    sendPageEvent("SendStageMsg", msg);
}

void CCourvaleClassWindow::setDragState(bool state)
{
    const QJsonObject value { { QStringLiteral("state"), state } };
    sendPageEvent("DragVideoMessage", QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

CRoleView *CCourvaleClassWindow::studentView(int uid) const
{
    for (CRoleView *view : m_studentViews) {
        if (view->getUid() == uid)
            return view;
    }
    return nullptr;
}

CRoleIconView *CCourvaleClassWindow::studentIconView(int uid) const
{
    for (CRoleIconView *view : m_studentIconViews) {
        if (view->getUid() == uid)
            return view;
    }
    return nullptr;
}

bool CCourvaleClassWindow::anyStudentOnStage() const
{
    const QRect home = const_cast<CCourvaleClassWindow *>(this)->GetHotAreaByRole(Role_Student);
    for (CRoleView *view : m_studentViews) {
        if (view->getRoleType() == eStudent && view->isOnline() && !view->geometry().intersects(home))
            return true;
    }
    return false;
}

void CCourvaleClassWindow::MuteStudent(int nUserId, bool bFromTeacher, bool bAudioEnable)
{
    Q_UNUSED(bFromTeacher)
    Q_UNUSED(bAudioEnable)
    if (!isVisible() || m_bPreview)
        return;
    const bool teacherUid = m_pTeacherView && m_pTeacherView->getUid() == nUserId;
    if (anyStudentOnStage() && m_pTeacherView && !teacherUid) {
        // While the stage is open the sound is the stage's; the tip over the
        // seat explains it.
        LOG_INFO("[CLIENT] mute student uid=%d, is_student_onstage:true", nUserId);
        if (!studentView(nUserId))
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

void CCourvaleClassWindow::ShowClassMuteConfirmView(int nUserId, QString sUserName)
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    CGlobalLanguage *language = app ? app->globalLanguage() : nullptr;
    const QString key = QStringLiteral("IDS_CLASSTIPS_STU_MUTE");
    const QString text = (language ? language->GetTranslationStr(key) : key).arg(sUserName);
    m_pMuteConfirmPopup->SetData({ nUserId });
    m_pMuteConfirmPopup->setPosition(position());
    m_pMuteConfirmPopup->resize(size());
    m_pMuteConfirmPopup->showView(text);
}

void CCourvaleClassWindow::onConfirmMuteUser()
{
    const QVariantList data = m_pMuteConfirmPopup->GetData();
    if (data.size() == 1 && data.first().canConvert<int>())
        MuteLocalUserById(data.first().toInt(), false);
}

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
    if (m_eRoleType == Role_Teacher) {
        CRoleView *view = studentView(nUserId);
        if (!view)
            view = m_pTeacherView;
        if (view)
            view->sendReverseVideoMsg();
    }
    // The student's own choice of a classmate's picture comes with the
    // in-class video controls.
}

void CCourvaleClassWindow::onClassStateChanged(ClassState state)
{
    m_eClassState = state;
    if (m_pTeacherView)
        m_pTeacherView->setClassState(state);
    if (m_pTeacherIconView)
        m_pTeacherIconView->setClassState(state);
    for (CRoleView *view : qAsConst(m_studentViews))
        view->setClassState(state);
    for (CRoleIconView *icon : qAsConst(m_studentIconViews))
        icon->setClassState(state);
}
