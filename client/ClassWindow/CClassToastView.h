#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

// The class window's toast line: a child view inside the class window that
// shows one short text and hides itself 3000 ms after the last one
// ("ClassWindow/ClassToastView.qml"). The class window places it.
// GUI thread only.
class CClassToastView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    explicit CClassToastView(QWindow *classWindow);

signals:
    void signalShowView(QString info);

public slots:
    void showView(QString info);
    void hideView();
};
