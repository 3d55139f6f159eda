#pragma once

#include "lobby/web/LobbyWebWindow.h"

// The stage-test page over the lobby ("StageTestWindow" of the lobby QML),
// at a stage-test list entry's URL with the sign-in token.
class StageTestWindow : public LobbyWebWindow
{
    Q_OBJECT
public:
    explicit StageTestWindow(QWindow *lobby);

signals:
    // The page closed: the lobby's course list is refreshed.
    void signalRefreshCourses();

public slots:
    void startStageTest(QString url);
    void stopStageTest();
    void stopStageTestNoRefresh();

protected:
    void stopPage() override { stopStageTest(); }
};
