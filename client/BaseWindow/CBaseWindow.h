#pragma once

#include "BaseWindow/WindowContext.h"

#include <QQuickView>

// Base of the lobby's main window: the same QML environment as
// CBaseZoomWindow, with "Zoom" the integer 1 and "BaseZoom" true until the
// window sets its own zoom. GUI thread only.
class CBaseWindow : public QQuickView
{
    Q_OBJECT
public:
    CBaseWindow(QWindow *parent, bool transparent);
    ~CBaseWindow() override;

public slots:
    void setZoom(double dZoom);
    void applyTheme();
    void safe_hide();

protected:
    WindowContext m_context;
};
