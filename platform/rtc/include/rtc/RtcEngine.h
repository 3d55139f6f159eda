#pragma once

// The RTC engine interface the media engine is written against: the engine,
// its four sub-interfaces (audio devices, video devices, parameters, media
// engine), the event handler with its statistics records and the two frame
// observers. libtovrelrtc.so implements it with the channel simulated in the
// process and the devices and media real (PulseAudio, GStreamer); it exports
// only the factory, createAgoraRtcEngine.
//
// Threads: every event handler callback runs on the engine's event thread,
// audio frames on its audio thread, captured and remote video frames on its
// video thread; none on the caller's thread. Calls may come from any thread.

#include <QMetaType>
#include <QtGui/qwindowdefs.h>

#include <cstddef>

namespace agora {
namespace rtc {

typedef unsigned int uid_t;
// A native window handle; a null view unbinds.
typedef WId view_t;

enum INTERFACE_ID_TYPE {
    AGORA_IID_AUDIO_DEVICE_MANAGER = 1,
    AGORA_IID_VIDEO_DEVICE_MANAGER = 2,
    AGORA_IID_RTC_ENGINE_PARAMETER = 3,
    AGORA_IID_MEDIA_ENGINE = 4,
    // The stand-in's own test controls (ISimControl).
    AGORA_IID_SIM_CONTROL = 0x7e57,
};

enum ERROR_CODE_TYPE {
    ERR_OK = 0,
    ERR_FAILED = 1,
    ERR_INVALID_ARGUMENT = 2,
    ERR_NOT_READY = 3,
    ERR_NOT_SUPPORTED = 4,
    ERR_REFUSED = 5,
    ERR_NOT_INITIALIZED = 7,
    ERR_INVALID_APP_ID = 101,
};

enum CHANNEL_PROFILE_TYPE {
    CHANNEL_PROFILE_COMMUNICATION = 0,
    CHANNEL_PROFILE_LIVE_BROADCASTING = 1,
    CHANNEL_PROFILE_GAME = 2,
};

enum CLIENT_ROLE_TYPE {
    CLIENT_ROLE_BROADCASTER = 1,
    CLIENT_ROLE_AUDIENCE = 2,
};

enum REMOTE_VIDEO_STREAM_TYPE {
    REMOTE_VIDEO_STREAM_HIGH = 0,
    REMOTE_VIDEO_STREAM_LOW = 1,
};

enum VIDEO_PROFILE_TYPE {
    VIDEO_PROFILE_LANDSCAPE_120P = 0,
    VIDEO_PROFILE_LANDSCAPE_180P = 10,
    VIDEO_PROFILE_LANDSCAPE_240P = 20,
    VIDEO_PROFILE_LANDSCAPE_360P = 30,
    VIDEO_PROFILE_LANDSCAPE_480P = 40,
    VIDEO_PROFILE_LANDSCAPE_720P = 50,
    VIDEO_PROFILE_DEFAULT = VIDEO_PROFILE_LANDSCAPE_360P,
};

enum AUDIO_PROFILE_TYPE {
    AUDIO_PROFILE_DEFAULT = 0,
    AUDIO_PROFILE_SPEECH_STANDARD = 1,
    AUDIO_PROFILE_MUSIC_STANDARD = 2,
    AUDIO_PROFILE_MUSIC_STANDARD_STEREO = 3,
    AUDIO_PROFILE_MUSIC_HIGH_QUALITY = 4,
    AUDIO_PROFILE_MUSIC_HIGH_QUALITY_STEREO = 5,
};

enum AUDIO_SCENARIO_TYPE {
    AUDIO_SCENARIO_DEFAULT = 0,
    AUDIO_SCENARIO_CHATROOM_ENTERTAINMENT = 1,
    AUDIO_SCENARIO_EDUCATION = 2,
    AUDIO_SCENARIO_GAME_STREAMING = 3,
    AUDIO_SCENARIO_SHOWROOM = 4,
    AUDIO_SCENARIO_CHATROOM_GAMING = 5,
};

enum RENDER_MODE_TYPE {
    RENDER_MODE_HIDDEN = 1,
    RENDER_MODE_FIT = 2,
};

enum USER_OFFLINE_REASON_TYPE {
    USER_OFFLINE_QUIT = 0,
    USER_OFFLINE_DROPPED = 1,
    USER_OFFLINE_BECOME_AUDIENCE = 2,
};

enum CONNECTION_STATE_TYPE {
    CONNECTION_STATE_DISCONNECTED = 1,
    CONNECTION_STATE_CONNECTING = 2,
    CONNECTION_STATE_CONNECTED = 3,
    CONNECTION_STATE_RECONNECTING = 4,
    CONNECTION_STATE_FAILED = 5,
};

enum CONNECTION_CHANGED_REASON_TYPE {
    CONNECTION_CHANGED_CONNECTING = 0,
    CONNECTION_CHANGED_JOIN_SUCCESS = 1,
    CONNECTION_CHANGED_INTERRUPTED = 2,
    CONNECTION_CHANGED_JOIN_FAILED = 5,
    CONNECTION_CHANGED_LEAVE_CHANNEL = 6,
};

enum LOCAL_AUDIO_STREAM_STATE {
    LOCAL_AUDIO_STREAM_STATE_STOPPED = 0,
    LOCAL_AUDIO_STREAM_STATE_RECORDING = 1,
    LOCAL_AUDIO_STREAM_STATE_ENCODING = 2,
    LOCAL_AUDIO_STREAM_STATE_FAILED = 3,
};

enum LOCAL_AUDIO_STREAM_ERROR {
    LOCAL_AUDIO_STREAM_ERROR_OK = 0,
    LOCAL_AUDIO_STREAM_ERROR_FAILURE = 1,
    LOCAL_AUDIO_STREAM_ERROR_DEVICE_NO_PERMISSION = 2,
    LOCAL_AUDIO_STREAM_ERROR_DEVICE_BUSY = 3,
    LOCAL_AUDIO_STREAM_ERROR_RECORD_FAILURE = 4,
    LOCAL_AUDIO_STREAM_ERROR_ENCODE_FAILURE = 5,
};

enum LOCAL_VIDEO_STREAM_STATE {
    LOCAL_VIDEO_STREAM_STATE_STOPPED = 0,
    LOCAL_VIDEO_STREAM_STATE_CAPTURING = 1,
    LOCAL_VIDEO_STREAM_STATE_ENCODING = 2,
    LOCAL_VIDEO_STREAM_STATE_FAILED = 3,
};

enum LOCAL_VIDEO_STREAM_ERROR {
    LOCAL_VIDEO_STREAM_ERROR_OK = 0,
    LOCAL_VIDEO_STREAM_ERROR_FAILURE = 1,
    LOCAL_VIDEO_STREAM_ERROR_DEVICE_NO_PERMISSION = 2,
    LOCAL_VIDEO_STREAM_ERROR_DEVICE_BUSY = 3,
    LOCAL_VIDEO_STREAM_ERROR_CAPTURE_FAILURE = 4,
    LOCAL_VIDEO_STREAM_ERROR_ENCODE_FAILURE = 5,
};

enum REMOTE_AUDIO_STATE {
    REMOTE_AUDIO_STATE_STOPPED = 0,
    REMOTE_AUDIO_STATE_STARTING = 1,
    REMOTE_AUDIO_STATE_DECODING = 2,
    REMOTE_AUDIO_STATE_FROZEN = 3,
    REMOTE_AUDIO_STATE_FAILED = 4,
};

enum REMOTE_AUDIO_STATE_REASON {
    REMOTE_AUDIO_REASON_INTERNAL = 0,
    REMOTE_AUDIO_REASON_NETWORK_CONGESTION = 1,
    REMOTE_AUDIO_REASON_NETWORK_RECOVERY = 2,
    REMOTE_AUDIO_REASON_LOCAL_MUTED = 3,
    REMOTE_AUDIO_REASON_LOCAL_UNMUTED = 4,
    REMOTE_AUDIO_REASON_REMOTE_MUTED = 5,
    REMOTE_AUDIO_REASON_REMOTE_UNMUTED = 6,
    REMOTE_AUDIO_REASON_REMOTE_OFFLINE = 7,
};

enum REMOTE_VIDEO_STATE {
    REMOTE_VIDEO_STATE_STOPPED = 0,
    REMOTE_VIDEO_STATE_STARTING = 1,
    REMOTE_VIDEO_STATE_DECODING = 2,
    REMOTE_VIDEO_STATE_FROZEN = 3,
    REMOTE_VIDEO_STATE_FAILED = 4,
};

enum REMOTE_VIDEO_STATE_REASON {
    REMOTE_VIDEO_STATE_REASON_INTERNAL = 0,
    REMOTE_VIDEO_STATE_REASON_NETWORK_CONGESTION = 1,
    REMOTE_VIDEO_STATE_REASON_NETWORK_RECOVERY = 2,
    REMOTE_VIDEO_STATE_REASON_LOCAL_MUTED = 3,
    REMOTE_VIDEO_STATE_REASON_LOCAL_UNMUTED = 4,
    REMOTE_VIDEO_STATE_REASON_REMOTE_MUTED = 5,
    REMOTE_VIDEO_STATE_REASON_REMOTE_UNMUTED = 6,
    REMOTE_VIDEO_STATE_REASON_REMOTE_OFFLINE = 7,
};

enum VIDEO_CODEC_TYPE {
    VIDEO_CODEC_VP8 = 1,
    VIDEO_CODEC_H264 = 2,
};

struct VideoDimensions
{
    int width = 640;
    int height = 480;
};

struct VideoEncoderConfiguration
{
    VideoDimensions dimensions;
    int frameRate = 15;
    int minFrameRate = -1;
    int bitrate = 0;
    int minBitrate = -1;
    int orientationMode = 0;
    int degradationPreference = 0;
    int mirrorMode = 0;
};

// A native window with a render mode, for one uid (0: the local camera).
struct VideoCanvas
{
    view_t view = 0;
    int renderMode = RENDER_MODE_HIDDEN;
    char channelId[65] = {};
    uid_t uid = 0;
    void *priv = nullptr;
};

struct RtcStats
{
    unsigned int duration = 0;
    unsigned int txBytes = 0;
    unsigned int rxBytes = 0;
    unsigned int txAudioBytes = 0;
    unsigned int txVideoBytes = 0;
    unsigned int rxAudioBytes = 0;
    unsigned int rxVideoBytes = 0;
    unsigned short txKBitRate = 0;
    unsigned short rxKBitRate = 0;
    unsigned short rxAudioKBitRate = 0;
    unsigned short txAudioKBitRate = 0;
    unsigned short rxVideoKBitRate = 0;
    unsigned short txVideoKBitRate = 0;
    unsigned short lastmileDelay = 0;
    unsigned short txPacketLossRate = 0;
    unsigned short rxPacketLossRate = 0;
    unsigned int userCount = 0;
    double cpuAppUsage = 0;
    double cpuTotalUsage = 0;
    int gatewayRtt = 0;
    double memoryAppUsageRatio = 0;
    double memoryTotalUsageRatio = 0;
    int memoryAppUsageInKbytes = 0;
};

struct LocalVideoStats
{
    int sentBitrate = 0;
    int sentFrameRate = 0;
    int encoderOutputFrameRate = 0;
    int rendererOutputFrameRate = 0;
    int targetBitrate = 0;
    int targetFrameRate = 0;
    int qualityAdaptIndication = 0;
    int encodedBitrate = 0;
    int encodedFrameWidth = 0;
    int encodedFrameHeight = 0;
    int encodedFrameCount = 0;
    int codecType = VIDEO_CODEC_H264;
};

struct RemoteVideoStats
{
    uid_t uid = 0;
    int delay = 0;
    int width = 0;
    int height = 0;
    int receivedBitrate = 0;
    int decoderOutputFrameRate = 0;
    int rendererOutputFrameRate = 0;
    int packetLossRate = 0;
    int rxStreamType = REMOTE_VIDEO_STREAM_HIGH;
    int totalFrozenTime = 0;
    int frozenRate = 0;
};

struct RemoteAudioStats
{
    uid_t uid = 0;
    int quality = 0;
    int networkTransportDelay = 0;
    int jitterBufferDelay = 0;
    int audioLossRate = 0;
    int numChannels = 0;
    int receivedSampleRate = 0;
    int receivedBitrate = 0;
    int totalFrozenTime = 0;
    int frozenRate = 0;
};

// One speaker of a volume indication; uid 0 is the local user. Volume 0-255.
struct AudioVolumeInfo
{
    uid_t uid = 0;
    unsigned int volume = 0;
};

// The SDK's callbacks, each with an empty default. Called on the engine's
// event thread; a text argument is valid only while the callback runs.
class IRtcEngineEventHandler
{
public:
    virtual ~IRtcEngineEventHandler() { }

    virtual void onWarning(int warn, const char *msg) { (void)warn, (void)msg; }
    virtual void onError(int err, const char *msg) { (void)err, (void)msg; }
    virtual void onJoinChannelSuccess(const char *channel, uid_t uid, int elapsed)
    {
        (void)channel, (void)uid, (void)elapsed;
    }
    virtual void onRejoinChannelSuccess(const char *channel, uid_t uid, int elapsed)
    {
        (void)channel, (void)uid, (void)elapsed;
    }
    virtual void onLeaveChannel(const RtcStats &stats) { (void)stats; }
    virtual void onClientRoleChanged(CLIENT_ROLE_TYPE oldRole, CLIENT_ROLE_TYPE newRole)
    {
        (void)oldRole, (void)newRole;
    }
    virtual void onUserJoined(uid_t uid, int elapsed) { (void)uid, (void)elapsed; }
    virtual void onUserOffline(uid_t uid, USER_OFFLINE_REASON_TYPE reason) { (void)uid, (void)reason; }
    virtual void onLastmileQuality(int quality) { (void)quality; }
    virtual void onConnectionLost() { }
    virtual void onRtcStats(const RtcStats &stats) { (void)stats; }
    virtual void onNetworkQuality(uid_t uid, int txQuality, int rxQuality)
    {
        (void)uid, (void)txQuality, (void)rxQuality;
    }
    virtual void onLocalVideoStats(const LocalVideoStats &stats) { (void)stats; }
    virtual void onRemoteVideoStats(const RemoteVideoStats &stats) { (void)stats; }
    virtual void onRemoteAudioStats(const RemoteAudioStats &stats) { (void)stats; }
    virtual void onLocalAudioStateChanged(LOCAL_AUDIO_STREAM_STATE state, LOCAL_AUDIO_STREAM_ERROR error)
    {
        (void)state, (void)error;
    }
    virtual void onRemoteAudioStateChanged(uid_t uid, REMOTE_AUDIO_STATE state,
                                           REMOTE_AUDIO_STATE_REASON reason, int elapsed)
    {
        (void)uid, (void)state, (void)reason, (void)elapsed;
    }
    virtual void onAudioVolumeIndication(const AudioVolumeInfo *speakers, unsigned int speakerNumber,
                                         int totalVolume)
    {
        (void)speakers, (void)speakerNumber, (void)totalVolume;
    }
    virtual void onVideoStopped() { }
    virtual void onFirstLocalVideoFrame(int width, int height, int elapsed)
    {
        (void)width, (void)height, (void)elapsed;
    }
    virtual void onFirstRemoteVideoDecoded(uid_t uid, int width, int height, int elapsed)
    {
        (void)uid, (void)width, (void)height, (void)elapsed;
    }
    virtual void onFirstRemoteVideoFrame(uid_t uid, int width, int height, int elapsed)
    {
        (void)uid, (void)width, (void)height, (void)elapsed;
    }
    virtual void onUserMuteAudio(uid_t uid, bool muted) { (void)uid, (void)muted; }
    virtual void onUserMuteVideo(uid_t uid, bool muted) { (void)uid, (void)muted; }
    virtual void onUserEnableVideo(uid_t uid, bool enabled) { (void)uid, (void)enabled; }
    virtual void onLocalVideoStateChanged(LOCAL_VIDEO_STREAM_STATE state, LOCAL_VIDEO_STREAM_ERROR error)
    {
        (void)state, (void)error;
    }
    virtual void onRemoteVideoStateChanged(uid_t uid, REMOTE_VIDEO_STATE state,
                                           REMOTE_VIDEO_STATE_REASON reason, int elapsed)
    {
        (void)uid, (void)state, (void)reason, (void)elapsed;
    }
    virtual void onFirstLocalAudioFrame(int elapsed) { (void)elapsed; }
    virtual void onFirstRemoteAudioFrame(uid_t uid, int elapsed) { (void)uid, (void)elapsed; }
    virtual void onRemoteAudioTransportStats(uid_t uid, unsigned short delay, unsigned short lost,
                                             unsigned short rxKBitRate)
    {
        (void)uid, (void)delay, (void)lost, (void)rxKBitRate;
    }
    virtual void onRemoteVideoTransportStats(uid_t uid, unsigned short delay, unsigned short lost,
                                             unsigned short rxKBitRate)
    {
        (void)uid, (void)delay, (void)lost, (void)rxKBitRate;
    }
    virtual void onConnectionStateChanged(CONNECTION_STATE_TYPE state, CONNECTION_CHANGED_REASON_TYPE reason)
    {
        (void)state, (void)reason;
    }
};

struct RtcEngineContext
{
    IRtcEngineEventHandler *eventHandler = nullptr;
    const char *appId = nullptr;
    void *context = nullptr;
};

// Names and ids are 8-bit (UTF-8) texts in buffers of this size.
constexpr int MAX_DEVICE_ID_LENGTH = 512;

class IDeviceCollection
{
public:
    virtual int getCount() = 0;
    virtual int getDevice(int index, char deviceName[MAX_DEVICE_ID_LENGTH],
                          char deviceId[MAX_DEVICE_ID_LENGTH])
        = 0;
    virtual int setDevice(const char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
    virtual void release() = 0;

protected:
    virtual ~IDeviceCollection() { }
};

// Volumes are 0-255.
class IAudioDeviceManager
{
public:
    virtual IDeviceCollection *enumeratePlaybackDevices() = 0;
    virtual IDeviceCollection *enumerateRecordingDevices() = 0;
    virtual int setPlaybackDevice(const char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
    virtual int getPlaybackDevice(char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
    virtual int setPlaybackDeviceVolume(int volume) = 0;
    virtual int getPlaybackDeviceVolume(int *volume) = 0;
    virtual int setRecordingDevice(const char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
    virtual int getRecordingDevice(char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
    virtual int setRecordingDeviceVolume(int volume) = 0;
    virtual int getRecordingDeviceVolume(int *volume) = 0;
    virtual int startPlaybackDeviceTest(const char *testAudioFilePath) = 0;
    virtual int stopPlaybackDeviceTest() = 0;
    virtual int startRecordingDeviceTest(int indicationInterval) = 0;
    virtual int stopRecordingDeviceTest() = 0;
    virtual void release() = 0;

protected:
    virtual ~IAudioDeviceManager() { }
};

class IVideoDeviceManager
{
public:
    virtual IDeviceCollection *enumerateVideoDevices() = 0;
    virtual int startDeviceTest(view_t hwnd) = 0;
    virtual int stopDeviceTest() = 0;
    virtual int setDevice(const char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
    virtual int getDevice(char deviceId[MAX_DEVICE_ID_LENGTH]) = 0;
    virtual void release() = 0;

protected:
    virtual ~IVideoDeviceManager() { }
};

// Parameters by key; setParameters takes a JSON object of several keys,
// setObject one key with a JSON value.
class IRtcEngineParameter
{
public:
    virtual int setBool(const char *key, bool value) = 0;
    virtual int setInt(const char *key, int value) = 0;
    virtual int setUInt(const char *key, unsigned int value) = 0;
    virtual int setNumber(const char *key, double value) = 0;
    virtual int setString(const char *key, const char *value) = 0;
    virtual int setObject(const char *key, const char *value) = 0;
    virtual int setParameters(const char *parameters) = 0;
    // The engine's form of a file path, into a buffer of `length` bytes.
    virtual int convertPath(const char *filePath, char *out, int length) = 0;
    virtual void release() = 0;

protected:
    virtual ~IRtcEngineParameter() { }
};

class IRtcEngine;

} // namespace rtc

namespace media {

class IAudioFrameObserver
{
public:
    enum AUDIO_FRAME_TYPE { FRAME_TYPE_PCM16 = 0 };
    struct AudioFrame
    {
        AUDIO_FRAME_TYPE type = FRAME_TYPE_PCM16;
        int samples = 0; // per channel
        int bytesPerSample = 2; // 16-bit
        int channels = 1;
        int samplesPerSec = 16000;
        void *buffer = nullptr; // interleaved samples
        long long renderTimeMs = 0;
        int avsync_type = 0;
    };
    // The microphone's frame; changed in place in read-and-write mode.
    virtual bool onRecordAudioFrame(AudioFrame &audioFrame) = 0;
    virtual bool onPlaybackAudioFrame(AudioFrame &audioFrame) = 0;
    virtual bool onMixedAudioFrame(AudioFrame &audioFrame) = 0;
    virtual bool onPlaybackAudioFrameBeforeMixing(unsigned int uid, AudioFrame &audioFrame) = 0;
    virtual ~IAudioFrameObserver() { }
};

class IVideoFrameObserver
{
public:
    enum VIDEO_FRAME_TYPE { FRAME_TYPE_YUV420 = 0 };
    // An I420 frame: three planes, each with its own stride (bytes per row).
    struct VideoFrame
    {
        VIDEO_FRAME_TYPE type = FRAME_TYPE_YUV420;
        int width = 0;
        int height = 0;
        int yStride = 0;
        int uStride = 0;
        int vStride = 0;
        void *yBuffer = nullptr;
        void *uBuffer = nullptr;
        void *vBuffer = nullptr;
        int rotation = 0;
        long long renderTimeMs = 0;
        int avsync_type = 0;
    };
    // The camera's frame before it is encoded and shown; changed in place.
    virtual bool onCaptureVideoFrame(VideoFrame &videoFrame) = 0;
    virtual bool onRenderVideoFrame(unsigned int uid, VideoFrame &videoFrame) = 0;
    virtual ~IVideoFrameObserver() { }
};

class IMediaEngine
{
public:
    // nullptr unregisters; returns once no callback of the previous observer
    // is running.
    virtual int registerAudioFrameObserver(IAudioFrameObserver *observer) = 0;
    virtual int registerVideoFrameObserver(IVideoFrameObserver *observer) = 0;
    virtual void release() = 0;

protected:
    virtual ~IMediaEngine() { }
};

} // namespace media

namespace rtc {

class IRtcEngine
{
public:
    virtual int initialize(const RtcEngineContext &context) = 0;
    // Returns once no event handler callback runs (none follows); with sync
    // false the engine's threads end in the background.
    virtual void release(bool sync = false) = 0;
    virtual int setChannelProfile(CHANNEL_PROFILE_TYPE profile) = 0;
    virtual int setClientRole(CLIENT_ROLE_TYPE role) = 0;
    virtual int setAudioProfile(AUDIO_PROFILE_TYPE profile, AUDIO_SCENARIO_TYPE scenario) = 0;
    virtual int enableVideo() = 0;
    virtual int disableVideo() = 0;
    virtual int enableAudio() = 0;
    virtual int disableAudio() = 0;
    virtual int setVideoEncoderConfiguration(const VideoEncoderConfiguration &config) = 0;
    virtual int setVideoProfile(VIDEO_PROFILE_TYPE profile, bool swapWidthAndHeight) = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    virtual int joinChannel(const char *token, const char *channelId, const char *info, uid_t uid) = 0;
    virtual int leaveChannel() = 0;
    virtual int setupLocalVideo(const VideoCanvas &canvas) = 0;
    virtual int setupRemoteVideo(const VideoCanvas &canvas) = 0;
    virtual int startEchoTest() = 0;
    virtual int stopEchoTest() = 0;
    // *inter is null when the interface is unavailable; release it after use.
    virtual int queryInterface(INTERFACE_ID_TYPE iid, void **inter) = 0;

protected:
    virtual ~IRtcEngine() { }
};

// The stand-in's test controls (AGORA_IID_SIM_CONTROL). Process-wide: they
// also govern engines the factory creates later.
class ISimControl
{
public:
    // Every later call of the named method ("joinChannel",
    // "IAudioDeviceManager::setRecordingDevice", ...) answers `result`
    // without doing anything; clearResults forgets them.
    virtual void setResult(const char *method, int result) = 0;
    virtual void clearResults() = 0;
    // The factory answers null from now on while set.
    virtual void setNullFactory(bool null) = 0;
    // queryInterface(iid) answers null while set.
    virtual void setNullInterface(INTERFACE_ID_TYPE iid, bool null) = 0;
    // getDevice(index) of the collection kind (0 recording, 1 playback,
    // 2 video) fails; -1 clears.
    virtual void setFailingDevice(int kind, int index) = 0;
    // Raises the callback named like the handler's method with its
    // arguments as a JSON array, now, on the event thread of this control's
    // engine (of the engine initialised last when this one has no handler);
    // returns once the callback has returned. 0 when the name and arguments
    // are known.
    virtual int raise(const char *callback, const char *jsonArguments) = 0;
    // The journal of accepted calls, one entry each: the method name, then
    // its arguments separated by single spaces (texts as they came).
    virtual int journalCount() = 0;
    virtual int journalEntry(int index, char *out, int length) = 0;
    virtual void clearJournal() = 0;
    virtual void release() = 0;

protected:
    virtual ~ISimControl() { }
};

} // namespace rtc
} // namespace agora

// The factory, the library's one export.
extern "C" __attribute__((visibility("default"))) agora::rtc::IRtcEngine *createAgoraRtcEngine();

Q_DECLARE_METATYPE(agora::rtc::CHANNEL_PROFILE_TYPE)
Q_DECLARE_METATYPE(agora::rtc::CLIENT_ROLE_TYPE)
Q_DECLARE_METATYPE(agora::rtc::REMOTE_VIDEO_STREAM_TYPE)
Q_DECLARE_METATYPE(agora::rtc::VIDEO_PROFILE_TYPE)
Q_DECLARE_METATYPE(agora::rtc::AUDIO_PROFILE_TYPE)
Q_DECLARE_METATYPE(agora::rtc::AUDIO_SCENARIO_TYPE)
Q_DECLARE_METATYPE(agora::rtc::VideoEncoderConfiguration)
Q_DECLARE_METATYPE(agora::rtc::RtcStats)
Q_DECLARE_METATYPE(agora::rtc::LocalVideoStats)
Q_DECLARE_METATYPE(agora::rtc::RemoteVideoStats)
Q_DECLARE_METATYPE(agora::rtc::RemoteAudioStats)

namespace agora {
namespace rtc {
// Registers the metatypes above under the names the meta-object uses.
inline void registerRtcMetaTypes()
{
    qRegisterMetaType<CHANNEL_PROFILE_TYPE>("agora::rtc::CHANNEL_PROFILE_TYPE");
    qRegisterMetaType<CLIENT_ROLE_TYPE>("agora::rtc::CLIENT_ROLE_TYPE");
    qRegisterMetaType<REMOTE_VIDEO_STREAM_TYPE>("agora::rtc::REMOTE_VIDEO_STREAM_TYPE");
    qRegisterMetaType<VIDEO_PROFILE_TYPE>("agora::rtc::VIDEO_PROFILE_TYPE");
    qRegisterMetaType<AUDIO_PROFILE_TYPE>("agora::rtc::AUDIO_PROFILE_TYPE");
    qRegisterMetaType<AUDIO_SCENARIO_TYPE>("agora::rtc::AUDIO_SCENARIO_TYPE");
    qRegisterMetaType<VideoEncoderConfiguration>("agora::rtc::VideoEncoderConfiguration");
    qRegisterMetaType<RtcStats>("agora::rtc::RtcStats");
    qRegisterMetaType<LocalVideoStats>("agora::rtc::LocalVideoStats");
    qRegisterMetaType<RemoteVideoStats>("agora::rtc::RemoteVideoStats");
    qRegisterMetaType<RemoteAudioStats>("agora::rtc::RemoteAudioStats");
}
} // namespace rtc
} // namespace agora
