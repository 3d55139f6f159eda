#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

#include <QList>
#include <QPointer>

// The eye-protection overlay: a frameless, input-transparent film that lies
// over one target window (the lobby or the class window), follows its
// position, size, visibility and minimizing, and keeps itself above the target
// and a set of related windows whenever one of them is activated.
//
// Shown while the shadow_enable setting is on and the target is visible and
// not minimized, and only where the screen blends translucent windows (on X
// a compositing manager runs): unblended, the film would hide the target. The lists hold guarded pointers: a
// window destroyed while listed is skipped, so its owner need not remove it first. GUI thread only.
class ShadowWindow : public CBaseZoomWindow
{
    Q_OBJECT
public:
    // Creates the hidden overlay for target and starts following it.
    explicit ShadowWindow(QWindow *target);
    ~ShadowWindow() override;

    // Windows kept between the target and the overlay when re-stacking; their
    // activation counts as the target's. Each is listed once.
    void addCoveredWindow(QWindow *window);
    // Windows whose activation re-stacks the overlay. Each is listed once.
    void addWatchedWindow(QWindow *window);
    // Removes the first occurrence; its activation still re-stacks.
    void removeWatchedWindow(QWindow *window);

    // The live windows of the two lists, in list order.
    QList<QWindow *> coveredWindows() const;
    QList<QWindow *> watchedWindows() const;

public slots:
    void onVisibleChanged(bool arg);
    void onWindowStateChanged(Qt::WindowState windowState);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void onActiveChanged();

private:
    void updateOverlay();
    // A window that took the focus inside the target (a child window in its
    // parent chain) becomes a watched window.
    void watchFocusedChild();
    bool isWatched(const QWindow *window) const;
    static QList<QWindow *> live(const QList<QPointer<QWindow>> &list);

    QPointer<QWindow> m_target;
    QList<QPointer<QWindow>> m_watched;
    QList<QPointer<QWindow>> m_covered;
};
