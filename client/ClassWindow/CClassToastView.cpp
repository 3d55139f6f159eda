/*
 * Shows one line of text in a child view of the class window. Each showView call replaces the text
 * through a signal, then shows the view and lifts it over its siblings.
 */
#include "ClassWindow/CClassToastView.h"

#include "ClassWindow/ClassViewCalls.h"

#include <QQmlContext>

CClassToastView::CClassToastView(QWindow *classWindow)
    : CBaseZoomWindow(classWindow, false, false)
{
    setTitle(QStringLiteral("ClassToastView"));
    rootContext()->setContextProperty(QStringLiteral("ClassToastView"), this);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/ClassToastView.qml"));
}

void CClassToastView::showView(QString info)
{
    emit signalShowView(info);
    showNormal();
    // A view that is already visible may lie under a sibling shown later, so it is raised on every
    // call.
    raise();
}

void CClassToastView::hideView()
{
    safe_hide();
}
