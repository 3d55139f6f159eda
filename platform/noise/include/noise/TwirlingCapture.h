#pragma once

// The Twirling capture kit: single-channel noise suppression of fixed-size
// frames of floats in -1 .. 1. One instance per audio stream; ansProcess runs
// on the audio thread, ansSet may come from any other thread (the level is
// stored and takes effect before the next frame).

#if defined(TWIRLING_CAPTURE_BUILD)
#define TWIRLING_API __attribute__((visibility("default")))
#else
#define TWIRLING_API
#endif

extern "C" {

typedef void *ANS_HANDLE;

// frameSize samples of `channels` channels at `sampleRate` Hz; the level is
// the suppression depth in dB (negative). This kit takes 160 samples, one
// channel, 16000 Hz and answers 0 for anything else. `reserved` must be 0.
TWIRLING_API ANS_HANDLE ansInit(int frameSize, int channels, int sampleRate, float level, int reserved);
TWIRLING_API void ansSet(ANS_HANDLE handle, float level);
// One frame of the size given to ansInit; `in` and `out` may be the same.
TWIRLING_API void ansProcess(ANS_HANDLE handle, const float *in, float *out);
TWIRLING_API void ansRelease(ANS_HANDLE handle);
}
