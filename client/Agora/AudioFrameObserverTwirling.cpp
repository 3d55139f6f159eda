/*
 * Suppresses noise in microphone frames of 160 mono 16-bit samples, which is 10 ms at the 16000 Hz
 * the kit is set up with. The constructor creates the kit instance that the record callback and
 * setLevel() use and the destructor releases; without it, frames pass unchanged. The started and
 * enabled flags are separate, and both must be on. A recorded frame goes from integers to floats,
 * through the kit, and back into the same buffer.
 */
#include "AudioFrameObserverTwirling.h"

#include "NoiseDump.h"
#include "NoiseLevel.h"

#include <noise/TwirlingCapture.h>

#include <cmath>

AudioFrameObserverTwirling::AudioFrameObserverTwirling()
{
    m_instance = ansInit(m_frameSize, m_channels, m_sampleRate, m_level, 0);
    if (m_instance)
        ansSet(m_instance, m_level);
    m_dump = NoiseDump::enabled();
    if (m_dump) {
        // With the initial member values the name ends in _160_1_16000.pcm, which tells a reader
        // the shape of the headerless samples.
        m_rawFile = NoiseDump::open(QStringLiteral("origin_record_%1_%2_%3_%4.pcm")
                                        .arg(NoiseDump::processClockMs())
                                        .arg(m_frameSize)
                                        .arg(m_channels)
                                        .arg(m_sampleRate));
        m_processedFile = NoiseDump::open(QStringLiteral("twiring_proceed_record_%1_%2_%3_%4.pcm")
                                              .arg(NoiseDump::processClockMs())
                                              .arg(m_frameSize)
                                              .arg(m_channels)
                                              .arg(m_sampleRate));
    }
}

AudioFrameObserverTwirling::~AudioFrameObserverTwirling()
{
    NoiseDump::close(m_rawFile);
    NoiseDump::close(m_processedFile);
    if (m_instance) {
        ansRelease(m_instance);
        m_instance = nullptr;
    }
    m_started = false;
}

bool AudioFrameObserverTwirling::onRecordAudioFrame(AudioFrame &audioFrame)
{
    // A skipped frame also answers true, so the caller cannot tell it from a processed one.
    if (!m_enabled || !m_instance || !m_started)
        return true;
    // The kit takes exactly one frame of the size it was set up with.
    if (audioFrame.samples != m_frameSize || audioFrame.channels != m_channels
        || audioFrame.bytesPerSample != 2 || !audioFrame.buffer)
        return true;
    auto *samples = static_cast<int16_t *>(audioFrame.buffer);
    // Scales into the range from -1.0 to just below 1.0: 16384 becomes 0.5 and -32768 becomes
    // -1.0.
    for (int i = 0; i < kFrameSize; ++i)
        m_in[i] = samples[i] / 32768.0f;
    // The samples are still the microphone's here; the loop after ansProcess overwrites them.
    if (m_rawFile)
        std::fwrite(samples, sizeof(int16_t), kFrameSize, m_rawFile);
    ansProcess(m_instance, m_in, m_out);
    for (int i = 0; i < kFrameSize; ++i) {
        // Cuts toward zero, then clamps before the cast, since converting a float outside the
        // int16_t range is undefined: 1.0 gives 32768 and is held at 32767, while 0.5 gives 16384.
        const float v = std::trunc(m_out[i] * 32768.0f);
        samples[i] = static_cast<int16_t>(v >= 32767.0f ? 32767.0f : (v <= -32768.0f ? -32768.0f : v));
    }
    if (m_processedFile)
        std::fwrite(samples, sizeof(int16_t), kFrameSize, m_processedFile);
    return true;
}

bool AudioFrameObserverTwirling::onPlaybackAudioFrame(AudioFrame &)
{
    return true;
}

bool AudioFrameObserverTwirling::onMixedAudioFrame(AudioFrame &)
{
    return true;
}

bool AudioFrameObserverTwirling::onPlaybackAudioFrameBeforeMixing(unsigned int, AudioFrame &)
{
    return true;
}

void AudioFrameObserverTwirling::start()
{
    m_started = true;
}

void AudioFrameObserverTwirling::stop()
{
    m_started = false;
}

bool AudioFrameObserverTwirling::isEnabled()
{
    return m_enabled;
}

bool AudioFrameObserverTwirling::setEnabled(bool enable)
{
    m_enabled = enable;
    return enable;
}

bool AudioFrameObserverTwirling::setLevel(float level)
{
    // Without an instance m_level keeps its old value.
    if (m_instance && NoiseLevel::changes(level, m_level)) {
        m_level = level;
        ansSet(m_instance, level);
    }
    return true;
}
