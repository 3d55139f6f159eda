#pragma once

#include "services/WsDataBase.h"

// One remote participant's incoming audio and video ("remoteVideoStats"):
// the ids and roles, then the RTC engine's remote audio and remote video
// statistics of that user; -1 until the first statistics of each kind.
class WsDataRemoteVideo : public WsDataBase
{
    Q_OBJECT
    Q_PROPERTY(int rId MEMBER rId)
    Q_PROPERTY(int rRole MEMBER rRole)
    Q_PROPERTY(int lRole MEMBER lRole)
    Q_PROPERTY(int lId MEMBER lId)
    Q_PROPERTY(int aQuality MEMBER aQuality)
    Q_PROPERTY(int aNetDelay MEMBER aNetDelay)
    Q_PROPERTY(int aJitterDelay MEMBER aJitterDelay)
    Q_PROPERTY(int aLoss MEMBER aLoss)
    Q_PROPERTY(int aChannels MEMBER aChannels)
    Q_PROPERTY(int aSample MEMBER aSample)
    Q_PROPERTY(int aRxBit MEMBER aRxBit)
    Q_PROPERTY(int aTFrozen MEMBER aTFrozen)
    Q_PROPERTY(int aFrozen MEMBER aFrozen)
    Q_PROPERTY(int vWidth MEMBER vWidth)
    Q_PROPERTY(int vHeight MEMBER vHeight)
    Q_PROPERTY(int vRxBit MEMBER vRxBit)
    Q_PROPERTY(int vDFrame MEMBER vDFrame)
    Q_PROPERTY(int vRFrame MEMBER vRFrame)
    Q_PROPERTY(int vLoss MEMBER vLoss)
    Q_PROPERTY(int vStream MEMBER vStream)
    Q_PROPERTY(int vTFrozen MEMBER vTFrozen)
    Q_PROPERTY(int vFrozen MEMBER vFrozen)
    Q_PROPERTY(QString appState MEMBER appState)
public:
    // `id`: the remote user's id.
    explicit WsDataRemoteVideo(int id);

    int rId = -1;
    int rRole = -1;
    int lRole = -1;
    int lId = -1;
    // remote audio
    int aQuality = -1;
    int aNetDelay = -1;
    int aJitterDelay = -1;
    int aLoss = -1;
    int aChannels = -1;
    int aSample = -1;
    int aRxBit = -1;
    int aTFrozen = -1;
    int aFrozen = -1;
    // remote video
    int vWidth = -1;
    int vHeight = -1;
    int vRxBit = -1;
    int vDFrame = -1;
    int vRFrame = -1;
    int vLoss = -1;
    int vStream = -1;
    int vTFrozen = -1;
    int vFrozen = -1;
    QString appState;
};
