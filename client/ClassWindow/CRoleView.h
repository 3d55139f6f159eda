/*
 * Keeps the state of one tile in plain members and offers two ways in: ordinary methods for C++
 * callers, and slots, which can also be invoked by name through Qt's meta-object system, from QML
 * or through a helper such as ClassViewCalls::call. A renamed slot or a changed parameter list
 * breaks such callers at run time, not at compile time. The tile holds its own copies of the
 * participant's two info structs, and the inline getters answer from those copies.
 */
#pragma once

#include "BaseWindow/CBaseZoomWindow.h"
#include "ClassWindow/CClassStateThread.h"
#include "ClassWindow/RoleInfo.h"

#include <QRect>

class RoleViewHost;
class VideoWindow;

// The video tile of one participant: a native surface into which the RTC
// engine draws the picture, under a toolbar strip (name, network, volume,
// controls) drawn by "ClassWindow/RoleView.qml". It applies the
// participant's reception rules to the engine, keeps the local user's own
// mute and hide choices in the settings, and turns its controls into page
// messages or requests to its class window. GUI thread only.
class CRoleView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    CRoleView(RoleViewHost *classWindow, const RoleBaseInfo &baseInfo, const RoleFuncInfo &funcInfo);
    ~CRoleView() override;

    // Both structs arrive by value, so a later change to the caller's own structs does not reach
    // the tile; the caller has to pass them in again.
    void UpdateVideoInfo(RoleBaseInfo baseInfo, RoleFuncInfo funcInfo);
    void setClassState(ClassState state);
    void onVideoFrame();
    void onUserJoined();
    void onUserOffline();
    void setVolume(int volume);
    void setNetworkGood(bool good);
    void SetLocalAudioState();
    void reverseLocalVideoStatus(bool automatic);
    void MuteLocalAudio(bool confirm);
    void resetVideoPos();
    void setParentSize(int width, int height);
    void closeView();

    int getUid() const { return m_baseInfo.uid; }
    QString getName() const { return m_baseInfo.name; }
    int getIndex() const { return m_funcInfo.index; }
    int getTrophy() const { return m_funcInfo.trophy; }
    bool isOnline() const { return m_funcInfo.online; }
    int getRoleType() const { return m_baseInfo.role_type; }

    // These are references into the tile: they show later changes to its members and must not
    // outlive it. Copy the struct where a snapshot is needed.
    const RoleBaseInfo &baseInfo() const { return m_baseInfo; }
    const RoleFuncInfo &funcInfo() const { return m_funcInfo; }
    QRect designRect() const { return m_designRect; }
    // Null as long as no video window has been stored, because the member starts as nullptr.
    VideoWindow *videoWindow() const { return m_pVideoWindow; }
    bool localAudioEnable() const { return m_bLocalAudioEnable; }
    bool localVideoEnable() const { return m_bLocalVideoEnable; }

    // The default design rectangle of a role and seat.
    static QRect defaultRect(int roleType, int index);

public slots:
    void SetVideoPos(int x, int y, int width, int height);
    void AddTrophy();
    // The meta-object also registers the form without the defaulted argument, so a call by name
    // may pass bEnable alone; bAllAudio is then false.
    void SetAudioEnable(bool bEnable, bool bAllAudio = false);
    void SetStudentStageState(bool bStageState, bool bOnStage);
    void SetPenEnable(bool bEnable);
    void SetVideoEnable(bool bEnable);
    void SetViolatedVideo(bool bViolated);
    void SetPasterEnable(int pasterId);
    void ReceiveSingleMsg(QString json);
    void SetAwardVideoEnable(bool bEnable);
    void SendVideoPos();
    void onBtnAddTrophy();
    void onBtnSetAudioEnable();
    void onVideoBtnClicked();
    void sendReverseVideoMsg();
    void onBtnSetPenEnable();
    void SendSingleMsg(QString json);
    int parentwidth();
    int parentheight();
    void windowMoved(bool bMoved = true);
    void windowDraged();
    // Leaving out dZoom passes 1.0 and does not mean "keep the current zoom": after a call with
    // 1.5, setOffset(10, 20) hands in 1.0 again.
    void setOffset(int nOffsetX, int nOffsetY, double dZoom = 1.0);

protected:
    // Receives events only of objects on which this tile was installed as a filter; returning true
    // stops an event from reaching its object.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void UpdateView();
    void updateGeometry();
    void pushProperties();
    void setRootProperty(const char *name, const QVariant &value);
    void invokeUpdate();
    void readLocalChoices();
    void bindVideo();
    void unbindVideo();
    void setupRemoteVideo();
    void ReBindVideo();
    void storeDraggedRect();
    bool useLowStream() const;
    bool isOutsideHome() const;
    void submitMuteRecord(const char *type, bool enable);
    void sendTyped(const QString &type, const QVariantMap &extra = QVariantMap());
    int toolbarHeight() const;
    void fitVideoWindow();

    RoleViewHost *m_pHost;
    RoleBaseInfo m_baseInfo;
    RoleFuncInfo m_funcInfo;
    VideoWindow *m_pVideoWindow = nullptr;
    // Zero until a parent size has been stored, so a scale that divides by these has to allow for
    // zero.
    int m_nParentWidth = 0;
    int m_nParentHeight = 0;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    double m_dZoom = 1.0;
    QRect m_designRect;
    ClassState m_eClassState = ClassState_None;
    bool m_bVideoFrame = false;
    bool m_bJoined = false;
    bool m_bNetworkGood = true;
    // Both choices count as enabled from the start, unlike the joined and picture flags above,
    // which start as false.
    bool m_bLocalAudioEnable = true;
    bool m_bLocalVideoEnable = true;
    bool m_bStageState = false;
    bool m_bOnStage = false;
    bool m_bAutomatic = false;
};
