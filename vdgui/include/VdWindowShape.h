#pragma once

#include "VdGlobal.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRegion>

class QImage;
class QQuickWindow;

// Keeps a see-through Qt Quick window readable where the screen does not
// blend translucent windows (an X display without a compositing manager,
// which leaves the see-through parts black): the window is then shaped to
// what it paints, so that only its painted pixels cover what lies below.
// After every frame the window renders, the frame's alpha is read back (from
// the OpenGL frame, or grabbed under Qt Quick's software renderer) and its
// pixels of at least half opacity become the window's mask. Under a
// compositor the window is left alone. Whether the screen blends is asked
// again at every show.
//
// Published to the window's QML (as the caller chooses, e.g. "WindowShape"),
// `composited` tells the scene whether a translucent film would blend; a
// film over the whole window is left out where it would not.
//
// Threads: made and used on the GUI thread. The frame is read on the scene
// graph's render thread (inside the frame, with its context current) and the
// mask goes to the window on the GUI thread by a queued call.
class VDGUI_EXPORT VdWindowShape : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool composited READ composited NOTIFY compositedChanged)

public:
    explicit VdWindowShape(QQuickWindow *window);
    ~VdWindowShape() override;

    bool composited() const { return m_composited; }
    // Whether a shaped window is being kept up to date now.
    bool shaping() const { return !m_composited; }

    // Whether the screen blends translucent windows: on X, whether a
    // compositing manager owns the selection _NET_WM_CM_S<screen>; without a
    // display, false; other platforms blend always.
    static bool screenComposites();
    // The pixels of the frame whose alpha is at least `threshold`, as one
    // region in the frame's coordinates (rows of equal runs share a band).
    static QRegion opaqueRegion(const QImage &frame, int threshold = 128);

signals:
    void compositedChanged();
    // A new mask was set on the window (GUI thread).
    void maskChanged();

private:
    void onVisibleChanged(bool visible);
    void readFrame();
    void grabSoftwareFrame();
    void sendMask(const QImage &frame, qreal pixelRatio);
    void applyMask(const QRegion &region);

    QPointer<QQuickWindow> m_window;
    bool m_composited = true;
    // Qt Quick's software renderer draws on the GUI thread: its frames are
    // grabbed there, one at a time.
    bool m_grabPending = false;
    bool m_grabbing = false;
    // The last mask sent from the render thread; cleared on the GUI thread
    // when the window hides.
    QMutex m_sentMutex;
    QRegion m_sentMask;
};
