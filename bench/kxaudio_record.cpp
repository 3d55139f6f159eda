// CPU cost of a 10 s plain-mode recording at 16000 Hz mono from the rig's
// microphone while a tone plays, beside parecord recording the same source
// for the same time in the same run. Each runs as its own process (ours with
// Qt's start-up); their CPU seconds come from wait4. Target: ours at most
// 1.5 times parecord.
#include "IKXAudioInterface.h"
#include "SoundRig.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// The program plays two parts. As the parent it sets up the sound rig, starts a tone, launches a
// copy of itself and parecord side by side, and compares the CPU time the kernel reports for each
// once it has ended. As the child it makes one recording and turns the way it stopped into its
// exit code, which the parent needs for its verdict.
extern char **environ;

namespace {
// Serves both as the child's recording limit and as the parent's wait before it stops parecord, so
// the two recordings cover about the same time.
constexpr unsigned RecordMs = 10000;

// Ends the child's event loop when the recorder reports its stop, and keeps the reason and length
// for the exit code. The code stays -1 if no stop is ever reported.
class StopWaiter : public kxAudio::IKXAudioEvent
{
public:
    void onStartRecord(unsigned int) override { }
    void onStopRecord(kxAudio::ErrorCode c, unsigned int t) override
    {
        code = c;
        total = t;
        QCoreApplication::quit();
    }
    void onAudioLogging(const std::string &) override { }
    void onVolumePercentValue(double) override { }
    int code = -1;
    unsigned total = 0;
};

// Succeeds only if the recording ran to its time limit; a stop for another reason gives exit code
// 1. If startRecord refuses, the event loop is skipped, since no stop would come to end it.
int recordChild(int argc, char **argv, const char *path)
{
    QCoreApplication app(argc, argv);
    StopWaiter waiter;
    kxAudio::IKXAudioInterface *recorder = CreateKXAudioObject();
    recorder->setEventHandler(&waiter);
    AudioRecordInfo info;
    info.strAudioFilePath = path;
    info.uMaxRecordTime = RecordMs;
    info.uChannelCount = 1;
    info.uSampleRate = 16000;
    info.uBitRate = 16;
    info.bLevelAndAutoStop = false;
    if (recorder->startRecord(info) == 0)
        app.exec();
    // Deleted while the waiter it reports to still exists.
    DeleteKXAudioObject(recorder);
    printf("kxAudio ended with code %d after %u ms\n", waiter.code, waiter.total);
    return waiter.code == kxAudio::Audio_ErrorCode_MaxRecordTimeout ? 0 : 1;
}

// The pointers lead into the caller's byte arrays, which live until the call returns. The name is
// looked up in PATH unless it holds a slash. Returns -1 if the start fails.
pid_t spawn(const QList<QByteArray> &arguments)
{
    QVector<char *> argv;
    for (const QByteArray &argument : arguments)
        argv << const_cast<char *>(argument.constData());
    argv << nullptr;
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// Waits for the process to end and adds its user and system time: 0.20 s and 0.05 s give 0.25.
double cpuSeconds(pid_t pid, int *status)
{
    struct rusage usage
    {
    };
    // A signal may interrupt the wait, so it is repeated on EINTR.
    while (wait4(pid, status, 0, &usage) < 0 && errno == EINTR) { }
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object and the rig: recordChild makes its own
    // QCoreApplication, and a process may hold only one.
    if (argc == 3 && strcmp(argv[1], "--child") == 0)
        return recordChild(argc, argv, argv[2]);

    QCoreApplication app(argc, argv);
    SoundRig rig;
    if (!rig.start()) {
        fprintf(stderr, "sound rig: %s\n", qPrintable(rig.errorText()));
        return 1;
    }
    QTemporaryDir dir;
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    // 14 s of tone outlast the 0.3 s lead and the 10 s recording, leaving 3.7 s for the child's
    // start-up.
    if (!SoundRig::makeSound(tone,
                             { QStringLiteral("synth"), QStringLiteral("14"), QStringLiteral("sine"),
                               QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5") },
                             48000, 2)) {
        fprintf(stderr, "sox failed\n");
        return 1;
    }
    rig.play(tone);
    QThread::msleep(300);

    const QByteArray ours = dir.filePath(QStringLiteral("kxaudio.wav")).toLocal8Bit();
    const QByteArray theirs = dir.filePath(QStringLiteral("parecord.wav")).toLocal8Bit();
    const pid_t child = spawn({ QCoreApplication::applicationFilePath().toLocal8Bit(), "--child", ours });
    const pid_t parecord = spawn({ "parecord", "--device=" + QByteArray(SoundRig::MicSource), "--rate=16000",
                                   "--channels=1", "--format=s16le", "--file-format=wav", theirs });
    if (child < 0 || parecord < 0) {
        fprintf(stderr, "cannot start the recorders\n");
        return 1;
    }
    QThread::msleep(RecordMs);
    // parecord is given no time limit, so it has to be stopped; SIGINT lets it finish its file.
    // The child stops by itself.
    kill(parecord, SIGINT);
    int childStatus = 0;
    int parecordStatus = 0;
    const double parecordCpu = cpuSeconds(parecord, &parecordStatus);
    const double oursCpu = cpuSeconds(child, &childStatus);
    // Only after both recorders have ended, as they record from the rig.
    rig.stop();

    // 0 stands for no measurable parecord time, and the verdict below rejects it. For example,
    // 0.30 s against 0.25 s gives 1.2 and passes, while 0.40 s gives 1.6 and fails.
    const double ratio = parecordCpu > 0 ? oursCpu / parecordCpu : 0;
    printf("recorded:  kxAudio %s s, parecord %s s\n",
           qPrintable(SoundRig::soxi(QString::fromLocal8Bit(ours), 'D')),
           qPrintable(SoundRig::soxi(QString::fromLocal8Bit(theirs), 'D')));
    printf("cpu:       kxAudio %.3f s (with Qt start-up), parecord %.3f s\n", oursCpu, parecordCpu);
    printf("ratio:     %.2f (target at most 1.5)\n", ratio);
    const bool ok = WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 && ratio > 0 && ratio <= 1.5;
    printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
