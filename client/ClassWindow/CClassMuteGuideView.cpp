/*
 * Lays a frameless, application-modal window over the screen and drives its QML by one signal.
 * showView emits that signal first, so the QML can prepare itself before the window becomes
 * visible.
 */
#include "ClassWindow/CClassMuteGuideView.h"

#include "ClassWindow/ClassViewCalls.h"

#include <QQmlContext>

CClassMuteGuideView::CClassMuteGuideView()
    : CBaseZoomWindow(nullptr, true, true)
{
    setTitle(QStringLiteral("MuteGuideView"));
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setModality(Qt::ApplicationModal);
    // Has to precede loadQml, since the QML resolves this name while loading.
    rootContext()->setContextProperty(QStringLiteral("MuteGuideView"), this);
    ClassViewCalls::shapeToPaint(this);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/ClassMuteGuideView.qml"));
}

void CClassMuteGuideView::showView()
{
    emit signalShowView();
    showNormal();
}

void CClassMuteGuideView::hideView()
{
    safe_hide();
}
