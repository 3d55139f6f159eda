#pragma once

#include "IKXAudioInterface.h"

#include <QObject>
#include <QString>

class kxAudioWrapper;

// The recorder behind the exported interface: checks each request, applies
// it to the recording engine and relays the engine's signals to the caller's
// event object. Lives on the thread that created it.
class kxAudioImpl : public QObject, public kxAudio::IKXAudioInterface
{
    Q_OBJECT
public:
    kxAudioImpl();
    ~kxAudioImpl() override;

    void setEventHandler(kxAudio::IKXAudioEvent *handler) override { m_handler = handler; }
    int startRecord(AudioRecordInfo info) override;
    int stopRecord() override;
    int userStopRecord() override;

private slots:
    void recordStartEvent_Slot(uint maxRecordTime);
    void volumePercentValueEvent_Slot(double value);
    void recordFinishedEvent_Slot(int code, uint totalTime);
    void recordErrorEvent_Slot(int code);
    void recordLoggingEvent_Slot(const QString &text);

private:
    // 0, or 4 after the log line of the failed check.
    int checkRecordInfo(const AudioRecordInfo &info);
    void setAduioRecordInfo(const AudioRecordInfo &info);
    void log(const QString &text);

    kxAudioWrapper *m_wrapper = nullptr;
    kxAudio::IKXAudioEvent *m_handler = nullptr;
    QString m_defaultPath;
};
