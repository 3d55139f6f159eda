#pragma once

#include "BaseWindow/WindowContext.h"
#include "BaseWindow/ZoomInfo.h"

#include <QQuickView>

class QResizeEvent;

// Base of the client's QML popups, views and overlays: a frameless view whose
// QML sees the client's shared objects and a zoom against the 1440 x 810
// design. The zoom is copied from CommonFunc::globalZoomInfo() at
// construction; with auto-zoom it follows the window's size.
// GUI thread only.
class CBaseZoomWindow : public QQuickView
{
public:
    CBaseZoomWindow(QWindow *parent, bool transparent, bool autoZoom);
    ~CBaseZoomWindow() override;

    // Stores zoom, rescales the font table and republishes "Zoom".
    void setZoom(double zoom);
    void safe_hide();

    const ZoomInfo &zoomInfo() const { return m_zoomInfo; }

protected:
    void resizeEvent(QResizeEvent *event) override;

    ZoomInfo m_zoomInfo;
    bool m_autoZoom = false;
    WindowContext m_context;
};
