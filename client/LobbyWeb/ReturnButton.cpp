/*
 * Builds the return button's window: loads its QML page and exposes the object to it by name.
 */
#include "LobbyWeb/ReturnButton.h"

#include "BaseWindow/WindowUrls.h"
#include "common/ClientLog.h"

#include <QQmlContext>
#include <QQmlError>

ReturnButton::ReturnButton(QWindow *parent)
    : CBaseZoomWindow(parent, true, false)
{
    setTitle(QStringLiteral("ReturnButton"));
    setSource(getQmlUrl(QStringLiteral("RankLevel/BackButton.qml")));
    rootContext()->setContextProperty(QStringLiteral("ReturnButton"), this);
    // A null root object means that the page did not load; the errors are logged and the window
    // object remains.
    if (!rootObject()) {
        for (const QQmlError &error : errors())
            LOG_ERROR("[CLIENT] ReturnButton qml error: %s", error.toString().toUtf8().constData());
    }
}
