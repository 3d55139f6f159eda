/*
 * Sets up a frameless QML view around the objects in m_context: the constructor creates them,
 * follows the theme signal and publishes them, and the destructor unloads the QML before it
 * releases them. Later changes reach the QML by setting a context property again under its old
 * name.
 */
#include "BaseWindow/CBaseWindow.h"

#include "BaseWindow/CFontConfig.h"
#include "BaseWindow/WindowUrls.h"
#include "ThemeManager/ThemeManager.h"
#include "common/CorvaleAppBase.h"

#include <QQmlContext>

CBaseWindow::CBaseWindow(QWindow *parent, bool transparent)
    : QQuickView(parent)
{
    setResizeMode(QQuickView::SizeRootObjectToView);
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    if (transparent)
        setColor(Qt::transparent);
    m_context.create(this, 1.0);
    // Without an application object or a theme manager the connection is left out and construction
    // goes on.
    if (CorvaleAppBase *app = CorvaleAppBase::instance()) {
        if (const QSharedPointer<ThemeManager> themes = app->themeManager())
            connect(themes.data(), &ThemeManager::signalThemeChanged, this, &CBaseWindow::applyTheme);
    }
    m_context.publish(this, 1, true);
}

CBaseWindow::~CBaseWindow()
{
    // The QML goes first, so that no binding reads the objects released below.
    setSource(QUrl());
    m_context.release();
}

void CBaseWindow::setZoom(double dZoom)
{
    m_context.fontConfig->setZoom(dZoom);
    rootContext()->setContextProperty(QStringLiteral("Zoom"), dZoom);
}

void CBaseWindow::applyTheme()
{
    rootContext()->setContextProperty(QStringLiteral("ResourceLocal"), getResourceLocal());
}

void CBaseWindow::safe_hide()
{
    if (isVisible())
        hide();
}
