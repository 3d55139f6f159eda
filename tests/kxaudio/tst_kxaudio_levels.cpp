// Level measurement of captured buffers, and the engine's handling of
// buffers it cannot measure.
#include "kxAudioWrapper.h"

#include <QAudioBuffer>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace {
// The defaults describe a format that can be measured, so a row spells out a byte order or codec
// only when it departs from that. The rate is fixed at 16000 Hz.
QAudioFormat makeFormat(int channels, int bits, QAudioFormat::SampleType type,
                        QAudioFormat::Endian order = QAudioFormat::LittleEndian,
                        const QString &codec = QStringLiteral("audio/pcm"))
{
    QAudioFormat format;
    format.setCodec(codec);
    format.setChannelCount(channels);
    format.setSampleRate(16000);
    format.setSampleSize(bits);
    format.setSampleType(type);
    format.setByteOrder(order);
    return format;
}

// Packs the values back to back in the machine's own byte order. For several channels the caller
// lists them interleaved: left, right, left, right.
template<typename T> QByteArray samples(std::initializer_list<T> values)
{
    QByteArray bytes;
    for (T value : values) {
        char raw[sizeof(T)];
        memcpy(raw, &value, sizeof(T));
        bytes.append(raw, int(sizeof(T)));
    }
    return bytes;
}
} // namespace

// Both tests are driven by tables of formats. The first calls the measuring function directly and
// compares numbers; the second pushes a buffer through a whole engine and compares the log lines
// and level signals that come out.
class tst_kxaudio_levels : public QObject
{
    Q_OBJECT
private slots:
    void levels_data();
    void levels();
    void unmeasurableBuffer_data();
    void unmeasurableBuffer();
};

// The expected list has one level per channel: the largest distance from the zero point divided by
// the format's peak. An unsupported sample type or size gives a zero per channel, while a wrong
// byte order or codec gives an empty list.
void tst_kxaudio_levels::levels_data()
{
    QTest::addColumn<QAudioFormat>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QVector<double>>("expected");

    const auto s16 = makeFormat(2, 16, QAudioFormat::SignedInt);
    // Three stereo frames. The first channel holds 100, -16384 and 0, so its peak is 16384; the
    // second holds 8192, -200 and 10, so its peak is 8192.
    QTest::newRow("s16 stereo") << s16 << samples<qint16>({ 100, 8192, -16384, -200, 0, 10 })
                                << QVector<double> { 16384.0 / 32767, 8192.0 / 32767 };
    // The lowest 16-bit value has magnitude 32768 against a peak of 32767, so the level comes out
    // slightly above 1 and is not clamped.
    QTest::newRow("s16 full scale") << makeFormat(1, 16, QAudioFormat::SignedInt)
                                    << samples<qint16>({ -32768, 5 }) << QVector<double> { 32768.0 / 32767 };
    QTest::newRow("s8") << makeFormat(1, 8, QAudioFormat::SignedInt) << samples<qint8>({ -64, 3 })
                        << QVector<double> { 64.0 / 127 };
    QTest::newRow("s32") << makeFormat(1, 32, QAudioFormat::SignedInt) << samples<qint32>({ 1073741824, -5 })
                         << QVector<double> { 1073741824.0 / 2147483647 };
    // The midpoint of unsigned 8-bit samples is 127.5, which no sample can hit, so silence at 128
    // measures 0.5 / 127.5, about 0.004, rather than 0.
    QTest::newRow("u8 silence") << makeFormat(2, 8, QAudioFormat::UnSignedInt)
                                << samples<quint8>({ 128, 128, 128, 128 })
                                << QVector<double> { 0.5 / 127.5, 0.5 / 127.5 };
    // Here the midpoint is 32767.5, and 65535 lies exactly that far above it, giving 1.0.
    QTest::newRow("u16") << makeFormat(1, 16, QAudioFormat::UnSignedInt) << samples<quint16>({ 65535, 30000 })
                         << QVector<double> { 1.0 };
    // The divisor for floats is 1.00003, not 1, so a peak of 0.5 measures just under 0.5.
    QTest::newRow("float32") << makeFormat(1, 32, QAudioFormat::Float) << samples<float>({ 0.25f, -0.5f })
                             << QVector<double> { 0.5 / 1.00003 };
    QTest::newRow("float64") << makeFormat(1, 64, QAudioFormat::Float) << samples<double>({ 0.9, -0.9 })
                             << QVector<double> { 0.0 };
    QByteArray s24;
    // Takes the first three bytes of each int, which on a little-endian machine are the low 24
    // bits: 0x400000 becomes 00 00 40.
    for (int v : { 0x400000, 0x100000 })
        s24.append(reinterpret_cast<const char *>(&v), 3);
    QTest::newRow("s24") << makeFormat(1, 24, QAudioFormat::SignedInt) << s24 << QVector<double> { 0.0 };
    // Only the format's label changes; the sample bytes are not swapped.
    QTest::newRow("big-endian") << makeFormat(1, 16, QAudioFormat::SignedInt, QAudioFormat::BigEndian)
                                << samples<qint16>({ 1000 }) << QVector<double>();
    QTest::newRow("not pcm") << makeFormat(1, 16, QAudioFormat::SignedInt, QAudioFormat::LittleEndian,
                                           QStringLiteral("audio/x-raw"))
                             << samples<qint16>({ 1000 }) << QVector<double>();
}

void tst_kxaudio_levels::levels()
{
    QFETCH(QAudioFormat, format);
    QFETCH(QByteArray, data);
    QFETCH(QVector<double>, expected);

    const QVector<double> levels = getBufferLevels(QAudioBuffer(data, format));
    // Has to come before the loop: a mismatch returns here, so the loop never indexes past the
    // expected list.
    QCOMPARE(levels.size(), expected.size());
    for (int i = 0; i < levels.size(); ++i)
        QVERIFY2(
            qAbs(levels[i] - expected[i]) < 1e-9,
            qPrintable(QStringLiteral("channel %1: %2, expected %3").arg(i).arg(levels[i]).arg(expected[i])));
}

void tst_kxaudio_levels::unmeasurableBuffer_data()
{
    QTest::addColumn<QAudioFormat>("format");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("levelEvents");

    // Log texts are compared character by character, so the wording here has to follow the
    // engine's exactly, oddities included.
    const QString endian = QStringLiteral("the audioformat is valid,or byteorder is not LittleEndian");
    const QString codec = QStringLiteral("the audioformat codec is not audio/pcm");
    // A new engine waits for the voice: a loud buffer gives the voice check's lines.
    QTest::newRow("s16") << makeFormat(2, 16, QAudioFormat::SignedInt)
                         << QStringList { QStringLiteral("audioinput is detected over threshold. stop "
                                                         "checkinputtimer. start maxrecordtimer."),
                                          QStringLiteral("stopCheckInputTimer."),
                                          QStringLiteral("startMaxRecordTimeTimer.") }
                         << 1;
    QTest::newRow("big-endian") << makeFormat(2, 16, QAudioFormat::SignedInt, QAudioFormat::BigEndian)
                                << QStringList { endian } << 0;
    QTest::newRow("not pcm") << makeFormat(2, 16, QAudioFormat::SignedInt, QAudioFormat::LittleEndian,
                                           QStringLiteral("audio/x-raw"))
                             << QStringList { codec } << 0;
    // Both complaints appear, byte order first: failing the first check does not skip the second.
    QTest::newRow("both") << makeFormat(2, 16, QAudioFormat::SignedInt, QAudioFormat::BigEndian,
                                        QStringLiteral("audio/x-raw"))
                          << QStringList { endian, codec } << 0;
}

void tst_kxaudio_levels::unmeasurableBuffer()
{
    QFETCH(QAudioFormat, format);
    QFETCH(QStringList, lines);
    QFETCH(int, levelEvents);

    // A fresh engine per row, since a loud buffer moves it out of its waiting state and would
    // change the lines of the next row.
    kxAudioWrapper engine;
    QSignalSpy logSpy(&engine, &kxAudioWrapper::recordLogging_Signal);
    QSignalSpy levelSpy(&engine, &kxAudioWrapper::volumePercentValue_Signal);
    const QAudioBuffer buffer(samples<qint16>({ -16384, 8192 }), format);
    // The slot is called by name through the meta-object, and the check fails if no slot matches.
    // Engine and caller share a thread, so the call is direct and the spies are filled when it
    // returns.
    QVERIFY(QMetaObject::invokeMethod(&engine, "onAudioBufferProbed_Slot", Q_ARG(QAudioBuffer, buffer)));

    QStringList seen;
    for (const auto &args : qAsConst(logSpy))
        seen << args.at(0).toString();
    QCOMPARE(seen, lines);
    QCOMPARE(levelSpy.size(), levelEvents);
    // The signal carries the mean of the channels: 16384 / 32767 is about 0.50002 and 8192 / 32767
    // about 0.25001, which average to 0.37501. The guard keeps at(0) off an empty spy.
    if (levelEvents)
        QVERIFY(qAbs(levelSpy.at(0).at(0).toDouble() - 0.37501) < 1e-5);
}

QTEST_GUILESS_MAIN(tst_kxaudio_levels)
#include "tst_kxaudio_levels.moc"
