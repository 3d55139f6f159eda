/*
 * Makes, publishes and deletes the helper objects that a window's QML reads as context properties.
 * The owner calls create, then publish, then release, since publish passes on the raw pointers
 * that create filled in. The QML context does not own them, so the view has to drop its QML before
 * release deletes them.
 */
#include "BaseWindow/WindowContext.h"

#include "BaseWindow/CFontConfig.h"
#include "BaseWindow/ExternalImageProvider.h"
#include "BaseWindow/WindowUrls.h"
#include "common/CGlobalLanguage.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include "FontInfo.h"
#include "VdApi.h"
#include "VdToolTipManager.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml>

#include <mutex>

void WindowContext::registerTypes()
{
    static std::once_flag once;
    // create runs for each window, but type registration is process-wide and needed once. It lets
    // QML handle the FontInfo pointers that CFontConfig::getFontInfo returns.
    std::call_once(once, [] {
        qmlRegisterAnonymousType<FontInfo>("TovrelStudent", 1);
        qRegisterMetaType<FontInfo *>("FontInfo*");
        qRegisterMetaType<QQmlListProperty<FontInfo>>("QQmlListProperty<FontInfo>");
    });
}

void WindowContext::create(QQuickView *view, double zoom)
{
    api = new VdApi(nullptr);
    toolTips = new VdToolTipManager(nullptr);
    registerTypes();
    fontConfig = new CFontConfig(zoom);
    // The engine takes ownership of the provider, so release leaves it alone.
    view->engine()->addImageProvider(QStringLiteral("external"), new ExternalImageProvider(view));
}

void WindowContext::publish(QQuickView *view, const QVariant &zoom, const QVariant &baseZoom)
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    // With no application object, dataCenter keeps what it held and GlobalLanguage is published as
    // null.
    if (app)
        dataCenter = app->dataCenter();
    QQmlContext *context = view->rootContext();
    context->setContextProperty(QStringLiteral("ZorvanDataCenter"), dataCenter.data());
    context->setContextProperty(QStringLiteral("GlobalLanguage"), app ? app->globalLanguage() : nullptr);
    context->setContextProperty(QStringLiteral("ResourceUrl"), getResourceUrl());
    context->setContextProperty(QStringLiteral("ResourceLocal"), getResourceLocal());
    context->setContextProperty(QStringLiteral("AppPath"), getAppPath());
    context->setContextProperty(QStringLiteral("VdApi"), api);
    context->setContextProperty(QStringLiteral("ToolTipManager"), toolTips);
    context->setContextProperty(QStringLiteral("FontConfig"), fontConfig);
    context->setContextProperty(QStringLiteral("Theme"), QString());
    // Passed on as a QVariant, so the caller picks the type: CBaseWindow gives an integer,
    // CBaseZoomWindow a double.
    context->setContextProperty(QStringLiteral("Zoom"), zoom);
    context->setContextProperty(QStringLiteral("BaseZoom"), baseZoom);
}

void WindowContext::release()
{
    // Each pointer is nulled after its deletion, so a second call deletes nothing.
    delete fontConfig;
    fontConfig = nullptr;
    delete toolTips;
    toolTips = nullptr;
    delete api;
    api = nullptr;
    dataCenter.reset();
}
