// The two noise-suppression processors on the real kits, run from a
// temporary program folder (the Elevoc kit is loaded from there).

#include "Agora/AgoraProcessors.h"
#include "Agora/AudioFrameObserverElevoc.h"
#include "Agora/AudioFrameObserverTwirling.h"
#include "NoiseFixture.h"
#include "ProgramCopy.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Measures what the real kits do to synthesized speech at 16 kHz, and checks that frames pass
// unchanged when a processor is off, lacks its kit or gets an unsupported format. The first step
// builds clean and noisy signals that later tests only read. Each test makes its own processor,
// switches it through the handler and pushes samples through the observer, mostly with
// NoiseFixture::process. Enabling and starting are separate switches, and both are needed before
// samples change.
struct Processor
{
    std::unique_ptr<AudioFrameObserverHandler> handler;
    agora::media::IAudioFrameObserver *observer = nullptr;
};

// Takes ownership of the handler; the observer stays a plain pointer that must not be deleted
// here. Vendor 1 is Twirling and 2 is Elevoc.
Processor make(int vendor)
{
    const AgoraProcessors::AudioProcessor p = AgoraProcessors::createAudioProcessor(vendor);
    return { std::unique_ptr<AudioFrameObserverHandler>(p.handler), p.observer };
}

QString kitPath()
{
    return QDir(ProgramCopy::folder()).filePath(AudioFrameObserverElevoc::kitFileName());
}

} // namespace

class tst_noisesuppression : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framesChangeOnlyWhenEnabledAndStarted_data();
    void framesChangeOnlyWhenEnabledAndStarted();
    void speechGainsSnr_data();
    void speechGainsSnr();
    void elevocCancelsEcho();
    void otherFramesPassUntouched_data();
    void otherFramesPassUntouched();
    void withoutElevocKitFramesPass();
    void switchesWhileFramesRun_data();
    void switchesWhileFramesRun();

private:
    QTemporaryDir m_dir;
    QVector<int16_t> m_clean;
    QVector<int16_t> m_noisy;
};

void tst_noisesuppression::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(kitPath()));
    const QVector<int16_t> one = NoiseFixture::speech(
        QDir(m_dir.path()),
        "Good morning children. Today we read a story about a little red boat on the sea.");
    // More than 3 s is required because the doubled signal then exceeds 6 s, which leaves over 3 s
    // to measure after the echo test skips its first 3 s.
    QVERIFY(one.size() > 16000 * 3);
    m_clean = one + one;
    const QVector<int16_t> noise = NoiseFixture::noise(QDir(m_dir.path()), m_clean.size());
    // The mix pairs noise with speech sample by sample, so a shorter noise would spoil every later
    // figure.
    QCOMPARE(noise.size(), m_clean.size());
    m_noisy = NoiseFixture::mix(m_clean, noise, 15.0);
}

void tst_noisesuppression::framesChangeOnlyWhenEnabledAndStarted_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("started");
    for (int vendor : { 1, 2 }) {
        const QByteArray name = vendor == 1 ? "twirling" : "elevoc";
        QTest::newRow(name + " off") << vendor << false << false;
        QTest::newRow(name + " enabled only") << vendor << true << false;
        QTest::newRow(name + " started only") << vendor << false << true;
        QTest::newRow(name + " enabled and started") << vendor << true << true;
    }
}

void tst_noisesuppression::framesChangeOnlyWhenEnabledAndStarted()
{
    QFETCH(int, vendor);
    QFETCH(bool, enabled);
    QFETCH(bool, started);
    Processor p = make(vendor);
    // setEnabled returns the resulting state, so a processor that could not be switched on would
    // fail here and not at the samples.
    QCOMPARE(p.handler->setEnabled(enabled), enabled);
    QCOMPARE(p.handler->isEnabled(), enabled);
    if (started)
        p.handler->start();
    const QVector<int16_t> input = m_noisy.mid(0, 16000);
    const QVector<int16_t> output = NoiseFixture::process(p.observer, input);
    // The output must differ in just one of the four rows per vendor; in the other three it has to
    // match exactly.
    QCOMPARE(output != input, enabled && started);
    p.handler->stop();
    // After stop() the samples pass unchanged again, even though the processor is still enabled.
    QCOMPARE(NoiseFixture::process(p.observer, input), input);
}

void tst_noisesuppression::speechGainsSnr_data()
{
    QTest::addColumn<int>("vendor");
    QTest::newRow("twirling") << 1;
    QTest::newRow("elevoc") << 2;
}

void tst_noisesuppression::speechGainsSnr()
{
    QFETCH(int, vendor);
    Processor p = make(vendor);
    p.handler->setEnabled(true);
    p.handler->start();
    const QVector<int16_t> out = NoiseFixture::process(p.observer, m_noisy);
    const double before = NoiseFixture::snr(m_clean, m_noisy);
    // Processing delays the signal, so the levels are compared at the best matching shift; without
    // it, speech would be set against pauses.
    const int lag = NoiseFixture::bestLag(m_clean, out);
    const NoiseFixture::Levels l = NoiseFixture::levels(m_clean, m_noisy, out, lag);
    // Both levels are changes in dB. As an example, 15 dB before, speech at -0.5 and pauses at -12
    // give 15 - 0.5 + 12 = 26.5 dB.
    const double after = before + l.speech - l.pauses;
    qInfo("SNR %.1f dB -> %.1f dB (speech %.2f dB, noise in pauses %.1f dB, delay %d samples)", before, after,
          l.speech, l.pauses, lag);
    QVERIFY2(after - before >= 5.0, qPrintable(QString::number(after - before)));
    // Keeps the gain from coming out of louder speech: with speech within 1 dB, a 5 dB gain needs
    // the pauses to drop by at least 4 dB.
    QVERIFY2(std::abs(l.speech) <= 1.0, qPrintable(QString::number(l.speech)));
}

void tst_noisesuppression::elevocCancelsEcho()
{
    // The speaker plays the speech; the microphone hears it 30 ms later at
    // half the level.
    const int delay = 480;
    // Starts zero-filled, so the first 480 samples, before the echo arrives, are silence.
    QVector<int16_t> near(m_clean.size());
    for (int i = delay; i < near.size(); ++i)
        near[i] = int16_t(m_clean[i - delay] / 2);
    Processor p = make(2);
    p.handler->setEnabled(true);
    p.handler->start();
    const QVector<int16_t> out = NoiseFixture::process(p.observer, near, m_clean);
    // The first 3 s are left out, giving the canceller time to adapt.
    const int from = 3 * 16000;
    // Rounded down to whole 160-sample frames: 52100 samples left would count as 52000, keeping a
    // partial last frame out of the energy.
    const int count = (near.size() - from) / 160 * 160;
    const double reduction = 10
        * std::log10(NoiseFixture::energy(near.constData() + from, count)
                     / std::max(1.0, NoiseFixture::energy(out.constData() + from, count)));
    qInfo("echo %.1f dB lower after 3 s", reduction);
    // 15 dB means the echo's energy falls to about a thirtieth.
    QVERIFY2(reduction >= 15.0, qPrintable(QString::number(reduction)));
}

void tst_noisesuppression::otherFramesPassUntouched_data()
{
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("channels");
    // Each row differs from the 160-sample mono frame in length or in channel count.
    for (int vendor : { 1, 2 }) {
        const QByteArray name = vendor == 1 ? "twirling " : "elevoc ";
        QTest::newRow(name + "480 mono") << vendor << 480 << 1;
        QTest::newRow(name + "80 mono") << vendor << 80 << 1;
        QTest::newRow(name + "160 stereo") << vendor << 160 << 2;
    }
}

void tst_noisesuppression::otherFramesPassUntouched()
{
    QFETCH(int, vendor);
    QFETCH(int, samples);
    QFETCH(int, channels);
    Processor p = make(vendor);
    p.handler->setEnabled(true);
    p.handler->start();
    // Guard samples behind the frame catch a kit that reads or writes 160.
    QVector<int16_t> data = m_noisy.mid(16000, samples * channels + 400);
    const QVector<int16_t> before = data;
    for (int i = 0; i < 20; ++i) {
        agora::media::IAudioFrameObserver::AudioFrame frame;
        frame.samples = samples;
        frame.channels = channels;
        frame.buffer = data.data();
        QVERIFY(p.observer->onPlaybackAudioFrame(frame));
        QVERIFY(p.observer->onRecordAudioFrame(frame));
    }
    // Covers the frame and the guard together, after 20 rounds on the same buffer.
    QCOMPARE(data, before);
}

void tst_noisesuppression::withoutElevocKitFramesPass()
{
    const QString kit = kitPath();
    const QString aside = kit + ".aside";
    QVERIFY(QFile::rename(kit, aside));
    Processor p = make(2);
    // Restored before any check on the processor, so a failure below cannot leave the following
    // tests without the kit.
    QVERIFY(QFile::rename(aside, kit));
    QVERIFY(p.observer);
    p.handler->setEnabled(true);
    p.handler->start();
    // A level is accepted even though there is no kit to apply it to.
    QVERIFY(p.handler->setLevel(0.3f));
    const QVector<int16_t> input = m_noisy.mid(0, 8000);
    QCOMPARE(NoiseFixture::process(p.observer, input, input), input);
    p.handler->stop();
}

void tst_noisesuppression::switchesWhileFramesRun_data()
{
    speechGainsSnr_data();
}

// The GUI thread's switches and levels against the audio thread's frames.
void tst_noisesuppression::switchesWhileFramesRun()
{
    QFETCH(int, vendor);
    Processor p = make(vendor);
    p.handler->start();
    std::atomic<bool> done { false };
    // The lambda uses locals by reference, so the thread must be joined before they go. No check
    // may return between here and join(): destroying a joinable std::thread ends the program.
    std::thread audio([&] {
        QVector<int16_t> data = m_noisy.mid(0, 16000);
        while (!done)
            data = NoiseFixture::process(p.observer, data, data);
    });
    for (int i = 0; i < 200; ++i) {
        p.handler->setEnabled(i % 2 == 0);
        // Twirling gets levels from -10 down to -29, Elevoc from 0.0 to 0.9, so nearly each pass
        // brings a new value.
        p.handler->setLevel(vendor == 1 ? -10.0f - i % 20 : (i % 10) / 10.0f);
        // Restarts at passes 0, 50, 100 and 150, while frames are still coming in. The output is
        // not compared; the test passes if both threads get through.
        if (i % 50 == 0) {
            p.handler->stop();
            p.handler->start();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
    audio.join();
    p.handler->stop();
}

int main(int argc, char **argv)
{
    // The QCoreApplication and the tests exist only in the process where relaunch returns false.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    QCoreApplication app(argc, argv);
    tst_noisesuppression test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_noisesuppression.moc"
