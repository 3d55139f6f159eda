// Runs one startRecord of the shipped library and prints what the caller
// receives, one line each, in order ("\n" inside a line written as "\\n").
// Used by the tests in an environment without any sound server.
#include "AudioEventLog.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AudioEventLog log;
    kxAudio::IKXAudioInterface *recorder = CreateKXAudioObject();
    recorder->setEventHandler(&log);
    AudioRecordInfo info;
    if (argc > 1)
        info.strAudioFilePath = argv[1];
    const int result = recorder->startRecord(info);
    log.onAudioLogging("result " + std::to_string(result));
    // Anything that would still come arrives from the event loop.
    QTimer::singleShot(500, &app, &QCoreApplication::quit);
    app.exec();
    DeleteKXAudioObject(recorder);
    for (const auto &event : qAsConst(log.events)) {
        QString line;
        switch (event.kind) {
        case AudioEventLog::Log:
            line = QStringLiteral("log ") + event.text;
            break;
        case AudioEventLog::Start:
            line = QStringLiteral("start %1").arg(event.value);
            break;
        case AudioEventLog::Stop:
            line = QStringLiteral("stop %1 %2").arg(event.value).arg(event.time);
            break;
        case AudioEventLog::Volume:
            line = QStringLiteral("volume");
            break;
        }
        printf("%s\n", qPrintable(line.replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    }
    return 0;
}
