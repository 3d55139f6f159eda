// Runs one recording of the shipped library and prints what the caller
// receives, one line each, in order ("\n" inside a line written as "\\n").
// kxaudio_once <path> [file size limit in bytes]: the default record, or
// with a limit a 3 s plain-mode recording at 16000 Hz mono under that
// RLIMIT_FSIZE. Used by the tests for what needs its own process: no sound
// server, or a file that cannot grow.
#include "AudioEventLog.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AudioEventLog log;
    kxAudio::IKXAudioInterface *recorder = CreateKXAudioObject();
    recorder->setEventHandler(&log);
    AudioRecordInfo info;
    if (argc > 1)
        info.strAudioFilePath = argv[1];
    if (argc > 2) {
        // A write past the limit then fails with EFBIG instead of a signal.
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = rlim_t(strtoull(argv[2], nullptr, 10));
        const struct rlimit fsize
        {
            limit, limit
        };
        setrlimit(RLIMIT_FSIZE, &fsize);
        info.uMaxRecordTime = 3000;
        info.uChannelCount = 1;
        info.uSampleRate = 16000;
        info.bLevelAndAutoStop = false;
    }
    const int result = recorder->startRecord(info);
    log.onAudioLogging("result " + std::to_string(result));
    // Anything that would still come arrives from the event loop.
    log.stopAction = [&app] { QTimer::singleShot(300, &app, &QCoreApplication::quit); };
    QTimer::singleShot(result == 0 ? 6000 : 500, &app, &QCoreApplication::quit);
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
