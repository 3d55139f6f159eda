#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

#include <QString>

// The class reminder shortly before a booked lesson
// ("ClassWindow/ClassTipsView.qml"): the lesson's topic and time with an
// enter button, or a banner that enters by itself after 5000 ms. Entering
// ends an open preview through the lobby window's CleanAllPopupWindow() and
// starts the join through the door keeper's JoinCourse(QString, uint, uint,
// uint, uint, qlonglong, QString, bool, bool). The lobby window is published
// as "MainView" (its GetNow() gives the server clock).
// GUI thread only.
class CClassTipsView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    CClassTipsView(QObject *mainWindow, QObject *doorKeeper);

signals:
    void signalShowView(QString topic, uint coursetype, uint level, uint unit, uint lesson,
                        qlonglong starttime, bool autoenter);

public slots:
    void showView(QString sClassData, bool autoenter);
    void hideView();
    void joinClass();

private:
    QObject *m_pMainWindow = nullptr; // not owned
    QObject *m_pDoorKeeper = nullptr; // not owned
    QString m_sClassData;
};
