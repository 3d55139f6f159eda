/*
 * Wraps one QML-defined window in a C++ object that can be configured before the window exists.
 * The constructor prepares the QML context and registers the view; create() then has VdCreator5
 * build the window and connects its signals to this object. Until create() succeeds, the window
 * calls do nothing or return zero or empty values, apart from flags and the destroy-after-closing
 * choice, which are remembered. Closing runs through onClosing(), which decides between refusing,
 * hiding and destroying. Once the window is destroyed, onAfterDestroy() schedules the view's own
 * deletion and announces it through windowClosed.
 */
#include "QmlView.h"

#include "VdApi.h"
#include "VdBaseWindow.h"
#include "VdCreator5.h"

#include <QDebug>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

// Holds each live view from its constructor to its destructor, so that a successor can be found
// when the main window goes away.
QSet<QmlView *> QmlView::sViews;
// The first view built while none is set. The destructor replaces it, so this raw pointer does not
// outlive its view.
QmlView *QmlView::sMainWindow = nullptr;

namespace {
// The first screen, in the desktop's order, whose rectangle holds the point.
QRect screenAt(const QPoint &point, const QRect &fallback)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(point))
            return screen->geometry();
    }
    // Reached when the point lies in a gap between monitors or outside them all.
    return fallback;
}

// Only the left and top edges are corrected, which keeps the top-left corner reachable even when
// the window is larger than the screen. A 400x300 window centred on a 200x100 reference at the
// origin would start at (-100, -100); on a screen at the origin it ends up at (5, 5).
QPoint centredInside(QRect own, const QRect &reference, const QRect &screen)
{
    own.moveCenter(reference.center());
    if (screen.left() > own.left())
        own.moveLeft(screen.left() + 5);
    if (screen.top() > own.top())
        own.moveTop(screen.top() + 5);
    return own.topLeft();
}
} // namespace

QmlView::QmlView(const QUrl &qml)
    : QObject(nullptr)
    , m_source(qml)
{
    // Lets the pointer travel in a QVariant and in queued signals such as windowClosed.
    qRegisterMetaType<QmlView *>();
    if (VdCreator5 *creator = VdCreator5::instance()) {
        QQmlContext *context = creator->createContext();
        // Ties the context's lifetime to the view, so it needs no delete in the destructor.
        context->setParent(this);
        m_context = context;
        // Set before create() loads the QML, so that bindings evaluated during loading already
        // find ViewObject.
        context->setContextProperty(QStringLiteral("ViewObject"), this);
    }
    sViews.insert(this);
    if (!sMainWindow)
        sMainWindow = this;
    const QString text = qml.toString();
    // Shortens the log tag to the last "qml/" onwards: "qrc:/a/qml/Main.qml" is logged as
    // "qml/Main.qml". A URL without that part is logged whole.
    const int at = text.lastIndexOf(QLatin1String("qml/"));
    m_tag = QStringLiteral("qml: %1, this: %2")
                .arg(at < 0 ? text : text.mid(at), QString::number(reinterpret_cast<quintptr>(this)));
    qDebug().noquote() << "[QmlView::QmlView] qml = " << m_tag;
}

QmlView::~QmlView()
{
    qDebug().noquote() << "[QmlView::~QmlView] qml = " << m_tag << "mWindow:" << mWindow.data();
    sViews.remove(this);
    // The view has already left the set here, so it cannot choose itself. The successor is the
    // view with the lowest address, which says nothing about age or stacking order.
    if (sMainWindow == this || !sMainWindow) {
        sMainWindow = sViews.isEmpty() ? nullptr : *std::min_element(sViews.cbegin(), sViews.cend());
    }
}

QmlView *QmlView::mainWindow()
{
    return sMainWindow;
}

// The item can exist while its native window does not, so methods that touch the QWindow test this
// result instead of mWindow alone.
QWindow *QmlView::nativeWindow() const
{
    return mWindow ? static_cast<QWindow *>(mWindow->window()) : nullptr;
}

QPointer<QWindow> QmlView::window() const
{
    return nativeWindow();
}

QPointer<QQuickWindow> QmlView::quickWindow() const
{
    return mWindow ? mWindow->quickWindow() : nullptr;
}

// A repeated call after success builds nothing and reports whether the window still exists. A
// failed call leaves m_created false, so create() can be tried again.
bool QmlView::create()
{
    if (m_created)
        return !mWindow.isNull();
    VdCreator5 *creator = VdCreator5::instance();
    mWindow = creator ? creator->createWindowFromQML(m_source, m_context.data(), nullptr) : nullptr;
    qDebug().noquote() << "[QmlView] window create. " << m_tag << "mWindow:" << mWindow.data();
    QWindow *native = nativeWindow();
    if (!mWindow || !native) {
        qWarning().noquote() << "[QmlView] window created failed. " << m_tag;
        return false;
    }
    // Flags stored by setFlags() before creation are added to those the window already has: 0x800
    // pending on 0x3 gives 0x803. They cannot clear a flag at this stage.
    native->setFlags(native->flags() | Qt::WindowFlags(int(m_pendingFlags)));
    connect(mWindow.data(), &VdBaseWindow::closing, this, &QmlView::onClosing);
    connect(mWindow.data(), &VdBaseWindow::beforeDestroy, this, &QmlView::onBeforeDestroy);
    connect(mWindow.data(), &VdBaseWindow::afterDestroy, this, &QmlView::onAfterDestroy);
    connect(native, &QWindow::activeChanged, this, &QmlView::activeChanged);
    connect(native, &QWindow::visibilityChanged, this, &QmlView::visibilityChanged);
    m_created = true;
    // Hands over a choice made through setDestoryAfterClosing() while there was no window to
    // receive it.
    mWindow->setDestoryAfterRecvClosing(m_destroyAfterClosing);
    qDebug().noquote() << "[QmlView] window created succeed. " << m_tag;
    return true;
}

void QmlView::show(bool center)
{
    qDebug().noquote() << "[QmlView] window show begin. " << m_tag << "mWindow:" << mWindow.data();
    if (!mWindow) {
        qDebug().noquote() << "[QmlView] window show error. " << m_tag;
        return;
    }
    // Centring is skipped for a window without a parent, which keeps its present position.
    if (center && mWindow->parentWindow())
        mWindow->center();
    mWindow->show();
    qDebug().noquote() << "[QmlView] window show end. " << m_tag;
}

void QmlView::show(QPoint pos)
{
    qDebug().noquote() << "[QmlView] window show at point. " << m_tag << "mWindow:" << mWindow.data();
    QWindow *native = nativeWindow();
    if (!native) {
        qDebug().noquote() << "[QmlView] window show at point error. " << m_tag;
        return;
    }
    // Positioned before it is shown, so that it does not appear elsewhere and jump. show(false)
    // follows because centring would overwrite this position.
    native->setPosition(pos);
    show(false);
    qDebug().noquote() << "[QmlView] window show at point end. " << m_tag;
}

// Blocks the caller in a local event loop while events are still delivered. The loop is tied to
// afterDestroy and not to visibility, so hide() alone leaves the caller waiting.
void QmlView::exec()
{
    qDebug().noquote() << "[QmlView] window exec. " << m_tag << "mWindow:" << mWindow.data();
    if (!mWindow)
        return;
    // Must come before show(), because Qt does not apply a modality change to a window that is
    // already visible.
    mWindow->setModality(Qt::WindowModal);
    mWindow->show();
    QEventLoop loop;
    connect(mWindow.data(), &VdBaseWindow::afterDestroy, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
    qDebug().noquote() << "[QmlView] window exec end. " << m_tag;
}

void QmlView::exec(QPoint pos)
{
    qDebug().noquote() << "[QmlView] window exec at point. " << m_tag << "mWindow:" << mWindow.data();
    if (!mWindow)
        return;
    mWindow->setModality(Qt::WindowModal);
    show(pos);
    QEventLoop loop;
    connect(mWindow.data(), &VdBaseWindow::afterDestroy, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
    qDebug().noquote() << "[QmlView] window exec at end. " << m_tag;
}

// The m_closing flag makes a second call during a running close return at once. It is also cleared
// by onClosing() when the window survives, so that the view can be closed again later.
void QmlView::close()
{
    if (m_closing)
        return;
    if (!m_destroyAfterClosing && mWindow)
        mWindow->hide();
    qDebug().noquote() << "[QmlView] window close. " << m_tag << "mWindow:" << mWindow.data();
    if (!mWindow)
        return;
    // Set before the call because onClosing() may reset it while close() runs; setting it
    // afterwards would overwrite that reset and block later closes.
    m_closing = true;
    mWindow->close();
    qDebug().noquote() << "[QmlView] window close end. " << m_tag;
}

// Accepts the close. onClosing() asks only when closing would destroy the window, not when it
// merely hides it.
void QmlView::beforeCloseWindow(bool &accept)
{
    accept = true;
}

// Setting skip to true keeps the window from being closed. With m_destroyAfterClosing set,
// beforeCloseWindow() decides; otherwise the close is always turned into a hide.
void QmlView::onClosing(bool &skip)
{
    qDebug().noquote() << "[QmlView] window closing" << m_tag << "mWindow:" << mWindow.data();
    if (m_destroyAfterClosing) {
        bool accept = true;
        beforeCloseWindow(accept);
        if (accept) {
            m_closing = true;
        } else {
            skip = true;
            // After a refusal the flag must drop, or close() would return early from then on.
            m_closing = false;
            qDebug().noquote() << "[QmlView] window close droped." << m_tag;
        }
        return;
    }
    skip = true;
    m_closing = false;
    QWindow *native = nativeWindow();
    // When close() started this, the window is already hidden; the test spares it a second hide. A
    // close that came from the window itself still needs one.
    if (native && native->isExposed()) {
        qDebug().noquote() << "[QmlView] window close, hide" << m_tag;
        mWindow->hide();
    }
}

void QmlView::onBeforeDestroy()
{
    qDebug().noquote() << "QmlView::onBeforeDestroy" << m_tag;
}

void QmlView::onAfterDestroy()
{
    qDebug().noquote() << "QmlView::onAfterDestroy" << m_tag;
    qDebug().noquote() << "[QmlView] window destroyed. " << m_tag;
    // Deferred, because this slot runs during a signal and the handlers of windowClosed still
    // receive a valid pointer. They must not keep it after returning to the event loop. It also
    // means a view has to be allocated with new.
    deleteLater();
    emit windowClosed(this);
}

void QmlView::hide()
{
    qDebug().noquote() << "[QmlView] window hide. " << m_tag << "mWindow:" << mWindow.data();
    if (mWindow) {
        mWindow->hide();
        qDebug().noquote() << "[QmlView] window hide end. " << m_tag;
    }
}

void QmlView::showNormal()
{
    qDebug().noquote() << "[QmlView] window showNormal. " << m_tag << "mWindow:" << mWindow.data();
    if (mWindow) {
        mWindow->showNormal();
        qDebug().noquote() << "[QmlView] window showNormal end. " << m_tag;
    }
}

void QmlView::showMaximized()
{
    qDebug().noquote() << "[QmlView] window showMaximized. " << m_tag << "mWindow:" << mWindow.data();
    if (nativeWindow())
        mWindow->showMaximized();
}

void QmlView::showMinimized()
{
    qDebug().noquote() << "[QmlView] window showMinimized. " << m_tag << "mWindow:" << mWindow.data();
    if (nativeWindow())
        mWindow->showMinimized();
}

// Differs from requestActivate() only in its log text.
void QmlView::activateWindow()
{
    qDebug().noquote() << "[QmlView] activate window. " << m_tag << "mWindow:" << mWindow.data();
    if (mWindow)
        mWindow->requestActivate();
}

void QmlView::requestActivate()
{
    qDebug().noquote() << "[QmlView] window request activate. " << m_tag << "mWindow:" << mWindow.data();
    if (mWindow)
        mWindow->requestActivate();
}

// Tries the parent first, then the screen, and finally the window's own centring. The last case
// serves the main window, or a view when no main window is set.
void QmlView::center(bool onParent)
{
    QWindow *native = nativeWindow();
    if (!native)
        return;
    VdBaseWindow *parent = mWindow->parentWindow();
    QWindow *parentNative = parent ? static_cast<QWindow *>(parent->window()) : nullptr;
    if (onParent && parentNative) {
        // The screen is the one holding the parent's top-left corner, or the parent's own
        // rectangle if none does. A 400x300 window over an 800x600 parent at (100, 100) moves to
        // (300, 250).
        const QRect r = parentNative->geometry();
        native->setPosition(centredInside(native->geometry(), r, screenAt(r.topLeft(), r)));
        return;
    }
    if (sMainWindow && sMainWindow != this) {
        // Views other than the main window go to the screen that contains the desktop origin, not
        // to the one they are on.
        const QRect s = screenAt(QPoint(0, 0), QRect());
        native->setPosition(centredInside(native->geometry(), s, s));
        return;
    }
    mWindow->center();
}

double QmlView::x() const
{
    if (QWindow *native = nativeWindow())
        return native->geometry().left();
    qDebug() << "QmlView::x"
             << "window has not exposed!";
    return 0;
}

double QmlView::y() const
{
    if (QWindow *native = nativeWindow())
        return native->geometry().top();
    qDebug() << "QmlView::y"
             << "window has not exposed!";
    return 0;
}

void QmlView::setX(double x)
{
    if (!nativeWindow())
        return;
    // Changes one coordinate and keeps the other. Reading and writing both exclude the window
    // frame, so repeated calls do not drift by the title bar's height. Fractions are cut off: 10.9
    // becomes 10.
    QPoint pos = position();
    pos.setX(int(x));
    move(pos);
}

void QmlView::setY(double y)
{
    if (!nativeWindow())
        return;
    QPoint pos = position();
    pos.setY(int(y));
    move(pos);
}

// Without a native window the result is (0, 0), which looks the same as a window at the origin.
QPoint QmlView::position() const
{
    QWindow *native = nativeWindow();
    return native ? native->geometry().topLeft() : QPoint(0, 0);
}

void QmlView::move(const QPoint &pos)
{
    if (QWindow *native = nativeWindow())
        native->setPosition(pos);
}

double QmlView::width() const
{
    return mWindow ? mWindow->getWidth() : 0;
}

double QmlView::height() const
{
    return mWindow ? mWindow->getHeight() : 0;
}

void QmlView::resize(const QSize &size)
{
    if (mWindow)
        mWindow->setSize(size);
}

QRect QmlView::geometry() const
{
    QWindow *native = nativeWindow();
    return native ? native->geometry() : QRect();
}

double QmlView::contentItemX() const
{
    // The qualified call reaches the item's position inside its scene, whatever VdBaseWindow may
    // declare under the same name. x() above gives the desktop position instead.
    if (mWindow)
        return mWindow->QQuickItem::x();
    qDebug() << "QmlView::contentItemX"
             << "window has not created!";
    return 0;
}

double QmlView::contentItemY() const
{
    if (mWindow)
        return mWindow->QQuickItem::y();
    qDebug() << "QmlView::contentItemY"
             << "window has not created!";
    return 0;
}

void QmlView::setContentItemX(double x)
{
    if (mWindow)
        mWindow->QQuickItem::setX(x);
}

void QmlView::setContentItemY(double y)
{
    if (mWindow)
        mWindow->QQuickItem::setY(y);
}

double QmlView::opacity() const
{
    return mWindow ? mWindow->opacity() : 0;
}

void QmlView::setOpacity(double opacity)
{
    if (mWindow)
        mWindow->setOpacity(opacity);
}

unsigned long QmlView::flags() const
{
    QWindow *native = nativeWindow();
    return native ? static_cast<unsigned long>(native->flags()) : m_pendingFlags;
}

// With a window, this replaces the whole set of flags. Without one, the value waits for create(),
// which only adds it.
void QmlView::setFlags(unsigned long flags)
{
    if (QWindow *native = nativeWindow())
        native->setFlags(Qt::WindowFlags(int(flags)));
    else
        m_pendingFlags = flags;
}

// Unlike setFlags(), this keeps nothing for later: flags added before create() are dropped with a
// log line.
void QmlView::addWindowFlags(Qt::WindowFlags flags)
{
    if (QWindow *native = nativeWindow()) {
        native->setFlags(flags | native->flags());
        return;
    }
    qDebug() << "QmlView::addWindowFlags"
             << "window is null";
}

void QmlView::setIcon(const QIcon &icon)
{
    if (QWindow *native = nativeWindow())
        native->setIcon(icon);
}

QString QmlView::windowTitle() const
{
    // Reads the window that holds the scene rather than nativeWindow(). setWindowTitle() writes to
    // the same one, so the two stay in step.
    QQuickWindow *scene = mWindow ? mWindow->quickWindow() : nullptr;
    return scene ? scene->title() : QString();
}

void QmlView::setWindowTitle(const QString &title)
{
    if (QQuickWindow *scene = mWindow ? mWindow->quickWindow() : nullptr)
        scene->setTitle(title);
}

unsigned int QmlView::winId() const
{
    QWindow *native = nativeWindow();
    // X11 window ids fit in 32 bits, so the cast loses nothing there. QWindow::winId() creates the
    // platform window if it has none yet.
    return native ? static_cast<unsigned int>(native->winId()) : 0;
}

bool QmlView::isVisible() const
{
    return mWindow && mWindow->getVisible();
}

bool QmlView::isWindowBlocked() const
{
    return mWindow && mWindow->windowBlocked();
}

// A parent view whose window is not yet created counts as no parent. The call is not remembered
// either, so both views need create() first.
void QmlView::setParentWindow(QmlView *parent)
{
    if (mWindow)
        mWindow->setParentWindow(parent ? parent->baseWindowItem() : nullptr);
}

void QmlView::setParentWindow(VdBaseWindow *parent)
{
    if (mWindow)
        mWindow->setParentWindow(parent);
}

void QmlView::setDestoryAfterClosing(bool destroy)
{
    m_destroyAfterClosing = destroy;
    if (mWindow)
        mWindow->setDestoryAfterRecvClosing(destroy);
}

VdBaseWindow *QmlView::baseWindowItem() const
{
    return mWindow.data();
}

QQuickItem *QmlView::getBaseItem() const
{
    return mWindow.data();
}

QQuickItem *QmlView::findItem(const QString &name) const
{
    if (!mWindow)
        return nullptr;
    // Searches the QObject tree below the window at all depths, leaving out the window item
    // itself. If several items share a name, the first one found wins.
    const QList<QQuickItem *> items = mWindow->findChildren<QQuickItem *>(name);
    return items.isEmpty() ? nullptr : items.first();
}

QPoint QmlView::getItemPosition(const QString &name) const
{
    QQuickItem *item = findItem(name);
    return item ? VdApi::mapToGlobal(item, QPoint(0, 0)) : QPoint(0, 0);
}

QVariant QmlView::windowProperty(const char *name) const
{
    if (!mWindow || !name)
        return QVariant();
    return mWindow->property(name);
}

void QmlView::setWindowProperty(const char *name, const QVariant &value)
{
    if (mWindow && name)
        mWindow->setProperty(name, value);
}

// Hides QObject::property(), which is not virtual: a call through a QmlView pointer gets an
// invalid QVariant, while one through a QObject pointer still reads the real property.
// windowProperty() reads from the window.
QVariant QmlView::property(const char *name) const
{
    Q_UNUSED(name)
    return QVariant();
}

void QmlView::setProperty(const char *name, const QVariant &value)
{
    Q_UNUSED(name)
    Q_UNUSED(value)
}

// Values that the QML needs while loading must be set before create(). A later change makes the
// bindings in the context evaluate again.
void QmlView::setContextProperty(const QString &name, const QVariant &value)
{
    if (m_context)
        m_context->setContextProperty(name, value);
}

// The context does not take ownership, so the object has to outlive its use in QML.
void QmlView::setContextProperty(const QString &name, QObject *object)
{
    if (m_context)
        m_context->setContextProperty(name, object);
}
