#pragma once

#include "BaseWindow/BaseCefWindow.h"

#include <QUrl>

class ReturnButton;

// What the lobby's web windows (level ranking, stage test, partner page)
// share: a web page over the whole lobby with the back button in its corner,
// and the page's three calls "TokenInvalid", "SetRankState" and "Log".
// A page opens only at an https URL; the token in it never reaches the log.
// The lobby that owns the window answers its two requests (the return
// question, an invalid token) and connects its return box's No.
// GUI thread only.
class LobbyWebWindow : public BaseCefWindow
{
    Q_OBJECT
public:
    explicit LobbyWebWindow(QWindow *lobby);
    ~LobbyWebWindow() override;

    ReturnButton *returnButton() const { return m_pReturnButton; }
    bool rankFinished() const { return m_bRankFinished; }
    QString defaultUrl() const { return m_sDefaultUrl; }

signals:
    // The page is not finished: the lobby asks before closing it.
    void signalAskReturn();
    // The page found the sign-in expired; the window has closed.
    void signalTokenInvalid(QString prompt);

public slots:
    // The back button: closes at once when the page allows it, otherwise the
    // lobby asks first.
    void returnClicked();

protected:
    // Opens the page at `url` (an https URL, else nothing opens and the
    // refusal is logged) with the page methods and the back button.
    bool openPage(const QUrl &url, const QString &what);
    // Hides the back button, releases the browser, hides the window and
    // activates the lobby.
    void closePage();
    // The window's close with refresh rule (stopRank / stopStageTest).
    virtual void stopPage() = 0;

    QWindow *m_pLobbyWindow; // not owned
    ReturnButton *m_pReturnButton; // owned
    bool m_bRankFinished = true;

private:
    void registerPageMethods();
    void onPageTokenInvalid(const QVariantList &arguments);
    void onSetRankState(const QVariantList &arguments);
    void onLog(const QVariantList &arguments);
    // The JSON object of a call with exactly one text argument; false for
    // any other argument list.
    static bool oneText(const QVariantList &arguments, QJsonObject &object);
};
