#include "AgoraProcessors.h"

#include "AudioFrameObserverElevoc.h"
#include "AudioFrameObserverTwirling.h"
#include "common/ClientLog.h"

#include <rtc/RtcEngine.h>

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <atomic>

namespace AgoraProcessors {
namespace {

// Passes the microphone's frames through; the switches are atomic, since
// the audio thread may read them while the GUI thread sets them.
class PassThroughAudio : public agora::media::IAudioFrameObserver, public AudioFrameObserverHandler
{
public:
    explicit PassThroughAudio(int type)
    {
        LOG_INFO("[CLIENT] noise suppression %d not built in: frames pass unchanged", type);
    }
    bool onRecordAudioFrame(AudioFrame &) override { return true; }
    bool onPlaybackAudioFrame(AudioFrame &) override { return true; }
    bool onMixedAudioFrame(AudioFrame &) override { return true; }
    bool onPlaybackAudioFrameBeforeMixing(unsigned int, AudioFrame &) override { return true; }
    void start() override { m_started = true; }
    void stop() override { m_started = false; }
    bool isEnabled() override { return m_enabled; }
    bool setEnabled(bool enable) override
    {
        m_enabled = enable;
        return enable;
    }
    bool setLevel(float) override { return true; }

private:
    std::atomic<bool> m_enabled { false };
    std::atomic<bool> m_started { false };
};

// Registers with the engine and keeps the bundle registry; draws nothing.
class PassThroughVideo : public VideoFrameObserverHandler, public agora::media::IVideoFrameObserver
{
public:
    PassThroughVideo() { LOG_INFO("[CLIENT] face effects not built in: frames pass unchanged"); }
    bool isBundleFileExist(BundleInfo) override { return false; }
    bool registerBundle(BundleInfo info) override
    {
        LOG_INFO("[CLIENT] registerBundle id=%d: no face-effect kit", info.id);
        return false;
    }
    void attach(agora::rtc::IRtcEngine *engine) override { registerSelf(engine, this); }
    void detach(agora::rtc::IRtcEngine *engine) override { registerSelf(engine, nullptr); }
    void enableBundle(int id) override
    {
        QMutexLocker lock(&m_mutex);
        m_enabled.insert(id);
    }
    void disableBundle(int id) override
    {
        QMutexLocker lock(&m_mutex);
        m_enabled.remove(id);
    }
    void disableAllBundles() override
    {
        QMutexLocker lock(&m_mutex);
        m_enabled.clear();
    }
    void logCurrentRegisteredBundle() override { LOG_INFO("[CLIENT] registered bundles: none"); }
    bool onCaptureVideoFrame(VideoFrame &) override { return true; }
    bool onRenderVideoFrame(unsigned int, VideoFrame &) override { return true; }

private:
    static void registerSelf(agora::rtc::IRtcEngine *engine, agora::media::IVideoFrameObserver *observer)
    {
        void *p = nullptr;
        if (!engine || engine->queryInterface(agora::rtc::AGORA_IID_MEDIA_ENGINE, &p) != 0 || !p)
            return;
        auto *media = static_cast<agora::media::IMediaEngine *>(p);
        media->registerVideoFrameObserver(observer);
        media->release();
    }
    QMutex m_mutex;
    QSet<int> m_enabled;
};

} // namespace

AudioProcessor createAudioProcessor(int type)
{
    if (type == 1) {
        auto *p = new AudioFrameObserverTwirling();
        return { p, p };
    }
    if (type == 2) {
        auto *p = new AudioFrameObserverElevoc();
        return { p, p };
    }
    auto *p = new PassThroughAudio(type);
    return { p, p };
}

VideoFrameObserverHandler *createVideoProcessor()
{
    return new PassThroughVideo();
}

std::function<AudioProcessor(int type)> &audioFactory()
{
    static std::function<AudioProcessor(int)> factory = createAudioProcessor;
    return factory;
}

std::function<VideoFrameObserverHandler *()> &videoFactory()
{
    static std::function<VideoFrameObserverHandler *()> factory = createVideoProcessor;
    return factory;
}

} // namespace AgoraProcessors
