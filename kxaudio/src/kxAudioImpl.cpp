/*
 * Stands between the caller and the recording engine. startRecord() checks the request and the
 * input device, replaces zero fields with defaults, hands the settings to the wrapper and starts
 * it; the stop calls are passed straight on. In the other direction, the wrapper's signals arrive
 * in the slots and become calls on the event handler, which are skipped while no handler is set. A
 * refused request is reported both by the return value and by onStopRecord.
 */
#include "kxAudioImpl.h"

#include "kxAudioCapture.h"
#include "kxAudioWrapper.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>

#include <climits>

kxAudioImpl::kxAudioImpl()
    : m_wrapper(new kxAudioWrapper(this))
    , m_defaultPath(QCoreApplication::applicationDirPath() + QStringLiteral("/test.wav"))
{
    // These connections are matched by text at run time, so a changed signature in the wrapper or
    // in a slot here would still compile but fail to connect.
    connect(m_wrapper, SIGNAL(recordStart_Signal(uint)), this, SLOT(recordStartEvent_Slot(uint)));
    connect(m_wrapper, SIGNAL(volumePercentValue_Signal(double)), this,
            SLOT(volumePercentValueEvent_Slot(double)));
    connect(m_wrapper, SIGNAL(recordFinished_Signal(int, uint)), this,
            SLOT(recordFinishedEvent_Slot(int, uint)));
    connect(m_wrapper, SIGNAL(recordError_Signal(int)), this, SLOT(recordErrorEvent_Slot(int)));
    connect(m_wrapper, SIGNAL(recordLogging_Signal(QString)), this, SLOT(recordLoggingEvent_Slot(QString)));
}

kxAudioImpl::~kxAudioImpl()
{
    // Deleted here rather than left to QObject's child cleanup, so the wrapper ends its recording
    // while this object's members still exist.
    delete m_wrapper;
    m_wrapper = nullptr;
}

// Both refusals happen before anything is applied, so a recording under way goes on untouched.
// NoError means the request was accepted; a file or input that fails to open is reported later
// through onStopRecord.
int kxAudioImpl::startRecord(AudioRecordInfo info)
{
    log(QStringLiteral("startRecord"));
    if (checkRecordInfo(info) != kxAudio::Audio_ErrorCode_NoError) {
        recordFinishedEvent_Slot(kxAudio::Audio_ErrorCode_ParaError, 0);
        return kxAudio::Audio_ErrorCode_ParaError;
    }
    if (QAudioDeviceInfo::availableDevices(QAudio::AudioInput).isEmpty()
        || kxAudioCapture::inputDevice().isNull()) {
        recordFinishedEvent_Slot(kxAudio::Audio_ErrorCode_ResourceError, 0);
        return kxAudio::Audio_ErrorCode_ResourceError;
    }
    setAduioRecordInfo(info);
    if (m_wrapper)
        m_wrapper->beginRecording();
    return kxAudio::Audio_ErrorCode_NoError;
}

int kxAudioImpl::stopRecord()
{
    log(QStringLiteral("stopRecord"));
    if (m_wrapper)
        m_wrapper->cancelRecording();
    return kxAudio::Audio_ErrorCode_NoError;
}

int kxAudioImpl::userStopRecord()
{
    log(QStringLiteral("userStopRecord"));
    if (m_wrapper)
        m_wrapper->userStopRecording();
    return kxAudio::Audio_ErrorCode_NoError;
}

int kxAudioImpl::checkRecordInfo(const AudioRecordInfo &info)
{
    // Written so that NaN fails too: no level ever reaches it.
    if (!(info.dMinThresholdValue >= 0 && info.dMinThresholdValue <= 1.0)) {
        log(QStringLiteral("the dMinThresholdValue para is error."));
        return kxAudio::Audio_ErrorCode_ParaError;
    }
    // The size must be a multiple of 8: 12 fails (12 & 7 = 4), while 0 passes and later becomes
    // 16. A multiple that the capture does not take, such as 40, passes here and ends the
    // recording with a format error.
    if ((info.uBitRate & 7u) != 0) {
        log(QStringLiteral("the uBitRate para is error."));
        return kxAudio::Audio_ErrorCode_ParaError;
    }
    return kxAudio::Audio_ErrorCode_NoError;
}

void kxAudioImpl::setAduioRecordInfo(const AudioRecordInfo &info)
{
    if (!m_wrapper)
        return;
    m_wrapper->setOutputPath(info.strAudioFilePath.empty() ? m_defaultPath
                                                           : QString::fromStdString(info.strAudioFilePath));
    // Zero means "use the default" here and in the fields below, so a threshold of exactly 0
    // cannot be requested. The times are in milliseconds.
    m_wrapper->setMinThresholdValue(info.dMinThresholdValue == 0 ? 0.1 : info.dMinThresholdValue);
    m_wrapper->setCheckTimeOnAutoStop(info.uCheckTimeOnAutoStop ? info.uCheckTimeOnAutoStop : 2000);
    m_wrapper->setMaxRecordTime(info.uMaxRecordTime ? info.uMaxRecordTime : 10000);
    m_wrapper->setCheckTimeOnLowlevel(info.uCheckTimeOnLowlevel ? info.uCheckTimeOnLowlevel : 3000);
    m_wrapper->setLevelAndAutoStop(info.bLevelAndAutoStop);

    QAudioEncoderSettings settings;
    settings.setChannelCount(info.uChannelCount ? int(info.uChannelCount) : 2);
    // Limited before the cast, since a larger value would turn negative as an int: 3000000000
    // becomes 2147483647.
    settings.setSampleRate(info.uSampleRate ? int(qMin<quint32>(info.uSampleRate, INT_MAX)) : 11025);
    // The bit rate field carries bits per sample, which is how kxAudioCapture::record() reads it.
    settings.setBitRate(info.uBitRate ? int(qMin<quint32>(info.uBitRate, INT_MAX)) : 16);
    settings.setCodec(QStringLiteral("audio/pcm"));
    settings.setEncodingMode(QMultimedia::ConstantBitRateEncoding);
    m_wrapper->setEncoderSettings(settings);

    const QString pad35(35, QLatin1Char(' '));
    // Logs the request as it was given, so a field left at zero shows as 0 and not as the default
    // applied above. The path is shown one character per byte, unlike the UTF-8 conversion used
    // for the file name.
    const QStringList lines {
        QStringLiteral("setAduioRecordInfo:") + QString(36, QLatin1Char(' ')),
        QStringLiteral("strAudioFilePath:%1")
                .arg(QString::fromLatin1(info.strAudioFilePath.data(), int(info.strAudioFilePath.size())))
            + pad35,
        QStringLiteral("uMaxRecordTime:%1").arg(info.uMaxRecordTime) + pad35,
        QStringLiteral("uCheckTimeOnLowlevel:%1").arg(info.uCheckTimeOnLowlevel) + pad35,
        QStringLiteral("uCheckTimeOnAutoStop:%1").arg(info.uCheckTimeOnAutoStop) + pad35,
        QStringLiteral("dMinThresholdValue:%1").arg(info.dMinThresholdValue, 0, 'g', 6) + pad35,
        QStringLiteral("bLevelAndAutoStop:%1").arg(info.bLevelAndAutoStop ? 1 : 0),
    };
    log(lines.join(QLatin1Char('\n')));
}

void kxAudioImpl::log(const QString &text)
{
    if (m_handler)
        m_handler->onAudioLogging(text.toStdString());
}

void kxAudioImpl::recordStartEvent_Slot(uint maxRecordTime)
{
    if (m_handler)
        m_handler->onStartRecord(maxRecordTime);
}

void kxAudioImpl::volumePercentValueEvent_Slot(double value)
{
    if (m_handler)
        m_handler->onVolumePercentValue(value);
}

void kxAudioImpl::recordFinishedEvent_Slot(int code, uint totalTime)
{
    if (!m_handler)
        return;
    m_handler->onStopRecord(kxAudio::ErrorCode(code), totalTime);
    // log() tests the handler again, which matters if onStopRecord has just cleared it.
    log(QStringLiteral("onStopRecord: \nErrorCode:%1 \nuTotalTime:%2")
            .arg(QString::fromLatin1(kxAudio::errorCodeText(code)))
            .arg(totalTime));
}

// Nothing to relay: the wrapper delivers an error as the code of recordFinished_Signal.
void kxAudioImpl::recordErrorEvent_Slot(int) { }

void kxAudioImpl::recordLoggingEvent_Slot(const QString &text)
{
    log(text);
}
