/*
 * Keeps an overlay window in step with a target window through signals and an event filter.
 * Visibility and state changes lead to updateOverlay, which shows or hides the overlay; moves and
 * resizes are copied from the target's events while the overlay is visible. Activation changes
 * lead to onActiveChanged, which restores the stacking order. A child window that takes the focus
 * from the target joins the watched list, so its later activations lead there too.
 */
#include "lobby/ShadowWindow.h"

#include "BaseWindow/WindowUrls.h"
#include "common/CConfigManager.h"
#include "common/ClientLog.h"

#include "VdWindowShape.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>

ShadowWindow::ShadowWindow(QWindow *target)
    : CBaseZoomWindow(nullptr, true, false)
    , m_target(target)
{
    setFlags(Qt::FramelessWindowHint | Qt::SplashScreen | Qt::WindowTransparentForInput);
    setSource(getQmlUrl(QStringLiteral("ShadowWindow.qml")));
    if (!target)
        return;
    target->installEventFilter(this);
    connect(target, &QWindow::visibleChanged, this, &ShadowWindow::onVisibleChanged);
    connect(target, &QWindow::windowStateChanged, this, &ShadowWindow::onWindowStateChanged);
    connect(target, &QWindow::activeChanged, this, &ShadowWindow::onActiveChanged);
}

ShadowWindow::~ShadowWindow()
{
    // The guarded pointer is null when the target was destroyed first, so the filter is removed
    // only from a living window.
    if (m_target)
        m_target->removeEventFilter(this);
}

void ShadowWindow::addCoveredWindow(QWindow *window)
{
    if (!window || m_covered.contains(window))
        return;
    m_covered.append(window);
    connect(window, &QWindow::activeChanged, this, &ShadowWindow::onActiveChanged);
}

void ShadowWindow::addWatchedWindow(QWindow *window)
{
    if (!window || m_watched.contains(window))
        return;
    m_watched.append(window);
    connect(window, &QWindow::activeChanged, this, &ShadowWindow::onActiveChanged);
}

void ShadowWindow::removeWatchedWindow(QWindow *window)
{
    const int at = m_watched.indexOf(window);
    if (at >= 0)
        m_watched.removeAt(at);
}

QList<QWindow *> ShadowWindow::live(const QList<QPointer<QWindow>> &list)
{
    QList<QWindow *> windows;
    for (const QPointer<QWindow> &window : list) {
        if (window)
            windows.append(window.data());
    }
    return windows;
}

QList<QWindow *> ShadowWindow::coveredWindows() const
{
    return live(m_covered);
}

QList<QWindow *> ShadowWindow::watchedWindows() const
{
    return live(m_watched);
}

void ShadowWindow::onVisibleChanged(bool)
{
    updateOverlay();
}

void ShadowWindow::onWindowStateChanged(Qt::WindowState)
{
    updateOverlay();
}

void ShadowWindow::updateOverlay()
{
    // The setting is read anew on each call, so a change to it takes effect at the target's next
    // visibility or state change.
    const bool wanted = m_target && CConfigManager::GetInstance()->IsShadowEnable() && m_target->isVisible()
        && !(m_target->windowStates() & Qt::WindowMinimized);
    if (isVisible() == wanted)
        return;
    // Checked only for showing, so a visible overlay can still be hidden after compositing has
    // stopped.
    if (wanted && !VdWindowShape::screenComposites()) {
        LOG_WARN("[CLIENT] shadow film not shown: no compositing manager blends it");
        return;
    }
    if (wanted) {
        // Moves and resizes are ignored while the overlay is hidden, so the geometry is taken
        // afresh before it is shown.
        setGeometry(m_target->geometry());
        show();
    } else {
        safe_hide();
    }
}

void ShadowWindow::onActiveChanged()
{
    if (!isVisible() || !m_target)
        return;
    // The sender may be a watched window, yet only the target and the covered windows are asked: a
    // top-level target also counts as active while one of its child windows has the focus.
    bool active = m_target->isActive();
    const QList<QWindow *> covered = live(m_covered);
    for (QWindow *window : covered)
        active = active || window->isActive();
    if (!active) {
        LOG_INFO("[CLIENT] shadow onActiveChanged NoActive");
        return;
    }
    LOG_INFO("[CLIENT] shadow onActiveChanged Active");
    // Raised from bottom to top: each raise puts its window above the earlier ones, so the overlay
    // must come last.
    m_target->raise();
    for (QWindow *window : covered) {
        if (window->isVisible())
            window->raise();
    }
    raise();
}

bool ShadowWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target || !isVisible())
        return false;
    switch (event->type()) {
    case QEvent::FocusOut:
        LOG_INFO("[CLIENT] shadow eventFilter FocusOut");
        watchFocusedChild();
        break;
    case QEvent::Move:
        LOG_INFO("[CLIENT] shadow eventFilter Move");
        setPosition(static_cast<QMoveEvent *>(event)->pos());
        break;
    case QEvent::Resize:
        LOG_INFO("[CLIENT] shadow eventFilter Resize");
        resize(static_cast<QResizeEvent *>(event)->size());
        break;
    default:
        break;
    }
    // False lets the target handle its own event as usual.
    return false;
}

void ShadowWindow::watchFocusedChild()
{
    // The window that has the focus now; the target lost it to this one.
    QWindow *focus = QGuiApplication::focusWindow();
    if (!focus || focus == m_target || isWatched(focus))
        return;
    // A grandchild of the target is found on the second step. A separate top-level window runs out
    // of parents and is not added, even if the target is its transient parent.
    for (QWindow *ancestor = focus->parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestor == m_target) {
            addWatchedWindow(focus);
            return;
        }
    }
}

bool ShadowWindow::isWatched(const QWindow *window) const
{
    for (const QPointer<QWindow> &watched : m_watched) {
        // Two QWindow objects can stand for one native window, so the ids are compared as well.
        // Both handles are tested first because winId() would create a missing native window.
        if (watched
            && (watched.data() == window
                || (watched->handle() && window->handle() && watched->winId() == window->winId())))
            return true;
    }
    return false;
}
