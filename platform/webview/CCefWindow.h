#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QQuickView>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class CefBridge;
class CefViewHost;
class QCefEvent;

// The embedded web view: a Qt Quick view, made as a child window of its
// parent, that shows a WebEngineView and carries the page-method bridge.
// Pages call the client through window.tovrelBridge.invoke(method, ...args);
// a call is accepted only while the page has the origin that the client's
// own last load (with its HTTP redirects) ended on: the same scheme, host and
// port, or for a local file its folder and below. A window that names its
// caller location (setCallerLocation) narrows this: only the top frame of the
// document at that location (query and fragment aside) may call or receive
// events, and the top frame cannot navigate elsewhere. Every signal is emitted
// on the GUI thread.
class CCefWindow : public QQuickView
{
    Q_OBJECT
public:
    struct cefStatusChangedDataType
    {
        int browserId = 0;
        QString url;
        bool isLoading = false;
        bool canGoBack = false;
        bool canGoForward = false;
    };
    struct cefStartLoadDataType
    {
        int browserId = 0;
        bool isMainFrame = true;
        QString url;
        QString frameName;
    };
    struct cefEndLoadDataType
    {
        int browserId = 0;
        bool isMainFrame = true;
        QString url;
        QString frameName;
        int httpStatusCode = 0;
    };
    using StatusChangedDataType = cefStatusChangedDataType;
    using LoadStartType = cefStartLoadDataType;
    using LoadEndType = cefEndLoadDataType;

    ~CCefWindow() override;

    int browserId() const { return m_browserId; }

    // The one location whose top-frame document may call the client; empty
    // (the default) keeps the origin rule. Loads of the client (navigate)
    // to another location are refused as well: name the new one first.
    void setCallerLocation(const QUrl &location);
    QUrl callerLocation() const { return m_callerLocation; }
    // The process id of the page's renderer; 0 while there is none.
    qint64 renderProcessPid() const;
    // Runs script in the top frame's page; callback (when given) gets its
    // result on the GUI thread. Nothing happens without a page.
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback = {});

signals:
    void invokeMethodNotify(int browserId, int frameId, QString method, QList<QVariant> arguments);
    void signalConsoleMessage(const QString &message, const QString &source, int line);
    void loadingStateChanged(CCefWindow::StatusChangedDataType state);
    void loadStart(CCefWindow::LoadStartType start);
    void loadEnd(CCefWindow::LoadEndType end);
    void loadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    void RenderProcessTerminated(const QString &url);
    void afterBrowserCreated(int browserId);
    void beforeBrowserClosed(int browserId);
    // A page call refused by the origin rule (method, the page's URL).
    void invokeMethodRefused(const QString &method, const QString &pageUrl);
    // A top-frame navigation away from the caller location, refused.
    void navigationRefused(const QString &url);

protected:
    CCefWindow(const QString &url, QWindow *parent);

    QString initErrorString() const { return m_initError; }
    bool broadcast(const QString &name, const QCefEvent &event);
    void navigate(const QString &url);

private:
    friend class CefViewHost;
    void onBridgeCall(const QString &method, const QVariantList &arguments);
    bool pageHasTrustedOrigin() const;
    bool pageAtCallerLocation() const;
    // The top frame's URL, read through the view's url property.
    QUrl pageUrl() const;

    int m_browserId = 0;
    QString m_initError;
    CefBridge *m_bridge = nullptr;
    CefViewHost *m_host = nullptr;
    QUrl m_trusted; // where the client's own load chain leads
    bool m_clientChain = false; // the client's load (and its redirects) is under way
    bool m_awaitingClientNavigation = false; // its first navigation is still to come
    QString m_lastLoadedUrl;
    QUrl m_callerLocation;
    // Every call and event is checked against the page's URL; the answer is
    // kept for the URL it was worked out for, until the URL or the caller
    // location changes.
    mutable QUrl m_checkedUrl;
    mutable bool m_checkedAtLocation = false;
    mutable bool m_checkValid = false;
    int m_urlProperty = -1; // index of the view's url property
    int m_nextScriptId = 0;
    QMap<int, std::function<void(const QVariant &)>> m_scriptCallbacks;
};

Q_DECLARE_METATYPE(CCefWindow::StatusChangedDataType)
Q_DECLARE_METATYPE(CCefWindow::LoadStartType)
Q_DECLARE_METATYPE(CCefWindow::LoadEndType)
