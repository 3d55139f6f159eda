#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

// The expired-login popup of the classroom ("ClassWindow/ClassTokenInvalidPopup.qml").
// While a class hides the lobby window, the lobby's signalTokenInvalid shows
// this modal view instead of the lobby's own popup; its OK goes to the lobby
// window's onConfirmTokenInvalid. The lobby window is published to the QML as
// "MainView" and must offer signalTokenInvalid(QString) and the invokable
// onConfirmTokenInvalid().
// GUI thread only.
class CClassTokenInvalidView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    explicit CClassTokenInvalidView(QObject *mainWindow);

public slots:
    void onSignalTokenInvalid(QString error);

private:
    QObject *m_pMainWindow = nullptr; // not owned
};
