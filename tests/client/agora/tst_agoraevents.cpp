// The event handler: callbacks raised on the RTC layer's event thread reach
// the GUI thread queued with their values; log levels and texts, the
// throttles on a clock the test sets, the kept remote statistics. Run under
// the thread sanitizer (label "threads").

#include "Agora/AgoraEngine.h"
#include "Agora/AgoraEngineEvent.h"
#include "AgoraFixture.h"

#include "XLog.h"
#include "XLogFiles.h"
#include "common/ClientLog.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <thread>

// Raises RTC callbacks by name with JSON arguments and checks what comes out on two sides: the
// signals of AgoraEngine and the lines in the log file. Signals arrive through the event loop, so
// tests wait for them with QTRY_COMPARE; log lines are read by closing the log, so closeAndRead()
// comes after the last raise(). Throttled callbacks take their time from fakeNow, which a test
// sets before raising. init() and cleanup() give each test its own engine and open log.
COUNTING_AUDIO_STATICS

namespace {
// Milliseconds, so 35000 is 35 s. Atomic because the test writes it while callbacks on the event
// thread read it.
std::atomic<qint64> fakeNow { 0 };
}

class tst_agoraevents : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deliveredOnGuiThread();
    void statsThrottle();
    void throttleBoundary();
    void networkQualityOfOthers();
    void remoteVideoBurst();
    void volumeIndication();
    void stateLevels_data();
    void stateLevels();
    void warningTextIsCopied();
    void statsByValue();
    void releaseDuringStatsLog();

private:
    // The arguments form a JSON array in the order of the callback's parameters. Tests move the
    // clock or read the log straight afterwards, so they rely on the callback having finished when
    // this returns. A failed QCOMPARE leaves just this helper; the calling test runs on but is
    // marked as failed.
    void raise(const char *callback, const QByteArray &args)
    {
        QCOMPARE(SimJournal::control()->raise(callback, args.constData()), 0);
    }
    QStringList closeAndRead();
    QTemporaryDir m_tmp;
    AgoraEngine *m_engine = nullptr;
    agora::rtc::ISimControl *m_control = nullptr;
};

// Closes the log before reading it, so what is logged later in the same test is lost to it. Lines
// without the [AGSDK] tag are dropped.
QStringList tst_agoraevents::closeAndRead()
{
    return XLogFiles::closeAndTake(m_tmp.filePath("logs")).filter("[AGSDK]");
}

void tst_agoraevents::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // Installed once for the run; the lambda reads fakeNow at every call, so tests just change the
    // number.
    AgoraEngineEvent::clock() = [] { return fakeNow.load(); };
}

void tst_agoraevents::init()
{
    // Has to be back at 0 before the engine is built, or the throttles would start from the time
    // the previous test ended with.
    fakeNow = 0;
    // The lowest level a test looks for is DEBUG, for onVideoStopped, so the log must let it
    // through.
    xlog::setLevel(ClientLog::Debug);
    xlog::setHeaderSelection(xlog::HeaderAll);
    QVERIFY(xlog::appenderOpen(m_tmp.filePath("logs").toStdString(), "run__Student", std::string()));
    // The throttles start at the engine's construction, at the test clock's 0.
    m_engine = new AgoraEngine;
    // The engine's own layer raises the callbacks, on its event thread.
    void *p = nullptr;
    QVERIFY(SimJournal::control());
    m_control = SimJournal::control();
    (void)p;
}

void tst_agoraevents::cleanup()
{
    // The engine goes before the log is closed, since callbacks can write to it until then. After
    // releaseDuringStatsLog() this is the second release() of the same engine, so a repeated call
    // has to be harmless.
    m_engine->release();
    delete m_engine;
    m_engine = nullptr;
    xlog::appenderClose();
}

void tst_agoraevents::deliveredOnGuiThread()
{
    QList<QThread *> threads;
    QList<QVariantList> joined;
    connect(m_engine, &AgoraEngine::joinedChannelSuccess, this, [&](QString c, uint uid, int elapsed) {
        threads << QThread::currentThread();
        joined << QVariantList { c, uid, elapsed };
    });
    QSignalSpy offline(m_engine, &AgoraEngine::userOffline);
    QSignalSpy decoded(m_engine, &AgoraEngine::firstRemoteVideoDecoded);
    QSignalSpy transport(m_engine, &AgoraEngine::remoteAudioTransportStats);
    QSignalSpy stopped(m_engine, &AgoraEngine::videoStopped);
    // Uses the edges of the types: 4294967295 is the largest 32-bit uid and would turn into -1 in
    // a signed int, and the channel name is not ASCII. The 65535 further down does the same for an
    // unsigned short.
    raise("onJoinChannelSuccess", "[\"课堂c1\", 4294967295, 50]");
    raise("onUserOffline", "[77, 1]");
    raise("onFirstRemoteVideoDecoded", "[77, 640, 480, 120]");
    raise("onRemoteAudioTransportStats", "[77, 65535, 3, 48]");
    raise("onVideoStopped", "[]");
    QTRY_COMPARE(joined.size(), 1);
    QCOMPARE(threads.first(), QThread::currentThread());
    QCOMPARE(joined.first(), (QVariantList { QString("课堂c1"), 4294967295u, 50 }));
    QTRY_COMPARE(offline.count(), 1);
    QCOMPARE(offline.first(), (QVariantList { 77u, 1 }));
    QTRY_COMPARE(decoded.count(), 1);
    QCOMPARE(decoded.first(), (QVariantList { 77u, 640, 480, 120 }));
    QTRY_COMPARE(transport.count(), 1);
    QCOMPARE(transport.first().at(1).value<ushort>(), ushort(65535));
    QTRY_COMPARE(stopped.count(), 1);
    const QStringList log = closeAndRead();
    QVERIFY(
        !log.filter(
                "[AGSDK] AgoraEngine Event: onJoinChannelSuccess channel=课堂c1, uid=4294967295, elapsed=50")
             .isEmpty());
    // The two filters work on the same line, so the text must be there at DEBUG level and not just
    // somewhere in the log.
    QVERIFY(!log.filter("[DEBUG]").filter("[AGSDK] AgoraEngine Event: onVideoStopped").isEmpty());
}

// 35 s after start, then 45 s: both signals, one burst of two lines.
void tst_agoraevents::statsThrottle()
{
    QSignalSpy stats(m_engine, &AgoraEngine::signalRtcStats);
    fakeNow = 35000;
    raise("onRtcStats", "[{\"cpuAppUsage\": 12.5, \"cpuTotalUsage\": 40}]");
    fakeNow = 45000;
    raise("onRtcStats", "[{\"cpuAppUsage\": 13.5, \"cpuTotalUsage\": 41}]");
    QTRY_COMPARE(stats.count(), 2);
    QCOMPARE(stats.at(0), (QVariantList { 12.5, 40.0 }));
    QCOMPARE(stats.at(1), (QVariantList { 13.5, 41.0 }));
    const QStringList log = closeAndRead();
    // The burst at 35 s writes both numbered lines. The callback at 45 s comes 10 s later, inside
    // the interval, so it sends its signal but adds no line, and (1) shows the 12.5 of the first
    // callback.
    QCOMPARE(log.filter("onRtcStats(1)").size(), 1);
    QCOMPARE(log.filter("onRtcStats(2)").size(), 1);
    QVERIFY(!log.filter("onRtcStats(1) cpuAppUsage=12.500000").isEmpty());
}

// The comparison is strict: 30000 ms after the start is still too early and 30001 is enough. The
// signal is not throttled, so two arrive for the one logged line.
void tst_agoraevents::throttleBoundary()
{
    QSignalSpy quality(m_engine, &AgoraEngine::networkQuality);
    fakeNow = 30000; // exactly the interval: not logged
    raise("onNetworkQuality", "[0, 1, 2]");
    fakeNow = 30001;
    raise("onNetworkQuality", "[0, 3, 4]");
    fakeNow = 90000; // remote audio statistics: 60 s
    raise("onRemoteAudioStats", "[{\"uid\": 5, \"quality\": 2}]");
    QTRY_COMPARE(quality.count(), 2);
    const QStringList log = closeAndRead();
    QCOMPARE(log.filter("onNetworkQuality").size(), 1);
    QVERIFY(!log.filter("onNetworkQuality uid=0, txQuality=3, rxQuality=4").isEmpty());
    QCOMPARE(log.filter("onRemoteAudioStats uid=5 quality=2").size(), 1);
}

// Reports with uid 0 pass and those for another uid are ignored, in the signal and in the log. At
// 40 s the throttle would have let a line through, so its absence is due to the uid.
void tst_agoraevents::networkQualityOfOthers()
{
    QSignalSpy quality(m_engine, &AgoraEngine::networkQuality);
    fakeNow = 40000;
    raise("onNetworkQuality", "[9, 1, 1]");
    raise("onNetworkQuality", "[0, 2, 2]");
    QTRY_COMPARE(quality.count(), 1);
    QCOMPARE(quality.first(), (QVariantList { 2, 2 }));
    QCOMPARE(closeAndRead().filter("uid=9").size(), 0);
}

// Three users report; the first burst after 30 s lists all three in uid
// order, also the one who left.
void tst_agoraevents::remoteVideoBurst()
{
    QSignalSpy stats(m_engine, &AgoraEngine::remoteVideoStats);
    // At 1 s the interval has not passed, so the first two reports are kept per uid without being
    // logged.
    fakeNow = 1000;
    raise("onRemoteVideoStats", "[{\"uid\": 30, \"width\": 320}]");
    raise("onRemoteVideoStats", "[{\"uid\": 10, \"width\": 640}]");
    raise("onUserOffline", "[10, 0]");
    // 31 s after the start the third report opens the burst. The users reported in the order 30,
    // 10, 20 but must be listed as 10, 20, 30, with the width each of them sent.
    fakeNow = 31000;
    raise("onRemoteVideoStats", "[{\"uid\": 20, \"width\": 160, \"rxStreamType\": 1}]");
    QTRY_COMPARE(stats.count(), 3);
    const auto last = stats.last().first().value<agora::rtc::RemoteVideoStats>();
    QCOMPARE(last.uid, 20u);
    QCOMPARE(last.rxStreamType, 1);
    const QStringList lines = closeAndRead().filter("onRemoteVideoStats uid=");
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].contains("uid=10, delay=0, width=640"));
    QVERIFY(lines[1].contains("uid=20, delay=0, width=160"));
    QVERIFY(lines[2].contains("uid=30, delay=0, width=320"));
}

void tst_agoraevents::volumeIndication()
{
    QSignalSpy volume(m_engine, &AgoraEngine::audioVolumeIndication);
    // Each speaker in the list becomes one signal with uid and volume; the total of 255 is not
    // among the values. The empty list after it adds none, so three signals are expected.
    raise("onAudioVolumeIndication", "[[[0, 200], [42, 17], [7, 255]], 255]");
    raise("onAudioVolumeIndication", "[[], 0]");
    QTRY_COMPARE(volume.count(), 3);
    // QTRY_COMPARE is content as soon as the third signal is there; the short wait gives a fourth
    // one time to show up before counting again.
    QTest::qWait(50);
    QCOMPARE(volume.count(), 3);
    QCOMPARE(volume.at(0), (QVariantList { 0u, 200 }));
    QCOMPARE(volume.at(1), (QVariantList { 42u, 17 }));
    QCOMPARE(volume.at(2), (QVariantList { 7u, 255 }));
}

// The level depends on the state and not just on the callback: connection state 5 is an ERROR and
// 3 is INFO, remote video state 4 is a WARN and 2 is INFO. For remote video the last two arguments
// do not appear in the text.
void tst_agoraevents::stateLevels_data()
{
    QTest::addColumn<QByteArray>("callback");
    QTest::addColumn<QByteArray>("args");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("text");
    QTest::newRow("connection failed")
        << QByteArray("onConnectionStateChanged") << QByteArray("[5, 5]") << "ERROR"
        << "onConnectionStateChanged state=5, reason=5";
    QTest::newRow("connected") << QByteArray("onConnectionStateChanged") << QByteArray("[3, 1]") << "INFO"
                               << "onConnectionStateChanged state=3, reason=1";
    QTest::newRow("local audio failed")
        << QByteArray("onLocalAudioStateChanged") << QByteArray("[3, 4]") << "WARN"
        << "onLocalAudioStateChanged state=3, error=4";
    QTest::newRow("local video capturing")
        << QByteArray("onLocalVideoStateChanged") << QByteArray("[1, 0]") << "INFO"
        << "onLocalVideoStateChanged state=1, error=0";
    QTest::newRow("remote audio frozen")
        << QByteArray("onRemoteAudioStateChanged") << QByteArray("[8, 3, 1, 900]") << "WARN"
        << "onRemoteAudioStateChanged uid=8 state=3, error=1 elapsed=900";
    QTest::newRow("remote video decoding")
        << QByteArray("onRemoteVideoStateChanged") << QByteArray("[8, 2, 0, 10]") << "INFO"
        << "onRemoteVideoStateChanged uid=8 state=2";
    QTest::newRow("remote video failed")
        << QByteArray("onRemoteVideoStateChanged") << QByteArray("[8, 4, 0, 10]") << "WARN"
        << "onRemoteVideoStateChanged uid=8 state=4";
    QTest::newRow("error") << QByteArray("onError") << QByteArray("[17, \"join refused\"]") << "ERROR"
                           << "onError err=17, msg=join refused";
    QTest::newRow("mute") << QByteArray("onUserMuteVideo") << QByteArray("[8, true]") << "INFO"
                          << "onUserMuteVideo uid=8, muted=1";
    QTest::newRow("first remote audio")
        << QByteArray("onFirstRemoteAudioFrame") << QByteArray("[8, 33]") << "INFO"
        << "onFirstRemoteAudioFrame uid=8, elapsed=33";
}

void tst_agoraevents::stateLevels()
{
    QFETCH(QByteArray, callback);
    QFETCH(QByteArray, args);
    QFETCH(QString, level);
    QFETCH(QString, text);
    raise(callback.constData(), args);
    // The blank after the name keeps a callback from matching another whose name merely begins the
    // same way.
    const QStringList log = closeAndRead().filter("Event: " + QString(callback) + " ");
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().contains("[" + level + "]"), qPrintable(log.first()));
    // endsWith() also proves that nothing follows the text, such as the remote video arguments
    // that are left out.
    QVERIFY2(log.first().endsWith("[AGSDK] AgoraEngine Event: " + text), qPrintable(log.first()));
}

// The layer overwrites its message buffer once the callback returns; the
// queued signal still has the text.
void tst_agoraevents::warningTextIsCopied()
{
    QSignalSpy warnings(m_engine, &AgoraEngine::onWarning);
    raise("onWarning", "[104, \"lookup channel timed out\"]");
    // Raised before the event loop has run, so the first signal is still queued when the second
    // text arrives. A kept pointer would show "second" or garbage for the first warning.
    raise("onWarning", "[106, \"second\"]");
    QTRY_COMPARE(warnings.count(), 2);
    QCOMPARE(warnings.at(0), (QVariantList { 104, QString("lookup channel timed out") }));
    QCOMPARE(warnings.at(1), (QVariantList { 106, QString("second") }));
}

// Each queued statistics signal carries its own record.
void tst_agoraevents::statsByValue()
{
    QSignalSpy local(m_engine, &AgoraEngine::localVideoStats);
    QSignalSpy left(m_engine, &AgoraEngine::leavedChannelSuccess);
    // The three signals are queued before any is read; if they shared one record, the checks below
    // would find 3 each time instead of 1, 2, 3.
    for (int i = 1; i <= 3; ++i)
        raise("onLocalVideoStats", QString("[{\"sentFrameRate\": %1}]").arg(i).toUtf8());
    raise("onLeaveChannel", "[{\"duration\": 61, \"userCount\": 2}]");
    QTRY_COMPARE(local.count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(local.at(i).first().value<agora::rtc::LocalVideoStats>().sentFrameRate, i + 1);
    QTRY_COMPARE(left.count(), 1);
    QCOMPARE(left.first().first().value<agora::rtc::RtcStats>().duration, 61u);
}

// The statistics log asks for the microphone volume on the event thread
// while the GUI thread releases the engine.
void tst_agoraevents::releaseDuringStatsLog()
{
    std::atomic<bool> run { true };
    std::atomic<int> raised { 0 };
    std::thread raiser([&] {
        for (qint64 i = 1; run && i < 400; ++i) {
            // Steps of 31 s exceed the 30 s interval, so each round can reach the logging code
            // that asks for the volume.
            fakeNow = i * 31000;
            // Calls the control directly because a refused raise is expected here once the engine
            // has been released, and it merely goes uncounted.
            if (SimJournal::control()->raise("onRtcStats", "[{}]") == 0)
                ++raised;
        }
    });
    // Releases only after at least six callbacks got through, so the raising thread is in full
    // swing when the engine goes.
    QTRY_VERIFY(raised > 5);
    m_engine->release();
    run = false;
    // Joined before the last check, so no callback is running any more; the volume is then 0, the
    // answer without an engine.
    raiser.join();
    QCOMPARE(m_engine->getRecordingDeviceVolume(), 0);
}

QTEST_MAIN(tst_agoraevents)
#include "tst_agoraevents.moc"
