#include "ClassWindow/CCourvaleClassWindow.h"

#include "ClassWindow/CCorrectWords.h"
#include "lobby/ShadowWindow.h"

#include <QEvent>
#include <QExposeEvent>
#include <QMoveEvent>
#include <QResizeEvent>

bool CCourvaleClassWindow::event(QEvent *e)
{
    if (e->type() == QEvent::Close) {
        // The leave hides the window; Qt must not close it.
        OfflineClass(Offline_Taskbar);
        e->ignore();
        return false;
    }
    return QWindow::event(e);
}

void CCourvaleClassWindow::followGeometry()
{
    for (const PopupEntry &entry : qAsConst(m_popupWindows)) {
        if (entry.window && entry.bFollowMove)
            entry.window->setGeometry(geometry());
    }
}

void CCourvaleClassWindow::moveEvent(QMoveEvent *event)
{
    BaseCefWindow::moveEvent(event);
    followGeometry();
    if (m_pCorrectWords)
        m_pCorrectWords->layoutCorrectWords();
    placeLowAudioPrompt();
    // A size other than the laid-out one (a maximize by the system) lays
    // the class out again.
    if (width() != m_zoomInfo.width || height() != m_zoomInfo.height)
        onWindowStateChanged(m_windowState);
    // A move changes the stacking on X11 as the window-position message did
    // on Windows: the overlay goes back on top.
    raiseOverlay();
}

void CCourvaleClassWindow::resizeEvent(QResizeEvent *event)
{
    BaseCefWindow::resizeEvent(event);
    for (const PopupEntry &entry : qAsConst(m_popupWindows)) {
        if (entry.window && entry.bFollowResize)
            entry.window->resize(event->size());
    }
    placeLowAudioPrompt();
}

void CCourvaleClassWindow::exposeEvent(QExposeEvent *event)
{
    BaseCefWindow::exposeEvent(event);
    raiseOverlay();
}

void CCourvaleClassWindow::raiseOverlay()
{
    if (m_pShadowWindow && m_pShadowWindow->isVisible())
        m_pShadowWindow->raise();
}

void CCourvaleClassWindow::addPopupWindow(QWindow *window, bool bFollowMove, bool bFollowResize)
{
    m_popupWindows.append(PopupEntry { window, bFollowMove, bFollowResize });
    if (window && bFollowMove)
        window->setGeometry(geometry());
}
