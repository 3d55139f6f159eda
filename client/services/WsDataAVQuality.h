#pragma once

#include <QMap>
#include <QObject>

class WsDataLocalVideo;
class WsDataRemoteVideo;

// The video records of one class: the local record, made on the first local
// statistics, and one record per remote user, made on that user's first
// statistics. Owns them. Used on the GUI thread by the class window.
class WsDataAVQuality : public QObject
{
public:
    explicit WsDataAVQuality(QObject *parent = nullptr);

    // Null until localVideo(id) first made it.
    WsDataLocalVideo *localVideo() const { return m_localVideo; }
    // The local record, made for the local RTC user `localId` on first use.
    WsDataLocalVideo *localVideo(int localId);

    // The remote user's record, or null.
    WsDataRemoteVideo *remoteVideo(int remoteId) const;
    // The remote user's record; on first use it is made with the ids and
    // roles of both sides.
    WsDataRemoteVideo *remoteVideo(int remoteId, int remoteRole, int localRole, int localId);
    // By remote user id.
    const QMap<int, WsDataRemoteVideo *> &remoteVideos() const { return m_remoteVideos; }
    // Drops the remote user's record (it left the channel); false when none.
    bool removeRemoteVideo(int remoteId);

private:
    WsDataLocalVideo *m_localVideo = nullptr;
    QMap<int, WsDataRemoteVideo *> m_remoteVideos;
};
