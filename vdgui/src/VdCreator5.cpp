/*
 * Owns the QML engine and turns QML files into windows, menus and plain objects. The constructor
 * publishes the shared C++ objects in the root context and registers the types, so QML loaded
 * later can use both. The factory methods follow one path: compile the URL, give up with null if
 * the component is not ready at once, create the object, then check its type where a certain one
 * is promised.
 */
#include "VdCreator5.h"

#include "FontInfo.h"
#include "MoveableStandardItemModel.h"
#include "VdApi.h"
#include "VdApplication.h"
#include "VdBaseWindow.h"
#include "VdQuickMenu.h"
#include "VdQuickMenuAction.h"
#include "VdToolTipManager.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// The URL from its last "qml/" on, for the log.
QString shortUrl(const QUrl &url)
{
    const QString text = url.toString();
    // The last match counts: "qrc:/res/qml/Main.qml" becomes "qml/Main.qml", and a URL without
    // "qml/" is logged whole.
    const int at = text.lastIndexOf(QLatin1String("qml/"));
    return at < 0 ? text : text.mid(at);
}
} // namespace

VdCreator5::VdCreator5(QObject *parent)
    : QObject(parent)
{
    m_api = new VdApi(this);
    m_engine = new QQmlEngine(this);
    QQuickWindow::setDefaultAlphaBuffer(true);
    QQmlContext *root = m_engine->rootContext();
    // Contexts made by createContext() are children of the root context, so they see these names
    // as well.
    root->setContextProperty(QStringLiteral("VdApi"), m_api);
    root->setContextProperty(QStringLiteral("VdApplication"), VdApplication::instance());
    m_toolTipManager = new VdToolTipManager(this);
    root->setContextProperty(QStringLiteral("ToolTipManager"), m_toolTipManager);

    m_supportAlpha = VdApplication::isSupportAlphaChannel();
    // The default was on while support was being determined; from here new windows follow the
    // answer.
    QQuickWindow::setDefaultAlphaBuffer(m_supportAlpha);

    // Anonymous types can serve as property types in QML but cannot be instantiated there.
    qmlRegisterAnonymousType<FontInfo>("VdGUI", 1);
    qmlRegisterAnonymousType<MoveableStandardItemModel>("VdGUI", 1);
    qmlRegisterType<VdQuickMenuAction>("VdMenuAction", 1, 0, "VdMenuAction");
    qmlRegisterType<VdQuickMenu>("VdMenu", 1, 0, "VdMenu");
    qmlRegisterType<VdBaseWindow>("BaseWindow", 1, 0, "BaseWindow");
}

VdCreator5::~VdCreator5() = default;

VdCreator5 *VdCreator5::instance()
{
    // Null while there is no application object, so callers have to check, as the VdBaseWindow
    // constructor does.
    VdApplication *app = VdApplication::instance();
    return app ? app->vdCreator() : nullptr;
}

QQmlContext *VdCreator5::createContext()
{
    // The context gets no QObject parent, so deleting it falls to the caller.
    return new QQmlContext(m_engine->rootContext());
}

VdBaseWindow *VdCreator5::createWindowFromQML(const QUrl &url, QQmlContext *context, QWindow *parentWindow)
{
    Q_UNUSED(parentWindow)
    qDebug().noquote() << "createWindowFromQML, qml=" << shortUrl(url);
    QQmlComponent component(m_engine, url);
    // Loading is not awaited: a URL that is still being fetched counts as a failure, just like a
    // syntax error.
    if (!component.isReady()) {
        qWarning() << "createWindowFromQML: " << component.errors();
        return nullptr;
    }
    qDebug() << "createWindowFromQML component.isReady()";
    QObject *object = component.create(context);
    // The cast of a null object is null too, so a failed creation and a root of the wrong type
    // share the path below, where deleting null does nothing. On success the window has been
    // completed but is still hidden, and it has no QObject parent.
    if (auto *window = qobject_cast<VdBaseWindow *>(object)) {
        qDebug() << "createWindowFromQML success!";
        return window;
    }
    qWarning() << "createWindowFromQML: " << component.errors();
    delete object;
    return nullptr;
}

// Creates in the root context and returns a root object of whatever type, or null if creation
// failed.
QObject *VdCreator5::createObjectFromQml(const QUrl &url)
{
    QQmlComponent component(m_engine, url);
    if (!component.isReady()) {
        qDebug() << "createObjectFromQml: " << component.errors();
        return nullptr;
    }
    QObject *object = component.create(m_engine->rootContext());
    if (component.isError())
        qDebug() << "createObjectFromQml: " << component.errors();
    return object;
}

QQuickItem *VdCreator5::createObjectFromQmlWidthContext(const QUrl &url, QQmlContext *context)
{
    QQmlComponent component(m_engine, url);
    if (!component.isReady()) {
        qDebug() << "createObjectFromQmlWidthContext: " << component.errors();
        return nullptr;
    }
    QObject *object = component.create(context);
    if (component.isError())
        qDebug() << "createObjectFromQmlWidthContext: " << component.errors();
    auto *item = qobject_cast<QQuickItem *>(object);
    // A root that is not a visual item is of no use to the caller and would leak if it were not
    // deleted here.
    if (!item)
        delete object;
    return item;
}

VdQuickMenu *VdCreator5::createMenuFromQML(const QUrl &url, QQmlContext *context, QObject *parent)
{
    QQmlComponent component(m_engine, url);
    if (!component.isReady()) {
        qDebug() << "createMenuFromQML: " << component.errors();
        return nullptr;
    }
    QObject *object = component.create(context);
    if (!object) {
        qDebug() << "createMenuFromQML: " << component.errors();
        return nullptr;
    }
    auto *menu = qobject_cast<VdQuickMenu *>(object);
    if (!menu) {
        delete object;
        return nullptr;
    }
    // Hands the menu's lifetime to parent; with a null parent it stays with the caller.
    menu->setParent(parent);
    return menu;
}

VdBaseWindow *VdCreator5::getBaseWindowFromItem(QQuickItem *item)
{
    if (!item || !item->parentItem())
        return nullptr;
    // Finds the nearest enclosing window. The search starts at the parent, so a VdBaseWindow
    // passed in does not find itself.
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (auto *window = qobject_cast<VdBaseWindow *>(up))
            return window;
    }
    return nullptr;
}

QString VdCreator5::version() const
{
    return QStringLiteral("for qt 5");
}
