/*
 * Passes a seat index and two flags to the tip's QML and shows the view. The values travel by
 * signal ahead of showNormal, so the tip does not appear with those of the previous call.
 */
#include "ClassWindow/CClassMuteTipView.h"

#include "ClassWindow/ClassViewCalls.h"

#include <QQmlContext>

CClassMuteTipView::CClassMuteTipView(QWindow *classWindow)
    : CBaseZoomWindow(classWindow, false, false)
{
    setTitle(QStringLiteral("MuteTipView"));
    rootContext()->setContextProperty(QStringLiteral("MuteTipView"), this);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/ClassMuteTipView.qml"));
}

void CClassMuteTipView::showView(int nIndex, bool bFromTeacher, bool bAudioEnable)
{
    emit signalShowView(nIndex, bFromTeacher, bAudioEnable);
    showNormal();
}

void CClassMuteTipView::hideView()
{
    safe_hide();
}
