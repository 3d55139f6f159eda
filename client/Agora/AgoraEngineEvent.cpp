/*
 * Receives the RTC engine's callbacks, writes them to the client log and passes many of them on as
 * signals of the AgoraEngine given to the constructor. State changes and mute notices end in the
 * log, while the periodic statistics go through throttles that limit the log lines but not the
 * signals. A callback with a throttle holds m_mutex just long enough to test it and store its
 * record, then logs and emits with the mutex free, so a slow log write or a directly connected
 * slot does not hold up another callback. The throttle times come from one replaceable clock,
 * which the constructor already reads.
 */
#include "AgoraEngineEvent.h"

#include "AgoraEngine.h"
#include "common/ClientLog.h"

#include <QElapsedTimer>

using namespace agora::rtc;

namespace {
// In milliseconds, as clock() counts. Each kind of statistics has its own Throttle, so two kinds
// may log at the same moment without using up each other's turn.
constexpr qint64 StatsLogIntervalMs = 30000;
constexpr qint64 RemoteAudioStatsLogIntervalMs = 60000;
} // namespace

// Returns a reference to the one stored function, so assigning to the result replaces the clock
// for all handlers. A replacement belongs before the handler is constructed, because the
// constructor seeds the throttles from it; a later clock with smaller values would keep due at
// false until it had caught up.
std::function<qint64()> &AgoraEngineEvent::clock()
{
    static std::function<qint64()> now = [] {
        // Started by the first call and shared by the later ones, so the readings count up from
        // about 0.
        static const QElapsedTimer start = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return start.elapsed();
    };
    return now;
}

// Tests and takes the turn in one step: a true answer has already moved last, so the caller must
// write its record then. Callers hold m_mutex, since two threads could otherwise read the same old
// last and both log.
bool AgoraEngineEvent::Throttle::due(qint64 now, qint64 interval)
{
    // With last 0 and an interval of 30000, a call at 30000 is refused and one at 30001 passes and
    // sets last to 30001; the next can pass at 60002 at the earliest.
    if (now - last <= interval)
        return false;
    // Takes the actual time rather than last + interval, so turns missed in a quiet period are not
    // made up by several records in a row.
    last = now;
    return true;
}

// Keeps the engine pointer without owning it. The callbacks use it unchecked, so it must not be
// null and must outlive the last callback.
AgoraEngineEvent::AgoraEngineEvent(AgoraEngine *engine)
    : m_engine(engine)
{
    // One reading seeds all the throttles, so the first record of a kind is logged after more than
    // a full interval, not on the first callback. A new throttle needs an entry in this list, or
    // it would count from 0 instead of from construction.
    const qint64 now = clock()();
    for (Throttle *t :
         { &m_rtcStatsTimer, &m_networkQualityTimer, &m_localVideoStatsTimer, &m_remoteVideoStatsTimer,
           &m_remoteAudioStatsTimer, &m_remoteAudioTransportTimer, &m_remoteVideoTransportTimer })
        t->last = now;
}

AgoraEngineEvent::~AgoraEngineEvent() = default;

void AgoraEngineEvent::onWarning(int warn, const char *msg)
{
    // A null text is replaced by an empty one, because a null pointer for %s is undefined
    // behaviour.
    LOG_WARN("[AGSDK] AgoraEngine Event: onWarning warn=%d, msg=%s", warn, msg ? msg : "");
    // fromUtf8 copies the text, so a queued receiver does not depend on the engine's buffer after
    // this callback has returned.
    emit m_engine->onWarning(warn, QString::fromUtf8(msg ? msg : ""));
}

void AgoraEngineEvent::onError(int err, const char *msg)
{
    LOG_ERROR("[AGSDK] AgoraEngine Event: onError err=%d, msg=%s", err, msg ? msg : "");
    emit m_engine->onError(err, QString::fromUtf8(msg ? msg : ""));
}

void AgoraEngineEvent::onJoinChannelSuccess(const char *channel, uid_t uid, int elapsed)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onJoinChannelSuccess channel=%s, uid=%u, elapsed=%d",
             channel ? channel : "", uid, elapsed);
    emit m_engine->joinedChannelSuccess(QString::fromUtf8(channel ? channel : ""), uid, elapsed);
}

void AgoraEngineEvent::onLeaveChannel(const RtcStats &stats)
{
    {
        // The lock covers the copy alone and ends with the block, before the signal is emitted.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_leaveStats = stats;
    }
    emit m_engine->leavedChannelSuccess(stats);
    LOG_INFO(
        "[AGSDK] AgoraEngine Event: onLeaveChannel cpuAppUsage=%f, cpuTotalUsage=%f, userCount=%u, "
        "duration=%u, "
        "txBytes=%u, rxBytes=%u, txKBitRate=%hu, rxKBitRate=%hu, rxAudioKBitRate=%hu, txAudioKBitRate=%hu, "
        "rxVideoKBitRate=%hu, txVideoKBitRate=%hu",
        stats.cpuAppUsage, stats.cpuTotalUsage, stats.userCount, stats.duration, stats.txBytes, stats.rxBytes,
        stats.txKBitRate, stats.rxKBitRate, stats.rxAudioKBitRate, stats.txAudioKBitRate,
        stats.rxVideoKBitRate, stats.txVideoKBitRate);
}

void AgoraEngineEvent::onUserJoined(uid_t uid, int elapsed)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onUserJoined uid=%u, elapsed=%d", uid, elapsed);
    emit m_engine->userJoined(uid, elapsed);
}

void AgoraEngineEvent::onUserOffline(uid_t uid, USER_OFFLINE_REASON_TYPE reason)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onUserOffline uid=%u, reason=%d", uid, static_cast<int>(reason));
    emit m_engine->userOffline(uid, reason);
}

// Ends in the log; no signal carries this value.
void AgoraEngineEvent::onLastmileQuality(int quality)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onLastmileQuality quality=%d", quality);
}

void AgoraEngineEvent::onRtcStats(const RtcStats &s)
{
    bool log;
    {
        // The decision is taken under the lock and kept in a local, so that formatting and writing
        // the log happen outside it.
        std::lock_guard<std::mutex> lock(m_mutex);
        log = m_rtcStatsTimer.due(clock()(), StatsLogIntervalMs);
    }
    if (log) {
        LOG_INFO("[AGSDK] AgoraEngine Event: onRtcStats(1) cpuAppUsage=%f, cpuTotalUsage=%f, userCount=%u, "
                 "duration=%u,txBytes=%u, rxBytes=%u, txKBitRate=%hu, rxKBitRate=%hu, rxAudioKBitRate=%hu, "
                 "txAudioKBitRate=%hu",
                 s.cpuAppUsage, s.cpuTotalUsage, s.userCount, s.duration, s.txBytes, s.rxBytes, s.txKBitRate,
                 s.rxKBitRate, s.rxAudioKBitRate, s.txAudioKBitRate);
        // Asked for only when a record is due, which keeps the device query off the ordinary
        // callbacks. The call takes AgoraEngine's m_engineLock; m_mutex is already free here, so
        // the two locks are not held together.
        const int volume = m_engine->getRecordingDeviceVolume();
        LOG_INFO(
            "[AGSDK] AgoraEngine Event: onRtcStats(2) volume=%d, rxVideoKBitRate=%hu, txVideoKBitRate=%hu "
            "lastmileDelay=%hu txPacketLossRate=%hu rxPacketLossRate=%hu, gatewayRtt=%d, "
            "memoryAppUsageRatio=%f, memoryTotalUsageRatio=%f, memoryAppUsageInKbytes=%d",
            volume, s.rxVideoKBitRate, s.txVideoKBitRate, s.lastmileDelay, s.txPacketLossRate,
            s.rxPacketLossRate, s.gatewayRtt, s.memoryAppUsageRatio, s.memoryTotalUsageRatio,
            s.memoryAppUsageInKbytes);
    }
    // Emitted on every callback, whether or not this one was logged.
    emit m_engine->signalRtcStats(s.cpuAppUsage, s.cpuTotalUsage);
}

void AgoraEngineEvent::onNetworkQuality(uid_t uid, int txQuality, int rxQuality)
{
    // The engine reports the local user under uid 0. Other users are dropped before the throttle
    // is touched, so their reports cannot use up the turn of the local one.
    if (uid != 0)
        return;
    bool log;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        log = m_networkQualityTimer.due(clock()(), StatsLogIntervalMs);
    }
    if (log)
        LOG_INFO("[AGSDK] AgoraEngine Event: onNetworkQuality uid=%u, txQuality=%d, rxQuality=%d", uid,
                 txQuality, rxQuality);
    emit m_engine->networkQuality(txQuality, rxQuality);
}

void AgoraEngineEvent::onLocalVideoStats(const LocalVideoStats &s)
{
    bool log;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_localVideoStats = s;
        log = m_localVideoStatsTimer.due(clock()(), StatsLogIntervalMs);
    }
    if (log)
        LOG_INFO("[AGSDK] AgoraEngine Event: onLocalVideoStats sentBitrate=%d, sentFrameRate=%d "
                 "encoderOutputFrameRate=%d rendererOutputFrameRate=%d targetBitrate=%d targetFrameRate=%d "
                 "qualityAdaptIndication=%d encodedBitrate=%d encodedFrameWidth=%d encodedFrameHeight=%d "
                 "encodedFrameCount=%d codecType=%d",
                 s.sentBitrate, s.sentFrameRate, s.encoderOutputFrameRate, s.rendererOutputFrameRate,
                 s.targetBitrate, s.targetFrameRate, s.qualityAdaptIndication, s.encodedBitrate,
                 s.encodedFrameWidth, s.encodedFrameHeight, s.encodedFrameCount, s.codecType);
    emit m_engine->localVideoStats(s);
}

// Every remote user's last record is logged in each burst, in uid order,
// also a user who has left.
void AgoraEngineEvent::onRemoteVideoStats(const RemoteVideoStats &stats)
{
    // Stays empty unless the throttle is due, in which case the loop below runs zero times and
    // nothing is logged.
    std::map<uid_t, RemoteVideoStats> burst;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The record is stored before the test, so a burst includes the values that have just
        // arrived. A further record of the same uid overwrites the earlier one.
        m_remoteVideoStats[stats.uid] = stats;
        // Copies the whole map under the lock, so the loop can log without it while another thread
        // adds or replaces entries. With users 5 and 9 stored, a due call from 9 logs 5 first and
        // then 9.
        if (m_remoteVideoStatsTimer.due(clock()(), StatsLogIntervalMs))
            burst = m_remoteVideoStats;
    }
    for (const auto &entry : burst) {
        const RemoteVideoStats &s = entry.second;
        LOG_INFO(
            "[AGSDK] AgoraEngine Event: onRemoteVideoStats uid=%u, delay=%d, width=%d, height=%d, "
            "receivedBitrate=%d, decoderOutputFrameRate=%d, rendererOutputFrameRate=%d, packetLossRate=%d, "
            "rxStreamType=%d totalFrozenTime=%d frozenRate=%d",
            entry.first, s.delay, s.width, s.height, s.receivedBitrate, s.decoderOutputFrameRate,
            s.rendererOutputFrameRate, s.packetLossRate, s.rxStreamType, s.totalFrozenTime, s.frozenRate);
    }
    // Carries the record of this callback alone, not the burst.
    emit m_engine->remoteVideoStats(stats);
}

void AgoraEngineEvent::onRemoteAudioStats(const RemoteAudioStats &s)
{
    bool log;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_remoteAudioStats = s;
        log = m_remoteAudioStatsTimer.due(clock()(), RemoteAudioStatsLogIntervalMs);
    }
    if (log)
        LOG_INFO(
            "[AGSDK] AgoraEngine Event: onRemoteAudioStats uid=%u quality=%d networkTransportDelay=%d "
            "jitterBufferDelay=%d audioLossRate=%d numChannels=%d receivedSampleRate=%d receivedBitrate=%d "
            "totalFrozenTime=%d frozenRate=%d",
            s.uid, s.quality, s.networkTransportDelay, s.jitterBufferDelay, s.audioLossRate, s.numChannels,
            s.receivedSampleRate, s.receivedBitrate, s.totalFrozenTime, s.frozenRate);
    emit m_engine->remoteAudioStats(s);
}

void AgoraEngineEvent::onLocalAudioStateChanged(LOCAL_AUDIO_STREAM_STATE state,
                                                LOCAL_AUDIO_STREAM_ERROR error)
{
    // The level is chosen by the state: a failed local stream is a warning, any other state plain
    // information.
    TOVREL_LOG(state == LOCAL_AUDIO_STREAM_STATE_FAILED ? ClientLog::Warning : ClientLog::Info,
               "[AGSDK] AgoraEngine Event: onLocalAudioStateChanged state=%d, error=%d",
               static_cast<int>(state), static_cast<int>(error));
}

void AgoraEngineEvent::onRemoteAudioStateChanged(uid_t uid, REMOTE_AUDIO_STATE state,
                                                 REMOTE_AUDIO_STATE_REASON reason, int elapsed)
{
    // Relies on the order of the enum: states before FROZEN are logged as information, FROZEN and
    // those after it as warnings. The reason is printed under the label "error".
    TOVREL_LOG(state < REMOTE_AUDIO_STATE_FROZEN ? ClientLog::Info : ClientLog::Warning,
               "[AGSDK] AgoraEngine Event: onRemoteAudioStateChanged uid=%u state=%d, error=%d elapsed=%d",
               uid, static_cast<int>(state), static_cast<int>(reason), elapsed);
}

// Emits one signal per speaker, so a report with three speakers gives three signals in array
// order. The total volume is not passed on.
void AgoraEngineEvent::onAudioVolumeIndication(const AudioVolumeInfo *speakers, unsigned int speakerNumber,
                                               int)
{
    // The pointer is tested in the loop condition, so a null array emits nothing even when the
    // count is not 0.
    for (unsigned int i = 0; speakers && i < speakerNumber; ++i)
        emit m_engine->audioVolumeIndication(speakers[i].uid, static_cast<int>(speakers[i].volume));
}

void AgoraEngineEvent::onVideoStopped()
{
    LOG_DEBUG("[AGSDK] AgoraEngine Event: onVideoStopped");
    emit m_engine->videoStopped();
}

void AgoraEngineEvent::onFirstLocalVideoFrame(int width, int height, int elapsed)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onFirstLocalVideoFrame w=%d, h=%d, elapsed=%d", width, height,
             elapsed);
    emit m_engine->firstLocalVideoFrame(width, height, elapsed);
}

void AgoraEngineEvent::onFirstRemoteVideoDecoded(uid_t uid, int width, int height, int elapsed)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onFirstRemoteVideoDecoded uid=%u, w=%d, h=%d, elapsed=%d", uid,
             width, height, elapsed);
    emit m_engine->firstRemoteVideoDecoded(uid, width, height, elapsed);
}

// The signal has another name than the callback: receivers connect to firstRemoteVideoFrameDrawn.
void AgoraEngineEvent::onFirstRemoteVideoFrame(uid_t uid, int width, int height, int elapsed)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onFirstRemoteVideoFrame uid=%u, w=%d, h=%d, elapsed=%d", uid, width,
             height, elapsed);
    emit m_engine->firstRemoteVideoFrameDrawn(uid, width, height, elapsed);
}

// Logged without a signal, as are the two notices that follow, so the GUI does not learn of them
// through this class.
void AgoraEngineEvent::onUserMuteAudio(uid_t uid, bool muted)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onUserMuteAudio uid=%u, muted=%d", uid, muted ? 1 : 0);
}

void AgoraEngineEvent::onUserMuteVideo(uid_t uid, bool muted)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onUserMuteVideo uid=%u, muted=%d", uid, muted ? 1 : 0);
}

void AgoraEngineEvent::onUserEnableVideo(uid_t uid, bool enabled)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onUserEnableVideo uid=%u, enabled=%d", uid, enabled ? 1 : 0);
}

void AgoraEngineEvent::onLocalVideoStateChanged(LOCAL_VIDEO_STREAM_STATE state,
                                                LOCAL_VIDEO_STREAM_ERROR error)
{
    TOVREL_LOG(state == LOCAL_VIDEO_STREAM_STATE_FAILED ? ClientLog::Warning : ClientLog::Info,
               "[AGSDK] AgoraEngine Event: onLocalVideoStateChanged state=%d, error=%d",
               static_cast<int>(state), static_cast<int>(error));
}

// Chooses the level by enum order as the audio counterpart does, but leaves the reason and the
// elapsed time out of the log.
void AgoraEngineEvent::onRemoteVideoStateChanged(uid_t uid, REMOTE_VIDEO_STATE state,
                                                 REMOTE_VIDEO_STATE_REASON, int)
{
    TOVREL_LOG(state < REMOTE_VIDEO_STATE_FROZEN ? ClientLog::Info : ClientLog::Warning,
               "[AGSDK] AgoraEngine Event: onRemoteVideoStateChanged uid=%u state=%d", uid,
               static_cast<int>(state));
}

void AgoraEngineEvent::onFirstLocalAudioFrame(int elapsed)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onFirstLocalAudioFrame elapsed=%d", elapsed);
}

void AgoraEngineEvent::onFirstRemoteAudioFrame(uid_t uid, int elapsed)
{
    LOG_INFO("[AGSDK] AgoraEngine Event: onFirstRemoteAudioFrame uid=%u, elapsed=%d", uid, elapsed);
}

void AgoraEngineEvent::onRemoteAudioTransportStats(uid_t uid, unsigned short delay, unsigned short lost,
                                                   unsigned short rxKBitRate)
{
    bool log;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One throttle serves all remote users: the logged line belongs to whichever uid reports
        // first once the interval has passed. The signal below still goes out for every user.
        log = m_remoteAudioTransportTimer.due(clock()(), StatsLogIntervalMs);
    }
    if (log)
        LOG_INFO(
            "[AGSDK] AgoraEngine Event: onRemoteAudioTransportStats uid=%u, delay=%d, lost=%d, rxKBitRate=%d",
            uid, delay, lost, rxKBitRate);
    emit m_engine->remoteAudioTransportStats(uid, delay, lost, rxKBitRate);
}

void AgoraEngineEvent::onRemoteVideoTransportStats(uid_t uid, unsigned short delay, unsigned short lost,
                                                   unsigned short rxKBitRate)
{
    bool log;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Separate from the audio throttle, so an audio record does not delay the video one.
        log = m_remoteVideoTransportTimer.due(clock()(), StatsLogIntervalMs);
    }
    if (log)
        LOG_INFO(
            "[AGSDK] AgoraEngine Event: onRemoteVideoTransportStats uid=%u, delay=%d, lost=%d, rxKBitRate=%d",
            uid, delay, lost, rxKBitRate);
    emit m_engine->remoteVideoTransportStats(uid, delay, lost, rxKBitRate);
}

void AgoraEngineEvent::onConnectionStateChanged(CONNECTION_STATE_TYPE state,
                                                CONNECTION_CHANGED_REASON_TYPE reason)
{
    // Only the failed state is logged as an error; a lost or renewed connection in any other state
    // appears as information, with the reason beside it.
    TOVREL_LOG(state == CONNECTION_STATE_FAILED ? ClientLog::Error : ClientLog::Info,
               "[AGSDK] AgoraEngine Event: onConnectionStateChanged state=%d, reason=%d",
               static_cast<int>(state), static_cast<int>(reason));
}
