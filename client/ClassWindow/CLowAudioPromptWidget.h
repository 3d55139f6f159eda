#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

#include <QTimer>

// The low-voice prompt ("ClassWindow/LowAudioPrompt.qml"): a fixed 520 x 60
// strip inside the class window asking the student to speak up; it hides
// 3000 ms after the last showPrompt.
// GUI thread only.
class CLowAudioPromptWidget : public CBaseZoomWindow
{
    Q_OBJECT
public:
    explicit CLowAudioPromptWidget(QWindow *classWindow);

    void showPrompt();

private:
    QTimer m_hideTimer;
};
