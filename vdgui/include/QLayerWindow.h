#pragma once

#include "VdGlobal.h"

#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QPointer>
#include <QQuickRenderControl>
#include <QTimer>
#include <QWindow>

class QBackingStore;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QQuickItem;
class QQuickWindow;
class QLayerWindow;

// The render control of a layered window: answers the visible window, so that
// Qt Quick maps the hidden scene's input, screen and pixel ratio to it.
class VDGUI_EXPORT SubRenderControl : public QQuickRenderControl
{
    Q_OBJECT
public:
    explicit SubRenderControl(QLayerWindow *window);
    ~SubRenderControl() override;
    QWindow *renderWindow(QPoint *offset) override;

private:
    QLayerWindow *m_window;
    QPoint m_offset;
};

// A translucent top-level window showing a Qt Quick scene rendered off screen:
// a render control drives a hidden QQuickWindow into an OpenGL framebuffer
// object; each frame is read back and painted into this window's raster
// backing store, with an 8-bit alpha channel. Input arriving here is passed on
// to the hidden scene. Scene changes start a 5 ms single-shot timer, so a
// burst of changes gives one frame. GUI thread only.
//
// The owner sets the flags, calls create(), then attachItem(), and sets the
// geometry only through setGeometry(int, int, int, int).
class VDGUI_EXPORT QLayerWindow : public QWindow, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    QLayerWindow();
    ~QLayerWindow() override;

    bool attachItem(QQuickItem *item);
    QQuickItem *contentItem() const;
    void setGeometry(int x, int y, int w, int h);
    QObject *focusObject() const override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    // The last frame read back (for inspection).
    QImage lastImage() const { return m_image; }
    // The hidden window that renders the scene; null before attachItem.
    QQuickWindow *quickWindow() const { return m_quickWindow; }

public slots:
    void renderLater();
    void renderNow();
    void updateItem();
    void createFbo();
    void destroyFbo();
    void requestUpdate();
    void run();
    void onClosing();
    void onActiveFocusItemChanged();
    // Stops the rendering for good: the window keeps its last frame. The
    // objects behind the rendering are freed by the destructor.
    void invalidateLayerWindow();
    void imageChanged(QImage img);

protected:
    bool event(QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    virtual void onReserved(void *) { }

private:
    void initializeGL();
    void startUpdateTimer();
    QObject *sceneFocusItem() const;

    QBackingStore *m_backingStore = nullptr;
    QImage m_image;
    QOpenGLContext *m_context = nullptr;
    QOffscreenSurface *m_offscreenSurface = nullptr;
    SubRenderControl *m_renderControl = nullptr;
    QTimer *m_updateTimer = nullptr;
    QOpenGLFramebufferObject *m_fbo = nullptr;
    // Not owned; guarded, as its owner may delete it before this window.
    QPointer<QQuickItem> m_rootItem;
    QQuickWindow *m_quickWindow = nullptr;
    bool m_invalidated = false;
    bool m_memoryReported = false;
    qint64 m_lastMemoryReport = 0;
};
