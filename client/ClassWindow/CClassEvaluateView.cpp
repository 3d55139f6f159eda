/*
 * Hosts the rating screen in an application-modal, frameless top-level window. The constructor
 * publishes the objects its QML works with and then loads it; showView hands over the lesson
 * through a signal, and hideView takes the student out of the class before the window goes.
 */
#include "ClassWindow/CClassEvaluateView.h"

#include "ClassWindow/ClassViewCalls.h"

#include <QQmlContext>
#include <QQuickItem>

namespace {
constexpr int kOfflineNormal = 1; // the normal end of a class
} // namespace

CClassEvaluateView::CClassEvaluateView(QObject *mainWindow, QWindow *classWindow, QObject *classManager)
    : CBaseZoomWindow(nullptr, true, true)
    , m_pMainWindow(mainWindow)
    , m_pClassWindow(classWindow)
{
    setTitle(QStringLiteral("EvaluateView"));
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setModality(Qt::ApplicationModal);
    // The three properties are set before loadQml, because the QML looks these names up while it
    // loads.
    rootContext()->setContextProperty(QStringLiteral("ClassEvaluateView"), this);
    rootContext()->setContextProperty(QStringLiteral("ClassWindow"), m_pClassWindow);
    rootContext()->setContextProperty(QStringLiteral("ClassMgr"), classManager);
    // The screen is the lobby's too; here it runs in its in-class form.
    ClassViewCalls::loadQml(this, QStringLiteral("EvaluateView/ClassEvaluateView.qml"),
                            { { QStringLiteral("bInClass"), true } });
}

void CClassEvaluateView::showView(qlonglong nStartTime, int nCourseType, QString sContent,
                                  QString classRoomId, bool bCertificate)
{
    // Sent before the window appears, so the QML handler has filled in this lesson's data by the
    // time it is visible.
    emit signalShowView(nStartTime, nCourseType, sContent, classRoomId, bCertificate);
    showNormal();
}

void CClassEvaluateView::hideView()
{
    // Closing the rating is what ends the class, so hideView is no plain hide: each call asks the
    // class window to go offline.
    ClassViewCalls::call(m_pClassWindow, "OfflineClass", Q_ARG(int, kOfflineNormal));
    safe_hide();
}
