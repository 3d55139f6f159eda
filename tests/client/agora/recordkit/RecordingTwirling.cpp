// A Twirling kit that records its calls: same exports and soname as the
// real one, put first on LD_LIBRARY_PATH by the test that uses it.
#include "CallJournal.h"

#include <noise/TwirlingCapture.h>

#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
bool refuse = false;
std::vector<float> output;
int instance = 0;
} // namespace

EXPORT ANS_HANDLE ansInit(int frameSize, int channels, int sampleRate, float level, int reserved)
{
    record("ansInit %d %d %d %g %d", frameSize, channels, sampleRate, level, reserved);
    return refuse ? nullptr : &instance;
}

EXPORT void ansSet(ANS_HANDLE, float level)
{
    record("ansSet %g", level);
}

EXPORT void ansProcess(ANS_HANDLE, const float *in, float *out)
{
    for (int i = 0; i < 160; ++i)
        out[i] = output.empty() ? in[i] : output[i % output.size()];
}

EXPORT void ansRelease(ANS_HANDLE)
{
    record("ansRelease");
}

// The test's controls.
EXPORT const char *recordingTwirlingJournal()
{
    return journal.c_str();
}
EXPORT void recordingTwirlingReset(int refuseInit, const float *values, int count)
{
    std::lock_guard<std::mutex> guard(lock);
    journal.clear();
    refuse = refuseInit != 0;
    output.assign(values, values + count);
}
