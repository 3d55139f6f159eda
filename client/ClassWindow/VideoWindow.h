#pragma once

#include <QWindow>

// The native child window into which the RTC engine draws a participant's
// picture; its winId() is handed to the engine.
class VideoWindow : public QWindow
{
    Q_OBJECT
public:
    explicit VideoWindow(QWindow *parent);
};
