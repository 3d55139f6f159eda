#pragma once

#include <QString>
#include <QtGlobal>

// A RIFF/WAVE PCM file written straight to its descriptor, so that every
// failure is seen with its errno at the write that met it. The header goes
// first with empty sizes; close() writes the two sizes, so whatever was
// written before a failure stays a valid file.
class WavFileWriter
{
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter &) = delete;
    WavFileWriter &operator=(const WavFileWriter &) = delete;

    // Creates (or truncates) the file and writes the header. 0 or an errno.
    int open(const QString &path, int channels, int sampleRate, int bitsPerSample);
    // Appends sample bytes. 0 or an errno; EFBIG when the data would pass
    // what the format's 32-bit sizes can hold (nothing is written then).
    int write(const char *data, qint64 size);
    // Writes the sizes and closes. 0 or an errno; the file is closed either way.
    int close();

    bool isOpen() const { return m_fd >= 0; }
    quint32 dataBytes() const { return m_dataBytes; }

    static constexpr int HeaderSize = 44;

private:
    int writeAll(const char *data, qint64 size, qint64 *written);
    int patchSizes();

    int m_fd = -1;
    quint32 m_dataBytes = 0;
    quint32 m_blockAlign = 1;
};
