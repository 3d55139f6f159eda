#pragma once

#include "ClassWindow/CCourvaleClassWindow.h"
#include "ClassWindow/CRoleIconView.h"
#include "ClassWindow/CRoleView.h"

// What a join would have set on the class window, for the suites that drive
// its handlers directly: the class flags, the local user and the tiles.
struct ClassWindowTestAccess
{
    static void enterClass(CCourvaleClassWindow &w, bool loggedIn = true, bool preview = false)
    {
        w.m_bInClassRoom = true;
        w.m_bLoginClassRoom = loggedIn;
        w.m_bPreview = preview;
    }
    static void setLoggedIn(CCourvaleClassWindow &w, bool loggedIn) { w.m_bLoginClassRoom = loggedIn; }
    static void setLocalUser(CCourvaleClassWindow &w, int uid, CCourvaleClassWindow::RoleType role)
    {
        w.m_nUserId = uid;
        w.m_eRoleType = role;
        w.m_sRole = role == CCourvaleClassWindow::Role_Teacher ? QStringLiteral("teacher")
                                                               : QStringLiteral("student");
    }
    static void setZoom(CCourvaleClassWindow &w, double zoom, int offsetX, int offsetY)
    {
        w.m_zoomInfo.zoom = zoom;
        w.m_zoomInfo.offsetX = offsetX;
        w.m_zoomInfo.offsetY = offsetY;
    }
    static void setNetworkShow(CCourvaleClassWindow &w, bool show) { w.m_networkConfig.show = show; }

    // The tile pair of a participant, placed in the window's design space.
    static CRoleView *addTiles(CCourvaleClassWindow &w, const RoleBaseInfo &base, const RoleFuncInfo &func)
    {
        auto *view = new CRoleView(&w, base, func);
        auto *icon = new CRoleIconView(&w, base, func);
        view->setParentSize(w.width(), w.height());
        icon->setParentSize(w.width(), w.height());
        if (base.role_type == eTeacher) {
            w.m_pTeacherView = view;
            w.m_pTeacherIconView = icon;
        } else {
            w.m_studentViews << view;
            w.m_studentIconViews << icon;
        }
        return view;
    }
    static CRoleIconView *iconOf(CCourvaleClassWindow &w, int uid)
    {
        if (w.m_pTeacherIconView && w.m_pTeacherIconView->getUid() == uid)
            return w.m_pTeacherIconView;
        return w.studentIconView(uid);
    }
    static CRoleView *tile(CCourvaleClassWindow &w, int uid) { return w.stageTile(uid); }
    static void setPasters(CCourvaleClassWindow &w, const QList<ZorvanPaster> &pasters)
    {
        w.m_zorvanCourse.pasters = pasters;
    }
    // The class-state answer waiting for the page.
    static void setLastClassState(CCourvaleClassWindow &w, const QString &text, bool get)
    {
        w.m_sLastClassState = text;
        w.m_bLastClassStateGet = get;
    }
    static QString lastClassState(CCourvaleClassWindow &w) { return w.m_sLastClassState; }
    // The tiles gone, as at the leave.
    static void dropTiles(CCourvaleClassWindow &w)
    {
        w.removeTeacherTiles();
        w.removeStudentTiles();
    }
    static QList<CRoleView *> studentViews(CCourvaleClassWindow &w) { return w.m_studentViews; }
    static QList<CRoleIconView *> studentIconViews(CCourvaleClassWindow &w) { return w.m_studentIconViews; }
    static CRoleView *teacherView(CCourvaleClassWindow &w) { return w.m_pTeacherView; }
    static void leave(CCourvaleClassWindow &w) { w.OfflineClass(CCourvaleClassWindow::Offline_Normal); }
};

// The classroom of the tiles made from now on; the tiles keep the local
// user's mute and hide choices per classroom in the settings, so a suite
// moves to a fresh one before each case.
inline int &classroomRound()
{
    static int round = 0;
    return round;
}

// A participant as the class information would describe one, seen from a
// student client: online with sound and picture on.
inline RoleBaseInfo tileBase(int uid, int roleType, bool self = false, int clientType = eStudentClient)
{
    RoleBaseInfo base;
    base.client_type = clientType;
    base.role_type = roleType;
    base.classroom = QStringLiteral("cls-31-%1").arg(classroomRound());
    base.name = QStringLiteral("Kid %1").arg(uid);
    base.is_self = self;
    base.uid = uid;
    return base;
}

inline RoleFuncInfo tileFunc(int seat, bool online = true, int trophies = 0)
{
    RoleFuncInfo func;
    func.index = seat;
    func.online = online;
    func.audio_enable = true;
    func.video_enable = true;
    func.trophy = trophies;
    return func;
}
