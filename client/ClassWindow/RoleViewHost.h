#pragma once

#include <QRect>
#include <QString>

class QObject;
class QWindow;

// What a participant's tiles ask of the class window they sit in: the page
// messages they send, the controls that need the window (mute, video button,
// confirmation, toast) and the layout questions (home areas, stage mode).
// The class window is the one host of the product; a test may give its own.
// GUI thread only.
class RoleViewHost
{
public:
    // The parent window of the tiles.
    virtual QWindow *hostWindow() = 0;
    // Published to the tile QML as "ClassWindow" (its interactiveMode and
    // videoInteractiveMode properties).
    virtual QObject *hostObject() = 0;

    virtual void SendSingleMsg(QString msg) = 0;
    virtual void SendStageMsg(QString msg) = 0;
    // The start (true) and the end of a tile drag.
    virtual void setDragState(bool state) = 0;
    virtual void MuteStudent(int nUserId, bool bFromTeacher, bool bAudioEnable) = 0;
    virtual void ShowClassMuteConfirmView(int nUserId, QString sUserName) = 0;
    virtual void onUserVideoBtnClicked(int nUserId) = 0;
    virtual void Toast(QString info) = 0;
    // The home area of a role in window pixels; a null rectangle for others.
    virtual QRect GetHotAreaByRole(int roleType) = 0;
    virtual bool GetStageStatus() = 0;

protected:
    ~RoleViewHost() = default;
};
