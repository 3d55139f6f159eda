/*
 * Gives a QML-declared item a top-level window of its own and keeps the two in step. Until
 * componentComplete() has run, position, size and visibility live in the item; afterwards they are
 * read from and applied to m_window, whose size signals flow back into the item. The window is
 * either a QQuickWindow or, where the platform has no alpha channel, a QLayerWindow that carries
 * the scene. Closing runs in stages: close() hides the window and queues QWindow::close,
 * eventFilter() lets closing() handlers veto it, and destroyLater() leads to destory(), which
 * deletes window and item.
 */
#include "VdBaseWindow.h"

#include "QLayerWindow.h"
#include "VdCreator5.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

// Holds raw pointers: the constructor inserts and the destructor removes, so clearBaseWindowRes()
// does not meet a deleted item.
QSet<VdBaseWindow *> VdBaseWindow::sAllWindows;

namespace {
// HitCaption and HitClient give an empty set, which handleResizeBand() takes as "not on the
// border" and leaves to the scene.
Qt::Edges edgesOf(VdBaseWindow::HitTest hit)
{
    switch (hit) {
    case VdBaseWindow::HitLeft:
        return Qt::LeftEdge;
    case VdBaseWindow::HitRight:
        return Qt::RightEdge;
    case VdBaseWindow::HitTop:
        return Qt::TopEdge;
    case VdBaseWindow::HitBottom:
        return Qt::BottomEdge;
    case VdBaseWindow::HitTopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case VdBaseWindow::HitTopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case VdBaseWindow::HitBottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case VdBaseWindow::HitBottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return Qt::Edges();
    }
}

Qt::CursorShape cursorOf(Qt::Edges edges)
{
    // The corners are compared whole before the single edges are masked: top-left also contains
    // LeftEdge and would otherwise get the horizontal cursor. An empty set would fall through to
    // the vertical cursor, so the caller tests for it first.
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}
} // namespace

VdBaseWindow::VdBaseWindow(QQuickItem *parent)
    : QQuickItem(nullptr)
{
    Q_UNUSED(parent)
    VdCreator5 *creator = VdCreator5::instance();
    // Decided once, here, and acted on in componentComplete(). Without a creator the ordinary
    // QQuickWindow path is taken.
    m_layered = creator && !creator->isPlatformSupportAlphaChannel();
    sAllWindows.insert(this);
}

VdBaseWindow::~VdBaseWindow()
{
    sAllWindows.remove(this);
    // Deleted without a close (its QML went away): the window goes with it.
    if (m_window) {
        // The filters go first, so that events raised while the window is deleted do not come back
        // into a half-destroyed object.
        m_window->removeEventFilter(this);
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        setParentItem(nullptr);
        QWindow *window = m_window;
        // In layered mode this points to the same object as m_window, so it is only cleared; the
        // one delete below covers both.
        m_window = nullptr;
        m_layerWindow = nullptr;
        delete window;
    }
}

// Sorts a window position into caption, border band or client area, with b as the band's
// thickness. For an 800x600 window and b = 5 the caption spans x 5 to 794 and y 5 to 31, so (400,
// 20) is HitCaption, (400, 3) is HitTop, (2, 300) is HitLeft and (400, 300) is HitClient. The
// caption ends at y = 31 whatever b is, since its height is 32 - b.
VdBaseWindow::HitTest VdBaseWindow::hitTest(const QPoint &pos, const QSize &size, int b, bool maximized)
{
    const int w = size.width();
    const int h = size.height();
    if (QRect(b, b, w - 2 * b, 32 - b).contains(pos))
        return HitCaption;
    // A maximized window has no resize bands; only caption and client remain.
    if (maximized)
        return HitClient;
    const struct
    {
        QRect rect;
        HitTest hit;
    } bands[] = {
        { QRect(0, 0, b, b), HitTopLeft },
        { QRect(b, 0, w - 2 * b, b), HitTop },
        { QRect(w - b, 0, b, b), HitTopRight },
        { QRect(0, b, b, h - 2 * b), HitLeft },
        { QRect(0, h - b, b, b), HitBottomLeft },
        { QRect(w - b, b, b, h - 2 * b), HitRight },
        { QRect(w - b, h - b, b, b), HitBottomRight },
        { QRect(b, h - b, w - 2 * b, b), HitBottom },
    };
    // In a window at least 2 * b wide and high the bands do not overlap and their order has no
    // effect; in a smaller one the first match wins.
    for (const auto &band : bands) {
        if (band.rect.contains(pos))
            return band.hit;
    }
    return HitClient;
}

// Grows the available area by the border on each side, so that the border falls outside it. With
// 1920x1040 at (0, 0) and a border of 8 the result is 1936x1056 at (-8, -8). A fraction in
// borderWidth is cut off, and a window that is not resizable keeps its current rectangle.
QRect VdBaseWindow::maximizedGeometry(const QRect &available, const QRect &current, double borderWidth,
                                      bool resizable)
{
    if (!resizable)
        return current;
    const int b = int(borderWidth);
    return available.adjusted(-b, -b, b, b);
}

QQuickItem *VdBaseWindow::activeFocusItem() const
{
    QQuickWindow *scene = quickWindow();
    return scene ? scene->activeFocusItem() : nullptr;
}

int VdBaseWindow::getX() const
{
    // m_complete is tested as well as m_window, because the window already exists during part of
    // componentComplete(). After that the item sits at (0, 0) of its own scene, so its own x no
    // longer tells where the window is.
    return m_complete && m_window ? m_window->x() : int(QQuickItem::x());
}

int VdBaseWindow::getY() const
{
    return m_complete && m_window ? m_window->y() : int(QQuickItem::y());
}

int VdBaseWindow::getWidth() const
{
    return m_complete && m_window ? m_window->width() : int(QQuickItem::width());
}

int VdBaseWindow::getHeight() const
{
    return m_complete && m_window ? m_window->height() : int(QQuickItem::height());
}

bool VdBaseWindow::getVisible() const
{
    return m_complete && m_window ? m_window->isVisible() : QQuickItem::isVisible();
}

void VdBaseWindow::applyGeometry(const QRect &rect)
{
    // The layered case has to come first: m_window is set there too, and the call is meant to go
    // through the QLayerWindow type.
    if (m_layerWindow)
        m_layerWindow->setGeometry(rect.x(), rect.y(), rect.width(), rect.height());
    else if (m_window)
        m_window->setGeometry(rect);
}

void VdBaseWindow::setGeometry(int x, int y, int w, int h)
{
    applyGeometry(QRect(x, y, w, h));
}

void VdBaseWindow::setX(int x)
{
    if (!m_complete || !m_window) {
        QQuickItem::setX(x);
        return;
    }
    // Only the window moves; the item stays at the origin of its scene.
    applyGeometry(QRect(QPoint(x, m_window->y()), m_window->size()));
}

void VdBaseWindow::setY(int y)
{
    if (!m_complete || !m_window) {
        QQuickItem::setY(y);
        return;
    }
    applyGeometry(QRect(QPoint(m_window->x(), y), m_window->size()));
}

void VdBaseWindow::setWidth(int w)
{
    if (m_complete && m_window)
        applyGeometry(QRect(m_window->position(), QSize(w, m_window->height())));
    // Unlike the position, the size is kept in both places: the item has to fill the window, and
    // before completion it is the only holder of the value.
    QQuickItem::setWidth(w);
    emit widthChanged();
    updateLater();
}

void VdBaseWindow::setHeight(int h)
{
    if (m_complete && m_window)
        applyGeometry(QRect(m_window->position(), QSize(m_window->width(), h)));
    QQuickItem::setHeight(h);
    emit heightChanged();
    updateLater();
}

void VdBaseWindow::setVisible(bool visible)
{
    // Plain visibility, without the fade, raise and activation that show() adds. After completion
    // the item's own flag is left alone; hideItem() and showItem() change that one.
    if (m_complete && m_window)
        m_window->setVisible(visible);
    else
        QQuickItem::setVisible(visible);
    emit visibleChanged();
}

void VdBaseWindow::setModal(bool modal)
{
    m_modal = modal;
    if (m_window)
        m_window->setModality(Qt::WindowModal);
    emit modalChanged();
}

QString VdBaseWindow::title() const
{
    return m_window ? m_window->title() : QString();
}

void VdBaseWindow::setTitle(const QString &title)
{
    // Kept apart from the window because QML may set the title before the window exists;
    // componentComplete() then applies it. title() returns an empty string until then.
    m_title = title;
    if (m_window)
        m_window->setTitle(title);
}

void VdBaseWindow::setParentWindow(VdBaseWindow *parent)
{
    m_parentWindow = parent;
    // The transient link needs both native windows and is left out for windows that close on
    // losing activity. The stored pointer serves center() and show() even when no link is made.
    if (m_window && !m_closeOnInActive && parent && parent->m_window)
        m_window->setTransientParent(parent->m_window);
}

bool VdBaseWindow::active() const
{
    return m_window && m_window->isActive();
}

void VdBaseWindow::setActive(bool active)
{
    // Only activation can be requested; false has no effect on the window.
    if (active && m_window)
        m_window->requestActivate();
}

void VdBaseWindow::setResizable(bool resizable)
{
    m_resizable = resizable;
    emit resizableChanged();
}

void VdBaseWindow::setCloseOnInActive(bool close)
{
    m_closeOnInActive = close;
    emit closeOnInActiveChanged();
}

void VdBaseWindow::setMaximumSize(const QSize &size)
{
    // Read by componentComplete(), where an invalid size means that none was declared and the
    // primary screen's size is used.
    m_maximumSize = size;
    emit maximumSizeChanged();
}

void VdBaseWindow::setMinimumSize(const QSize &size)
{
    // An invalid size makes componentComplete() take the window's initial size as the minimum.
    m_minimumSize = size;
    emit minimumSizeChanged();
}

void VdBaseWindow::setResizeBorderWidth(int width)
{
    // Read anew for each hit test, so a change counts from the next mouse event. This is the grab
    // band, not the margin of a maximized window, which is m_borderWidth.
    m_resizeBorderWidth = width;
    emit resizeBorderWidthChanged();
}

void VdBaseWindow::setWindowBlocked(bool blocked)
{
    // The signal must mean a real change, because a close interrupted by a modal window waits for
    // it in eventFilter().
    if (m_windowBlocked == blocked)
        return;
    m_windowBlocked = blocked;
    emit windowBlockedChanged();
}

void VdBaseWindow::setShowhideAnimation(bool animate)
{
    m_showhideAnimation = animate;
    emit showhideAnimationChanged();
}

void VdBaseWindow::setShowWithoutActivating(bool value)
{
    m_showWithoutActivating = value;
    emit showWithoutActivatingChanged();
}

void VdBaseWindow::setBorderWidth(double width)
{
    m_borderWidth = width;
    emit borderWidthChanged();
}

// Builds the window once QML has set the declared properties. The order matters: the declared
// geometry is read before the item moves to the origin, the item joins the scene before the
// signals are connected, and m_complete is set only when the window can answer for the item.
void VdBaseWindow::componentComplete()
{
    setParentItem(nullptr);
    const QRect declared(int(QQuickItem::x()), int(QQuickItem::y()), int(QQuickItem::width()),
                         int(QQuickItem::height()));
    QQuickWindow *quick = nullptr;
    if (m_layered) {
        m_layerWindow = new QLayerWindow;
        m_window = m_layerWindow;
        m_layerWindow->setGeometry(declared.x(), declared.y(), declared.width(), declared.height());
    } else {
        VdCreator5 *creator = VdCreator5::instance();
        // The alpha default applies to windows created after the call, so it has to precede the
        // constructor below.
        QQuickWindow::setDefaultAlphaBuffer(creator ? creator->isPlatformSupportAlphaChannel() : true);
        quick = new QQuickWindow;
        m_window = quick;
        m_window->setGeometry(declared);
    }
    QQuickItem::setX(0);
    QQuickItem::setY(0);
    // From here the window's visibility decides what is seen, so an item declared invisible is
    // switched on inside its scene. The window itself ends up hidden at the end of this method.
    QQuickItem::setVisible(true);

    Qt::WindowFlags flags;
    // Windows that close on inactivity or appear without activation become tool windows and get no
    // minimize button.
    if (m_closeOnInActive || m_showWithoutActivating)
        flags = Qt::Tool | Qt::FramelessWindowHint;
    else if (m_layered)
        flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowMaximizeButtonHint;
    else
        flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint;
    if (!m_resizable)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    m_window->setFlags(flags);
    if (m_modal)
        m_window->setModality(Qt::WindowModal);

    if (quick) {
        // A transparent clear colour lets the item alone decide which pixels of the frameless
        // window are opaque.
        quick->setColor(Qt::transparent);
        quick->create();
        setParentItem(quick->contentItem());
    } else {
        m_layerWindow->create();
        m_layerWindow->attachItem(this);
    }

    // Keeps the QML garbage collector from deleting the window if script gets hold of it; the
    // destructor and destory() are what delete it.
    QQmlEngine::setObjectOwnership(m_window, QQmlEngine::CppOwnership);
    connect(m_window, &QWindow::activeChanged, this, &VdBaseWindow::activeChanged);
    connect(quickWindow(), &QQuickWindow::activeFocusItemChanged, this,
            &VdBaseWindow::activeFocusItemChanged);
    connect(m_window, &QWindow::widthChanged, this, &VdBaseWindow::onWindowWidthChanged);
    connect(m_window, &QWindow::heightChanged, this, &VdBaseWindow::onWindowHeightChanged);

    QQuickItem::componentComplete();
    // From this line on the getters and setters work on the window instead of the item.
    m_complete = true;
    m_window->setTitle(m_title);
    m_window->installEventFilter(this);
    qApp->installNativeEventFilter(this);

    // Position (0, 0) counts as "none declared", so a window declared exactly there is centred
    // too.
    if (m_window->position() == QPoint(0, 0))
        center();
    if (m_resizable) {
        if (!m_maximumSize.isValid()) {
            qDebug() << "the maximumsize of the window has not set";
            m_maximumSize = QGuiApplication::primaryScreen()->geometry().size();
        }
        m_window->setMaximumSize(m_maximumSize);
        if (!m_minimumSize.isValid()) {
            qDebug() << "the mimimumsize of the window has not set";
            m_minimumSize = m_window->size();
        }
        m_window->setMinimumSize(m_minimumSize);
    } else {
        // A fixed window: its limits pin the size, so that a window manager
        // does not change it either.
        m_window->setMinimumSize(m_window->size());
        m_window->setMaximumSize(m_window->size());
    }
    // Brings the item to the size the window finally has.
    QQuickItem::setWidth(m_window->width());
    QQuickItem::setHeight(m_window->height());
    m_window->hide();
}

void VdBaseWindow::center()
{
    if (!m_window)
        return;
    QRect reference;
    if (m_parentWindow && m_parentWindow->m_window)
        reference = m_parentWindow->m_window->geometry();
    else
        reference = QGuiApplication::primaryScreen()->availableGeometry();
    // Centres on the parent window if there is one, otherwise on the primary screen's available
    // area. An 800x600 window in 1920x1040 at (0, 0) goes to x = 960 - 400 = 560 and y = 520 - 300
    // = 220.
    const int x = reference.left() + reference.width() / 2 - m_window->width() / 2;
    const int y = reference.top() + reference.height() / 2 - m_window->height() / 2;
    applyGeometry(QRect(QPoint(x, y), m_window->size()));
}

bool VdBaseWindow::checkHandle()
{
    if (m_window && m_window->screen())
        return true;
    qDebug() << "screen invalid." << this;
    return false;
}

QQuickWindow *VdBaseWindow::quickWindow() const
{
    // A layered window is not itself the scene, so its inner QQuickWindow is returned; in the
    // other case the cast yields m_window, or null while there is none.
    if (m_layerWindow)
        return m_layerWindow->quickWindow();
    return qobject_cast<QQuickWindow *>(m_window);
}

void VdBaseWindow::updateLater()
{
    // The repaint waits until control is back in the event loop. The scene may be deleted before
    // that, hence the QPointer; the timer's context drops the call if the item goes first.
    QPointer<QQuickWindow> scene = quickWindow();
    QTimer::singleShot(0, this, [scene] {
        if (scene)
            scene->update();
    });
}

bool VdBaseWindow::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
{
    // No non-client messages reach an X11 window: the resize band is handled
    // from the window's mouse events (eventFilter).
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(result)
    return false;
}

// Resizes the frameless window from its border. The window system is asked to do it first; if it
// declines, m_dragEdges, m_dragStart and m_dragGeometry carry a manual drag from press to release,
// and a non-empty m_dragEdges marks it as running. Returning true withholds the event from the
// scene.
bool VdBaseWindow::handleResizeBand(QEvent *event)
{
    const bool maximized = m_window->windowStates() & Qt::WindowMaximized;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() == QEvent::MouseMove && m_dragEdges) {
        // Measured in global coordinates, since the window moves under the pointer, and applied to
        // the geometry at the press, so that clamping in one step does not add up over later ones.
        const QPoint delta = mouse->globalPos() - m_dragStart;
        QRect g = m_dragGeometry;
        if (m_dragEdges & Qt::LeftEdge)
            g.setLeft(g.left() + delta.x());
        if (m_dragEdges & Qt::RightEdge)
            g.setRight(g.right() + delta.x());
        if (m_dragEdges & Qt::TopEdge)
            g.setTop(g.top() + delta.y());
        if (m_dragEdges & Qt::BottomEdge)
            g.setBottom(g.bottom() + delta.y());
        // Minimum first, then maximum: if the two conflict, the maximum wins.
        const QSize limited = g.size().expandedTo(m_window->minimumSize()).boundedTo(m_window->maximumSize());
        // When the left edge is dragged, the right one must stay put even at a size limit.
        // QRect::right() is left + width - 1, hence the + 1. For x = 100, width 800 and minimum
        // 400, dragging by 500 gives width 300, limited to 400; left becomes 899 + 1 - 400 = 500
        // and right stays 899.
        if (m_dragEdges & Qt::LeftEdge)
            g.setLeft(g.right() + 1 - limited.width());
        else
            g.setWidth(limited.width());
        if (m_dragEdges & Qt::TopEdge)
            g.setTop(g.bottom() + 1 - limited.height());
        else
            g.setHeight(limited.height());
        applyGeometry(g);
        return true;
    }
    // The press that began the drag was withheld from the scene, so the release is withheld as
    // well.
    if (event->type() == QEvent::MouseButtonRelease && m_dragEdges) {
        m_dragEdges = Qt::Edges();
        return true;
    }
    const HitTest hit = hitTest(mouse->pos(), m_window->size(), m_resizeBorderWidth, maximized);
    const Qt::Edges edges = edgesOf(hit);
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (edges)
            m_window->setCursor(cursorOf(edges));
        else
            m_window->unsetCursor();
        // Hovering only changes the cursor; the scene still needs the move for its own hover
        // handling.
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && edges) {
        // False means that the platform does not offer a system resize; the drag state recorded
        // here then drives the move branch above.
        if (!m_window->startSystemResize(edges)) {
            m_dragEdges = edges;
            m_dragStart = mouse->globalPos();
            m_dragGeometry = m_window->geometry();
        }
        return true;
    }
    return false;
}

bool VdBaseWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return handleResizeBand(event);
    case QEvent::Close: {
        // Set here too, because a close may come from the window manager without passing through
        // close(). While handlers run, it makes a nested close() return at once.
        m_closeRequested = true;
        bool skip = false;
        emit closing(skip);
        // Returning true on both paths withholds the event from the window's own close handling;
        // teardown is left to destroyLater().
        event->accept();
        if (skip) {
            // After a veto a later close() must be able to get through again.
            m_closeRequested = false;
        } else {
            // Only now that the close goes ahead does the layered window stop
            // rendering: a vetoed close keeps it alive.
            if (m_layerWindow && m_destoryAfterRecvClosing)
                m_layerWindow->invalidateLayerWindow();
            destroyLater();
        }
        return true;
    }
    case QEvent::WindowBlocked:
        setWindowBlocked(true);
        if (m_closeRequested) {
            qDebug() << "close interrupt by modal window!";
            // Connected after setWindowBlocked(true) has emitted, so the next emission is the
            // unblocking, which repeats the close. UniqueConnection prevents a second link when
            // the window is blocked again.
            connect(this, &VdBaseWindow::windowBlockedChanged, m_window, &QWindow::close,
                    Qt::UniqueConnection);
        }
        return false;
    case QEvent::WindowUnblocked:
        setWindowBlocked(false);
        return false;
    default:
        return false;
    }
}

QObject *VdBaseWindow::window() const
{
    return m_window;
}

void VdBaseWindow::onGeometryChanged(QRect newRect, QRect oldRect)
{
    Q_UNUSED(oldRect)
    if (m_complete)
        applyGeometry(newRect);
}

void VdBaseWindow::onWindowHeightChanged(int height)
{
    // Calls the base setter on purpose: the class's own setHeight() would push the size back to
    // the window it came from.
    QQuickItem::setHeight(height);
}

void VdBaseWindow::onWindowWidthChanged(int widht)
{
    QQuickItem::setWidth(widht);
}

void VdBaseWindow::alert(int msec)
{
    if (m_window)
        m_window->alert(msec);
}

void VdBaseWindow::lower()
{
    if (m_window)
        m_window->lower();
}

void VdBaseWindow::raise()
{
    if (m_window)
        m_window->raise();
}

// Runs in several passes. The first may only start a fade, whose end calls this method again;
// m_fadingOut then skips the fade. The next pass hides the window and, while a modal window blocks
// it, retries every 16 ms. Finally m_closeRequested shuts out further calls and the real close is
// queued.
void VdBaseWindow::close()
{
    if (!m_window || m_closeRequested)
        return;
    if (m_showhideAnimation && !m_fadingOut && m_window->isVisible()) {
        m_fadingOut = true;
        auto *fade = new QPropertyAnimation(m_window, "opacity");
        fade->setStartValue(m_window->opacity());
        fade->setEndValue(0.01);
        fade->setDuration(500);
        connect(fade, &QPropertyAnimation::finished, this, &VdBaseWindow::close);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    m_window->hide();
    if (m_windowBlocked) {
        QTimer::singleShot(16, this, &VdBaseWindow::close);
        return;
    }
    m_closeRequested = true;
    qDebug() << "VdBaseWindow::close" << m_title << this;
    // With m_window as context, the queued close is dropped if the window is deleted before it
    // runs.
    QTimer::singleShot(0, m_window, &QWindow::close);
}

void VdBaseWindow::hide()
{
    if (m_window)
        m_window->hide();
    emit visibleChanged();
}

void VdBaseWindow::requestActivate()
{
    if (m_window && !m_window->isActive())
        m_window->requestActivate();
}

void VdBaseWindow::show()
{
    if (!m_window)
        return;
    // A modal window brings its parent up first, so that the parent is visible beneath it. The
    // call repeats up the chain as long as the parents are modal too.
    if (m_parentWindow && m_window->modality() != Qt::NonModal) {
        m_parentWindow->show();
        if (m_parentWindow->m_window)
            m_parentWindow->m_window->raise();
    }
    // Fades in only from hidden, so that calling show() on a visible window does not make it
    // blink.
    if (!m_window->isVisible() && m_showhideAnimation) {
        auto *fade = new QPropertyAnimation(m_window, "opacity");
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setDuration(500);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    m_window->show();
    m_window->raise();
    if (!m_showWithoutActivating)
        m_window->requestActivate();
    emit visibleChanged();
}

void VdBaseWindow::showFullScreen()
{
    if (m_window)
        m_window->showFullScreen();
    emit visibleChanged();
}

void VdBaseWindow::showMinimized()
{
    if (m_window)
        m_window->showMinimized();
    emit visibleChanged();
}

void VdBaseWindow::showMaximized()
{
    if (m_window) {
        // Read before showMaximized() changes it: maximizedGeometry() hands this rectangle back
        // for a window that is not resizable.
        const QRect current = m_window->geometry();
        m_window->showMaximized();
        QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        const QRect target
            = maximizedGeometry(screen->availableGeometry(), current, m_borderWidth, m_resizable);
        if (m_resizable) {
            // The margin lies beyond the limits the declaration set.
            m_window->setMaximumSize(m_window->maximumSize().expandedTo(target.size()));
        }
        applyGeometry(target);
    }
    emit visibleChanged();
}

void VdBaseWindow::showNormal()
{
    if (m_window) {
        m_window->showNormal();
        m_window->raise();
    }
    emit visibleChanged();
}

void VdBaseWindow::setSize(QSize size)
{
    // Two separate steps: the height step reads back the window's width, so it keeps what the
    // first one set.
    setWidth(size.width());
    setHeight(size.height());
}

void VdBaseWindow::hideItem()
{
    QQuickItem::setVisible(false);
}

void VdBaseWindow::showItem()
{
    QQuickItem::setVisible(true);
}

// Deletion is put off because the caller is still inside delivery of the window's Close event. The
// filters go at once, so that no further event starts a second teardown.
void VdBaseWindow::destroyLater()
{
    if (m_window)
        m_window->removeEventFilter(this);
    qApp->removeNativeEventFilter(this);
    QTimer::singleShot(0, this, &VdBaseWindow::destory);
}

void VdBaseWindow::destory()
{
    // A repeated call ends here, since the first one clears m_window.
    if (!m_window)
        return;
    // Handlers of beforeDestroy() still find the window. The item then leaves the scene before the
    // scene is deleted, and because deleteLater() only queues the item's own deletion,
    // afterDestroy() is still sent from a live object.
    emit beforeDestroy();
    setParentItem(nullptr);
    QWindow *window = m_window;
    m_window = nullptr;
    m_layerWindow = nullptr;
    delete window;
    deleteLater();
    emit afterDestroy();
}

void VdBaseWindow::clearBaseWindowRes()
{
    // Affects layered windows only; qAsConst keeps the loop from detaching the shared set.
    for (VdBaseWindow *item : qAsConst(sAllWindows)) {
        if (item->m_layerWindow)
            item->m_layerWindow->invalidateLayerWindow();
    }
}
