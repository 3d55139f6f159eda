/*
 * Builds the audio and video frame processors and holds the factories through which they are asked
 * for. Type 1 or 2 selects a noise suppressor; any other value, 0 and negatives included, ends in
 * the local pass-through class, so createAudioProcessor() fills both pointers for every type.
 * audioFactory() and videoFactory() start out with the two create functions and can be given
 * others by assignment.
 */
#include "AgoraProcessors.h"

#include "AudioFrameObserverElevoc.h"
#include "AudioFrameObserverTwirling.h"
#include "common/ClientLog.h"
#include "video_faceunity/VideoFrameObserverFaceUnity.h"

#include <rtc/RtcEngine.h>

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

} // namespace

AudioProcessor createAudioProcessor(int type)
{
    if (type == 1) {
        auto *p = new AudioFrameObserverTwirling();
        // Both pointers lead to the same object through different base classes, so their addresses
        // may differ and the object must be deleted once, through the handler.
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
    return new VideoFrameObserverFaceUnity();
}

std::function<AudioProcessor(int type)> &audioFactory()
{
    // Initialised on the first call and kept for the whole run; as a reference is returned, an
    // assignment by one caller is seen by later ones.
    static std::function<AudioProcessor(int)> factory = createAudioProcessor;
    return factory;
}

std::function<VideoFrameObserverHandler *()> &videoFactory()
{
    static std::function<VideoFrameObserverHandler *()> factory = createVideoProcessor;
    return factory;
}

} // namespace AgoraProcessors
