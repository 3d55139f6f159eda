#include "WavFileWriter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
void putLe16(char *p, quint16 v)
{
    p[0] = char(v & 0xff);
    p[1] = char(v >> 8);
}

void putLe32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xff);
}

// The RIFF size counts everything after its own field: 36 header bytes, the
// data and its pad byte; the limit is even so the pad always fits.
constexpr quint32 MaxDataBytes = 0xffffffffu - 37u;
} // namespace

WavFileWriter::~WavFileWriter()
{
    close();
}

int WavFileWriter::open(const QString &path, int channels, int sampleRate, int bitsPerSample)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return errno;
    m_dataBytes = 0;

    const int blockAlign = channels * (bitsPerSample / 8);
    m_blockAlign = quint32(qMax(blockAlign, 1));
    char header[HeaderSize];
    memcpy(header, "RIFF", 4);
    putLe32(header + 4, 36);
    memcpy(header + 8, "WAVEfmt ", 8);
    putLe32(header + 16, 16);
    putLe16(header + 20, 1); // integer PCM
    putLe16(header + 22, quint16(channels));
    putLe32(header + 24, quint32(sampleRate));
    putLe32(header + 28, quint32(sampleRate) * quint32(blockAlign));
    putLe16(header + 32, quint16(blockAlign));
    putLe16(header + 34, quint16(bitsPerSample));
    memcpy(header + 36, "data", 4);
    putLe32(header + 40, 0);
    const int rc = writeAll(header, HeaderSize, nullptr);
    if (rc != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return rc;
}

int WavFileWriter::write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return EBADF;
    if (quint64(m_dataBytes) + quint64(size) > MaxDataBytes)
        return EFBIG;
    qint64 done = 0;
    const int rc = writeAll(data, size, &done);
    m_dataBytes += quint32(done);
    return rc;
}

int WavFileWriter::close()
{
    if (m_fd < 0)
        return 0;
    int rc = 0;
    // A write cut short by a full disk may end inside a frame: the data
    // keeps whole frames only.
    const quint32 whole = m_dataBytes - m_dataBytes % m_blockAlign;
    if (whole != m_dataBytes) {
        if (ftruncate(m_fd, off_t(HeaderSize) + off_t(whole)) != 0)
            rc = errno;
        else
            m_dataBytes = whole;
    }
    // A chunk of odd size is followed by one pad byte that its size leaves out.
    if (m_dataBytes % 2 != 0) {
        const char pad = 0;
        const int padRc = lseek(m_fd, 0, SEEK_END) < 0 ? errno : writeAll(&pad, 1, nullptr);
        if (rc == 0)
            rc = padRc;
    }
    const int patched = patchSizes();
    if (rc == 0)
        rc = patched;
    if (::close(m_fd) != 0 && rc == 0)
        rc = errno;
    m_fd = -1;
    return rc;
}

int WavFileWriter::writeAll(const char *data, qint64 size, qint64 *written)
{
    qint64 done = 0;
    int rc = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            rc = errno;
            break;
        }
        done += n;
    }
    if (written)
        *written = done;
    return rc;
}

int WavFileWriter::patchSizes()
{
    char size[4];
    putLe32(size, 36 + m_dataBytes + (m_dataBytes % 2));
    if (pwrite(m_fd, size, 4, 4) != 4)
        return errno;
    putLe32(size, m_dataBytes);
    if (pwrite(m_fd, size, 4, 40) != 4)
        return errno;
    return 0;
}
