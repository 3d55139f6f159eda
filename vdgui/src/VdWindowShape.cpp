/*
 * Cuts a window to its visible pixels with a mask on X11 screens that have no compositing manager.
 * After each frame readFrame takes the pixels from OpenGL, or has grabSoftwareFrame fetch them
 * when there is no context; opaqueRegion turns them into a region, and sendMask posts it to the
 * GUI thread, where applyMask sets it. m_sentMask, guarded by a mutex, filters out repeats. With
 * compositing, or on a platform other than xcb, frames are left alone.
 */
#include "VdWindowShape.h"

#include <QGuiApplication>
#include <QImage>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QTransform>
#include <QVector>

#include <X11/Xlib.h>

#include <utility>
#include <vector>

namespace {
// Before the first frame the window shows nothing at all: one pixel, since an
// empty region would mean no mask.
QRegion nothingShown()
{
    return QRegion(0, 0, 1, 1);
}
} // namespace

VdWindowShape::VdWindowShape(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    if (!window)
        return;
    // ~QWindow hides the window once its Qt Quick part is gone: that last
    // change is not the shape's any more.
    connect(window, &QWindow::visibleChanged, this,
            [this, plain = static_cast<QWindow *>(window)](bool visible) {
                if (qobject_cast<QQuickWindow *>(plain))
                    onVisibleChanged(visible);
            });
    // Direct, because readFrame must run on the rendering thread while its OpenGL context is
    // current.
    connect(window, &QQuickWindow::afterRendering, this, &VdWindowShape::readFrame, Qt::DirectConnection);
    m_composited = screenComposites();
    if (!m_composited)
        window->setMask(nothingShown());
}

VdWindowShape::~VdWindowShape() = default;

bool VdWindowShape::screenComposites()
{
    if (QCoreApplication::instance() && QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // A compositing manager owns the selection named after its screen, "_NET_WM_CM_S0" for screen
    // 0. No owner means no compositing.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom atom = XInternAtom(display, name.constData(), False);
    const bool owned = XGetSelectionOwner(display, atom) != 0;
    XCloseDisplay(display);
    return owned;
}

// Collects the runs of pixels at or above the threshold in each row and merges equal neighbouring
// rows into one band. In a 4 by 3 image with columns 1 and 2 opaque in rows 0 and 1, and row 2
// fully opaque, the rectangles are (1, 0, 2, 2) and (0, 2, 4, 1).
QRegion VdWindowShape::opaqueRegion(const QImage &frame, int threshold)
{
    const QImage image = frame.convertToFormat(QImage::Format_ARGB32);
    QVector<QRect> rects;
    std::vector<std::pair<int, int>> band; // runs [from, to) of the open band
    std::vector<std::pair<int, int>> row;
    int bandTop = 0;
    const auto closeBand = [&](int bottom) {
        for (const auto &run : band)
            rects.append(QRect(run.first, bandTop, run.second - run.first, bottom - bandTop));
        band.clear();
    };
    for (int y = 0; y < image.height(); ++y) {
        row.clear();
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && qAlpha(line[x]) < threshold)
                ++x;
            const int from = x;
            while (x < image.width() && qAlpha(line[x]) >= threshold)
                ++x;
            if (x > from)
                row.emplace_back(from, x);
        }
        if (row != band) {
            closeBand(y);
            band = row;
            bandTop = y;
        }
    }
    closeBand(image.height());
    QRegion region;
    // setRects demands sorted, non-overlapping rectangles with equal top and height within a band.
    // The scan yields them in that order, so keep it when changing the loop.
    if (!rects.isEmpty())
        region.setRects(rects.constData(), rects.size());
    return region;
}

void VdWindowShape::onVisibleChanged(bool visible)
{
    if (!m_window)
        return;
    const bool composited = screenComposites();
    if (composited != m_composited) {
        m_composited = composited;
        if (m_composited)
            m_window->setMask(QRegion());
        emit compositedChanged();
    }
    // A window shown again starts from nothing, not from its last frame.
    if (!m_composited && !visible) {
        {
            // Forgotten so that an identical first frame after the next show is not dropped as a
            // repeat, which would leave the one-pixel mask in place.
            QMutexLocker lock(&m_sentMutex);
            m_sentMask = QRegion();
        }
        applyMask(nothingShown());
    }
}

void VdWindowShape::readFrame()
{
    // Render thread: m_composited is only written on the GUI thread while the
    // window is hidden, when it renders no frames.
    QQuickWindow *window = m_window.data();
    if (m_composited || !window || m_grabbing)
        return;
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context) {
        // Qt Quick's software renderer (GUI thread): the frame is grabbed
        // once this one is done.
        if (!m_grabPending) {
            // Frames that arrive before the queued call runs share one grab.
            m_grabPending = true;
            QMetaObject::invokeMethod(this, &VdWindowShape::grabSoftwareFrame, Qt::QueuedConnection);
        }
        return;
    }
    // The frame is in device pixels: 200 by 100 at ratio 2 is read as 400 by 200, and sendMask
    // scales the region back.
    const QSize size = window->size() * window->effectiveDevicePixelRatio();
    if (size.isEmpty())
        return;
    QImage frame(size, QImage::Format_RGBA8888_Premultiplied);
    context->functions()->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                                       frame.bits());
    // OpenGL's rows run bottom up.
    sendMask(frame.mirrored(false, true), window->effectiveDevicePixelRatio());
}

void VdWindowShape::grabSoftwareFrame()
{
    m_grabPending = false;
    if (!m_window || m_composited || !m_window->isVisible())
        return;
    // grabWindow renders the window itself; the flag makes readFrame ignore that frame instead of
    // queuing another grab.
    m_grabbing = true;
    const QImage frame = m_window->grabWindow();
    m_grabbing = false;
    sendMask(frame, m_window->effectiveDevicePixelRatio());
}

void VdWindowShape::sendMask(const QImage &frame, qreal pixelRatio)
{
    QRegion region = opaqueRegion(frame);
    if (pixelRatio != 1.0) {
        QTransform scale;
        scale.scale(1.0 / pixelRatio, 1.0 / pixelRatio);
        region = scale.map(region);
    }
    if (region.isEmpty())
        region = nothingShown();
    {
        // The rendering thread compares and stores here while the GUI thread may reset the member
        // in onVisibleChanged.
        QMutexLocker lock(&m_sentMutex);
        if (region == m_sentMask)
            return;
        m_sentMask = region;
    }
    // Window masks belong to the GUI thread, so the region travels there by value.
    QMetaObject::invokeMethod(
        this, [this, region] { applyMask(region); }, Qt::QueuedConnection);
}

void VdWindowShape::applyMask(const QRegion &region)
{
    // Checked again, as compositing may have started or the window gone since the call was queued.
    if (!m_window || m_composited)
        return;
    m_window->setMask(region);
    emit maskChanged();
}
