#pragma once

#include "QCefWindow.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QWindow>

class QMoveEvent;
class QResizeEvent;

// Base of every client window whose content is a web page: owns the embedded
// view, routes the page's method calls to the handlers a subclass registers
// by name, keeps the view the size of the window and logs the page's life
// cycle. Subclasses register their methods, then call InitBrowser.
// GUI thread only; the view's signals arrive there.
class BaseCefWindow : public QWindow
{
    Q_OBJECT
public:
    using InvokeMethodHandler = void (BaseCefWindow::*)(const QVariantList &arguments);

    BaseCefWindow(QWindow *parent, QString defaultUrl);
    ~BaseCefWindow() override;

    // Stores or replaces the handler for name (a member of the subclass,
    // cast to InvokeMethodHandler).
    void registerInvokeMethod(const QString &name, InvokeMethodHandler handler);
    // Creates the view for the default URL; a view already there is replaced.
    void InitBrowser();
    // Destroys the view (once control is back in the event loop; from now on
    // nothing is routed) and forgets every registered method.
    void ReleaseBrowser();

    // Names the one location whose top-frame page may call this window and
    // receive its events (CCefWindow::setCallerLocation); applied to the view
    // there is and to every view InitBrowser makes. Empty: the origin rule.
    void setCallerLocation(const QUrl &location);

    QCefWindow *cefWindow() const { return m_pCefWindow; }
    QStringList invokeMethodNames() const { return m_invokeMethods.keys(); }
    InvokeMethodHandler invokeMethodHandler(const QString &name) const { return m_invokeMethods.value(name); }
    int browserIdentify() const { return m_browserId; }

public slots:
    virtual void onInvokeMethodNotify(int browserId, int frameId, QString method, QVariantList arguments);
    virtual void onBrowserConsoleLogMessage(QString message, QString source, int line);
    virtual void onLoadingStateChanged(CCefWindow::StatusChangedDataType state);
    virtual void onLoadStart(CCefWindow::LoadStartType start);
    virtual void onLoadEnd(CCefWindow::LoadEndType end);
    virtual void onLoadError(int errorCode, QString errorMsg, QString failedUrl);
    virtual void onRenderProcessTerminated(QString url);
    virtual void onAfterBrowserCreated(int browserId);
    virtual void onBeforeBrowserClosed(int browserId);
    void safe_hide();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

    QCefWindow *m_pCefWindow = nullptr;
    QString m_sDefaultUrl;
    QMap<QString, InvokeMethodHandler> m_invokeMethods;
    int m_browserId = 0;
    QUrl m_callerLocation;

private slots:
    void onInvokeMethodRefused(const QString &method, const QString &pageUrl);
    void onNavigationRefused(const QString &url);
};
