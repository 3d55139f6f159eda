#pragma once

#include "AudioFrameObserverHandler.h"

#include <rtc/RtcEngine.h>

#include <atomic>
#include <cstdio>

class IEVProcessTask;

// Noise suppression of the microphone with the Single Channel Engine kit,
// loaded when the processor is created from the program folder only (a
// library of the same name elsewhere on the search path is never taken).
// Threads: the frame callbacks run on the RTC engine's audio threads; the
// handler operations, construction and destruction on the GUI thread. The
// switches are atomic; the kit stores the level and applies it before its
// next frame, and its stop waits for a fetch in progress.
class AudioFrameObserverElevoc : public agora::media::IAudioFrameObserver, public AudioFrameObserverHandler
{
public:
    AudioFrameObserverElevoc();
    ~AudioFrameObserverElevoc();

    bool onRecordAudioFrame(AudioFrame &audioFrame) override;
    bool onPlaybackAudioFrame(AudioFrame &audioFrame) override;
    bool onMixedAudioFrame(AudioFrame &audioFrame) override;
    bool onPlaybackAudioFrameBeforeMixing(unsigned int uid, AudioFrame &audioFrame) override;

    void start() override;
    void stop() override;
    bool isEnabled() override;
    bool setEnabled(bool enable) override;
    bool setLevel(float level) override;

    // The kit's file name in the program folder.
    static const char *kitFileName();

private:
    using NewTask = IEVProcessTask *(*)();
    using DeleteTask = void (*)(IEVProcessTask *);

    std::atomic<bool> m_enabled { false };
    std::atomic<bool> m_started { false };
    bool m_dump = false;
    void *m_module = nullptr;
    NewTask m_newTask = nullptr;
    DeleteTask m_deleteTask = nullptr;
    IEVProcessTask *m_task = nullptr;
    float m_level = 0.85f;
    FILE *m_nearFile = nullptr;
    FILE *m_processedFile = nullptr;
    FILE *m_farFile = nullptr;
};
