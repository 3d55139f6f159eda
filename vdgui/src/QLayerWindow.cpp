/*
 * Shows a Qt Quick scene in a translucent window painted from an image. attachItem() comes first:
 * it puts the item into a hidden QQuickWindow driven by a render control and connects the update
 * timer. A scene change starts the timer, updateItem() renders with OpenGL on an offscreen surface
 * and reads the frame into m_image, and a posted update request makes renderNow() copy it to the
 * backing store. Input received here is passed on to the hidden scene. Showing sets up the scene
 * graph and hiding releases it, while the context stays until destruction.
 */
#include "QLayerWindow.h"

#include "VdApi.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethod>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QResizeEvent>

#include <time.h>

namespace {

// Milliseconds of a monotonic clock, in place of the system tick count.
qint64 tickCount()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Thirty minutes in the milliseconds of tickCount() (30 * 60 * 1000).
constexpr qint64 kMemoryReportInterval = 1800000;

void reportMemory()
{
#ifdef VDGUI_SHARED_COPY
    vdPrintMemoryInfo();
#else
    VdApi::printMemoryInfo();
#endif
}

// Input method events are left out on purpose: event() sends those straight to the focused item
// and not to the hidden window.
bool isForwardedInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Wheel:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return true;
    default:
        return false;
    }
}

} // namespace

SubRenderControl::SubRenderControl(QLayerWindow *window)
    : m_window(window)
{
}

SubRenderControl::~SubRenderControl() = default;

// Tells Qt Quick which real window the hidden scene appears in. The offset stays unwritten, as the
// scene starts at this window's (0, 0).
QWindow *SubRenderControl::renderWindow(QPoint *offset)
{
    Q_UNUSED(offset)
    return m_window;
}

QLayerWindow::QLayerWindow()
    : QWindow(static_cast<QWindow *>(nullptr))
{
    // The alpha channel has to be requested before the native window is created, or transparent
    // parts of the image could not show through. The surface is a raster one because QPainter
    // fills it; OpenGL works on the offscreen surface only.
    QSurfaceFormat format = requestedFormat();
    format.setAlphaBufferSize(8);
    setFormat(format);
    setSurfaceType(QSurface::RasterSurface);
    m_backingStore = new QBackingStore(this);
    m_updateTimer = new QTimer(this);
}

QLayerWindow::~QLayerWindow()
{
    // The render control, hidden window and framebuffer own OpenGL resources, so they go while the
    // context is current, and the surface and context go last. invalidate() can already run
    // destroyFbo() through sceneGraphInvalidated, which leaves m_fbo null for the delete below.
    if (m_context) {
        if (m_offscreenSurface && m_context->makeCurrent(m_offscreenSurface)) {
            m_renderControl->invalidate();
            delete m_renderControl;
            m_renderControl = nullptr;
            delete m_quickWindow;
            m_quickWindow = nullptr;
            delete m_fbo;
            m_fbo = nullptr;
            m_context->doneCurrent();
            delete m_offscreenSurface;
            m_offscreenSurface = nullptr;
            delete m_context;
            m_context = nullptr;
        } else {
            qWarning() << "could not make context current";
        }
    } else {
        delete m_renderControl;
        m_renderControl = nullptr;
        delete m_quickWindow;
        m_quickWindow = nullptr;
    }
    delete m_updateTimer;
    m_updateTimer = nullptr;
    delete m_backingStore;
    m_backingStore = nullptr;
}

// Call it once per window, since each call builds a new render control and hidden window. The item
// gets a visual parent only; its QObject ownership does not change.
bool QLayerWindow::attachItem(QQuickItem *item)
{
    m_renderControl = new SubRenderControl(this);
    m_quickWindow = new QQuickWindow(m_renderControl);
    m_quickWindow->setParent(this);
    m_quickWindow->setColor(Qt::transparent);

    // A single shot gathers a burst of changes into one frame: changes at 0, 1 and 3 ms are all
    // drawn by the timeout at 5 ms.
    m_updateTimer->setSingleShot(true);
    m_updateTimer->setInterval(5);
    connect(m_updateTimer, &QTimer::timeout, this, &QLayerWindow::updateItem);

    connect(m_quickWindow, &QQuickWindow::sceneGraphInitialized, this, &QLayerWindow::createFbo);
    connect(m_quickWindow, &QQuickWindow::sceneGraphInvalidated, this, &QLayerWindow::destroyFbo);
    connect(m_renderControl, &QQuickRenderControl::renderRequested, this, &QLayerWindow::requestUpdate);
    connect(m_renderControl, &QQuickRenderControl::sceneChanged, this, &QLayerWindow::requestUpdate);
    m_quickWindow->setProperty("isOffScreenWindow", true);
    connect(m_quickWindow, &QQuickWindow::activeFocusItemChanged, this,
            &QLayerWindow::onActiveFocusItemChanged);

    m_rootItem = item;
    if (m_rootItem)
        m_rootItem->setParentItem(m_quickWindow->contentItem());
    m_quickWindow->setGeometry(0, 0, width(), height());
    return true;
}

QQuickItem *QLayerWindow::contentItem() const
{
    return m_quickWindow ? m_quickWindow->contentItem() : nullptr;
}

void QLayerWindow::setGeometry(int x, int y, int w, int h)
{
    QWindow::setGeometry(x, y, w, h);
    if (m_quickWindow) {
        // The hidden window takes the size but stays at (0, 0), so that local mouse positions mean
        // the same in both windows: (100, 50, 300, 200) becomes (0, 0, 300, 200).
        m_quickWindow->setGeometry(0, 0, w, h);
        if (m_rootItem) {
            m_rootItem->setWidth(w);
            m_rootItem->setHeight(h);
        }
    }
}

// Qt's input method asks the focused window for this object, so the answer must come from the
// scene for text items to receive input.
QObject *QLayerWindow::focusObject() const
{
    if (m_quickWindow)
        return m_quickWindow->focusObject();
    return QWindow::focusObject();
}

bool QLayerWindow::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(result)
    return false;
}

void QLayerWindow::initializeGL()
{
    // After invalidation there is no rendering surface to make current.
    if (m_invalidated)
        return;
    // Runs at every show and expose. An initialised scene graph makes it return at once; after a
    // hide has invalidated the scene graph, the existing context is reused and only the steps at
    // the end run again.
    if (m_context) {
        if (m_quickWindow && m_quickWindow->openglContext())
            return;
    } else {
        m_context = new QOpenGLContext;
        m_context->setFormat(m_quickWindow ? m_quickWindow->requestedFormat() : requestedFormat());
        if (!m_context->create()) {
            delete m_context;
            m_context = nullptr;
            qDebug() << "QOpenglContext create faild";
            return;
        }
        m_offscreenSurface = new QOffscreenSurface;
        // The surface takes the format the context really got, since makeCurrent() needs the two
        // to be compatible.
        m_offscreenSurface->setFormat(m_context->format());
        m_offscreenSurface->create();
    }
    if (!m_renderControl || !m_context->makeCurrent(m_offscreenSurface)) {
        qDebug() << "Failed to make context current";
        return;
    }
    m_renderControl->initialize(m_context);
}

void QLayerWindow::startUpdateTimer()
{
    // A running timer is not restarted, so a steady stream of changes cannot keep putting the
    // frame off.
    if (m_updateTimer && !m_updateTimer->isActive())
        m_updateTimer->start();
}

void QLayerWindow::renderLater()
{
    // Posted rather than called, so painting happens from the event loop through event().
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

// Paints the last frame only if it has the window's present size. After a resize from 300 to 320
// wide the old image is skipped, and the window waits for updateItem() to deliver a new one.
void QLayerWindow::renderNow()
{
    if (!isExposed())
        return;
    if (!m_image.isNull() && m_image.width() == width() && m_image.height() == height()) {
        const QRect rect(0, 0, width(), height());
        m_backingStore->beginPaint(rect);
        QPaintDevice *device = m_backingStore->paintDevice();
        {
            QPainter painter(device);
            // Source mode replaces the pixels with their alpha; blending would let the previous
            // frame show through transparent parts.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, m_image);
        }
        m_backingStore->endPaint();
        m_backingStore->flush(rect);
        return;
    }
    qDebug() << "QLayerWindow::renderNow()"
             << "incorrect image size" << m_image.width() << m_image.height();
    const qint64 now = tickCount();
    // The flag lets the first report through whatever the clock says; later ones are at least half
    // an hour apart.
    if (!m_memoryReported || now - m_lastMemoryReport > kMemoryReportInterval) {
        m_memoryReported = true;
        m_lastMemoryReport = now;
        reportMemory();
    }
}

void QLayerWindow::updateItem()
{
    if (m_invalidated || !m_context || !m_offscreenSurface || !m_context->makeCurrent(m_offscreenSurface))
        return;
    // A resize leaves the framebuffer at the old size, and hiding frees it, so it is made anew
    // here. The context is already current, which createFbo() relies on.
    if (!m_fbo || m_fbo->size() != geometry().size())
        createFbo();
    if (!isExposed() || !isVisible())
        return;
    if (!m_quickWindow->openglContext()) {
        qDebug() << "QLayerWindow::updateItem"
                 << "opengl context is null";
        return;
    }
    // The order is fixed by Qt Quick: polishing settles the layout, sync() copies item state to
    // the scene graph, and grab() renders that and reads the pixels back.
    m_renderControl->polishItems();
    if (!m_renderControl->sync()) {
        qDebug() << "m_renderControl->sync() faild";
        return;
    }
    if (!isExposed())
        return;
    m_image = m_renderControl->grab();
    renderLater();
}

void QLayerWindow::createFbo()
{
    if (!m_quickWindow)
        return;
    delete m_fbo;
    // Qt Quick's renderer uses the depth buffer for ordering and the stencil buffer for clipping,
    // so a colour-only framebuffer would not do.
    m_fbo = new QOpenGLFramebufferObject(geometry().size(), QOpenGLFramebufferObject::CombinedDepthStencil,
                                         GL_TEXTURE_2D);
    m_quickWindow->setRenderTarget(m_fbo);
}

void QLayerWindow::destroyFbo()
{
    delete m_fbo;
    m_fbo = nullptr;
}

void QLayerWindow::requestUpdate()
{
    startUpdateTimer();
}

void QLayerWindow::run() { }

void QLayerWindow::onClosing()
{
    close();
    // Deferred, as this slot may run inside a signal or event that still uses the window.
    deleteLater();
}

void QLayerWindow::onActiveFocusItemChanged()
{
    QObject *focus = focusObject();
    auto *item = qobject_cast<QQuickItem *>(focus);
    if (!item)
        return;
    // Both cases reset the input method and let it query the new focus
    // object again. No input context is attached or detached by hand: Qt's
    // input method follows focusObject() and its Qt::ImEnabled answer.
    QInputMethod *inputMethod = QGuiApplication::inputMethod();
    inputMethod->reset();
    inputMethod->update(Qt::ImEnabled | Qt::ImCursorRectangle);
}

void QLayerWindow::invalidateLayerWindow()
{
    // The surface is kept for the destructor, which needs it current to free
    // the render control, the hidden window, the framebuffer and the context.
    m_invalidated = true;
    if (m_updateTimer)
        m_updateTimer->stop();
}

void QLayerWindow::imageChanged(QImage img)
{
    // Replaces the frame from outside. It is painted only if its size matches the window, and the
    // next updateItem() overwrites it.
    m_image = img;
    renderLater();
}

// Searches level by level for an item with focus, then follows the focus down through its
// children. If neither A nor B has focus but B's child C does, C is chosen, and one of C's own
// children replaces it if focused. Without any focused item the root item is returned, which may
// be null.
QObject *QLayerWindow::sceneFocusItem() const
{
    QQuickItem *candidate = nullptr;
    QList<QQuickItem *> level = m_rootItem ? m_rootItem->childItems() : QList<QQuickItem *>();
    while (!level.isEmpty()) {
        QQuickItem *focused = nullptr;
        for (QQuickItem *child : qAsConst(level)) {
            if (child->hasFocus()) {
                focused = child;
                break;
            }
        }
        if (focused) {
            candidate = focused;
            level = focused->childItems();
            continue;
        }
        if (candidate)
            break;
        QList<QQuickItem *> next;
        for (QQuickItem *child : qAsConst(level))
            next += child->childItems();
        level = next;
    }
    return candidate ? candidate : m_rootItem.data();
}

bool QLayerWindow::event(QEvent *event)
{
    if (event->type() == QEvent::UpdateRequest) {
        renderNow();
        return true;
    }
    if (m_quickWindow && isForwardedInput(event->type())) {
        QCoreApplication::sendEvent(m_quickWindow, event);
        // Accepted whatever the scene did with it, so this window counts the input as handled.
        event->accept();
        return true;
    }
    if (m_quickWindow
        && (event->type() == QEvent::InputMethod || event->type() == QEvent::InputMethodQuery)) {
        if (QObject *target = sceneFocusItem())
            return QCoreApplication::sendEvent(target, event);
    }
    return QWindow::event(event);
}

void QLayerWindow::exposeEvent(QExposeEvent *event)
{
    // An expose event also arrives when the window becomes hidden from view; there is nothing to
    // draw then.
    Q_UNUSED(event)
    if (!isExposed())
        return;
    initializeGL();
    startUpdateTimer();
}

void QLayerWindow::resizeEvent(QResizeEvent *event)
{
    if (m_backingStore)
        m_backingStore->resize(event->size());
    else
        qDebug() << "QLayerWindow::resizeEvent m_backingStore Null ";
    if (m_quickWindow)
        m_quickWindow->resize(event->size());
    else
        qDebug() << "QLayerWindow::resizeEvent m_quickWindow Null ";
    // While unexposed no frame is started; the next expose event does it.
    if (isExposed())
        startUpdateTimer();
}

void QLayerWindow::showEvent(QShowEvent *event)
{
    Q_UNUSED(event)
    initializeGL();
    startUpdateTimer();
}

void QLayerWindow::hideEvent(QHideEvent *event)
{
    Q_UNUSED(event)
    if (!m_context)
        return;
    // Invalidating frees the scene graph's OpenGL resources, so the context must be current. The
    // context and the last image are kept, and the next show initialises the scene graph again.
    if (m_offscreenSurface && m_context->makeCurrent(m_offscreenSurface)) {
        if (m_renderControl)
            m_renderControl->invalidate();
    } else {
        qWarning() << "QQuickWidget::invalidateRenderControl could not make context current";
    }
}
