/*
 * A microphone frame goes in through feedNearEnd, waits in m_near and is cleaned there by process,
 * first of echo and then of noise, before fetchNearEnd copies it out. Speaker frames queue in
 * m_far, and processing a microphone frame takes at most one of them. Until start is called, and
 * again after stop, a fetch hands the microphone frame back unprocessed.
 */
#include "noise/SingleChannelEngine.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr int kFrameSize = 160;
constexpr int kFrameBytes = kFrameSize * 2;
constexpr int kSampleRate = 16000;
// The echo tail the canceller models: 80 ms.
constexpr int kFilterLength = kFrameSize * 8;
// Far-end frames kept while the microphone lags behind the speaker.
constexpr size_t kMaxFarFrames = 20;

// The feed, fetch and stop calls share one lock: the stop (GUI thread)
// waits for a fetch in progress. The level crosses threads atomically.
class Task : public IEVProcessTask
{
public:
    Task()
    {
        m_echo = speex_echo_state_init(kFrameSize, kFilterLength);
        m_pre = speex_preprocess_state_init(kFrameSize, kSampleRate);
        int rate = kSampleRate, on = 1, off = 0;
        speex_echo_ctl(m_echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
        // Linking the echo state lets the preprocessor also suppress the echo left over by the
        // canceller. m_pre keeps using m_echo from here on, so the destructor destroys m_pre
        // first.
        speex_preprocess_ctl(m_pre, SPEEX_PREPROCESS_SET_ECHO_STATE, m_echo);
        speex_preprocess_ctl(m_pre, SPEEX_PREPROCESS_SET_DENOISE, &on);
        speex_preprocess_ctl(m_pre, SPEEX_PREPROCESS_SET_AGC, &off);
        applyLevel(m_level.load());
    }
    ~Task() override
    {
        speex_preprocess_state_destroy(m_pre);
        speex_echo_state_destroy(m_echo);
    }
    bool valid() const { return m_echo && m_pre; }

    void setLevel(float level) override { m_level.store(level); }
    void reserved3() override { }
    void reserved4() override { }
    int start() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = true;
        return 0;
    }
    int feedNearEnd(const void *buffer, int bytes) override
    {
        if (!buffer || bytes != kFrameBytes)
            return -1;
        std::lock_guard<std::mutex> lock(m_mutex);
        // There is room for one frame only: a second feed before the fetch replaces the first.
        std::memcpy(m_near, buffer, kFrameBytes);
        m_hasNear = true;
        return 0;
    }
    int feedFarEnd(const void *buffer, int bytes) override
    {
        if (!buffer || bytes != kFrameBytes)
            return -1;
        std::lock_guard<std::mutex> lock(m_mutex);
        // A full queue loses its oldest frame, so the reference lags by at most 20 frames, or 200
        // ms.
        if (m_far.size() >= kMaxFarFrames)
            m_far.pop_front();
        m_far.emplace_back(static_cast<const int16_t *>(buffer),
                           static_cast<const int16_t *>(buffer) + kFrameSize);
        return 0;
    }
    int fetchNearEnd(void *buffer, int bytes, unsigned char *ready, int) override
    {
        if (!buffer || bytes != kFrameBytes)
            return -1;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The fetch below clears m_hasNear, so fetching twice for one feed fails the second time
        // and leaves the caller's buffer untouched.
        if (!m_hasNear)
            return -1;
        if (m_running)
            process();
        std::memcpy(buffer, m_near, kFrameBytes);
        m_hasNear = false;
        // A stopped task still returns 0; only *ready tells the caller that the frame was merely
        // copied.
        if (ready)
            *ready = m_running ? 1 : 0;
        return 0;
    }
    int stop(int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        return 0;
    }

private:
    void applyLevel(float level)
    {
        if (!std::isfinite(level))
            level = 0.0f;
        level = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
        // Full strength is 45 dB and speexdsp wants a negative number: the initial 0.85 gives
        // 38.25, rounded to -38 dB.
        int depth = -static_cast<int>(std::lround(level * 45.0f));
        if (depth == 0)
            depth = -1; // speexdsp takes 0 as "no change"
        speex_preprocess_ctl(m_pre, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &depth);
        m_applied = level;
    }

    void process()
    {
        const float level = m_level.load();
        if (level != m_applied)
            applyLevel(level);
        int16_t cleaned[kFrameSize];
        if (!m_far.empty()) {
            speex_echo_cancellation(m_echo, m_near, m_far.front().data(), cleaned);
            m_far.pop_front();
        } else {
            // Without a speaker frame the canceller runs against silence, so cleaned is filled on
            // either path.
            speex_echo_cancellation(m_echo, m_near, m_silence, cleaned);
        }
        speex_preprocess_run(m_pre, cleaned);
        std::memcpy(m_near, cleaned, kFrameBytes);
    }

    SpeexEchoState *m_echo = nullptr;
    SpeexPreprocessState *m_pre = nullptr;
    std::atomic<float> m_level { 0.85f };
    float m_applied = -1.0f;
    std::mutex m_mutex;
    bool m_running = false;
    bool m_hasNear = false;
    int16_t m_near[kFrameSize] = {};
    const int16_t m_silence[kFrameSize] = {};
    std::deque<std::vector<int16_t>> m_far;
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) IEVProcessTask *evNewTask()
{
    auto *task = new (std::nothrow) Task;
    if (task && !task->valid()) {
        delete task;
        return nullptr;
    }
    return task;
}

__attribute__((visibility("default"))) void evDeleteTask(IEVProcessTask *task)
{
    // The interface's destructor is protected, so the delete has to go through Task; a null task
    // is harmless.
    delete static_cast<Task *>(task);
}
}
