// 60 s of speech (espeak-ng) with white noise (sox) at 15 dB SNR through
// AudioFrameObserverTwirling frame by frame, kit included, and through
// sox's noisered with a profile of the noise alone: real-time factor and
// SNR gain of each, and the speed ratio. The Elevoc path's real-time
// factor too.

#include "Agora/AudioFrameObserverElevoc.h"
#include "Agora/AudioFrameObserverTwirling.h"
#include "NoiseFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The lag is found first because the processed samples can trail the clean ones; levels then
// compares the signals at that shift. The gain is the speech figure minus the pauses figure, so a
// change that moves both equally cancels out and counts as no gain.
double gainOf(const QVector<int16_t> &clean, const QVector<int16_t> &noisy, const QVector<int16_t> &out)
{
    const int lag = NoiseFixture::bestLag(clean, out);
    const NoiseFixture::Levels l = NoiseFixture::levels(clean, noisy, out, lag);
    return l.speech - l.pauses;
}

// Samples go out headerless in memory order, two bytes each, so 960000 samples make 1920000 bytes.
// A failed open or a short write returns false. The file closes when f leaves scope, before sox
// opens it.
bool writeRaw(const QString &path, const QVector<int16_t> &samples)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
        && f.write(reinterpret_cast<const char *>(samples.constData()), samples.size() * 2)
        == samples.size() * 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QVector<int16_t> one = NoiseFixture::speech(
        d,
        "Good morning children. Today we read a story about a little red boat on the sea. "
        "The boat is small, the sea is big, and the sun is warm.");
    // An empty clip has to stop here, since the loop below would append nothing and never end.
    if (one.isEmpty()) {
        std::fprintf(stderr, "espeak-ng or sox failed\n");
        return 1;
    }
    QVector<int16_t> clean;
    // Whole copies are appended until 960000 samples are reached, then the excess is cut. A 9 s
    // clip of 144000 samples goes in seven times, giving 1008000.
    while (clean.size() < 60 * 16000)
        clean += one;
    clean.resize(60 * 16000);
    const QVector<int16_t> noise = NoiseFixture::noise(d, clean.size());
    const QVector<int16_t> noisy = NoiseFixture::mix(clean, noise, 15.0);
    const double seconds = clean.size() / 16000.0;

    AudioFrameObserverTwirling twirling;
    twirling.setEnabled(true);
    twirling.start();
    // The timer starts after start(), so start-up cost stays out of the real-time factor.
    QElapsedTimer timer;
    timer.start();
    const QVector<int16_t> out = NoiseFixture::process(&twirling, noisy);
    const double twirlingSeconds = timer.nsecsElapsed() / 1e9;

    AudioFrameObserverElevoc elevoc;
    elevoc.setEnabled(true);
    elevoc.start();
    timer.restart();
    // The third argument is a zero-filled buffer as long as the input. The output is dropped
    // because only the time is reported for this path.
    NoiseFixture::process(&elevoc, noisy, QVector<int16_t>(noisy.size()));
    const double elevocSeconds = timer.nsecsElapsed() / 1e9;

    const QString raw = "-r 16000 -c 1 -b 16 -e signed-integer -t raw";
    writeRaw(d.filePath("noisy.raw"), noisy);
    writeRaw(d.filePath("noise.raw"), noise);
    // Raw files carry no header, so these options must precede each raw file name on the sox
    // command line, input and output alike.
    const QStringList in = raw.split(' ');
    if (!NoiseFixture::run(
            "sox", in + QStringList { d.filePath("noise.raw"), "-n", "noiseprof", d.filePath("prof") })) {
        std::fprintf(stderr, "sox noiseprof failed\n");
        return 1;
    }
    // Restarting after the profile is made leaves noiseprof out of the sox time, which still
    // includes launching sox and its file access.
    timer.restart();
    const bool ok = NoiseFixture::run(
        "sox",
        in + QStringList { d.filePath("noisy.raw") } + in
            + QStringList { d.filePath("sox.raw"), "noisered", d.filePath("prof"), "0.21" });
    const double soxSeconds = timer.nsecsElapsed() / 1e9;
    const QVector<int16_t> soxOut = NoiseFixture::readRaw(d.filePath("sox.raw"));
    // Fewer than 480000 samples, half the input, count as failure even when sox reported success.
    if (!ok || soxOut.size() < clean.size() / 2) {
        std::fprintf(stderr, "sox noisered failed\n");
        return 1;
    }

    std::printf("input: %.0f s, SNR %.1f dB\n", seconds, NoiseFixture::snr(clean, noisy));
    std::printf("AudioFrameObserverTwirling: RTF %.4f, SNR gain %.1f dB\n", twirlingSeconds / seconds,
                gainOf(clean, noisy, out));
    std::printf("sox noisered:               RTF %.4f, SNR gain %.1f dB\n", soxSeconds / seconds,
                gainOf(clean, noisy, soxOut));
    std::printf("speed ratio (sox time / Twirling time): %.2f\n", soxSeconds / twirlingSeconds);
    std::printf("AudioFrameObserverElevoc:   RTF %.4f\n", elevocSeconds / seconds);
    // The targets are only printed: a missed one does not change the exit code.
    std::printf("targets: RTF < 0.01, gain >= 6 dB, at least as fast as sox\n");
    return 0;
}
