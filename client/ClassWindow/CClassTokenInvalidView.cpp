#include "ClassWindow/CClassTokenInvalidView.h"

#include "ClassWindow/ClassViewCalls.h"

#include <QQmlContext>

CClassTokenInvalidView::CClassTokenInvalidView(QObject *mainWindow)
    : CBaseZoomWindow(nullptr, true, true)
    , m_pMainWindow(mainWindow)
{
    setTitle(QStringLiteral("ClassTokenInvalidView"));
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setModality(Qt::ApplicationModal);
    if (m_pMainWindow)
        connect(m_pMainWindow, SIGNAL(signalTokenInvalid(QString)), this,
                SLOT(onSignalTokenInvalid(QString)));
    rootContext()->setContextProperty(QStringLiteral("ClassTokenInvalidView"), this);
    rootContext()->setContextProperty(QStringLiteral("MainView"), m_pMainWindow);
    ClassViewCalls::loadQml(this, QStringLiteral("ClassWindow/ClassTokenInvalidPopup.qml"));
}

void CClassTokenInvalidView::onSignalTokenInvalid(QString error)
{
    Q_UNUSED(error) // the QML shows it; it hears the same signal
    // While the lobby is on screen it shows its own popup.
    if (m_pMainWindow && m_pMainWindow->property("visible").toBool())
        return;
    showNormal();
}
