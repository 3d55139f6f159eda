#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

// The class window's join loading view
// ("ClassWindow/JoinClassLoadingView_ClassWindow.qml"): a child view inside
// the class window that follows the door keeper's join signals (shown from
// the start, hidden on success or stop, left up with the error on a
// failure) and offers back and retry. The door keeper is published to the
// QML as "ClassroomDoorKeeper"; it must offer signalJoinStarted(ZorvanCourse*,
// bool), signalJoinProgress(QString), signalJoinFinished(int, QString),
// signalJoinStoped() and the invokables CancelJoinCourse() and
// RetryJoinCourse().
// GUI thread only.
class CClassLoadingView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    CClassLoadingView(QWindow *classWindow, QObject *doorKeeper);

public slots:
    void responseJoinStarted();
    void responseJoinFinished(int code, QString error);
    void responseJoinStoped();
};
