#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

// The one-time guide to the mute button ("ClassWindow/ClassMuteGuideView.qml"):
// a modal top-level view that the class window lays over itself once per
// installation; it hides itself after 10000 ms or on a press.
// GUI thread only.
class CClassMuteGuideView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    CClassMuteGuideView();

signals:
    void signalShowView();

public slots:
    void showView();
    void hideView();
};
