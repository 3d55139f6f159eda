#pragma once

#include <rtc/RtcEngine.h>

#include <QtGlobal>

#include <functional>
#include <map>
#include <mutex>

class AgoraEngine;

// The event handler AgoraEngine hands to the RTC engine. Each callback runs
// on the engine's event thread: it logs under "[AGSDK]" (the periodic
// statistics at most once per 30 s, remote audio statistics once per 60 s)
// and emits the matching AgoraEngine signal, so receivers on the GUI thread
// get it queued with copies of the values (statistics records by value, the
// engine's message texts as QString).
class AgoraEngineEvent : public agora::rtc::IRtcEngineEventHandler
{
public:
    explicit AgoraEngineEvent(AgoraEngine *engine);
    ~AgoraEngineEvent() override;

    // Milliseconds of a monotonic clock the throttles read; tests set their own.
    static std::function<qint64()> &clock();

    void onWarning(int warn, const char *msg) override;
    void onError(int err, const char *msg) override;
    void onJoinChannelSuccess(const char *channel, agora::rtc::uid_t uid, int elapsed) override;
    void onLeaveChannel(const agora::rtc::RtcStats &stats) override;
    void onUserJoined(agora::rtc::uid_t uid, int elapsed) override;
    void onUserOffline(agora::rtc::uid_t uid, agora::rtc::USER_OFFLINE_REASON_TYPE reason) override;
    void onLastmileQuality(int quality) override;
    void onRtcStats(const agora::rtc::RtcStats &stats) override;
    void onNetworkQuality(agora::rtc::uid_t uid, int txQuality, int rxQuality) override;
    void onLocalVideoStats(const agora::rtc::LocalVideoStats &stats) override;
    void onRemoteVideoStats(const agora::rtc::RemoteVideoStats &stats) override;
    void onRemoteAudioStats(const agora::rtc::RemoteAudioStats &stats) override;
    void onLocalAudioStateChanged(agora::rtc::LOCAL_AUDIO_STREAM_STATE state,
                                  agora::rtc::LOCAL_AUDIO_STREAM_ERROR error) override;
    void onRemoteAudioStateChanged(agora::rtc::uid_t uid, agora::rtc::REMOTE_AUDIO_STATE state,
                                   agora::rtc::REMOTE_AUDIO_STATE_REASON reason, int elapsed) override;
    void onAudioVolumeIndication(const agora::rtc::AudioVolumeInfo *speakers, unsigned int speakerNumber,
                                 int totalVolume) override;
    void onVideoStopped() override;
    void onFirstLocalVideoFrame(int width, int height, int elapsed) override;
    void onFirstRemoteVideoDecoded(agora::rtc::uid_t uid, int width, int height, int elapsed) override;
    void onFirstRemoteVideoFrame(agora::rtc::uid_t uid, int width, int height, int elapsed) override;
    void onUserMuteAudio(agora::rtc::uid_t uid, bool muted) override;
    void onUserMuteVideo(agora::rtc::uid_t uid, bool muted) override;
    void onUserEnableVideo(agora::rtc::uid_t uid, bool enabled) override;
    void onLocalVideoStateChanged(agora::rtc::LOCAL_VIDEO_STREAM_STATE state,
                                  agora::rtc::LOCAL_VIDEO_STREAM_ERROR error) override;
    void onRemoteVideoStateChanged(agora::rtc::uid_t uid, agora::rtc::REMOTE_VIDEO_STATE state,
                                   agora::rtc::REMOTE_VIDEO_STATE_REASON reason, int elapsed) override;
    void onFirstLocalAudioFrame(int elapsed) override;
    void onFirstRemoteAudioFrame(agora::rtc::uid_t uid, int elapsed) override;
    void onRemoteAudioTransportStats(agora::rtc::uid_t uid, unsigned short delay, unsigned short lost,
                                     unsigned short rxKBitRate) override;
    void onRemoteVideoTransportStats(agora::rtc::uid_t uid, unsigned short delay, unsigned short lost,
                                     unsigned short rxKBitRate) override;
    void onConnectionStateChanged(agora::rtc::CONNECTION_STATE_TYPE state,
                                  agora::rtc::CONNECTION_CHANGED_REASON_TYPE reason) override;

private:
    // A log throttle: due when more than its interval has passed since the
    // last record it let through (or since construction).
    struct Throttle
    {
        qint64 last = 0;
        bool due(qint64 now, qint64 interval);
    };

    Throttle m_rtcStatsTimer;
    Throttle m_networkQualityTimer;
    Throttle m_localVideoStatsTimer;
    Throttle m_remoteVideoStatsTimer;
    Throttle m_remoteAudioStatsTimer;
    Throttle m_remoteAudioTransportTimer;
    Throttle m_remoteVideoTransportTimer;
    AgoraEngine *m_engine;

    // Guards the throttles and the kept records: the engine may call from
    // more than one thread.
    std::mutex m_mutex;
    agora::rtc::RtcStats m_leaveStats;
    agora::rtc::LocalVideoStats m_localVideoStats;
    agora::rtc::RemoteAudioStats m_remoteAudioStats;
    std::map<agora::rtc::uid_t, agora::rtc::RemoteVideoStats> m_remoteVideoStats;
};
