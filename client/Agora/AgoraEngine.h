#pragma once

#include "AgoraProcessors.h"

#include <rtc/RtcEngine.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class AgoraEngineEvent;

// The client's one wrapper of the RTC engine: created on the first
// GetInstance, configured by its constructor, published to QML as "Agora".
// Joins and leaves channels, lists, chooses and tests devices, binds video
// to native windows and switches the frame processors.
//
// Threads: lives on the GUI thread and is called there. The engine's event
// thread emits its signals (through AgoraEngineEvent), so receivers on the
// GUI thread get them queued, and calls getRecordingDeviceVolume; the
// engine pointer is guarded by m_engineLock for that call and for release.
class AgoraEngine : public QObject
{
    Q_OBJECT
public:
    // The vendor number comes from the server; other numbers are kept as given.
    enum AudioFrameObserverType : int { Twirling = 1, Elevoc = 2 };
    Q_ENUM(AudioFrameObserverType)

    explicit AgoraEngine(QObject *parent = nullptr);
    ~AgoraEngine() override;

    static AgoraEngine *GetInstance();

    virtual bool isBundleFileExist(BundleInfo info);
    virtual bool registerBundle(BundleInfo info);
    virtual void enableBundle(int id);
    virtual void disableBundle(int id);
    virtual void disableAllBundles();
    void logCurrentRegisteredBundle();

    // Tears the engine down at exit; every later operation answers as
    // without an engine.
    void release();

    // The process-wide engine log file.
    QString sdkLogPath() const { return m_sdkLogPath; }
    // The local time the per-channel log names use; tests set a fixed one.
    static std::function<QDateTime()> &clock();

    Q_INVOKABLE int setUserVolume(int uid, int volume);
    Q_INVOKABLE int setVideoRenderType(int nType = 9);
    Q_INVOKABLE int setCaptureType(int nType = 3);
    Q_INVOKABLE int setChannelProfile(agora::rtc::CHANNEL_PROFILE_TYPE profile);
    Q_INVOKABLE int setClientRole(agora::rtc::CLIENT_ROLE_TYPE role);
    Q_INVOKABLE int enableDualStreamMode(bool enabled);
    Q_INVOKABLE int setRemoteVideoStreamType(int uid, agora::rtc::REMOTE_VIDEO_STREAM_TYPE streamType);
    Q_INVOKABLE int setVideoEncoderConfiguration(agora::rtc::VideoEncoderConfiguration config);
    Q_INVOKABLE int setVideoProfile(agora::rtc::VIDEO_PROFILE_TYPE profile, bool swapWidthAndHeight);
    Q_INVOKABLE int setAudioProfile(agora::rtc::AUDIO_PROFILE_TYPE profile,
                                    agora::rtc::AUDIO_SCENARIO_TYPE scenario);
    Q_INVOKABLE int setLowBitRateStreamParameter(int frameWidth = 320, int frameHeight = 240,
                                                 int frameRate = 10, int bitRate = 200);
    Q_INVOKABLE int joinChannel(QString key, QString channel, uint uid);
    Q_INVOKABLE int leaveChannel();
    Q_INVOKABLE int muteLocalAudioStream(bool muted);
    Q_INVOKABLE int muteLocalVideoStream(bool muted);
    Q_INVOKABLE int muteRemoteVideoStream(int uid, bool muted);
    Q_INVOKABLE int muteRemoteAudioStream(int uid, bool muted);
    Q_INVOKABLE int enableAudioVolume(bool enabled);
    Q_INVOKABLE int enableVideo(bool enabled);
    Q_INVOKABLE int enableAudio(bool enabled);
    Q_INVOKABLE int setupLocalVideo(WId view);
    Q_INVOKABLE int setupRemoteVideo(uint uid, WId view);
    Q_INVOKABLE QVariantMap getRecordingDeviceList();
    Q_INVOKABLE QString getRecordingDevice();
    Q_INVOKABLE int setRecordingDevice(QString guid);
    Q_INVOKABLE int getRecordingDeviceVolume();
    Q_INVOKABLE int setRecordingDeviceVolume(int volume);
    Q_INVOKABLE QVariantMap getPlayoutDeviceList();
    Q_INVOKABLE QString getPlayoutDevice();
    Q_INVOKABLE int setPlayoutDevice(QString guid);
    Q_INVOKABLE int getPalyoutDeviceVolume();
    Q_INVOKABLE int setPalyoutDeviceVolume(int volume);
    Q_INVOKABLE QVariantMap getVideoDeviceList();
    Q_INVOKABLE QString getVideoDevice();
    Q_INVOKABLE int setVideoDevice(QString guid);
    Q_INVOKABLE int testEcho(bool start);
    Q_INVOKABLE int testMicrophone(bool start, int interval);
    Q_INVOKABLE int testSpeaker(bool start);
    Q_INVOKABLE int testCamera(bool start, WId view);
    Q_INVOKABLE void enbleVideoOberver();
    Q_INVOKABLE void disableVideoOberver();
    Q_INVOKABLE void enbleAudioOberver(AgoraEngine::AudioFrameObserverType audioObserverType);
    Q_INVOKABLE void disableAudioOberver();
    Q_INVOKABLE int setAgoraNoiseCancelEnable(bool bEnable);
    Q_INVOKABLE bool set3rdANCEnable(bool bEnable);
    Q_INVOKABLE bool set3rdANCValue(float fVal);
    Q_INVOKABLE bool get3rdANCEnable();

signals:
    void joiningChannel();
    void leavingChannel();
    void videoStopped();
    void joinedChannelSuccess(QString channel, uint uid, int elapsed);
    void leavedChannelSuccess(agora::rtc::RtcStats stats);
    void userJoined(uint uid, int elapsed);
    void userOffline(uint uid, int reason);
    void firstLocalVideoFrame(int width, int height, int elapsed);
    void firstRemoteVideoDecoded(uint uid, int width, int height, int elapsed);
    void firstRemoteVideoFrameDrawn(uint uid, int width, int height, int elapsed);
    void remoteAudioTransportStats(uint uid, ushort delay, ushort lost, ushort rxKBitRate);
    void remoteVideoTransportStats(uint uid, ushort delay, ushort lost, ushort rxKBitRate);
    void localVideoStats(agora::rtc::LocalVideoStats stats);
    void remoteAudioStats(agora::rtc::RemoteAudioStats stats);
    void remoteVideoStats(agora::rtc::RemoteVideoStats stats);
    void audioVolumeIndication(uint uid, int volume);
    void onWarning(int warn, QString msg);
    void onError(int err, QString msg);
    void signalRtcStats(double cpuAppUsage, double cpuTotalUsage);
    void networkQuality(int txQuality, int rxQuality);

private:
    // The speaker test's audio device manager, kept until release.
    struct DeviceManagerHolder
    {
        agora::rtc::IAudioDeviceManager *manager = nullptr;
        ~DeviceManagerHolder()
        {
            if (manager)
                manager->release();
        }
    };

    void construct();
    QString processLogPath() const;
    QString channelLogPath(const QString &channel, uint uid) const;
    // Runs fn with the parameter interface, released afterwards; -7 without one.
    int withParameters(const std::function<int(agora::rtc::IRtcEngineParameter *)> &fn);
    int setParameters(const QString &json);
    int setObject(const char *key, const QString &json);
    void setLogFile(const QString &path);
    QVariantMap deviceList(int kind);
    int chooseDevice(int kind, const QString &guid);
    QString currentDevice(int kind);

    agora::rtc::IRtcEngine *m_engine = nullptr;
    AgoraEngineEvent *m_eventHandler = nullptr;
    std::unique_ptr<DeviceManagerHolder> m_speakerTest;
    bool m_videoProcessorAttached = false;
    VideoFrameObserverHandler *m_videoProcessor = nullptr;
    int m_audioProcessorType = 0;
    AgoraProcessors::AudioProcessor m_audioProcessor;
    QString m_sdkLogPath;
    int m_renderType = 9;
    int m_captureType = 0;
    // Taken by release and by the one call that also runs on the event thread.
    // A standard mutex, so that the thread sanitizer sees it.
    std::mutex m_engineLock;

    static std::atomic<AgoraEngine *> s_instance;
};

Q_DECLARE_METATYPE(AgoraEngine::AudioFrameObserverType)
