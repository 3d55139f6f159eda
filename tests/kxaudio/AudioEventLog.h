#pragma once

#include "IKXAudioInterface.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The caller's side of a recorder in the tests: keeps every event with the
// time it arrived, in order.
class AudioEventLog : public kxAudio::IKXAudioEvent
{
public:
    enum Kind { Log, Start, Stop, Volume };
    struct Event
    {
        Kind kind;
        qint64 at; // ms since the log was cleared
        QString text; // Log
        unsigned value = 0; // Start: the maximum time; Stop: the code
        unsigned time = 0; // Stop: the total time
        double level = 0; // Volume
    };

    AudioEventLog() { clear(); }
    void clear()
    {
        events.clear();
        clock.start();
    }

    void onStartRecord(unsigned int maxRecordTime) override
    {
        events.append({ Start, clock.elapsed(), {}, maxRecordTime });
        if (startAction)
            startAction();
    }
    void onStopRecord(kxAudio::ErrorCode code, unsigned int uTotalTime) override
    {
        events.append({ Stop, clock.elapsed(), {}, unsigned(code), uTotalTime });
        if (stopAction)
            stopAction();
    }
    void onAudioLogging(const std::string &text) override
    {
        events.append({ Log, clock.elapsed(), QString::fromStdString(text) });
    }
    void onVolumePercentValue(double dValue) override
    {
        events.append({ Volume, clock.elapsed(), {}, 0, 0, dValue });
    }

    QStringList logLines() const
    {
        QStringList lines;
        for (const Event &event : events)
            if (event.kind == Log)
                lines << event.text;
        return lines;
    }
    QVector<Event> ofKind(Kind kind) const
    {
        QVector<Event> found;
        for (const Event &event : events)
            if (event.kind == kind)
                found << event;
        return found;
    }
    // The first level at or above the threshold; null when none came.
    const Event *firstLoud(double threshold) const
    {
        for (const Event &event : events)
            if (event.kind == Volume && event.level >= threshold)
                return &event;
        return nullptr;
    }

    static QString stopLine(int code, unsigned time)
    {
        return QStringLiteral("onStopRecord: \nErrorCode:%1 \nuTotalTime:%2")
            .arg(QLatin1String(kxAudio::errorCodeText(code)))
            .arg(time);
    }

    QVector<Event> events;
    QElapsedTimer clock;
    // Run inside every onStartRecord.
    std::function<void()> startAction;
    // Run inside every onStopRecord.
    std::function<void()> stopAction;
};
