#pragma once

#include <QSharedPointer>
#include <QVariant>

class CFontConfig;
class QQuickView;
class VdApi;
class VdToolTipManager;
class ZorvanDataCenter;

// What the two QML window bases share: the objects every window gives its
// QML, their publication as context properties and their release.
// GUI thread only.
struct WindowContext
{
    VdApi *api = nullptr;
    VdToolTipManager *toolTips = nullptr;
    CFontConfig *fontConfig = nullptr;
    QSharedPointer<ZorvanDataCenter> dataCenter;

    WindowContext() = default;
    // Releases what release() has not.
    ~WindowContext() { release(); }
    WindowContext(const WindowContext &) = delete;
    WindowContext &operator=(const WindowContext &) = delete;

    // Registers FontInfo with QML as an anonymous type (once per process).
    static void registerTypes();

    // Creates the owned objects (font table at zoom), installs the image
    // provider "external" on the view's engine and takes the data center.
    void create(QQuickView *view, double zoom);
    // Sets the context properties, "ZorvanDataCenter" to "BaseZoom".
    void publish(QQuickView *view, const QVariant &zoom, const QVariant &baseZoom);
    // Deletes the owned objects in the reverse order of creation.
    void release();
};
