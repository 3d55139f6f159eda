#include "BaseWindow/ZoomInfo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
ZoomInfo &globalRecord()
{
    static ZoomInfo info;
    return info;
}
} // namespace

namespace CommonFunc {

ZoomInfo globalZoomInfo()
{
    return globalRecord();
}

void setGlobalZoomInfo(const ZoomInfo &info)
{
    globalRecord() = info;
}

ZoomInfo calcZoomInfo(const QRect &available)
{
    const int W = available.width();
    const int H = available.height();
    ZoomInfo info;
    // A landscape area is sized by its height; where the 16:9 window that
    // gives would be wider than the area (narrower than about 1.42:1), by its
    // width, so that the window stays on screen.
    const double height = 0.8 * H;
    if (W >= H && height * 16 / 9 <= W) {
        info.height = static_cast<int>(height);
        info.width = static_cast<int>(height * 16 / 9);
    } else {
        const double width = 0.8 * W;
        info.width = static_cast<int>(width);
        info.height = static_cast<int>(width * 9 / 16);
    }
    info.zoom = info.width / 1440.0;
    info.geometry = QRect(available.left() + (W - info.width) / 2, available.top() + (H - info.height) / 2,
                          info.width, info.height);
    return info;
}

ZoomInfo calcZoomInfo(QPoint pos)
{
    if (pos.isNull())
        pos = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1440 * 10 / 8, 810 * 10 / 8);
    return calcZoomInfo(available);
}

} // namespace CommonFunc
