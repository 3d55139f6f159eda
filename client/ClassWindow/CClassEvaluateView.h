#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

// The lesson rating at the end of a class ("EvaluateView/ClassEvaluateView.qml",
// the screen the lobby also pushes for a finished lesson): stars and tags for
// the network and the teacher, a comment, the teacher's certificate. Requests
// go through the class manager ("ClassMgr": GetUserTagList, UploadEvaluation,
// GetTeacherCertificate and their answers); closing the in-class screen
// leaves the class through the class window's OfflineClass(int) with the
// normal end (1). The class window is published as "ClassWindow".
// GUI thread only.
class CClassEvaluateView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    CClassEvaluateView(QObject *mainWindow, QWindow *classWindow, QObject *classManager);

signals:
    void signalShowView(qlonglong nStartTime, int nCourseType, QString sContent, QString classRoomId,
                        bool bCertificate);

public slots:
    void showView(qlonglong nStartTime, int nCourseType, QString sContent, QString classRoomId,
                  bool bCertificate);
    void hideView();

private:
    QObject *m_pMainWindow = nullptr; // not owned
    QWindow *m_pClassWindow = nullptr; // not owned
};
