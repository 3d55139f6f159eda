/*
 * Moves 16-bit PCM between memory and a PulseAudio server, loads WAV files into the same sample
 * form and measures how loud a block is. A PcmStream holds one connection: open has to succeed
 * before read, write or drain do anything, and close or the destructor frees it. Sample counts
 * cover all channels together, so 10 ms of 48000 Hz stereo is 960 samples.
 */
#include "AudioIo.h"

#include "Pulse.h"

#include <pulse/simple.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace rtcsim {

bool PcmStream::open(Direction direction, const std::string &device, int rate, int channels, int fragmentMs)
{
    close();
    if (!pulseServerUp())
        return false;
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = static_cast<uint32_t>(rate);
    spec.channels = static_cast<uint8_t>(channels);
    pa_buffer_attr attr;
    // All bits set gives (uint32_t)-1 in each field, which PulseAudio reads as its own default, so
    // just the field assigned below differs.
    std::memset(&attr, 0xff, sizeof(attr));
    // Bytes, not samples: 16000 Hz mono at 10 ms gives 16000 * 1 * 2 * 10 / 1000 = 320. Playback
    // asks for four fragments, here 1280 bytes or 40 ms.
    const uint32_t fragment = static_cast<uint32_t>(rate * channels * 2 * fragmentMs / 1000);
    if (direction == Record)
        attr.fragsize = fragment;
    else
        attr.tlength = fragment * 4;
    int error = 0;
    m_stream
        = pa_simple_new(nullptr, "tovrelrtc", direction == Record ? PA_STREAM_RECORD : PA_STREAM_PLAYBACK,
                        device.empty() ? nullptr : device.c_str(),
                        direction == Record ? "capture" : "playout", &spec, nullptr, &attr, &error);
    return m_stream != nullptr;
}

void PcmStream::close()
{
    if (m_stream)
        pa_simple_free(m_stream);
    m_stream = nullptr;
}

bool PcmStream::read(int16_t *samples, size_t count)
{
    int error = 0;
    return m_stream && pa_simple_read(m_stream, samples, count * sizeof(int16_t), &error) >= 0;
}

bool PcmStream::write(const int16_t *samples, size_t count)
{
    int error = 0;
    return m_stream && pa_simple_write(m_stream, samples, count * sizeof(int16_t), &error) >= 0;
}

void PcmStream::drain()
{
    int error = 0;
    if (m_stream)
        pa_simple_drain(m_stream, &error);
}

bool readWav(const std::string &path, WavData *out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    int format = 0, bits = 0;
    for (;;) {
        char header[8];
        if (!in.read(header, 8))
            return false;
        uint32_t size;
        std::memcpy(&size, header + 4, 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            std::vector<char> fmt(size);
            if (size < 16 || !in.read(fmt.data(), size))
                return false;
            uint16_t tag, channels, bitsPerSample;
            uint32_t rate;
            std::memcpy(&tag, fmt.data(), 2);
            std::memcpy(&channels, fmt.data() + 2, 2);
            std::memcpy(&rate, fmt.data() + 4, 4);
            std::memcpy(&bitsPerSample, fmt.data() + 14, 2);
            format = tag;
            bits = bitsPerSample;
            out->channels = channels;
            out->rate = static_cast<int>(rate);
        } else if (std::memcmp(header, "data", 4) == 0) {
            // A data chunk ahead of the fmt chunk fails the check below, as format and bits are
            // still 0. Tags 1 (PCM) and 0xfffe (extensible) pass.
            const int bytes = bits / 8;
            if ((format != 1 && format != 0xfffe) || bytes < 1 || bytes > 4 || bits % 8 || out->channels < 1
                || out->rate < 1)
                return false;
            std::vector<unsigned char> raw(size);
            in.read(reinterpret_cast<char *>(raw.data()), static_cast<std::streamsize>(size));
            // A file cut short still yields the samples that were read; the division drops a
            // trailing partial one.
            const size_t count = static_cast<size_t>(in.gcount()) / static_cast<size_t>(bytes);
            out->samples.resize(count);
            // Little-endian samples of any whole byte width, kept as their top 16 bits.
            for (size_t i = 0; i < count; ++i) {
                const unsigned char *p = raw.data() + i * static_cast<size_t>(bytes);
                if (bytes == 1) {
                    // 8-bit WAV is unsigned with silence at 128, so 128 becomes 0 and 255 becomes
                    // 127 << 8 = 32512.
                    out->samples[i] = static_cast<int16_t>((p[0] - 128) << 8);
                } else {
                    out->samples[i] = static_cast<int16_t>(p[bytes - 1] << 8 | p[bytes - 2]);
                }
            }
            return !out->samples.empty();
        } else {
            // RIFF chunks are padded to an even length: a size of 5 skips 6 bytes.
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
}

int levelOf(const int16_t *samples, size_t count)
{
    int peak = 0;
    for (size_t i = 0; i < count; ++i) {
        // Widened to int because 32768, the magnitude of the lowest sample, does not fit int16_t.
        // That peak gives 255, 16384 gives 127 and an empty block 0.
        const int v = std::abs(static_cast<int>(samples[i]));
        if (v > peak)
            peak = v;
    }
    return peak * 255 / 32768;
}

bool pulseServerUp()
{
    // A device query connects without starting a server.
    return !pulse::defaultSink().empty() || !pulse::sinks().empty();
}

} // namespace rtcsim
