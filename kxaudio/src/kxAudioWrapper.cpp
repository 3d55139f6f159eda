/*
 * Runs one recording at a time on a kxAudioCapture and decides when it ends. The first captured
 * buffer brings the Recording status, which picks the phase: in level mode the engine waits for a
 * loud enough buffer, then watches for quiet; otherwise only the maximum time counts. Each probed
 * buffer is reduced to one level that drives these phases and is then emitted. Timeouts and the
 * stop calls go through endRecording(), which stores the reason; the capture's later Unloaded
 * status sends that reason out with the last duration.
 */
#include "kxAudioWrapper.h"

#include "IKXAudioInterface.h"
#include "kxAudioCapture.h"

#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {
bool isLittleEndianPcm(const QAudioFormat &format)
{
    return format.isValid() && format.byteOrder() == QAudioFormat::LittleEndian
        && format.codec() == QLatin1String("audio/pcm");
}

// The largest absolute sample of each channel, as double.
template<typename T> void channelMaxima(const QAudioBuffer &buffer, QVector<double> &maxima)
{
    const int channels = maxima.size();
    const int frames = buffer.frameCount();
    const char *data = static_cast<const char *>(buffer.constData());
    // Samples are interleaved: in 16-bit stereo, channel 1 of frame 3 starts at byte (3 * 2 + 1) *
    // 2 = 14. memcpy reads it without requiring the buffer to be aligned for T.
    for (int i = 0; i < frames; ++i) {
        for (int j = 0; j < channels; ++j) {
            T sample;
            memcpy(&sample, data + (qsizetype(i) * channels + j) * qsizetype(sizeof(T)), sizeof(T));
            // Converted to double before the absolute value is taken, so -32768 becomes 32768
            // rather than overflowing its own type.
            const double value = std::fabs(double(sample));
            if (value > maxima[j])
                maxima[j] = value;
        }
    }
}
} // namespace

double getPeakValue(const QAudioFormat &format)
{
    if (!format.isValid() || format.codec() != QLatin1String("audio/pcm"))
        return 0;
    // A size without a case, such as 24 bits, falls through to 0, and getBufferLevels() then
    // returns a zero level for each channel.
    switch (format.sampleType()) {
    case QAudioFormat::SignedInt:
        switch (format.sampleSize()) {
        case 32:
            return 2147483647.0;
        case 16:
            return 32767.0;
        case 8:
            return 127.0;
        }
        break;
    case QAudioFormat::UnSignedInt:
        switch (format.sampleSize()) {
        case 32:
            return 4294967295.0;
        case 16:
            return 65535.0;
        case 8:
            return 255.0;
        }
        break;
    case QAudioFormat::Float:
        if (format.sampleSize() == 32)
            return 1.00003;
        break;
    default:
        break;
    }
    return 0;
}

QVector<double> getBufferLevels(const QAudioBuffer &buffer)
{
    const QAudioFormat format = buffer.format();
    if (!isLittleEndianPcm(format))
        return {};
    QVector<double> levels(format.channelCount(), 0.0);
    const double peak = getPeakValue(format);
    if (peak == 0 || levels.isEmpty())
        return levels;

    const int size = format.sampleSize();
    switch (format.sampleType()) {
    // Sizes other than 32, 16 and 8 have peak 0 and returned above, so the last branch here and in
    // the unsigned case means 8 bits.
    case QAudioFormat::SignedInt:
        if (size == 32)
            channelMaxima<qint32>(buffer, levels);
        else if (size == 16)
            channelMaxima<qint16>(buffer, levels);
        else
            channelMaxima<qint8>(buffer, levels);
        // The most negative sample lies one step beyond the peak, so a level can slightly exceed
        // 1: 32768 / 32767 is about 1.00003.
        for (double &level : levels)
            level /= peak;
        break;
    case QAudioFormat::UnSignedInt:
        if (size == 32)
            channelMaxima<quint32>(buffer, levels);
        else if (size == 16)
            channelMaxima<quint16>(buffer, levels);
        else
            channelMaxima<quint8>(buffer, levels);
        // Unsigned samples rest at mid-scale, so the level is the distance of the largest sample
        // from there. For 8 bits the middle is 127.5: a largest sample of 200 gives 72.5 / 127.5,
        // about 0.57, and a buffer resting at 128 gives about 0.004.
        for (double &level : levels)
            level = std::fabs(level - peak / 2) / (peak / 2);
        break;
    case QAudioFormat::Float:
        channelMaxima<float>(buffer, levels);
        for (double &level : levels)
            level /= peak;
        break;
    default:
        break;
    }
    return levels;
}

kxAudioWrapper::kxAudioWrapper(QObject *parent)
    : QObject(parent)
    , m_recorder(new kxAudioCapture(this))
    , m_checkInputTimer(new QTimer(this))
    , m_autoStopTimer(new QTimer(this))
    , m_maxRecordTimer(new QTimer(this))
{
    connect(m_recorder, &kxAudioCapture::stateChanged, this, &kxAudioWrapper::onStateChanged_Slot);
    connect(m_recorder, &kxAudioCapture::statusChanged, this, &kxAudioWrapper::onStatusChanged_Slot);
    connect(m_recorder, &kxAudioCapture::audioBufferProbed, this, &kxAudioWrapper::onAudioBufferProbed_Slot);
    connect(m_recorder, &kxAudioCapture::durationChanged, this, &kxAudioWrapper::onDurationChanged_Slot);
    connect(m_recorder, &kxAudioCapture::error, this, &kxAudioWrapper::onError_Slot);
    // Qt's coarse timers on Linux may fire up to 5 % early, which would cut a
    // 10 s recording to 9.5 s: the three stop timers keep to the millisecond.
    for (QTimer *timer : { m_checkInputTimer, m_autoStopTimer, m_maxRecordTimer })
        timer->setTimerType(Qt::PreciseTimer);
    connect(m_checkInputTimer, &QTimer::timeout, this, &kxAudioWrapper::onCheckInputTimeout_Slot);
    connect(m_autoStopTimer, &QTimer::timeout, this, &kxAudioWrapper::onAutoStopTimeout_Slot);
    connect(m_maxRecordTimer, &QTimer::timeout, this, &kxAudioWrapper::onRecordTimeout_Slot);
}

kxAudioWrapper::~kxAudioWrapper()
{
    // Completes the file of a recording under way; no signal leaves any more.
    m_recorder->disconnect(this);
    m_recorder->abandon();
    delete m_recorder;
    m_recorder = nullptr;
}

quint32 kxAudioWrapper::limitTime(quint32 ms)
{
    // The timers take an int, in which a larger value would turn negative: 3000000000 ms becomes
    // 2147483647 ms.
    return std::min<quint32>(ms, quint32(INT_MAX));
}

void kxAudioWrapper::beginRecording()
{
    if (!m_recorder)
        return;
    // A recording under way ends here, its file complete, without an end of
    // its own: the one end that follows belongs to the new recording.
    if (m_recorder->isActive()) {
        m_recorder->abandon();
        // abandon() emits nothing, so the Unloaded branch that normally stops the timers does not
        // run; without this call an old timer could end the new recording.
        stopAll();
    }
    m_recorder->setOutputLocation(QUrl::fromLocalFile(m_outputPath));
    m_recorder->setAudioSettings(m_settings);
    m_recorder->setContainerFormat(QStringLiteral("audio/x-wav"));
    // Reset before record(), which emits signals before it returns and may queue a failure.
    // PhaseStarting holds until the Recording status picks the real phase.
    m_stopReason = kxAudio::Audio_ErrorCode_NoError;
    m_phase = PhaseStarting;
    m_duration = 0;
    m_recorder->record();
}

void kxAudioWrapper::cancelRecording()
{
    endRecording(kxAudio::Audio_ErrorCode_Cancel, nullptr);
}

void kxAudioWrapper::userStopRecording()
{
    endRecording(kxAudio::Audio_ErrorCode_UserStop, nullptr);
}

// Unused because the status signal covers both start and end.
void kxAudioWrapper::onStateChanged_Slot(QMediaRecorder::State) { }

void kxAudioWrapper::onStatusChanged_Slot(QMediaRecorder::Status status)
{
    if (status == QMediaRecorder::RecordingStatus) {
        log(QStringLiteral("onStartRecord"));
        // In level mode the maximum time starts counting at the first loud buffer, in
        // voiceCheck(), so the wait for the voice is not part of it; otherwise it starts now.
        if (m_levelMode) {
            m_phase = PhaseWaitVoice;
            startCheckInputTimer();
        } else {
            m_phase = PhasePlain;
            startMaxRecordTimeTimer();
        }
        emit recordStart_Signal(m_maxTime);
    } else if (status == QMediaRecorder::UnloadedStatus) {
        // Also needed for a recording ended by an error, since the capture then stops itself
        // without passing through endRecording().
        stopAll();
        // The duration in milliseconds is cut to its low 32 bits, so 4294967301 would be sent as
        // 5.
        emit recordFinished_Signal(m_stopReason, uint(quint64(m_duration) & 0xffffffffu));
    }
}

void kxAudioWrapper::onAudioBufferProbed_Slot(const QAudioBuffer &buffer)
{
    // These two checks only log; getBufferLevels() makes its own and returns an empty list for
    // such a buffer, which ends the slot without a level.
    const QAudioFormat format = buffer.format();
    if (!format.isValid() || format.byteOrder() != QAudioFormat::LittleEndian)
        log(QStringLiteral("the audioformat is valid,or byteorder is not LittleEndian"));
    if (format.codec() != QLatin1String("audio/pcm"))
        log(QStringLiteral("the audioformat codec is not audio/pcm"));
    const QVector<double> levels = getBufferLevels(buffer);
    if (levels.isEmpty())
        return;
    double sum = 0;
    for (double value : levels)
        sum += value;
    // The mean over the channels is what meets the threshold: 0.3 and 0.05 give 0.175, which
    // counts as voice at a threshold of 0.1.
    const double level = sum / levels.size();
    // The capture reports Recording before it probes the first buffer, so the phase is already
    // chosen here. The buffer that ends the wait is not also tested for quiet.
    if (m_phase == PhaseWaitVoice)
        voiceCheck(level);
    else if (m_phase == PhaseVoiceHeard)
        lowLevelCheck_AutoStop(level);
    emit volumePercentValue_Signal(level);
}

void kxAudioWrapper::onDurationChanged_Slot(qint64 duration)
{
    // The capture sends the final value while finishing, before Unloaded, so the end report
    // carries the full length.
    m_duration = duration;
}

void kxAudioWrapper::onError_Slot(QMediaRecorder::Error error)
{
    // The recorder's error number is used unchanged as the end code. It arrives before Unloaded
    // and replaces a reason stored earlier, so a failure to complete the file overrides a cancel.
    if (error >= QMediaRecorder::NoError && error <= QMediaRecorder::OutOfSpaceError)
        m_stopReason = int(error);
}

void kxAudioWrapper::onCheckInputTimeout_Slot()
{
    // Reached when no buffer met the threshold within m_lowLevelTime of the recording's start.
    endRecording(kxAudio::Audio_ErrorCode_LowlevelTimeout, "audio record reaches the lowlevel time, so stop");
}

void kxAudioWrapper::onAutoStopTimeout_Slot()
{
    endRecording(kxAudio::Audio_ErrorCode_AutoStopTimeout, "audio record auto stop.");
}

void kxAudioWrapper::onRecordTimeout_Slot()
{
    endRecording(kxAudio::Audio_ErrorCode_MaxRecordTimeout, "audio record reaches the max time,so stop");
}

void kxAudioWrapper::startCheckInputTimer()
{
    log(QStringLiteral("startCheckInputTimer."));
    // An active timer is left running, since starting it again would push the deadline back.
    if (!m_checkInputTimer->isActive())
        m_checkInputTimer->start(int(m_lowLevelTime));
}

void kxAudioWrapper::stopCheckInputTimer()
{
    log(QStringLiteral("stopCheckInputTimer."));
    if (m_checkInputTimer->isActive())
        m_checkInputTimer->stop();
}

void kxAudioWrapper::startMaxRecordTimeTimer()
{
    log(QStringLiteral("startMaxRecordTimeTimer."));
    if (!m_maxRecordTimer->isActive())
        m_maxRecordTimer->start(int(m_maxTime));
}

void kxAudioWrapper::voiceCheck(double level)
{
    // A level equal to the threshold counts as voice, in agreement with lowLevelCheck_AutoStop().
    if (level < m_threshold)
        return;
    log(QStringLiteral("audioinput is detected over threshold. stop checkinputtimer. start maxrecordtimer."));
    stopCheckInputTimer();
    startMaxRecordTimeTimer();
    m_phase = PhaseVoiceHeard;
}

void kxAudioWrapper::lowLevelCheck_AutoStop(double level)
{
    // The first quiet buffer starts the countdown, further quiet ones leave it running and a loud
    // one cancels it. With 2000 ms, quiet at 0, voice at 1500 and quiet again from 1600 ends the
    // recording at 3600.
    if (level < m_threshold && !m_autoStopTimer->isActive()) {
        m_autoStopTimer->start(int(m_autoStopTime));
        log(QStringLiteral("lowLevelCheck_AutoStop start timer."));
    } else if (level >= m_threshold && m_autoStopTimer->isActive()) {
        m_autoStopTimer->stop();
        log(QStringLiteral("lowLevelCheck_AutoStop stop timer."));
    }
}

void kxAudioWrapper::endRecording(int reason, const char *logLine)
{
    if (logLine)
        log(QString::fromLatin1(logLine));
    // Stored before stop(), so that an error raised while the file is completed can still replace
    // it. With no recording under way the value has no effect, as beginRecording() resets it.
    m_stopReason = reason;
    if (m_recorder)
        m_recorder->stop();
    // The timers are not single-shot, so one that has fired would fire again if it were not
    // stopped here.
    stopAll();
}

void kxAudioWrapper::stopAll()
{
    if (m_autoStopTimer->isActive())
        m_autoStopTimer->stop();
    if (m_maxRecordTimer->isActive())
        m_maxRecordTimer->stop();
    if (m_checkInputTimer->isActive())
        m_checkInputTimer->stop();
}
