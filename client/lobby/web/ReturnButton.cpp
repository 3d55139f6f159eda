#include "lobby/web/ReturnButton.h"

#include "BaseWindow/WindowUrls.h"
#include "common/ClientLog.h"

#include <QQmlContext>
#include <QQmlError>
#include <QRegion>

ReturnButton::ReturnButton(QWindow *parent)
    : CBaseZoomWindow(parent, true, false)
{
    setTitle(QStringLiteral("ReturnButton"));
    // A child window over the page is not blended with it: the round mask
    // keeps the square's corners off the page.
    setMask(QRegion(QRect(0, 0, 80, 80), QRegion::Ellipse));
    setSource(getQmlUrl(QStringLiteral("RankLevel/BackButton.qml")));
    rootContext()->setContextProperty(QStringLiteral("ReturnButton"), this);
    if (!rootObject()) {
        for (const QQmlError &error : errors())
            LOG_ERROR("[CLIENT] ReturnButton qml error: %s", error.toString().toUtf8().constData());
    }
}
