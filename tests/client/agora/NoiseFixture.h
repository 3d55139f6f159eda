#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QVector>

#include <rtc/RtcEngine.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

// Speech and noise for the suppression tests and benchmark: espeak-ng says
// a text, sox resamples it to 16 kHz mono and makes white noise; both come
// back as 16-bit samples.
namespace NoiseFixture {

inline bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QVector<int16_t> readRaw(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    QVector<int16_t> samples(data.size() / 2);
    memcpy(samples.data(), data.constData(), samples.size() * 2);
    return samples;
}

// Speech of the text, 16 kHz mono, padded with `pause` seconds of silence
// at both ends; empty when a tool failed.
inline QVector<int16_t> speech(const QDir &dir, const QString &text, double pause = 0.5)
{
    const QString wav = dir.filePath("speech.wav"), raw = dir.filePath("speech.raw");
    if (!run("espeak-ng", { "-v", "en", "-s", "150", "-w", wav, text }))
        return {};
    if (!run("sox",
             { wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", raw, "pad",
               QString::number(pause), QString::number(pause) }))
        return {};
    return readRaw(raw);
}

// White noise of `count` samples, from sox.
inline QVector<int16_t> noise(const QDir &dir, int count)
{
    const QString raw = dir.filePath("noise.raw");
    if (!run("sox",
             { "-n", "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", raw, "synth",
               QString("%1s").arg(count), "whitenoise", "vol", "0.3" }))
        return {};
    QVector<int16_t> n = readRaw(raw);
    n.resize(count);
    return n;
}

inline double energy(const int16_t *a, int count)
{
    double e = 0;
    for (int i = 0; i < count; ++i)
        e += double(a[i]) * a[i];
    return e;
}

inline int16_t clamp16(double v)
{
    return int16_t(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

// clean + noise scaled to the given SNR in dB.
inline QVector<int16_t> mix(const QVector<int16_t> &clean, const QVector<int16_t> &noise, double snrDb)
{
    const double gain = std::sqrt(energy(clean.constData(), clean.size())
                                  / (energy(noise.constData(), clean.size()) * std::pow(10.0, snrDb / 10)));
    QVector<int16_t> out(clean.size());
    for (int i = 0; i < clean.size(); ++i)
        out[i] = clamp16(clean[i] + gain * noise[i]);
    return out;
}

// SNR of `signal`, `lag` samples late, against the clean reference, in dB.
inline double snr(const QVector<int16_t> &clean, const QVector<int16_t> &signal, int lag = 0)
{
    double s = 0, e = 0;
    for (int i = 0; i + lag < signal.size() && i < clean.size(); ++i) {
        s += double(clean[i]) * clean[i];
        const double d = double(signal[i + lag]) - clean[i];
        e += d * d;
    }
    return 10 * std::log10(s / (e > 0 ? e : 1));
}

// Levels of the processed signal, `lag` samples late, in dB: against the
// clean speech over the frames where it is loud, and against the noisy
// input over the pauses (where the clean speech is silent).
struct Levels
{
    double speech = 0;
    double pauses = 0;
};

inline Levels levels(const QVector<int16_t> &clean, const QVector<int16_t> &noisy,
                     const QVector<int16_t> &out, int lag)
{
    double peak = 0;
    for (int at = 0; at + 160 <= clean.size(); at += 160)
        peak = std::max(peak, energy(clean.constData() + at, 160));
    double c = 0, s = 0, n = 0, r = 0;
    for (int at = 0; at + lag + 160 <= out.size(); at += 160) {
        const double e = energy(clean.constData() + at, 160);
        if (e >= peak / 100) {
            c += e;
            s += energy(out.constData() + at + lag, 160);
        } else if (e < peak / 1e6 && at >= 16000) { // after the kit's first second
            n += energy(noisy.constData() + at, 160);
            r += energy(out.constData() + at + lag, 160);
        }
    }
    return { 10 * std::log10(s / c), 10 * std::log10(r / n) };
}

// The processing delay: the lag at which the output matches the clean
// speech best.
inline int bestLag(const QVector<int16_t> &clean, const QVector<int16_t> &out)
{
    int best = 0;
    for (int lag = 0; lag <= 320; ++lag) {
        if (snr(clean, out, lag) > snr(clean, out, best))
            best = lag;
    }
    return best;
}

// Feeds the samples frame by frame through the processor's microphone
// callback (160 samples, 16 kHz mono); `far`, when given, goes through the
// speaker callback first, frame for frame.
inline QVector<int16_t> process(agora::media::IAudioFrameObserver *observer, QVector<int16_t> samples,
                                const QVector<int16_t> &far = {})
{
    QVector<int16_t> farCopy = far;
    for (int at = 0; at + 160 <= samples.size(); at += 160) {
        agora::media::IAudioFrameObserver::AudioFrame frame;
        frame.samples = 160;
        if (!farCopy.isEmpty()) {
            frame.buffer = farCopy.data() + at;
            observer->onPlaybackAudioFrame(frame);
        }
        frame.buffer = samples.data() + at;
        observer->onRecordAudioFrame(frame);
    }
    return samples;
}

} // namespace NoiseFixture
