#pragma once

#include "WavFileWriter.h"

#include <QAudioBuffer>
#include <QAudioDeviceInfo>
#include <QAudioEncoderSettings>
#include <QAudioFormat>
#include <QAudioInput>
#include <QByteArray>
#include <QMediaRecorder>
#include <QObject>
#include <QTimer>
#include <QUrl>

// Records the default audio input into a PCM WAV file: what the recording
// engine uses of a media recorder and its probe. The encoder settings give
// channels, sample rate and, in their bit rate field, the bits per sample
// (8 unsigned, 16, 24 or 32 signed, little-endian).
//
// Status: Starting after record(), Recording from the first captured buffer,
// Finalizing once the file is complete, and Unloaded, reported from the event
// loop, at the end of every recording, whether stopped or failed. Every error
// ends the recording. An error is reported (error(), values of
// QMediaRecorder::Error) before that end: ResourceError when the file cannot
// be created or the input fails to open, fails while capturing or gives no
// audio within StartTimeoutMs; FormatError when the input refuses the format;
// OutOfSpaceError when a write meets a full disk.
//
// Lives on the thread that created it; every signal is emitted there.
class kxAudioCapture : public QObject
{
    Q_OBJECT
public:
    static constexpr int StartTimeoutMs = 5000;

    explicit kxAudioCapture(QObject *parent = nullptr);
    ~kxAudioCapture() override;

    // The input device recordings use; null when the system has none.
    static QAudioDeviceInfo inputDevice();

    void setOutputLocation(const QUrl &location) { m_location = location; }
    void setAudioSettings(const QAudioEncoderSettings &settings) { m_settings = settings; }
    // Only "audio/x-wav" is written; kept for the recorder's calling order.
    void setContainerFormat(const QString &format) { m_container = format; }

    QMediaRecorder::Status status() const { return m_status; }
    qint64 duration() const { return m_duration; }
    // True from record() until the Unloaded status has been reported.
    bool isActive() const { return m_status != QMediaRecorder::UnloadedStatus; }

    // Starts a recording; a recording under way is first abandoned.
    void record();
    // Ends the recording: the file is completed at once, Unloaded follows
    // from the event loop. Does nothing when no recording is under way.
    void stop();
    // Ends a recording under way without any signal: the file is completed
    // and a pending Unloaded report is dropped.
    void abandon();

signals:
    void stateChanged(QMediaRecorder::State state);
    void statusChanged(QMediaRecorder::Status status);
    void durationChanged(qint64 duration);
    void error(QMediaRecorder::Error error);
    void audioBufferProbed(const QAudioBuffer &buffer);

private:
    void onReadyRead();
    void onInputStateChanged(QAudio::State state);
    void onStartTimeout();
    // Appends the whole frames of the bytes to the file and keeps the rest
    // for the next read; the frames written go to *frames. 0 or an errno.
    int appendFrames(const QByteArray &bytes, QByteArray *frames);
    void fail(QMediaRecorder::Error error);
    void failLater(QMediaRecorder::Error error);
    // Stops the input and completes the file; reports Unloaded when asked.
    void finish(bool report);
    void setStatus(QMediaRecorder::Status status);
    static QMediaRecorder::Error writeError(int err);

    QUrl m_location;
    QString m_container;
    QAudioEncoderSettings m_settings;
    QAudioFormat m_format;
    QAudioInput *m_input = nullptr;
    QIODevice *m_io = nullptr;
    WavFileWriter m_file;
    QByteArray m_partialFrame;
    QTimer m_startTimer;
    QMediaRecorder::Status m_status = QMediaRecorder::UnloadedStatus;
    quint64 m_frames = 0;
    qint64 m_duration = 0;
    // Counts recordings, so that a late report of an ended one is dropped.
    quint64 m_generation = 0;
};
