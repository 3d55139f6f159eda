/*
 * Hosts an embedded browser view inside a frameless window and passes the page's calls to C++
 * handlers. Handlers are registered by name; InitBrowser creates the view and connects its
 * signals, and onInvokeMethodNotify looks up the method a page names and runs its handler. Most
 * other slots just log what the browser reports, with page URLs passed through
 * WebPageToken::forLog first. ReleaseBrowser drops the view and the handlers together, so both
 * have to be set up again before the window can serve another page.
 */
#include "BaseWindow/BaseCefWindow.h"
#include "BaseWindow/WebPageToken.h"

#include "common/ClientLog.h"

#include <QMoveEvent>
#include <QResizeEvent>
#include <QUrlQuery>

BaseCefWindow::BaseCefWindow(QWindow *parent, QString defaultUrl)
    : QWindow(parent)
    , m_sDefaultUrl(std::move(defaultUrl))
{
    setFlags(Qt::Window | Qt::FramelessWindowHint);
}

BaseCefWindow::~BaseCefWindow()
{
    m_invokeMethods.clear();
    m_sDefaultUrl.clear();
    if (m_pCefWindow) {
        // Disconnected first, so that signals sent while the view is being destroyed do not reach
        // this partly destroyed window.
        disconnect(m_pCefWindow, nullptr, this, nullptr);
        delete m_pCefWindow;
        m_pCefWindow = nullptr;
    }
}

// Registering a name again replaces its handler. Names are matched exactly, including case.
void BaseCefWindow::registerInvokeMethod(const QString &name, InvokeMethodHandler handler)
{
    m_invokeMethods.insert(name, handler);
}

// Creates the view for the default URL, replacing an existing one. The registered handlers are
// kept, so they serve the new view too.
void BaseCefWindow::InitBrowser()
{
    LOG_INFO("[CLIENT] Init cef browser info, m_sDefaultUrl:%s",
             WebPageToken::forLog(m_sDefaultUrl).toUtf8().constData());
    QCefWindow *previous = m_pCefWindow;
    if (previous) {
        previous->setParent(static_cast<QWindow *>(nullptr));
    }
    m_pCefWindow = new QCefWindow(m_sDefaultUrl, this);
    // Before the event loop runs: the first navigation is checked already.
    m_pCefWindow->setCallerLocation(m_callerLocation);
    // The old view is deleted at once, not deferred as in ReleaseBrowser, so this method must not
    // be called from one of that view's own signals. m_pCefWindow already points to the new view
    // by now.
    delete previous;
    // Resize events that came before the view existed did not reach it, so it takes the window's
    // present size here.
    m_pCefWindow->resize(size());
    // An error is logged and nothing more: the view stays, is connected and shown all the same.
    const QString error = m_pCefWindow->getInitErrorString();
    if (!error.isEmpty())
        LOG_ERROR("[CLIENT] new cef window: %s]", error.toUtf8().constData());

    connect(m_pCefWindow, &CCefWindow::invokeMethodNotify, this, &BaseCefWindow::onInvokeMethodNotify);
    connect(m_pCefWindow, &CCefWindow::signalConsoleMessage, this,
            &BaseCefWindow::onBrowserConsoleLogMessage);
    connect(m_pCefWindow, &CCefWindow::loadingStateChanged, this, &BaseCefWindow::onLoadingStateChanged);
    connect(m_pCefWindow, &CCefWindow::loadStart, this, &BaseCefWindow::onLoadStart);
    connect(m_pCefWindow, &CCefWindow::loadEnd, this, &BaseCefWindow::onLoadEnd);
    connect(m_pCefWindow, &CCefWindow::loadError, this, &BaseCefWindow::onLoadError);
    connect(m_pCefWindow, &CCefWindow::RenderProcessTerminated, this,
            &BaseCefWindow::onRenderProcessTerminated);
    connect(m_pCefWindow, &CCefWindow::afterBrowserCreated, this, &BaseCefWindow::onAfterBrowserCreated);
    connect(m_pCefWindow, &CCefWindow::beforeBrowserClosed, this, &BaseCefWindow::onBeforeBrowserClosed);
    connect(m_pCefWindow, &CCefWindow::invokeMethodRefused, this, &BaseCefWindow::onInvokeMethodRefused);
    connect(m_pCefWindow, &CCefWindow::navigationRefused, this, &BaseCefWindow::onNavigationRefused);
    m_pCefWindow->show();
}

// Lets go of the view without destroying it on the spot. A second call finds no view and just
// clears the handlers.
void BaseCefWindow::ReleaseBrowser()
{
    if (m_pCefWindow) {
        // The release may come from the view's own signal (a page call, the
        // renderer's end): the view goes once that signal has returned.
        QCefWindow *view = m_pCefWindow;
        // Cleared before the steps below, so that events they cause, such as a resize, no longer
        // find the view.
        m_pCefWindow = nullptr;
        disconnect(view, nullptr, this, nullptr);
        // Hidden before it loses its parent: a visible child would otherwise become a top-level
        // window of its own until it is deleted.
        if (view->isVisible())
            view->hide();
        view->setParent(static_cast<QWindow *>(nullptr));
        view->deleteLater();
    }
    // Handlers do not survive a release; they must be registered again before the next InitBrowser
    // can serve page calls.
    m_invokeMethods.clear();
}

void BaseCefWindow::safe_hide()
{
    if (isVisible())
        hide();
}

// Runs the handler registered for the method on this object, with the page's arguments passed on
// unchecked; checking their number and types is up to the handler.
void BaseCefWindow::onInvokeMethodNotify(int, int, QString method, QVariantList arguments)
{
    // A call that was already on its way when the view was released is dropped here.
    if (!m_pCefWindow)
        return;
    const auto it = m_invokeMethods.constFind(method);
    if (it == m_invokeMethods.constEnd()) {
        LOG_ERROR("[CLIENT] Unkown InvokeMethod called,\nmethod:%s", method.toUtf8().constData());
        return;
    }
    // The handler is copied out of the map before it runs, because it may call ReleaseBrowser,
    // which clears the map. A null handler is ignored without a log line.
    if (InvokeMethodHandler handler = it.value())
        (this->*handler)(arguments);
}

void BaseCefWindow::onInvokeMethodRefused(const QString &method, const QString &pageUrl)
{
    LOG_WARN("[CLIENT] cef InvokeMethod refused, the page is not the client's [method:%s, url:%s]",
             method.toUtf8().constData(), WebPageToken::forLog(pageUrl).toUtf8().constData());
}

void BaseCefWindow::setCallerLocation(const QUrl &location)
{
    // Kept even without a view, so that InitBrowser can hand it to the next one before its first
    // navigation.
    m_callerLocation = location;
    if (m_pCefWindow)
        m_pCefWindow->setCallerLocation(location);
}

void BaseCefWindow::onNavigationRefused(const QString &url)
{
    // Without its query: a page that leaves may try to carry what it was given.
    const QString place = QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    LOG_WARN("[CLIENT] cef navigation refused, the page stays [url:%s]", place.toUtf8().constData());
}

void BaseCefWindow::onBrowserConsoleLogMessage(QString message, QString source, int line)
{
    LOG_INFO("[CLIENT] cef BrowserConsoleLogMessage [source:%s, line:%d, message:%s]",
             WebPageToken::forLog(source).toUtf8().constData(), line, message.toUtf8().constData());
}

// The URL is logged only once loading has stopped; the line for the start leaves it out.
void BaseCefWindow::onLoadingStateChanged(CCefWindow::StatusChangedDataType state)
{
    if (state.isLoading) {
        LOG_INFO("[CLIENT] cef LoadingStateChanged [browserIdentify:%d,isLoading:%d, canGoBack:%d, "
                 "canGoForward:%d]",
                 state.browserId, 1, state.canGoBack ? 1 : 0, state.canGoForward ? 1 : 0);
    } else {
        LOG_INFO("[CLIENT] cef LoadingStateChanged [browserIdentify:%d,isLoading:%d, url: %s,  canGoBack:%d, "
                 "canGoForward:%d]",
                 state.browserId, 0, WebPageToken::forLog(state.url).toUtf8().constData(),
                 state.canGoBack ? 1 : 0, state.canGoForward ? 1 : 0);
    }
}

void BaseCefWindow::onLoadStart(CCefWindow::LoadStartType start)
{
    LOG_INFO("[CLIENT] cef LoadStart [browserIdentify:%d, url:%s, frame:%d, framename:%s]", start.browserId,
             WebPageToken::forLog(start.url).toUtf8().constData(), start.isMainFrame ? 1 : 0,
             start.frameName.toUtf8().constData());
}

void BaseCefWindow::onLoadEnd(CCefWindow::LoadEndType end)
{
    LOG_INFO("[CLIENT] cef LoadEnd [browserIdentify:%d, url:%s, frame:%d, framename:%s, httpStatusCode:%d]",
             end.browserId, WebPageToken::forLog(end.url).toUtf8().constData(), end.isMainFrame ? 1 : 0,
             end.frameName.toUtf8().constData(), end.httpStatusCode);
}

void BaseCefWindow::onLoadError(int errorCode, QString errorMsg, QString failedUrl)
{
    LOG_INFO("[CLIENT] cef LoadError [errorCode:%d, errorMsg:%s, failedUrl:%s]", errorCode,
             errorMsg.toUtf8().constData(), WebPageToken::forLog(failedUrl).toUtf8().constData());
}

// Only logs: the view is neither reloaded nor released here.
void BaseCefWindow::onRenderProcessTerminated(QString url)
{
    LOG_ERROR("[CLIENT] the render process was Terminated.url=%s",
              WebPageToken::forLog(url).toUtf8().constData());
}

void BaseCefWindow::onAfterBrowserCreated(int browserId)
{
    LOG_INFO("[CLIENT] the cef browser created.identify=%d", browserId);
    // Remembers the latest browser; onBeforeBrowserClosed does not reset it, so the id can outlast
    // its browser.
    m_browserId = browserId;
}

void BaseCefWindow::onBeforeBrowserClosed(int browserId)
{
    LOG_INFO("[CLIENT] the cef browser closed.identify=%d", browserId);
}

void BaseCefWindow::resizeEvent(QResizeEvent *event)
{
    QWindow::resizeEvent(event);
    // The view fills the whole window. Before InitBrowser and after ReleaseBrowser there is
    // nothing to resize.
    if (m_pCefWindow)
        m_pCefWindow->resize(event->size());
}

void BaseCefWindow::moveEvent(QMoveEvent *event)
{
    QWindow::moveEvent(event);
}
