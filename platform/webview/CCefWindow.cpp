/*
 * Shows a web page through a QML WebEngineView and decides which page calls reach the client. The
 * constructor loads the QML, registers the bridge on its web channel and then navigates. From
 * there the QML reports navigations and loads to CefViewHost, which updates the window's trust
 * state and emits its signals. Page calls arrive at onBridgeCall, which checks the page's URL
 * against that state, while broadcast sends events the other way. initializeBeforeApplication has
 * to run before the application object is created, or a window keeps just an error text.
 */
#include "CCefWindow.h"
#include "CefBridge.h"
#include "QCefEvent.h"
#include "QCefView.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtWebEngine>

// Stands outside every namespace because Q_INIT_RESOURCE declares a function that must be found at
// global scope.
static void initWebViewResources()
{
    Q_INIT_RESOURCE(webview);
}

namespace {
bool g_initialized = false;
// Ids are taken by pre-increment, so the first window gets 1. They are not reused when a window
// closes.
QAtomicInt g_nextBrowserId;

// Joins the web channel library and the bridge into one script, library first so that its
// definitions exist when the bridge runs. If either file can't be opened the result is empty, not
// half a script.
QString bridgeScript()
{
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QFile bridge(QStringLiteral(":/platform_webview/bridge.js"));
    if (!channel.open(QIODevice::ReadOnly) || !bridge.open(QIODevice::ReadOnly))
        return QString();
    // The newline keeps a last line without an end, such as a line comment, from swallowing the
    // bridge's first line.
    return QString::fromUtf8(channel.readAll() + "\n" + bridge.readAll());
}

QUrl toUrl(const QString &text)
{
    const QUrl url = QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile);
    return url.isValid() ? url : QUrl(text);
}

// Same origin: a local file inside the trusted file's folder, or the same
// scheme, host and port.
bool sameOrigin(const QUrl &trusted, const QUrl &page)
{
    if (trusted.isEmpty() || page.isEmpty())
        return false;
    // If just one of the two is a local file they cannot match, so a web page gains nothing from a
    // trusted file, nor a file from a trusted site.
    if (trusted.isLocalFile() || page.isLocalFile()) {
        if (!trusted.isLocalFile() || !page.isLocalFile())
            return false;
        // Cleaning resolves ".." before the comparison: with the folder /app/web, the page
        // /app/web/../x.html becomes /app/x.html and fails.
        const QString folder = QDir::cleanPath(QFileInfo(trusted.toLocalFile()).absolutePath());
        const QString path = QDir::cleanPath(page.toLocalFile());
        // The added slash keeps a sibling folder out: /app/web-old/x.html begins with /app/web but
        // not with /app/web/.
        return path.startsWith(folder + QLatin1Char('/'));
    }
    return trusted.scheme().compare(page.scheme(), Qt::CaseInsensitive) == 0
        && trusted.host().compare(page.host(), Qt::CaseInsensitive) == 0
        && trusted.port(trusted.scheme() == QLatin1String("https") ? 443 : 80)
        == page.port(page.scheme() == QLatin1String("https") ? 443 : 80);
}
// The same document location: scheme, host, port and path; a query or a
// fragment does not make another place.
bool sameLocation(const QUrl &a, const QUrl &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // toLocalFile() leaves out query and fragment, so file locations follow the same rule as web
    // ones.
    if (a.isLocalFile() || b.isLocalFile()) {
        return a.isLocalFile() && b.isLocalFile()
            && QDir::cleanPath(a.toLocalFile()) == QDir::cleanPath(b.toLocalFile());
    }
    const auto strip = QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::NormalizePathSegments;
    return a.adjusted(strip) == b.adjusted(strip);
}
} // namespace

namespace QCefView {
void initializeBeforeApplication()
{
    // Qt takes this attribute into account only when it is set before the application object
    // exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    g_initialized = true;
}

bool isInitialized()
{
    return g_initialized;
}
} // namespace QCefView

// The QML side of one view: the WebEngineView reports its events here.
class CefViewHost : public QObject
{
    Q_OBJECT
public:
    // The window is also the QObject parent, so the host does not outlive it and m_window needs no
    // null check.
    explicit CefViewHost(CCefWindow *window)
        : QObject(window)
        , m_window(window)
    {
    }

    // False refuses the navigation.
    Q_INVOKABLE bool navigationRequested(const QUrl &url, bool mainFrame, bool redirect)
    {
        // Frames inside the page move neither the trust nor the caller location, which both
        // concern the top frame.
        if (!mainFrame)
            return true;
        CCefWindow *w = m_window;
        // This comes before the bookkeeping below, so a refused navigation leaves the trusted URL
        // and both flags as they were.
        if (!w->m_callerLocation.isEmpty() && !sameLocation(w->m_callerLocation, url)) {
            emit w->navigationRefused(url.toString());
            return false;
        }
        // After navigate(A) the first report clears the awaiting flag, and a redirect to B then
        // moves the trust to B. If the page later follows a link, the chain flag is cleared, so
        // redirects of that navigation leave the trust at B.
        if (redirect) {
            if (w->m_clientChain)
                w->m_trusted = url; // the client's load follows the server's redirect
        } else if (w->m_awaitingClientNavigation) {
            w->m_awaitingClientNavigation = false; // the client's own load begins
        } else {
            w->m_clientChain = false; // the page navigates by itself: the trust stays
        }
        return true;
    }

    // Every report emits loadingStateChanged first. A start then adds loadStart, and an end adds
    // either loadEnd or loadError. A report that is none of these, such as a stopped load, emits
    // the state alone.
    Q_INVOKABLE void loadingChanged(const QUrl &url, bool started, bool succeeded, bool failed, int errorCode,
                                    const QString &errorString, bool loading, bool canGoBack,
                                    bool canGoForward)
    {
        CCefWindow *w = m_window;
        CCefWindow::StatusChangedDataType state;
        state.browserId = w->m_browserId;
        state.url = url.toString();
        state.isLoading = loading;
        state.canGoBack = canGoBack;
        state.canGoForward = canGoForward;
        emit w->loadingStateChanged(state);
        if (started) {
            CCefWindow::LoadStartType start;
            start.browserId = w->m_browserId;
            start.url = url.toString();
            emit w->loadStart(start);
            return;
        }
        // The client's load is over, so later redirects no longer move the trusted URL.
        if (succeeded || failed)
            w->m_clientChain = false;
        // Chromium's own errors are negative: a code from 100 to 599 is the
        // HTTP status of a page that did load (a 404 page arrives so).
        if (succeeded || (failed && errorCode >= 100 && errorCode <= 599)) {
            w->m_lastLoadedUrl = url.toString();
            CCefWindow::LoadEndType end;
            end.browserId = w->m_browserId;
            end.url = url.toString();
            // Success carries no status of its own and is reported as 200. A 404 page comes in as
            // failed with code 404 and leaves here as loadEnd with 404.
            end.httpStatusCode = succeeded ? 200 : errorCode;
            emit w->loadEnd(end);
        } else if (failed) {
            emit w->loadError(errorCode, errorString, url.toString());
        }
    }

    Q_INVOKABLE void consoleMessage(const QString &message, const QString &source, int line)
    {
        emit m_window->signalConsoleMessage(message, source, line);
    }

    Q_INVOKABLE void renderProcessTerminated(int, int)
    {
        // Reports the page that last finished loading, or an empty string if none did.
        emit m_window->RenderProcessTerminated(m_window->m_lastLoadedUrl);
    }

    Q_INVOKABLE void scriptResult(int id, const QVariant &result)
    {
        // take() removes the entry before the call, so a callback runs at most once and may itself
        // start another script. An unknown id, as for a script run without a callback, yields an
        // empty function and is skipped.
        const auto callback = m_window->m_scriptCallbacks.take(id);
        if (callback)
            callback(result);
    }

private:
    CCefWindow *m_window;
};

// Failures don't throw: the reason is stored in m_initError, and the window exists without a
// usable page.
CCefWindow::CCefWindow(const QString &url, QWindow *parent)
    : QQuickView(parent)
    , m_browserId(++g_nextBrowserId)
{
    // Queued connections look argument types up by name, so these are registered under the
    // spelling used in the signals.
    qRegisterMetaType<CCefWindow::StatusChangedDataType>("CCefWindow::StatusChangedDataType");
    qRegisterMetaType<CCefWindow::LoadStartType>("CCefWindow::LoadStartType");
    qRegisterMetaType<CCefWindow::LoadEndType>("CCefWindow::LoadEndType");
    initWebViewResources();
    setResizeMode(QQuickView::SizeRootObjectToView);

    m_bridge = new CefBridge(this);
    m_host = new CefViewHost(this);
    connect(m_bridge, &CefBridge::called, this, &CCefWindow::onBridgeCall);

    if (!QCefView::isInitialized()) {
        m_initError
            = QStringLiteral("Qt WebEngine is not initialised: QCefView::initializeBeforeApplication() "
                             "must run before the application object");
    } else {
        // Context properties have to be in place before setSource, which creates the QML objects
        // and evaluates their bindings.
        rootContext()->setContextProperty(QStringLiteral("cefHost"), m_host);
        rootContext()->setContextProperty(QStringLiteral("cefBridgeScript"), bridgeScript());
        setSource(QUrl(QStringLiteral("qrc:/platform_webview/CefView.qml")));
        if (!rootObject()) {
            QStringList texts;
            for (const QQmlError &error : errors())
                texts << error.toString();
            m_initError
                = texts.isEmpty() ? QStringLiteral("the web view's QML did not load") : texts.join('\n');
        } else if (QObject *channel = rootObject()->property("webChannel").value<QObject *>()) {
            // The index is looked up once because pageUrl() runs for every checked call and event.
            m_urlProperty = rootObject()->metaObject()->indexOfProperty("url");
            QVariantMap objects;
            objects.insert(QStringLiteral("tovrelBridge"), QVariant::fromValue<QObject *>(m_bridge));
            // The bridge is registered before navigate() so that the page finds it on the channel
            // from the start.
            QMetaObject::invokeMethod(channel, "registerObjects", Q_ARG(QVariantMap, objects));
            navigate(url);
        } else {
            m_initError = QStringLiteral("the web view has no web channel");
        }
    }
    // Queued, so the creator can connect to the signal after the constructor returns. It is
    // emitted after a failed setup too, and dropped if the window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { emit afterBrowserCreated(m_browserId); }, Qt::QueuedConnection);
}

CCefWindow::~CCefWindow()
{
    emit beforeBrowserClosed(m_browserId);
    // From here no page call reaches onBridgeCall while the page is being taken down.
    disconnect(m_bridge, nullptr, this, nullptr);
    // The page goes before the objects its QML refers to.
    setSource(QUrl());
}

qint64 CCefWindow::renderProcessPid() const
{
    QObject *view = rootObject();
    return view ? view->property("renderProcessPid").toLongLong() : 0;
}

void CCefWindow::setCallerLocation(const QUrl &location)
{
    m_callerLocation = location;
    // The cached answer was worked out for the old location and would otherwise stand while the
    // page's URL is unchanged.
    m_checkValid = false;
}

void CCefWindow::runJavaScript(const QString &script, std::function<void(const QVariant &)> callback)
{
    QObject *view = rootObject();
    // Without a view the callback is dropped and not called.
    if (!view)
        return;
    const int id = ++m_nextScriptId;
    // Stored before the script starts, so that scriptResult finds it however soon the result
    // comes.
    if (callback)
        m_scriptCallbacks.insert(id, std::move(callback));
    // Functions written in QML take their parameters as QVariant, so both arguments are passed as
    // that type.
    QMetaObject::invokeMethod(view, "runScript", Q_ARG(QVariant, script), Q_ARG(QVariant, id));
}

QUrl CCefWindow::pageUrl() const
{
    QObject *view = rootObject();
    if (!view)
        return QUrl();
    // Falls back to a lookup by name when no index was found.
    if (m_urlProperty < 0)
        return view->property("url").toUrl();
    return view->metaObject()->property(m_urlProperty).read(view).toUrl();
}

bool CCefWindow::pageAtCallerLocation() const
{
    if (!rootObject())
        return false;
    // The URL is read for every call; only the path work is saved while it
    // stays the same.
    const QUrl url = pageUrl();
    // A change from /a#1 to /a#2 counts as a new URL and is worked out again, with the same
    // answer.
    if (!m_checkValid || url != m_checkedUrl) {
        m_checkedAtLocation = sameLocation(m_callerLocation, url);
        m_checkedUrl = url;
        m_checkValid = true;
    }
    return m_checkedAtLocation;
}

// True means that the event was emitted on the bridge, not that the page handled it.
bool CCefWindow::broadcast(const QString &name, const QCefEvent &event)
{
    if (!rootObject())
        return false;
    // Events of a window with a caller location reach only that document.
    if (!m_callerLocation.isEmpty() && !pageAtCallerLocation())
        return false;
    emit m_bridge->eventBroadcast(name, event.properties());
    return true;
}

void CCefWindow::navigate(const QString &url)
{
    QObject *view = rootObject();
    if (!view)
        return;
    // The trust and both flags are set before the url property, since that assignment starts the
    // navigation in which navigationRequested reads them.
    m_trusted = toUrl(url);
    m_clientChain = true;
    m_awaitingClientNavigation = true;
    view->setProperty("url", m_trusted);
}

bool CCefWindow::pageHasTrustedOrigin() const
{
    QObject *view = rootObject();
    return view && sameOrigin(m_trusted, view->property("url").toUrl());
}

void CCefWindow::onBridgeCall(const QString &method, const QVariantList &arguments)
{
    // A caller location replaces the origin rule: another page of the trusted origin is then
    // refused as well.
    const bool allowed = m_callerLocation.isEmpty() ? pageHasTrustedOrigin() : pageAtCallerLocation();
    if (!allowed) {
        const QObject *view = rootObject();
        emit invokeMethodRefused(method, view ? view->property("url").toUrl().toString() : QString());
        return;
    }
    // The frame id is passed as 0 for every call.
    emit invokeMethodNotify(m_browserId, 0, method, arguments);
}

#include "CCefWindow.moc"
