#pragma once

#include "CCefWindow.h"
#include "QCefEvent.h"

// The view that the window bases create: shows url inside parent. The
// browser is reported by afterBrowserCreated once the view is set up.
class QCefWindow : public CCefWindow
{
    Q_OBJECT
public:
    QCefWindow(const QString &url, QWindow *parent);

    // Empty when the view could be set up; otherwise what failed (the QML
    // load errors, or an engine that was not initialised before the
    // application object).
    QString getInitErrorString() const { return initErrorString(); }
    // Delivers the event to the top frame's page; false when the view has
    // no page.
    bool broadcastEvent(const QString &name, const QCefEvent &event) { return broadcast(name, event); }
    // Loads another page in the same browser (a load of the client's own).
    void navigateToUrl(const QString &url) { navigate(url); }
};
