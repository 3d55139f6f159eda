#pragma once

#include "lobby/web/LobbyWebWindow.h"

// The partner brand's page over the lobby ("ArdmoorAccess" of the lobby
// QML): the pictures and links of its two entries (the popup and the course
// list label, from the triggers' "ardMath"), the page itself, and the
// entries' analytics events.
class ArdmoorAccess : public LobbyWebWindow
{
    Q_OBJECT
public:
    enum ArdmoorSorce {
        kPopup = 1000,
        kLabel = 1001,
    };
    Q_ENUM(ArdmoorSorce)
    enum ArdmoorAction {
        kShowLabel = 1010,
        kOpenUrl = 1011,
    };
    Q_ENUM(ArdmoorAction)

    explicit ArdmoorAccess(QWindow *lobby);

signals:
    // Stored on the server for the signed-in user (AsyncTask, queued).
    void setArdmathPopupState(int flag);

public slots:
    QString getArdmoorIcon(ArdmoorAccess::ArdmoorSorce sorce_type);
    QString getArdmoorLink(ArdmoorAccess::ArdmoorSorce sorce_type);
    void openUrl(QString url);
    void openArdmathUrl(ArdmoorAccess::ArdmoorSorce url_flag);
    void stopStageTest();
    void stopStageTestNoRefresh();
    void doRecordArdmoorAccess(ArdmoorAccess::ArdmoorAction act_type, ArdmoorAccess::ArdmoorSorce acc_type);

protected:
    void stopPage() override { stopStageTest(); }
};
