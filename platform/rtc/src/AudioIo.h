#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pa_simple;

namespace rtcsim {

// Blocking 16-bit PCM streams on one PulseAudio device (empty name: the
// server's default). Opened and used on one media thread.
class PcmStream
{
public:
    enum Direction { Record, Playback };
    PcmStream() = default;
    ~PcmStream() { close(); }
    PcmStream(const PcmStream &) = delete;
    PcmStream &operator=(const PcmStream &) = delete;

    // False when no server answers or the device cannot be opened.
    bool open(Direction direction, const std::string &device, int rate, int channels, int fragmentMs = 10);
    void close();
    bool isOpen() const { return m_stream != nullptr; }
    bool read(int16_t *samples, size_t count);
    bool write(const int16_t *samples, size_t count);
    void drain();

private:
    pa_simple *m_stream = nullptr;
};

// A PCM WAV file's samples (8 to 32 bits), as 16-bit samples.
struct WavData
{
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
};
bool readWav(const std::string &path, WavData *out);

// Level 0-255 of a block of samples (its peak).
int levelOf(const int16_t *samples, size_t count);

// Whether a PulseAudio server answers (without starting one).
bool pulseServerUp();

} // namespace rtcsim
