/*
 * Opens the WAV file, then the audio input, and lets the input's readyRead signal drive the rest:
 * onReadyRead() takes what is waiting, appendFrames() writes whole frames, and the result goes out
 * as a probed buffer and a duration. The end of a recording, by stop(), an error or abandon(),
 * passes through finish(), which drains and releases the input and closes the file. A directly
 * connected slot may call stop() or record() before an emit returns, so m_generation, raised by
 * record() and abandon(), tells code after an emit and queued calls that their recording is gone.
 */
#include "kxAudioCapture.h"

#include <cerrno>

kxAudioCapture::kxAudioCapture(QObject *parent)
    : QObject(parent)
{
    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &kxAudioCapture::onStartTimeout);
}

kxAudioCapture::~kxAudioCapture()
{
    abandon();
}

QAudioDeviceInfo kxAudioCapture::inputDevice()
{
    // Qt's ALSA plugin lists PCM names even without hardware, so the list is
    // never empty; without a sound server or card the default is null.
    return QAudioDeviceInfo::defaultInputDevice();
}

void kxAudioCapture::record()
{
    abandon();
    // abandon() leaves the counter alone when idle, so it is raised here for every start; calls
    // queued by an earlier recording then no longer match.
    ++m_generation;
    m_frames = 0;
    m_duration = 0;
    m_partialFrame.clear();
    setStatus(QMediaRecorder::StartingStatus);
    emit stateChanged(QMediaRecorder::RecordingState);

    const int channels = m_settings.channelCount();
    const int rate = m_settings.sampleRate();
    const int bits = m_settings.bitRate();
    if (channels <= 0 || rate <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        failLater(QMediaRecorder::FormatError);
        return;
    }
    m_format = QAudioFormat();
    m_format.setCodec(QStringLiteral("audio/pcm"));
    m_format.setChannelCount(channels);
    m_format.setSampleRate(rate);
    m_format.setSampleSize(bits);
    m_format.setByteOrder(QAudioFormat::LittleEndian);
    m_format.setSampleType(bits == 8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);

    const QAudioDeviceInfo device = inputDevice();
    if (device.isNull()) {
        failLater(QMediaRecorder::ResourceError);
        return;
    }
    if (!device.isFormatSupported(m_format)) {
        failLater(QMediaRecorder::FormatError);
        return;
    }
    // Opened before the input, so the first audio read already has a file to go to.
    const int rc = m_file.open(m_location.toLocalFile(), channels, rate, bits);
    if (rc != 0) {
        failLater(writeError(rc));
        return;
    }

    m_input = new QAudioInput(device, m_format, this);
    connect(m_input, &QAudioInput::stateChanged, this, &kxAudioCapture::onInputStateChanged);
    // Called without a device, start() returns one that the input owns; finish() therefore clears
    // m_io but does not delete it.
    m_io = m_input->start();
    if (!m_io || m_input->error() != QAudio::NoError) {
        failLater(QMediaRecorder::ResourceError);
        return;
    }
    connect(m_io, &QIODevice::readyRead, this, &kxAudioCapture::onReadyRead);
    m_startTimer.start(StartTimeoutMs);
}

void kxAudioCapture::stop()
{
    if (m_status == QMediaRecorder::StartingStatus || m_status == QMediaRecorder::RecordingStatus)
        finish(true);
}

void kxAudioCapture::abandon()
{
    if (m_status == QMediaRecorder::UnloadedStatus)
        return;
    finish(false);
    ++m_generation;
    // Set directly, not through setStatus(), which would emit statusChanged.
    m_status = QMediaRecorder::UnloadedStatus;
}

void kxAudioCapture::onReadyRead()
{
    if (!m_input || !m_io)
        return;
    const qint64 ready = m_input->bytesReady();
    if (ready <= 0)
        return;
    QByteArray frames;
    const int rc = appendFrames(m_io->read(ready), &frames);
    if (rc != 0) {
        fail(writeError(rc));
        return;
    }
    if (frames.isEmpty())
        return;

    // The slots run by the emits below may stop this recording or start another. stop() changes
    // only the status and record() changes the generation, so both are compared.
    const quint64 generation = m_generation;
    if (m_status == QMediaRecorder::StartingStatus) {
        m_startTimer.stop();
        setStatus(QMediaRecorder::RecordingStatus);
        if (generation != m_generation || m_status != QMediaRecorder::RecordingStatus)
            return;
    }
    // m_frames already includes this buffer, so its frames are subtracted to get the start time.
    // At 8000 Hz, with 1200 frames written of which 400 are in this buffer, it starts at 800 *
    // 1000000 / 8000 = 100000 microseconds.
    const qint64 startUs = qint64((m_frames - quint64(m_format.framesForBytes(frames.size()))) * 1000000
                                  / quint64(m_format.sampleRate()));
    emit audioBufferProbed(QAudioBuffer(frames, m_format, startUs));
    if (generation != m_generation || m_status != QMediaRecorder::RecordingStatus)
        return;
    // Whole milliseconds: 1200 frames at 8000 Hz make 150. A buffer too short to change the value
    // emits nothing.
    const qint64 duration = qint64(m_frames * 1000 / quint64(m_format.sampleRate()));
    if (duration != m_duration) {
        m_duration = duration;
        emit durationChanged(duration);
    }
}

int kxAudioCapture::appendFrames(const QByteArray &bytes, QByteArray *frames)
{
    // A read may end inside a frame. With 4-byte frames, 2 bytes kept from before and 9 new ones
    // make 11: 8 are written and 3 wait for the next call.
    QByteArray pending = m_partialFrame + bytes;
    const int frameBytes = m_format.bytesPerFrame();
    const int whole = pending.size() - pending.size() % frameBytes;
    m_partialFrame = pending.mid(whole);
    pending.truncate(whole);
    const int rc = pending.isEmpty() ? 0 : m_file.write(pending.constData(), pending.size());
    // Counted from what the file holds, not from what was passed in, so the duration stays tied to
    // the written data after a failed write too.
    m_frames = m_file.dataBytes() / quint32(frameBytes);
    if (frames)
        *frames = pending;
    return rc;
}

void kxAudioCapture::onInputStateChanged(QAudio::State state)
{
    // Our own stop disconnects first, so a stop seen here is the input's.
    if (state == QAudio::StoppedState && m_input && m_input->error() != QAudio::NoError)
        fail(QMediaRecorder::ResourceError);
}

void kxAudioCapture::onStartTimeout()
{
    if (m_status == QMediaRecorder::StartingStatus)
        fail(QMediaRecorder::ResourceError);
}

// The error goes out before the end, so a listener knows the reason when Unloaded arrives. If a
// slot has started a new recording or abandoned this one, the generation differs and stop() is not
// called on it.
void kxAudioCapture::fail(QMediaRecorder::Error err)
{
    const quint64 generation = m_generation;
    emit error(err);
    if (generation == m_generation)
        stop();
}

void kxAudioCapture::failLater(QMediaRecorder::Error err)
{
    // The caller's record() returns first, as with a recorder whose failure
    // comes from its media service.
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation, err] {
        if (generation == m_generation)
            fail(err);
    });
}

void kxAudioCapture::finish(bool report)
{
    m_startTimer.stop();
    if (m_input) {
        // Disconnected before the input is stopped, so that its own state change does not come
        // back into onInputStateChanged().
        m_input->disconnect(this);
        if (m_io) {
            m_io->disconnect(this);
            // What the server already delivered belongs to the recording;
            // a failure here changes nothing, the recording ends anyway.
            const qint64 ready = m_input->bytesReady();
            if (ready > 0 && m_file.isOpen())
                appendFrames(m_io->read(ready), nullptr);
        }
        m_input->stop();
        // finish() can run inside a signal of the input or its device, as when onReadyRead() meets
        // a write error, so deletion waits for the event loop.
        m_input->deleteLater();
        m_input = nullptr;
        m_io = nullptr;
    }
    m_partialFrame.clear();
    const int rc = m_file.close();
    // A recording refused before its format was set can get here with a default format, whose rate
    // is not positive; the check avoids dividing by it.
    if (m_format.sampleRate() > 0)
        m_duration = qint64(m_frames * 1000 / quint64(m_format.sampleRate()));
    if (!report)
        return;

    const quint64 generation = m_generation;
    setStatus(QMediaRecorder::FinalizingStatus);
    if (rc != 0) {
        emit error(writeError(rc));
        if (generation != m_generation)
            return;
    }
    emit durationChanged(m_duration);
    if (generation != m_generation)
        return;
    // Deferred, so stop() returns before Unloaded is reported. A record() or abandon() in between
    // changes the generation and drops the report.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation)
            return;
        setStatus(QMediaRecorder::UnloadedStatus);
        emit stateChanged(QMediaRecorder::StoppedState);
    });
}

void kxAudioCapture::setStatus(QMediaRecorder::Status status)
{
    if (m_status == status)
        return;
    // Stored before the signal, so a slot that reads status() sees the new value.
    m_status = status;
    emit statusChanged(status);
}

QMediaRecorder::Error kxAudioCapture::writeError(int err)
{
    // EFBIG, the limit of the WAV sizes, and EDQUOT, an exhausted quota, are reported like a full
    // disk.
    return (err == ENOSPC || err == EFBIG || err == EDQUOT) ? QMediaRecorder::OutOfSpaceError
                                                            : QMediaRecorder::ResourceError;
}
