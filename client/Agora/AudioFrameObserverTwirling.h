#pragma once

#include "AudioFrameObserverHandler.h"

#include <rtc/RtcEngine.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

// Noise suppression of the microphone with the Twirling capture kit.
// Threads: the four frame callbacks run on the RTC engine's audio threads;
// the handler operations, construction and destruction on the GUI thread.
// The switches are atomic; the level is handed to the kit, which applies
// it before its next frame.
class AudioFrameObserverTwirling : public agora::media::IAudioFrameObserver, public AudioFrameObserverHandler
{
public:
    AudioFrameObserverTwirling();
    virtual ~AudioFrameObserverTwirling();

    bool onRecordAudioFrame(AudioFrame &audioFrame) override;
    bool onPlaybackAudioFrame(AudioFrame &audioFrame) override;
    bool onMixedAudioFrame(AudioFrame &audioFrame) override;
    bool onPlaybackAudioFrameBeforeMixing(unsigned int uid, AudioFrame &audioFrame) override;

    void start() override;
    void stop() override;
    bool isEnabled() override;
    bool setEnabled(bool enable) override;
    bool setLevel(float level) override;

private:
    static constexpr int kFrameSize = 160;

    std::atomic<bool> m_enabled { false };
    std::atomic<bool> m_started { false };
    bool m_dump = false;
    void *m_instance = nullptr;
    int m_frameSize = kFrameSize;
    int m_channels = 1;
    int m_sampleRate = 16000;
    float m_level = -15.0f;
    FILE *m_rawFile = nullptr;
    FILE *m_processedFile = nullptr;
    // Scratch of the audio thread.
    float m_in[kFrameSize] = {};
    float m_out[kFrameSize] = {};
};
