#pragma once

#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QRectF>

// Geometry and zoom of the design area (1440 x 810 design pixels) on screen.
struct ZoomInfo
{
    int width = 1440; // design area on screen, pixels
    int height = 810;
    int offsetX = 0; // offset of the design area inside its window
    int offsetY = 0;
    double zoom = 1.0; // width / 1440
    QRect geometry; // the window on the screen
};
Q_DECLARE_METATYPE(ZoomInfo)

namespace CommonFunc {
// The process-wide record; defaults until the main window stores its own.
// GUI thread only.
ZoomInfo globalZoomInfo();
void setGlobalZoomInfo(const ZoomInfo &info);
// The record for the screen that holds pos (the cursor's when pos is null).
ZoomInfo calcZoomInfo(QPoint pos);
// The record for an available screen area: 80 % of it at 16:9, centred.
ZoomInfo calcZoomInfo(const QRect &available);
} // namespace CommonFunc
