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
