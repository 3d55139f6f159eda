#pragma once

#include <QAudioBuffer>
#include <QAudioEncoderSettings>
#include <QAudioFormat>
#include <QMediaRecorder>
#include <QObject>
#include <QString>
#include <QVector>

class QTimer;
class kxAudioCapture;

// The input level of each channel of a little-endian PCM buffer, 0 to about
// 1; empty for any other buffer.
QVector<double> getBufferLevels(const QAudioBuffer &buffer);
// The full-scale sample value the levels are measured against; 0 when the
// format has none.
double getPeakValue(const QAudioFormat &format);

// The recording engine: records into a WAV file, measures the level of every
// captured buffer, waits for the voice and ends the recording by itself on
// silence, on quiet after the voice or at the maximum time, and reports all
// of it as signals. Lives on the thread that created it (no locks).
class kxAudioWrapper : public QObject
{
    Q_OBJECT
public:
    enum RecordPhase { PhaseWaitVoice = 0, PhaseVoiceHeard = 1, PhasePlain = 2, PhaseStarting = 3 };

    explicit kxAudioWrapper(QObject *parent = nullptr);
    // A recording under way is ended without signals; its file is completed.
    ~kxAudioWrapper() override;

    void setOutputPath(const QString &path) { m_outputPath = path; }
    void setEncoderSettings(const QAudioEncoderSettings &settings) { m_settings = settings; }
    void setLevelAndAutoStop(bool on) { m_levelMode = on; }
    void setMinThresholdValue(double value) { m_threshold = value; }
    // The times are limited to what a timer can count (2147483647 ms).
    void setCheckTimeOnLowlevel(quint32 ms) { m_lowLevelTime = limitTime(ms); }
    void setCheckTimeOnAutoStop(quint32 ms) { m_autoStopTime = limitTime(ms); }
    void setMaxRecordTime(quint32 ms) { m_maxTime = limitTime(ms); }
    quint32 maxRecordTime() const { return m_maxTime; }

    // Starts a recording; one under way is first ended without signals.
    void beginRecording();
    void cancelRecording();
    void userStopRecording();

    static quint32 limitTime(quint32 ms);

signals:
    void volumePercentValue_Signal(double value);
    void recordFinished_Signal(int code, uint totalTime);
    void recordStart_Signal(uint maxRecordTime);
    void recordError_Signal(int code);
    void recordLogging_Signal(const QString &text);

private slots:
    void onStateChanged_Slot(QMediaRecorder::State state);
    void onStatusChanged_Slot(QMediaRecorder::Status status);
    void onAudioBufferProbed_Slot(const QAudioBuffer &buffer);
    void onDurationChanged_Slot(qint64 duration);
    void onError_Slot(QMediaRecorder::Error error);
    void onCheckInputTimeout_Slot();
    void onAutoStopTimeout_Slot();
    void onRecordTimeout_Slot();

private:
    void startCheckInputTimer();
    void stopCheckInputTimer();
    void startMaxRecordTimeTimer();
    void lowLevelCheck_AutoStop(double level);
    void voiceCheck(double level);
    void endRecording(int reason, const char *logLine);
    void stopAll();
    void log(const QString &text) { emit recordLogging_Signal(text); }

    // The capture stands in for the media recorder and its probe.
    kxAudioCapture *m_recorder = nullptr;
    QAudioEncoderSettings m_settings;
    QString m_outputPath;
    bool m_levelMode = true;
    double m_threshold = 0.1;
    quint32 m_lowLevelTime = 3000;
    quint32 m_autoStopTime = 2000;
    quint32 m_maxTime = 10000;
    QTimer *m_checkInputTimer = nullptr;
    QTimer *m_autoStopTimer = nullptr;
    QTimer *m_maxRecordTimer = nullptr;
    int m_stopReason = 0;
    qint64 m_duration = 0;
    int m_phase = PhaseWaitVoice;
};
