#pragma once

#include "lobby/web/LobbyWebWindow.h"

// The level-ranking test page over the lobby ("RankLevelWindow" of the lobby
// QML). Opens at the user's rankLevelUrl, or the local override of
// config/interface.ini, with the sign-in token.
class RankLevelWindow : public LobbyWebWindow
{
    Q_OBJECT
public:
    explicit RankLevelWindow(QWindow *lobby);

    // The page URL for a rank URL, the local override and a token; invalid
    // when the chosen URL is no https URL.
    static QUrl rankUrl(const QString &rankLevelUrl, const QString &localOverride, const QString &token);

signals:
    // No rank URL: the older self-test page is asked for (the account
    // manager's RunSelfTest).
    void signalRunSelfTest();
    // The page closed: the lobby's course list is refreshed (the class
    // manager's Refresh with an empty course).
    void signalRefreshCourses();

public slots:
    void startRank();
    void stopRank();
    void stopRankNoRefresh();

protected:
    void stopPage() override { stopRank(); }
};
