/*
 * Holds one participant's info together with the viewer's own choices, the stage flags, and the
 * offset and zoom that place the tile. The slots for trophy, audio, video, pen and stage store
 * their value and redraw through updateTile. The button slots change no field: they send a message
 * or call the host, and the result comes back through the other slots.
 */
#pragma once

#include "BaseWindow/CBaseZoomWindow.h"
#include "ClassWindow/CClassStateThread.h"
#include "ClassWindow/RoleInfo.h"

#include <QRect>

class RoleViewHost;

// The backdrop under a participant's video tile: it stays at the home seat
// and shows who sits there (present, left, class over, offline) with the
// same toolbar, drawn by "ClassWindow/RoleIconView.qml". No picture, no RTC
// engine. GUI thread only.
class CRoleIconView : public CBaseZoomWindow
{
    Q_OBJECT
public:
    CRoleIconView(RoleViewHost *classWindow, const RoleBaseInfo &baseInfo, const RoleFuncInfo &funcInfo);

    void UpdateVideoInfo(RoleBaseInfo baseInfo, RoleFuncInfo funcInfo);
    void setClassState(ClassState state);
    void setVolume(int volume);
    void setNetworkGood(bool good);
    void SetLocalAudioState();
    void reverseLocalVideoStatus(bool automatic);
    void MuteLocalAudio(bool confirm);
    void resetVideoPos();
    void setParentSize(int width, int height);
    void closeView();
    int getUid() const { return m_baseInfo.uid; }

    const RoleFuncInfo &funcInfo() const { return m_funcInfo; }
    QRect designRect() const { return m_designRect; }
    bool localAudioEnable() const { return m_bLocalAudioEnable; }

public slots:
    void AddTrophy();
    void SetAudioEnable(bool bEnable, bool bAllAudio = false);
    void SetStudentStageState(bool bStageState, bool bOnStage);
    void SetPenEnable(bool bEnable);
    void SetVideoEnable(bool bEnable);
    void SetViolatedVideo(bool bViolated);
    void ReceiveSingleMsg(QString json);
    void onBtnAddTrophy();
    void onBtnSetAudioEnable();
    void onVideoBtnClicked();
    void onBtnSetPenEnable();
    void SendSingleMsg(QString json);
    void setOffset(int nOffsetX, int nOffsetY, double dZoom = 1.0);

private:
    void updateTile();
    void updateGeometry();
    void setRootProperty(const char *name, const QVariant &value);
    void invokeUpdate();
    void setBaseProperties();
    void readLocalChoices();
    void sendTyped(const QString &type, const QVariantMap &extra = QVariantMap());

    // Not owned and used without null checks, so the host must outlive the tile.
    RoleViewHost *m_pHost;
    RoleBaseInfo m_baseInfo;
    RoleFuncInfo m_funcInfo;
    int m_nParentWidth = 0;
    int m_nParentHeight = 0;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    double m_dZoom = 1.0;
    // In design coordinates, before zoom and offset.
    QRect m_designRect;
    ClassState m_eClassState = ClassState_None;
    bool m_bNetworkGood = true;
    // The viewer's own choice, kept apart from audio_enable in m_funcInfo, which messages change.
    bool m_bLocalAudioEnable = true;
    bool m_bLocalVideoEnable = true;
    bool m_bStageState = false;
    bool m_bOnStage = false;
    // True when the last camera switch was automatic; on stage it overrides m_bLocalVideoEnable.
    bool m_bAutomatic = false;
};
