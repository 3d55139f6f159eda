// The shipped recorder against a private sound server: the checks of
// startRecord, whole recording sessions with sound played into the
// microphone, real errors, and freeing the recorder. Every WAV a session
// writes is read back with soxi and sox.
#include "AudioEventLog.h"
#include "SoundRig.h"
#include "TestEnv.h"

#include <QAudioDeviceInfo>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {
// The name of the input Qt takes as the default.
QString kxAudioCaptureDefaultName()
{
    // Qt is asked afresh on each call, so a wait that polls this function sees the default change
    // once pactl has switched the source; a name kept in a variable would never change.
    return QAudioDeviceInfo::defaultInputDevice().deviceName();
}

// Qt's coarse timers may fire up to 5 % early.
constexpr qint64 earliest(unsigned ms)
{
    // Whole-number arithmetic, widened to 64 bits before the multiplication: 1000 ms gives 940,
    // 400 gives 376, 2400 gives 2256. The 6 % taken off leaves one point of slack beyond the
    // timers' own 5 %.
    return qint64(ms) * 94 / 100;
}

// Short times of the sessions; the margins below are generous on purpose. A
// loaded machine starts the player late and can stretch a tone, so the tone
// has a second to arrive and the 0.6 s tone and its quiet spell end well
// before the maximum time.
constexpr unsigned LowLevelMs = 1000;
// Must stay above the 150 ms quiet spells of the "gaps" sound, or that recording would end by
// auto-stop instead of running to its maximum time.
constexpr unsigned AutoStopMs = 400;
// Together with the low-level time this gives 3400 ms at most, so the 4 s tone is still playing
// when the maximum time ends a recording. Raising it means lengthening that tone as well.
constexpr unsigned MaxRecordMs = 2400;

// dMinThresholdValue is left at the default of AudioRecordInfo; startChecks sets it afterwards for
// its own rows.
AudioRecordInfo shortRecord(const QString &path, bool levelMode, int channels = 1, int rate = 16000,
                            int bits = 16)
{
    AudioRecordInfo info;
    info.strAudioFilePath = path.toStdString();
    info.uCheckTimeOnLowlevel = LowLevelMs;
    info.uCheckTimeOnAutoStop = AutoStopMs;
    info.uMaxRecordTime = MaxRecordMs;
    info.uChannelCount = unsigned(channels);
    info.uSampleRate = unsigned(rate);
    // uBitRate carries bits per sample, not bits per second: the same number is later compared
    // with the sample size soxi reads from the file.
    info.uBitRate = unsigned(bits);
    info.bLevelAndAutoStop = levelMode;
    return info;
}

// Rebuilds the logged parameter text for an exact comparison, so the padding and the missing final
// newline both count. The values are those the caller passed: for the row with threshold 0 the
// expected text says 0, although 0.1 is then in force. Channels, sample rate and bits do not
// appear in it.
QString parameterBlock(const AudioRecordInfo &info)
{
    // The value lines end in 35 spaces, the heading in 36, and the last line has no padding at
    // all.
    const QString pad(35, QLatin1Char(' '));
    return QStringLiteral("setAduioRecordInfo:") + QString(36, QLatin1Char(' ')) + QLatin1Char('\n')
        + QStringLiteral("strAudioFilePath:") + QString::fromStdString(info.strAudioFilePath) + pad
        + QLatin1Char('\n') + QStringLiteral("uMaxRecordTime:%1").arg(info.uMaxRecordTime) + pad
        + QLatin1Char('\n') + QStringLiteral("uCheckTimeOnLowlevel:%1").arg(info.uCheckTimeOnLowlevel) + pad
        + QLatin1Char('\n') + QStringLiteral("uCheckTimeOnAutoStop:%1").arg(info.uCheckTimeOnAutoStop) + pad
        + QLatin1Char('\n') + QStringLiteral("dMinThresholdValue:%1").arg(info.dMinThresholdValue) + pad
        + QLatin1Char('\n') + QStringLiteral("bLevelAndAutoStop:%1").arg(info.bLevelAndAutoStop ? 1 : 0);
}

// A recorder interface that is not the library's.
class ForeignRecorder : public kxAudio::IKXAudioInterface
{
public:
    // Each override raises the one counter, so calls stays 0 as long as nobody touches the object,
    // and the first call made returns 1. deleteObjects relies on both.
    void setEventHandler(kxAudio::IKXAudioEvent *) override { ++calls; }
    int startRecord(AudioRecordInfo) override { return ++calls; }
    int stopRecord() override { return ++calls; }
    int userStopRecord() override { return ++calls; }
    int calls = 0;
};
} // namespace

// QtTest runs the private slots in the order of their declaration, with init and cleanup around
// each data row. The recorder is new for each row, while the rig, the folder and the log are
// shared, so files left by one row are still there in the next and tests remove those whose
// absence or content matters.
class tst_kxaudio_recorder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // QtTest pairs a slot ending in _data with the slot of the same name and runs the latter once
    // per row. The type given to addColumn must be the type QFETCH names, which is why enum codes
    // are cast to int in the tables.
    void startChecks_data();
    void startChecks();
    void sessions_data();
    void sessions();
    void levelModeLogOrder();
    void recorderErrors_data();
    void recorderErrors();
    void defaultRecord();
    void noSoundServer();
    void noAudioAfterStart();
    void fileStopsGrowing();
    void stopWhileIdle();
    void deleteObjects();
    void deleteDuringRecording();

private:
    bool waitForStops(int count, int timeoutMs = 8000);
    void checkWav(const QString &path, int channels, int rate, int bits, unsigned totalMs, bool loud);
    QString tone(const QString &name, const QStringList &effects);

    SoundRig m_rig;
    QTemporaryDir m_dir;
    // The recorder is given a pointer to this log, so the recorder has to be deleted first;
    // cleanup does that after each row.
    AudioEventLog m_log;
    // Owned by the test from init to cleanup. A test that deletes it early must set it to null.
    kxAudio::IKXAudioInterface *m_recorder = nullptr;
};

void tst_kxaudio_recorder::initTestCase()
{
    TestEnv::prepareProcess();
    QVERIFY(m_dir.isValid());
    // When this fails QtTest runs none of the test functions, so none of them has to ask whether
    // the sound server is up.
    QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
}

void tst_kxaudio_recorder::init()
{
    m_log.clear();
    // The tests install lambdas that capture their local variables by reference. Left in place,
    // such a lambda would refer to variables of a function that has already returned.
    m_log.startAction = nullptr;
    m_recorder = CreateKXAudioObject();
    QVERIFY(m_recorder);
    // The handler has to be in place before startRecord, because the first log lines, and for
    // refused parameters the stop event too, arrive inside that call.
    m_recorder->setEventHandler(&m_log);
}

void tst_kxaudio_recorder::cleanup()
{
    // Runs after failed rows as well, so an aborted test does not leave a recording going. The
    // pointer is null after deleteDuringRecording, a case deleteObjects covers. Deleting comes
    // before stopping the players so that the recorder does not hear the sound break off.
    DeleteKXAudioObject(m_recorder);
    m_recorder = nullptr;
    m_rig.stopPlayers();
    // Let the last of a tone leave the sink before the next test listens.
    QTest::qWait(100);
}

void tst_kxaudio_recorder::cleanupTestCase()
{
    m_rig.stop();
}

bool tst_kxaudio_recorder::waitForStops(int count, int timeoutMs)
{
    // qWaitFor keeps the event loop running, which the recorder's timers need, and returns as soon
    // as the count is reached. Events beyond the count do not make it fail, so tests that demand
    // exactly one stop check the size again after a further pause.
    return QTest::qWaitFor([&] { return m_log.ofKind(AudioEventLog::Stop).size() >= count; }, timeoutMs);
}

QString tst_kxaudio_recorder::tone(const QString &name, const QStringList &effects)
{
    // The name is the key of a small cache: a file that exists is used again and the effects are
    // ignored. One name must therefore stand for one effect list; "long" and "short" are each
    // spelled out in two tests and have to stay the same in both.
    const QString path = m_dir.filePath(name + QStringLiteral(".wav"));
    if (!QFile::exists(path) && !SoundRig::makeSound(path, effects, 48000, 2))
        return {};
    return path;
}

void tst_kxaudio_recorder::checkWav(const QString &path, int channels, int rate, int bits, unsigned totalMs,
                                    bool loud)
{
    // A failed check in this helper leaves the helper only. The failure is recorded, but the
    // calling test carries on with its next line.
    QCOMPARE(SoundRig::soxi(path, 'c'), QString::number(channels));
    QCOMPARE(SoundRig::soxi(path, 'r'), QString::number(rate));
    QCOMPARE(SoundRig::soxi(path, 'b'), QString::number(bits));
    // Text that is no number becomes 0 s, which the next check refuses for any reported time above
    // 150 ms.
    const double seconds = SoundRig::soxi(path, 'D').toDouble();
    QVERIFY2(std::fabs(seconds * 1000 - totalMs) <= 150,
             qPrintable(QStringLiteral("file %1 s, reported %2 ms").arg(seconds).arg(totalMs)));
    // If sox reports no such value, the -1 fails both branches below, so a missing figure cannot
    // pass for silence.
    const double amplitude = SoundRig::soxStat(path).value(QStringLiteral("Maximum amplitude"), -1);
    // The tones are made at volume 0.5, so their peak should come back near 0.5; 0.35 to 0.65
    // allows for resampling and the smaller sample sizes. Silence may carry a little noise, below
    // 0.02.
    if (loud)
        QVERIFY2(amplitude > 0.35 && amplitude < 0.65, qPrintable(QString::number(amplitude)));
    else
        QVERIFY2(amplitude >= 0 && amplitude < 0.02, qPrintable(QString::number(amplitude)));
}

void tst_kxaudio_recorder::startChecks_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<unsigned>("bitRate");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("checkLine");

    const QString threshold = QStringLiteral("the dMinThresholdValue para is error.");
    const QString bits = QStringLiteral("the uBitRate para is error.");
    // Accepted rows record silence: with 0.1 in force that ends by the
    // low-level time; a threshold of 0 would take silence for voice.
    QTest::newRow("threshold 0 becomes 0.1") << 0.0 << 16u << 0 << QString();
    // 1.0 is the upper end of the accepted range, and 1.5 below lies outside it. Silence cannot
    // reach it, so this row also ends by the low-level time.
    QTest::newRow("threshold 1.0") << 1.0 << 16u << 0 << QString();
    QTest::newRow("threshold -0.01") << -0.01 << 16u << 4 << threshold;
    QTest::newRow("threshold 1.5") << 1.5 << 16u << 4 << threshold;
    // Comparisons with NaN are false, so a check written as "below 0 or above 1" would let it
    // through. This row demands that it is refused like the other bad thresholds.
    QTest::newRow("threshold NaN") << std::numeric_limits<double>::quiet_NaN() << 16u << 4 << threshold;
    QTest::newRow("bit rate 0 becomes 16") << 0.5 << 0u << 0 << QString();
    QTest::newRow("bit rate 12") << 0.5 << 12u << 4 << bits;
    // With two bad values only the threshold is reported, which fixes the order of the checks:
    // threshold first, then bits.
    QTest::newRow("both bad") << 2.0 << 12u << 4 << threshold;
}

void tst_kxaudio_recorder::startChecks()
{
    QFETCH(double, threshold);
    QFETCH(unsigned, bitRate);
    QFETCH(int, result);
    QFETCH(QString, checkLine);

    const QString path = m_dir.filePath(QStringLiteral("check.wav"));
    // The refused rows assert that no file was created, so the file of an earlier accepted row has
    // to go first.
    QFile::remove(path);
    AudioRecordInfo info = shortRecord(path, true);
    info.dMinThresholdValue = threshold;
    info.uBitRate = bitRate;
    QCOMPARE(m_recorder->startRecord(info), result);

    if (result != 0) {
        // Everything arrived inside the call, and nothing follows.
        QTest::qWait(200);
        // The whole log is compared, not just its beginning: a refused start must not print the
        // parameter block.
        QCOMPARE(
            m_log.logLines(),
            (QStringList { QStringLiteral("startRecord"), checkLine, AudioEventLog::stopLine(result, 0) }));
        // Three log lines and one stop event. The stop sits at index 2, between the check's
        // message and the closing log line, so the handler hears of the end before it is logged.
        QCOMPARE(m_log.events.size(), 4);
        QCOMPARE(m_log.events.at(2).kind, AudioEventLog::Stop);
        QCOMPARE(m_log.events.at(2).value, unsigned(result));
        QCOMPARE(m_log.events.at(2).time, 0u);
        QVERIFY(!QFile::exists(path));
        return;
    }
    QCOMPARE(m_log.logLines().mid(0, 2),
             (QStringList { QStringLiteral("startRecord"), parameterBlock(info) }));
    QVERIFY(waitForStops(1));
    const auto stop = m_log.ofKind(AudioEventLog::Stop).at(0);
    QCOMPARE(stop.value, unsigned(kxAudio::Audio_ErrorCode_LowlevelTimeout));
    QCOMPARE(m_log.logLines().last(), AudioEventLog::stopLine(int(stop.value), stop.time));
    // The accepted rows all expect 16 bits; for the row that passes bit rate 0 this proves that 16
    // was put in its place.
    checkWav(path, 1, 16000, 16, stop.time, false);
}

void tst_kxaudio_recorder::sessions_data()
{
    QTest::addColumn<bool>("levelMode");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QStringList>("effects");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("code");

    const QStringList none;
    // Four seconds outlast the 2400 ms maximum even when the tone starts late, so these recordings
    // never fall quiet and cannot end by auto-stop.
    const QStringList longTone { QStringLiteral("synth"), QStringLiteral("4"),   QStringLiteral("sine"),
                                 QStringLiteral("440"),   QStringLiteral("vol"), QStringLiteral("0.5") };
    const QStringList shortTone { QStringLiteral("synth"), QStringLiteral("0.6"), QStringLiteral("sine"),
                                  QStringLiteral("440"),   QStringLiteral("vol"), QStringLiteral("0.5") };
    // 0.25 s of tone, then 0.15 s of quiet, twelve times: every quiet spell is
    // shorter than the auto-stop time.
    const QStringList gaps { QStringLiteral("synth"),  QStringLiteral("0.25"), QStringLiteral("sine"),
                             QStringLiteral("440"),    QStringLiteral("vol"),  QStringLiteral("0.5"),
                             QStringLiteral("pad"),    QStringLiteral("0"),    QStringLiteral("0.15"),
                             QStringLiteral("repeat"), QStringLiteral("11") };

    QTest::newRow("silence") << true << QString() << none << QString() << 1 << 16000 << 16
                             << int(kxAudio::Audio_ErrorCode_LowlevelTimeout);
    QTest::newRow("tone at once") << true << "long" << longTone << QString() << 2 << 11025 << 16
                                  << int(kxAudio::Audio_ErrorCode_MaxRecordTimeout);
    QTest::newRow("tone, then quiet") << true << "short" << shortTone << QString() << 1 << 16000 << 8
                                      << int(kxAudio::Audio_ErrorCode_AutoStopTimeout);
    QTest::newRow("short gaps") << true << "gaps" << gaps << QString() << 1 << 22050 << 32
                                << int(kxAudio::Audio_ErrorCode_MaxRecordTimeout);
    QTest::newRow("plain mode") << false << "long" << longTone << QString() << 1 << 16000 << 24
                                << int(kxAudio::Audio_ErrorCode_MaxRecordTimeout);
    QTest::newRow("stopRecord") << false << "long" << longTone << "stop" << 2 << 44100 << 16
                                << int(kxAudio::Audio_ErrorCode_Cancel);
    QTest::newRow("userStopRecord") << false << QString() << none << "userstop" << 1 << 8000 << 16
                                    << int(kxAudio::Audio_ErrorCode_UserStop);
    // The first start uses level mode and the second plain mode, so the expected maximum time
    // counts from the second start event.
    QTest::newRow("second start") << true << "long" << longTone << "restart" << 1 << 16000 << 16
                                  << int(kxAudio::Audio_ErrorCode_MaxRecordTimeout);
}

void tst_kxaudio_recorder::sessions()
{
    QFETCH(bool, levelMode);
    QFETCH(QString, sound);
    QFETCH(QStringList, effects);
    QFETCH(QString, action);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, code);

    const QString first = m_dir.filePath(QStringLiteral("first.wav"));
    const QString path = m_dir.filePath(QStringLiteral("session.wav"));
    QFile::remove(first);
    QFile::remove(path);
    const QString soundFile = sound.isEmpty() ? QString() : tone(sound, effects);
    QVERIFY(sound.isEmpty() || !soundFile.isEmpty());

    // The restart row produces a second start event. Without this flag the action would play the
    // tone again and schedule yet another restart each time.
    bool started = false;
    QObject timers; // the actions end with this function
    // The sound starts only once recording has begun, so in level mode the first buffers are quiet
    // and the wait for a loud one is really exercised. The timers hang on a local object: when a
    // failed check returns early, that object dies and the pending lambdas with their references
    // are dropped.
    m_log.startAction = [&] {
        if (started)
            return;
        started = true;
        if (!soundFile.isEmpty())
            m_rig.play(soundFile);
        if (action == QLatin1String("stop"))
            QTimer::singleShot(300, &timers, [&] { QCOMPARE(m_recorder->stopRecord(), 0); });
        else if (action == QLatin1String("userstop"))
            QTimer::singleShot(300, &timers, [&] { QCOMPARE(m_recorder->userStopRecord(), 0); });
        else if (action == QLatin1String("restart"))
            QTimer::singleShot(200, &timers, [&] {
                // This start comes while the first recording is still running and must be
                // accepted. It writes to the other file, so both results can be examined
                // afterwards.
                QCOMPARE(m_recorder->startRecord(shortRecord(path, false, channels, rate, bits)), 0);
            });
    };
    const bool restart = action == QLatin1String("restart");
    QCOMPARE(m_recorder->startRecord(shortRecord(restart ? first : path, levelMode, channels, rate, bits)),
             0);
    QVERIFY(waitForStops(1));
    // Nothing more ends: one start, one end (two starts, still one end).
    QTest::qWait(restart ? 1500 : 300);

    const auto stops = m_log.ofKind(AudioEventLog::Stop);
    const auto starts = m_log.ofKind(AudioEventLog::Start);
    QCOMPARE(stops.size(), 1);
    // The restart reports two starts but one stop: the recording that was replaced ends without an
    // event of its own.
    QCOMPARE(starts.size(), restart ? 2 : 1);
    const auto stop = stops.at(0);
    QCOMPARE(int(stop.value), code);
    // The start event carries the maximum record time in milliseconds.
    QCOMPARE(starts.at(0).value, MaxRecordMs);
    const QStringList lines = m_log.logLines();
    QCOMPARE(lines.last(), AudioEventLog::stopLine(code, stop.time));

    // Measured from the last start, so in the restart row the first recording does not count.
    const qint64 fromStart = stop.at - starts.last().at;
    switch (code) {
    case kxAudio::Audio_ErrorCode_LowlevelTimeout:
        QVERIFY2(fromStart >= earliest(LowLevelMs) && fromStart < LowLevelMs + 1000,
                 qPrintable(QString::number(fromStart)));
        // In silence the maximum-time timer must never have been started, since level mode starts
        // it with the first loud buffer.
        QVERIFY(!lines.contains(QStringLiteral("startMaxRecordTimeTimer.")));
        QVERIFY(lines.contains(QStringLiteral("audio record reaches the lowlevel time, so stop")));
        break;
    case kxAudio::Audio_ErrorCode_MaxRecordTimeout: {
        QVERIFY(lines.contains(QStringLiteral("audio record reaches the max time,so stop")));
        QVERIFY(!lines.contains(QStringLiteral("audio record auto stop.")));
        // Level mode counts from the first loud buffer, plain mode from the start.
        const AudioEventLog::Event *loud = m_log.firstLoud(0.1);
        // loud is null when no buffer passed 0.1. This check returns in that case, before the
        // lines below follow the pointer.
        QVERIFY(!levelMode || restart || loud);
        // If the first loud buffer comes 300 ms after the start and the stop at 2700 ms, fromStart
        // is 2700 but counted is 2400. Measuring level mode from the start would make the limits
        // depend on how fast the player comes up.
        const qint64 counted = (levelMode && !restart) ? stop.at - loud->at : fromStart;
        QVERIFY2(counted >= earliest(MaxRecordMs) && counted < MaxRecordMs + 800,
                 qPrintable(QString::number(counted)));
        if (levelMode && !restart)
            QVERIFY(loud->at - starts.last().at > 0);
        break;
    }
    case kxAudio::Audio_ErrorCode_AutoStopTimeout:
        QVERIFY(lines.contains(QStringLiteral("lowLevelCheck_AutoStop start timer.")));
        QVERIFY(lines.contains(QStringLiteral("audio record auto stop.")));
        // After the tone and its quiet spell, before the maximum time.
        QVERIFY2(fromStart > 600 + earliest(AutoStopMs) && fromStart < LowLevelMs + MaxRecordMs,
                 qPrintable(QString::number(fromStart)));
        break;
    default:
        // The cancel and user-stop rows act 300 ms after the start; the lower limit allows for an
        // early timer, the upper one for a busy machine.
        QVERIFY2(fromStart >= 250 && fromStart < 1000, qPrintable(QString::number(fromStart)));
        break;
    }

    checkWav(path, channels, rate, bits, stop.time, !soundFile.isEmpty());
    if (restart) {
        // The first recording's file was completed when the second began.
        QCOMPARE(SoundRig::soxi(first, 'c'), QStringLiteral("1"));
        // The restart comes after about 200 ms, so more than 0.1 s must have reached the first
        // file, and a duration can be read only if its header was finished.
        QVERIFY(SoundRig::soxi(first, 'D').toDouble() > 0.1);
    }
}

void tst_kxaudio_recorder::levelModeLogOrder()
{
    const QString soundFile = tone(QStringLiteral("short"),
                                   { QStringLiteral("synth"), QStringLiteral("0.6"), QStringLiteral("sine"),
                                     QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5") });
    m_log.startAction = [&] { m_rig.play(soundFile); };
    const AudioRecordInfo info = shortRecord(m_dir.filePath(QStringLiteral("order.wav")), true);
    QCOMPARE(m_recorder->startRecord(info), 0);
    QVERIFY(waitForStops(1));
    const auto stop = m_log.ofKind(AudioEventLog::Stop).at(0);
    QCOMPARE(stop.value, unsigned(kxAudio::Audio_ErrorCode_AutoStopTimeout));
    // Comparing the complete list pins the order as well as the presence of each line: an
    // additional or repeated log line fails the test too.
    QCOMPARE(
        m_log.logLines(),
        (QStringList { QStringLiteral("startRecord"), parameterBlock(info), QStringLiteral("onStartRecord"),
                       QStringLiteral("startCheckInputTimer."),
                       QStringLiteral("audioinput is detected over threshold. stop checkinputtimer. start "
                                      "maxrecordtimer."),
                       QStringLiteral("stopCheckInputTimer."), QStringLiteral("startMaxRecordTimeTimer."),
                       QStringLiteral("lowLevelCheck_AutoStop start timer."),
                       QStringLiteral("audio record auto stop."),
                       AudioEventLog::stopLine(kxAudio::Audio_ErrorCode_AutoStopTimeout, stop.time) }));
    // The start event follows its two log lines; the levels follow the start.
    int startIndex = -1;
    for (int i = 0; i < m_log.events.size(); ++i)
        if (m_log.events.at(i).kind == AudioEventLog::Start)
            startIndex = i;
    // Four log lines come before the start event: startRecord, the parameter block, onStartRecord
    // and the input timer's line. Its index is therefore at least 4, which also makes the access
    // to startIndex - 1 valid.
    QVERIFY(startIndex >= 4);
    QCOMPARE(m_log.events.at(startIndex - 1).text, QStringLiteral("startCheckInputTimer."));
    for (int i = 0; i < startIndex; ++i)
        QVERIFY(m_log.events.at(i).kind != AudioEventLog::Volume);
}

void tst_kxaudio_recorder::recorderErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("code");

    // On Linux /dev/full can be opened, but each write to it fails with "no space left", so a full
    // disk is tested without filling one.
    QTest::newRow("disk full") << "/dev/full" << 1 << int(kxAudio::Audio_ErrorCode_OutOfSpaceError);
    QTest::newRow("missing folder") << "missing/folder/x.wav" << 1
                                    << int(kxAudio::Audio_ErrorCode_ResourceError);
    QTest::newRow("64 channels") << "wide.wav" << 64 << int(kxAudio::Audio_ErrorCode_FormatError);
}

void tst_kxaudio_recorder::recorderErrors()
{
    QFETCH(QString, path);
    QFETCH(int, channels);
    QFETCH(int, code);

    // Absolute paths are used as they stand; the others go into the test's folder, where
    // "missing/folder" does not exist.
    const QString target = path.startsWith(QLatin1Char('/')) ? path : m_dir.filePath(path);
    // startRecord returns 0 although the recording is bound to fail: it answers for the
    // parameters, and the recorder's own errors reach the handler later as a stop event.
    QCOMPARE(m_recorder->startRecord(shortRecord(target, true, channels)), 0);
    // The failure comes from the event loop, after startRecord returned.
    QVERIFY(m_log.ofKind(AudioEventLog::Stop).isEmpty());
    QVERIFY(waitForStops(1, 3000));
    QTest::qWait(200);
    const auto stops = m_log.ofKind(AudioEventLog::Stop);
    QCOMPARE(stops.size(), 1);
    QCOMPARE(int(stops.at(0).value), code);
    QCOMPARE(stops.at(0).time, 0u);
    QVERIFY(m_log.ofKind(AudioEventLog::Start).isEmpty());
    QCOMPARE(m_log.logLines().last(), AudioEventLog::stopLine(code, 0));
    // An unsupported format has to be refused without leaving an empty file behind.
    if (code == kxAudio::Audio_ErrorCode_FormatError)
        QVERIFY(!QFile::exists(target));
}

void tst_kxaudio_recorder::defaultRecord()
{
    // A default record: level mode, 2 channels at 11025 Hz into "test.wav"
    // beside the program; silence ends it after the default 3000 ms.
    TempProgramDir program(QStringLiteral("kxaudio_once"));
    QVERIFY(program.isValid());
    QProcess child;
    child.setProcessEnvironment(m_rig.clientEnvironment());
    child.start(program.program(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    // The child prints one event per line: "log" with its text, "start" with the maximum time,
    // "stop" with the code and the recorded milliseconds.
    const QStringList lines
        = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("log startRecord"));
    QVERIFY(lines.value(1).startsWith(QStringLiteral("log setAduioRecordInfo:")));
    QVERIFY(lines.contains(QStringLiteral("start 10000")));
    // Anchored at the start of the line, so log lines that mention a stop are not counted as stop
    // events.
    const QStringList stops = lines.filter(QRegularExpression(QStringLiteral("^stop ")));
    QCOMPARE(stops.size(), 1);
    const QStringList stop = stops.at(0).split(QLatin1Char(' '));
    QCOMPARE(stop.at(1), QStringLiteral("5"));
    const unsigned total = stop.at(2).toUInt();
    QVERIFY2(total >= 3000 && total < 4000, qPrintable(stops.at(0)));
    checkWav(program.filePath(QStringLiteral("test.wav")), 2, 11025, 16, total, false);
}

void tst_kxaudio_recorder::noSoundServer()
{
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime.path());
    // Names a socket that does not exist, so the client cannot fall back on a sound server that
    // happens to run on the machine. A child process is used because this one already works with
    // the rig's server.
    env.insert(QStringLiteral("PULSE_SERVER"),
               QStringLiteral("unix:") + runtime.filePath(QStringLiteral("missing/native")));
    env.insert(QStringLiteral("ALSA_CONFIG_PATH"), QString());
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(TestEnv::binDir() + QStringLiteral("/kxaudio_once"),
                { runtime.filePath(QStringLiteral("x.wav")) });
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines
        = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // "stop" is printed before "log result 1", so with no server the error arrives inside
    // startRecord and is also its return value, unlike the errors in recorderErrors. The child
    // writes newlines as \n, hence the same replacement in the expected text.
    QCOMPARE(lines,
             (QStringList { QStringLiteral("log startRecord"), QStringLiteral("stop 1 0"),
                            QStringLiteral("log ")
                                + AudioEventLog::stopLine(kxAudio::Audio_ErrorCode_ResourceError, 0)
                                      .replace(QLatin1Char('\n'), QLatin1String("\\n")),
                            QStringLiteral("log result 1") }));
}

void tst_kxaudio_recorder::noAudioAfterStart()
{
    // A microphone that opens but never delivers (a pipe source nobody
    // writes to): the start gives up after five seconds with a resource
    // error, and its file is still valid.
    const QString path = m_dir.filePath(QStringLiteral("silentpipe.wav"));
    bool ok = false;
    // pactl answers with the number of the loaded module, which is kept to unload exactly this one
    // later.
    const QString module = m_rig
                               .pactl({ QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                                        QStringLiteral("source_name=silentpipe"),
                                        QStringLiteral("file=") + m_dir.filePath(QStringLiteral("pipe")),
                                        QStringLiteral("format=s16le"), QStringLiteral("rate=16000"),
                                        QStringLiteral("channels=1") },
                                      &ok)
                               .trimmed();
    QVERIFY(ok);
    m_rig.pactl({ QStringLiteral("set-default-source"), QStringLiteral("silentpipe") }, &ok);
    QVERIFY(ok);
    // Qt learns of the new default a little later. Starting at once could still open the rig's
    // ordinary microphone, and the test would then see a normal recording.
    QVERIFY(QTest::qWaitFor([] { return kxAudioCaptureDefaultName() == QLatin1String("silentpipe"); }, 3000));
    // The results are stored and compared only after the microphone is restored: a failed check
    // returns at once and would leave the following tests with a source that delivers nothing.
    const int result = m_recorder->startRecord(shortRecord(path, true));
    const bool stopped = waitForStops(1, 9000);
    m_rig.pactl({ QStringLiteral("set-default-source"), QLatin1String(SoundRig::MicSource) }, &ok);
    m_rig.pactl({ QStringLiteral("unload-module"), module }, &ok);
    QVERIFY(QTest::qWaitFor([] { return kxAudioCaptureDefaultName() == QLatin1String(SoundRig::MicSource); },
                            3000));
    QCOMPARE(result, 0);
    QVERIFY(stopped);
    const auto stop = m_log.ofKind(AudioEventLog::Stop).at(0);
    QCOMPARE(stop.value, unsigned(kxAudio::Audio_ErrorCode_ResourceError));
    QCOMPARE(stop.time, 0u);
    QVERIFY2(stop.at >= earliest(5000) && stop.at < 7000, qPrintable(QString::number(stop.at)));
    QVERIFY(m_log.ofKind(AudioEventLog::Start).isEmpty());
    // The file holds no samples, yet soxi can read it, so its header was completed.
    QCOMPARE(SoundRig::soxi(path, 's'), QStringLiteral("0"));
}

void tst_kxaudio_recorder::fileStopsGrowing()
{
    // The file may hold its header, half a second and one byte: the write
    // that passes it fails, the recording ends with 3, and what was written
    // stays valid, in whole frames.
    const QString path = m_dir.filePath(QStringLiteral("limited.wav"));
    // 44 bytes of header, then 8000 mono samples of 2 bytes at 16000 Hz, which is half a second.
    // The odd byte cannot hold a sample and shows whether a partial one is cut off.
    const int limit = 44 + 16000 + 1;
    QProcess child;
    child.setProcessEnvironment(m_rig.clientEnvironment());
    child.start(TestEnv::binDir() + QStringLiteral("/kxaudio_once"), { path, QString::number(limit) });
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines
        = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList stops = lines.filter(QRegularExpression(QStringLiteral("^stop ")));
    QCOMPARE(stops.size(), 1);
    const QStringList stop = stops.at(0).split(QLatin1Char(' '));
    QCOMPARE(stop.at(1), QStringLiteral("3"));
    const unsigned total = stop.at(2).toUInt();
    // The file holds 500 ms, and the reported time may be shorter but not longer. checkWav below
    // narrows this to at least 350 ms.
    QVERIFY2(total > 300 && total <= 500, qPrintable(stops.at(0)));
    QVERIFY(lines.contains(QStringLiteral("log result 0")));
    // 16044 bytes remain: the stray byte is gone although the limit had room for it.
    QCOMPARE(QFileInfo(path).size(), qint64(limit - 1));
    QCOMPARE(SoundRig::soxi(path, 's'), QStringLiteral("8000"));
    checkWav(path, 1, 16000, 16, total, false);
}

void tst_kxaudio_recorder::stopWhileIdle()
{
    // With nothing to stop both calls still succeed and are logged, but no stop event may follow,
    // not even after a pause.
    QCOMPARE(m_recorder->stopRecord(), 0);
    QCOMPARE(m_recorder->userStopRecord(), 0);
    QTest::qWait(200);
    QCOMPARE(m_log.logLines(),
             (QStringList { QStringLiteral("stopRecord"), QStringLiteral("userStopRecord") }));
    QVERIFY(m_log.ofKind(AudioEventLog::Stop).isEmpty());
}

void tst_kxaudio_recorder::deleteObjects()
{
    DeleteKXAudioObject(nullptr);
    ForeignRecorder foreign;
    // The object lives on the stack, so freeing it would corrupt memory. The library has to notice
    // that it did not create it and leave it alone.
    DeleteKXAudioObject(&foreign);
    // Still alive and untouched.
    QCOMPARE(foreign.calls, 0);
    QCOMPARE(foreign.stopRecord(), 1);
}

void tst_kxaudio_recorder::deleteDuringRecording()
{
    const QString path = m_dir.filePath(QStringLiteral("deleted.wav"));
    const QString soundFile = tone(QStringLiteral("long"),
                                   { QStringLiteral("synth"), QStringLiteral("4"), QStringLiteral("sine"),
                                     QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.5") });
    m_log.startAction = [&] { m_rig.play(soundFile); };
    QCOMPARE(m_recorder->startRecord(shortRecord(path, false, 2, 16000, 16)), 0);
    QVERIFY(QTest::qWaitFor([&] { return !m_log.ofKind(AudioEventLog::Start).isEmpty(); }, 5000));
    QTest::qWait(500);
    DeleteKXAudioObject(m_recorder);
    // Keeps cleanup from deleting the same recorder a second time.
    m_recorder = nullptr;
    QTest::qWait(300);
    // Deleting ends the recording silently: the handler hears nothing, yet the file below has a
    // complete header and about half a second of sound.
    QVERIFY(m_log.ofKind(AudioEventLog::Stop).isEmpty());
    QCOMPARE(SoundRig::soxi(path, 'c'), QStringLiteral("2"));
    const double seconds = SoundRig::soxi(path, 'D').toDouble();
    QVERIFY2(seconds > 0.3 && seconds < 1.0, qPrintable(QString::number(seconds)));
}

// Runs the tests under a QCoreApplication, which gives timers an event loop without needing a
// display. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(tst_kxaudio_recorder)
#include "tst_kxaudio_recorder.moc"
