/*
 * Float frames are converted to 16-bit samples, denoised in place by speexdsp and converted back.
 * ansInit creates the Instance behind the opaque handle, ansSet only stores a level, and
 * ansProcess applies it when it differs from the last one applied. ansRelease frees the instance,
 * so no other call may be running or follow.
 */
#define TWIRLING_CAPTURE_BUILD
#include "noise/TwirlingCapture.h"

#include <speex/speex_preprocess.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>

namespace {

constexpr int kFrameSize = 160;
constexpr int kSampleRate = 16000;

// The preprocessor is used by the audio thread only; the level crosses
// threads through the atomic and is applied at the start of a frame.
struct Instance
{
    SpeexPreprocessState *state = nullptr;
    std::atomic<float> level { -15.0f };
    float applied = 0.0f;
    int16_t samples[kFrameSize];
};

// Rounds to whole dB within -100 to 0: -12.6 gives -13, -150 gives -100, and positive or
// non-finite levels give 0.
int depthOf(float level)
{
    if (!std::isfinite(level) || level >= 0.0f)
        return 0;
    return static_cast<int>(std::lround(level < -100.0f ? -100.0f : level));
}

void apply(Instance *instance, float level)
{
    int depth = depthOf(level);
    // speexdsp takes 0 as "no change"; -1 dB is the mildest it applies.
    if (depth == 0)
        depth = -1;
    speex_preprocess_ctl(instance->state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &depth);
    // Keeps the level as requested, not the clamped depth, so that -150 compares equal at the next
    // frame and is not applied again.
    instance->applied = level;
}

} // namespace

extern "C" {

ANS_HANDLE ansInit(int frameSize, int channels, int sampleRate, float level, int reserved)
{
    // ansProcess loops over kFrameSize whatever the caller asked for, so other sizes must be
    // refused here.
    if (frameSize != kFrameSize || channels != 1 || sampleRate != kSampleRate || reserved != 0)
        return nullptr;
    auto *instance = new (std::nothrow) Instance;
    if (!instance)
        return nullptr;
    instance->state = speex_preprocess_state_init(kFrameSize, kSampleRate);
    if (!instance->state) {
        delete instance;
        return nullptr;
    }
    int on = 1, off = 0;
    speex_preprocess_ctl(instance->state, SPEEX_PREPROCESS_SET_DENOISE, &on);
    speex_preprocess_ctl(instance->state, SPEEX_PREPROCESS_SET_AGC, &off);
    instance->level = level;
    apply(instance, level);
    return instance;
}

void ansSet(ANS_HANDLE handle, float level)
{
    if (handle)
        static_cast<Instance *>(handle)->level.store(level);
}

void ansProcess(ANS_HANDLE handle, const float *in, float *out)
{
    auto *instance = static_cast<Instance *>(handle);
    if (!instance || !in || !out)
        return;
    const float level = instance->level.load();
    if (level != instance->applied)
        apply(instance, level);
    for (int i = 0; i < kFrameSize; ++i) {
        const float v = std::nearbyint(in[i] * 32768.0f);
        // The clamp comes before the cast because 1.0 scales to 32768, one above the int16_t
        // maximum; it becomes 32767.
        instance->samples[i]
            = static_cast<int16_t>(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
    }
    speex_preprocess_run(instance->state, instance->samples);
    // Output is written only after the whole input has been read into samples, which is why both
    // may share a buffer.
    for (int i = 0; i < kFrameSize; ++i)
        out[i] = instance->samples[i] / 32768.0f;
}

void ansRelease(ANS_HANDLE handle)
{
    auto *instance = static_cast<Instance *>(handle);
    if (!instance)
        return;
    speex_preprocess_state_destroy(instance->state);
    delete instance;
}
}
