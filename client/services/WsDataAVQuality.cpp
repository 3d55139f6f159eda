/*
 * Creates video records on demand and frees them through Qt parenting. The map holds plain
 * pointers, so a record must leave the map before it is deleted.
 */
#include "services/WsDataAVQuality.h"

#include "services/WsDataLocalVideo.h"
#include "services/WsDataRemoteVideo.h"

WsDataAVQuality::WsDataAVQuality(QObject *parent)
    : QObject(parent)
{
}

WsDataLocalVideo *WsDataAVQuality::localVideo(int localId)
{
    // The id matters only on the first call; later calls return the same record whatever id they
    // pass.
    if (!m_localVideo) {
        m_localVideo = new WsDataLocalVideo(localId);
        m_localVideo->setParent(this);
    }
    return m_localVideo;
}

WsDataRemoteVideo *WsDataAVQuality::remoteVideo(int remoteId) const
{
    return m_remoteVideos.value(remoteId, nullptr);
}

WsDataRemoteVideo *WsDataAVQuality::remoteVideo(int remoteId, int remoteRole, int localRole, int localId)
{
    WsDataRemoteVideo *record = m_remoteVideos.value(remoteId, nullptr);
    // Roles and ids are written only here; later calls with other values leave an existing record
    // unchanged.
    if (!record) {
        record = new WsDataRemoteVideo(remoteId);
        record->setParent(this);
        record->rId = remoteId;
        record->rRole = remoteRole;
        record->lRole = localRole;
        record->lId = localId;
        m_remoteVideos.insert(remoteId, record);
    }
    return record;
}

bool WsDataAVQuality::removeRemoteVideo(int remoteId)
{
    WsDataRemoteVideo *record = m_remoteVideos.take(remoteId);
    if (!record)
        return false;
    delete record;
    return true;
}
