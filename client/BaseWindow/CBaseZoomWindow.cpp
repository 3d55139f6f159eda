/*
 * Runs a frameless QML view whose zoom is one number kept in three places, m_zoomInfo, the font
 * table and the "Zoom" context property, which setZoom updates together. With auto-zoom,
 * resizeEvent derives that number from the new size. The constructor has to create m_context
 * before publishing it.
 */
#include "BaseWindow/CBaseZoomWindow.h"

#include "BaseWindow/CFontConfig.h"
#include "BaseWindow/WindowUrls.h"
#include "ThemeManager/ThemeManager.h"
#include "common/CorvaleAppBase.h"

#include <QQmlContext>
#include <QResizeEvent>

CBaseZoomWindow::CBaseZoomWindow(QWindow *parent, bool transparent, bool autoZoom)
    : QQuickView(parent)
    , m_zoomInfo(CommonFunc::globalZoomInfo())
    , m_autoZoom(autoZoom)
{
    setResizeMode(QQuickView::SizeRootObjectToView);
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    if (transparent)
        setColor(Qt::transparent);
    m_context.create(this, m_zoomInfo.zoom);
    if (CorvaleAppBase *app = CorvaleAppBase::instance()) {
        if (const QSharedPointer<ThemeManager> themes = app->themeManager()) {
            connect(themes.data(), &ThemeManager::signalThemeChanged, this, [this] {
                rootContext()->setContextProperty(QStringLiteral("ResourceLocal"), getResourceLocal());
            });
        }
    }
    // QML sees BaseZoom as null here, so a test on it fails, whereas CBaseWindow publishes true.
    m_context.publish(this, m_zoomInfo.zoom, QVariant::fromValue<QObject *>(nullptr));
}

CBaseZoomWindow::~CBaseZoomWindow()
{
    // The QML goes first, so that no binding reads the objects released below.
    setSource(QUrl());
    m_context.release();
}

void CBaseZoomWindow::setZoom(double zoom)
{
    m_zoomInfo.zoom = zoom;
    m_context.fontConfig->setZoom(zoom);
    rootContext()->setContextProperty(QStringLiteral("Zoom"), zoom);
}

void CBaseZoomWindow::safe_hide()
{
    if (isVisible())
        hide();
}

void CBaseZoomWindow::resizeEvent(QResizeEvent *event)
{
    QQuickView::resizeEvent(event);
    if (!m_autoZoom)
        return;
    const int w = event->size().width();
    const int h = event->size().height();
    if (w <= 0 || h <= 0)
        return;
    // The smaller of h / 810 and w / 1440 wins, so the design fits both ways: 1920 x 1080 gives
    // 1080 / 810 = 1.33, and 1000 x 810 gives 1000 / 1440 = 0.69.
    const double zoom = double(w) / h >= 16.0 / 9.0 ? h / 810.0 : w / 1440.0;
    setZoom(zoom);
}
