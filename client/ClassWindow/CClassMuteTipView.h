#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

// The on-stage mute tip over a seat ("ClassWindow/ClassMuteTipView.qml"): a
// child view of the class window telling the student that sound or picture
// cannot be switched on stage. The class window sets the root-context
// property "audioOrvideo" ("audio" or "video") before each show; the tip
// hides itself 3000 ms after the last one.
// GUI thread only.
class CClassMuteTipView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    explicit CClassMuteTipView(QWindow *classWindow);

signals:
    void signalShowView(int nIndex, bool bFromTeacher = false, bool bAudioEnable = true);

public slots:
    void showView(int nIndex, bool bFromTeacher = false, bool bAudioEnable = true);
    void hideView();
};
