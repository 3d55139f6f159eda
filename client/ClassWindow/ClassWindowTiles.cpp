/*
 * Keeps the class window's tiles, where each person has a video tile and an icon tile behind it,
 * and passes messages to the embedded page. The create methods look a person up by uid, update the
 * existing pair or build a new one, and register the new windows with the shadow window. The
 * remove methods undo this in reverse: unregister, close, delete, then forget the pointer. The
 * window owns the tiles through raw pointers, so the lists and teacher pointers must never keep a
 * deleted tile. Page messages all go through one helper that does nothing without a browser
 * window.
 */
#include "ClassWindow/CCourvaleClassWindow.h"

#include "BaseWindow/CCommonPopup.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"
#include "ClassWindow/VideoWindow.h"
#include "common/CConfigManager.h"
#include "common/CGlobalLanguage.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "lobby/ShadowWindow.h"

#include <QJsonDocument>
#include <QJsonObject>

// Returns the stored flag. anyStudentOnStage works from tile positions instead, so the two are
// separate answers.
bool CCourvaleClassWindow::GetStageStatus()
{
    return m_bStageStatus;
}

// The name serves both as the event's own name and as the broadcast name, and success is always
// true. The text travels unchanged in value.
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

// Returns the first tile with this uid, or null. Callers must test the result, since a student may
// have left.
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

// A student counts as on stage when their online tile lies wholly outside the students' home area;
// a tile that still overlaps it partly counts as seated. The const_cast is there because
// GetHotAreaByRole is called from a const method.
bool CCourvaleClassWindow::anyStudentOnStage() const
{
    const QRect home = const_cast<CCourvaleClassWindow *>(this)->GetHotAreaByRole(Role_Student);
    for (CRoleView *view : m_studentViews) {
        if (view->getRoleType() == eStudent && view->isOnline() && !view->geometry().intersects(home))
            return true;
    }
    return false;
}

// ---- the tile registry -----------------------------------------------------

CRoleView *CCourvaleClassWindow::tileOfUid(int uid) const
{
    if (m_pTeacherView && m_pTeacherView->getUid() == uid)
        return m_pTeacherView;
    return studentView(uid);
}

CRoleIconView *CCourvaleClassWindow::iconOfUid(int uid) const
{
    // The teacher's icon is found through the video tile's uid, so without that tile the search
    // goes on among the students.
    if (m_pTeacherView && m_pTeacherView->getUid() == uid)
        return m_pTeacherIconView;
    return studentIconView(uid);
}

// Unlike tileOfUid, any uid that matches no student yields the teacher's tile, which may itself be
// null.
CRoleView *CCourvaleClassWindow::studentOrTeacherView(int uid) const
{
    CRoleView *view = studentView(uid);
    return view ? view : m_pTeacherView;
}

void CCourvaleClassWindow::createOrUpdateTeacher(const RoleBaseInfo &baseInfo, const RoleFuncInfo &funcInfo)
{
    // There is one teacher slot: an existing tile takes the new data whatever uid it had before.
    if (m_pTeacherView) {
        m_pTeacherView->UpdateVideoInfo(baseInfo, funcInfo);
        if (m_pTeacherIconView)
            m_pTeacherIconView->UpdateVideoInfo(baseInfo, funcInfo);
        return;
    }
    // The backdrop first, so that the video tile stacks above it.
    if (!m_pTeacherIconView)
        m_pTeacherIconView = new CRoleIconView(this, baseInfo, funcInfo);
    m_pTeacherView = new CRoleView(this, baseInfo, funcInfo);
    if (m_pShadowWindow) {
        m_pShadowWindow->addWatchedWindow(m_pTeacherIconView);
        m_pShadowWindow->addWatchedWindow(m_pTeacherView);
        // The video window is registered in its own right, besides the tile that holds it, and
        // removeTeacherTiles must unregister it the same way.
        m_pShadowWindow->addWatchedWindow(m_pTeacherView->videoWindow());
    }
}

void CCourvaleClassWindow::createOrUpdateStudent(const RoleBaseInfo &baseInfo, const RoleFuncInfo &funcInfo)
{
    CRoleView *view = studentView(baseInfo.uid);
    CRoleIconView *icon = studentIconView(baseInfo.uid);
    if (view && icon) {
        view->UpdateVideoInfo(baseInfo, funcInfo);
        icon->UpdateVideoInfo(baseInfo, funcInfo);
    } else {
        // The icon is made first here too, so that the video tile stacks above it. Both lists grow
        // together, which keeps their indexes paired for onAddAllTrophy.
        icon = new CRoleIconView(this, baseInfo, funcInfo);
        m_studentIconViews.append(icon);
        view = new CRoleView(this, baseInfo, funcInfo);
        m_studentViews.append(view);
        if (m_pShadowWindow) {
            m_pShadowWindow->addWatchedWindow(icon);
            m_pShadowWindow->addWatchedWindow(view);
            m_pShadowWindow->addWatchedWindow(view->videoWindow());
        }
        // A new tile is given the current size, offset and zoom here; the update branch above
        // doesn't touch them.
        view->setParentSize(m_zoomInfo.width, m_zoomInfo.height);
        view->setOffset(m_zoomInfo.offsetX, m_zoomInfo.offsetY, m_zoomInfo.zoom);
        icon->setParentSize(m_zoomInfo.width, m_zoomInfo.height);
        icon->setOffset(m_zoomInfo.offsetX, m_zoomInfo.offsetY, m_zoomInfo.zoom);
    }
    // A low-end device shows no classmate's picture unless the child chose
    // one: the choice read above was "on", so one reversal turns it off
    // without storing it.
    if (m_nDeviceLevel == 0 && baseInfo.uid != m_nUserId
        && !CConfigManager::GetInstance()->IsLowDeviceVideoMuted(baseInfo.classroom, baseInfo.uid)) {
        view->reverseLocalVideoStatus(true);
        icon->reverseLocalVideoStatus(true);
    }
}

void CCourvaleClassWindow::removeTeacherTiles()
{
    if (m_pTeacherView) {
        if (m_pShadowWindow) {
            // The video window is reached through the tile, so it has to be unregistered before
            // the tile is deleted.
            m_pShadowWindow->removeWatchedWindow(m_pTeacherView->videoWindow());
            m_pShadowWindow->removeWatchedWindow(m_pTeacherView);
        }
        m_pTeacherView->closeView();
        delete m_pTeacherView;
        // Lookups such as tileOfUid test this pointer before using it, so it must be null once the
        // tile is gone.
        m_pTeacherView = nullptr;
    }
    // Tested apart from the video tile, because either can exist without the other.
    if (m_pTeacherIconView) {
        if (m_pShadowWindow)
            m_pShadowWindow->removeWatchedWindow(m_pTeacherIconView);
        m_pTeacherIconView->closeView();
        delete m_pTeacherIconView;
        m_pTeacherIconView = nullptr;
    }
}

void CCourvaleClassWindow::removeStudentTiles()
{
    for (CRoleView *view : qAsConst(m_studentViews)) {
        if (m_pShadowWindow) {
            m_pShadowWindow->removeWatchedWindow(view->videoWindow());
            m_pShadowWindow->removeWatchedWindow(view);
        }
        view->closeView();
        delete view;
    }
    // studentView dereferences every entry, so the deleted pointers are dropped before anything
    // else runs.
    m_studentViews.clear();
    for (CRoleIconView *icon : qAsConst(m_studentIconViews)) {
        if (m_pShadowWindow)
            m_pShadowWindow->removeWatchedWindow(icon);
        icon->closeView();
        delete icon;
    }
    m_studentIconViews.clear();
}
