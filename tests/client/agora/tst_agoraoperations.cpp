// The media engine's operations against the RTC layer and a private sound
// server: what each call sends, volumes read back by pactl, device lists and
// choices, the speaker and echo tests, and a call from QML.

#include "Agora/AgoraEngine.h"
#include "AgoraFixture.h"

#include "ProgramCopy.h"
#include "SoundRig.h"
#include "TestApp.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

COUNTING_AUDIO_STATICS

using namespace agora::rtc;

// The slots share one engine and one sound server, and Qt Test runs them in the order declared.
// Journal entries are emptied before each test, but a chosen device or a changed volume stays in
// place, so a test that alters one has to put it back.
class tst_agoraoperations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void sentToTheLayer_data();
    void sentToTheLayer();
    void volumes_data();
    void volumes();
    void playoutList();
    void failingDeviceSkipped();
    void noSoundServer();
    void choice_data();
    void choice();
    void speakerTest();
    void echoTest();
    void fromQml();

private:
    // Its server offers the sinks speaker and micfeed and the source mic; the tests use these
    // names directly.
    SoundRig m_rig;
    // Holds the sound files of the tests and also gives noSoundServer a socket path where nothing
    // listens.
    QTemporaryDir m_dir;
    AgoraEngine *m_engine = nullptr;
};

void tst_agoraoperations::initTestCase()
{
    // When the server does not start, the QVERIFY2 fails initTestCase and Qt Test skips the test
    // functions; the rig's own text becomes the failure message.
    QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
    // The build's test sound beside the program copy.
    QDir().mkpath(ProgramCopy::folder() + "/sound");
    // QFile::copy does not overwrite, so this also fails if the folder already has a test.wav.
    QVERIFY(QFile::copy(TestEnv::binDir() + "/sound/test.wav", ProgramCopy::folder() + "/sound/test.wav"));
    m_engine = new AgoraEngine;
}

void tst_agoraoperations::init()
{
    // Qt Test calls init before each data row as well as each plain test, so a row compares just
    // the calls it made itself.
    SimJournal::reset();
}

void tst_agoraoperations::cleanupTestCase()
{
    m_engine->release();
    delete m_engine;
}

// The operation column is a key into the map in sentToTheLayer, which also holds the arguments. A
// changed argument there needs its expected text changed here, and a new row needs an entry in the
// map.
void tst_agoraoperations::sentToTheLayer_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("result");
    // Marks entries made through the parameter object; calls on the engine interface, such as
    // disableVideo, stand in the journal without a prefix.
    const QString P = "IRtcEngineParameter::";
    // The uid is written as a signed decimal.
    QTest::newRow("setUserVolume") << "setUserVolume"
                                   << QStringList { P
                                                    + "setParameters {\"che.audio.playout.uid.volume\": "
                                                      "{\"uid\": -1294967296, \"volume\": 50}}" }
                                   << 0;
    // The map passes no argument for this row or the next, so 9 and 3 are the values the engine
    // supplies by default.
    QTest::newRow("setVideoRenderType()")
        << "setVideoRenderType" << QStringList { P + "setInt che.video.renderer.type 9" } << 0;
    QTest::newRow("setCaptureType()")
        << "setCaptureType" << QStringList { P + "setInt che.video.videoCaptureType 3" } << 0;
    // One false is sent in two forms: as a JSON false for the first key and as 0 for the second.
    QTest::newRow("enableDualStreamMode")
        << "enableDualStreamMode"
        << QStringList { P
                         + "setParameters {\"rtc.dual_stream_mode\": false, "
                           "\"che.video.enableLowBitRateStream\": 0}" }
        << 0;
    // The uid goes in as -1 and must come out unsigned, 4294967295, in both objects; setUserVolume
    // above keeps the sign instead.
    QTest::newRow("setRemoteVideoStreamType")
        << "setRemoteVideoStreamType"
        << QStringList { P
                         + "setParameters {\"rtc.video.set_remote_video_stream\": "
                           "{\"uid\": 4294967295, \"stream\": 1}, "
                           "\"che.video.setstream\": {\"uid\": 4294967295, "
                           "\"stream\": 1}}" }
        << 0;
    QTest::newRow("setLowBitRateStreamParameter()")
        << "setLowBitRateStreamParameter"
        << QStringList { P
                         + "setParameters {\"che.video.lowBitRateStreamParameter\": {\"width\": 320, "
                           "\"height\": "
                           "240, \"frameRate\": 10, \"bitRate\": 200}}" }
        << 0;
    QTest::newRow("muteLocalAudioStream") << "muteLocalAudioStream"
                                          << QStringList { P
                                                           + "setParameters {\"rtc.audio.mute_me\": true, "
                                                             "\"che.audio.mute_me\": true}" }
                                          << 0;
    // The two keys have opposite senses: muting sets mute_me to true and local.send to false.
    QTest::newRow("muteLocalVideoStream(true)")
        << "muteLocalVideoStream"
        << QStringList { P
                         + "setParameters {\"rtc.video.mute_me\": true, "
                           "\"che.video.local.send\": false}" }
        << 0;
    // Passed as -2, so the unsigned form is 4294967296 - 2 = 4294967294.
    QTest::newRow("muteRemoteVideoStream")
        << "muteRemoteVideoStream"
        << QStringList { P
                         + "setObject rtc.video.mute_peer {\"uid\": 4294967294, "
                           "\"mute\": true}" }
        << 0;
    QTest::newRow("muteRemoteAudioStream")
        << "muteRemoteAudioStream"
        << QStringList { P
                         + "setObject rtc.audio.mute_peer {\"uid\": 5, \"mute\": "
                           "false}" }
        << 0;
    // The call gives nothing but true; the interval of 1000 and the smoothing of 4 come from the
    // engine.
    QTest::newRow("enableAudioVolume")
        << "enableAudioVolume"
        << QStringList { P
                         + "setObject che.audio.volume_indication {\"interval\": "
                           "1000, \"smooth\": 4, \"vad\": 0}" }
        << 0;
    // The flag picks which layer method is called, so false shows up as disableVideo and not as an
    // argument.
    QTest::newRow("enableVideo(false)") << "enableVideo" << QStringList { "disableVideo" } << 0;
    QTest::newRow("enableAudio(true)") << "enableAudio" << QStringList { "enableAudio" } << 0;
    // A window id of 0 has to reach the layer as a null view, which unbinds the user; the closing
    // 7 is the uid passed in.
    QTest::newRow("setupRemoteVideo unbinds")
        << "setupRemoteVideo" << QStringList { "setupRemoteVideo null 1 7" } << 0;
    QTest::newRow("setupLocalVideo unbinds")
        << "setupLocalVideo" << QStringList { "setupLocalVideo null 1 0" } << 0;
    QTest::newRow("setChannelProfile") << "setChannelProfile" << QStringList { "setChannelProfile 0" } << 0;
    // Enum arguments appear as their numeric values and the bool as 1, so 40 stands for
    // VIDEO_PROFILE_LANDSCAPE_480P.
    QTest::newRow("setVideoProfile") << "setVideoProfile" << QStringList { "setVideoProfile 40 1" } << 0;
    QTest::newRow("setAudioProfile") << "setAudioProfile" << QStringList { "setAudioProfile 4 5" } << 0;
    QTest::newRow("testEcho(false)") << "testEcho" << QStringList { "stopEchoTest" } << 0;
    // One call makes four settings: the bypass goes to true while aec, agc and ns go to false.
    // This is the row that makes the result column necessary, as it returns 1 where the others
    // return 0.
    QTest::newRow("setAgoraNoiseCancelEnable(false)")
        << "setAgoraNoiseCancelEnable"
        << QStringList { P + "setParameters {\"che.audio.bypass.apm\": true}",
                         P + "setParameters {\"che.audio.enable.aec\": false}",
                         P + "setParameters {\"che.audio.enable.agc\": false}",
                         P + "setParameters {\"che.audio.enable.ns\": false}" }
        << 1;
}

void tst_agoraoperations::sentToTheLayer()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, calls);
    QFETCH(int, result);
    AgoraEngine &e = *m_engine;
    // The lambdas hold the engine by reference and run nothing until looked up, so building the
    // map for each row adds no journal entries.
    const QMap<QString, std::function<int()>> ops = {
        { "setUserVolume", [&] { return e.setUserVolume(-1294967296, 50); } },
        { "setVideoRenderType", [&] { return e.setVideoRenderType(); } },
        { "setCaptureType", [&] { return e.setCaptureType(); } },
        { "enableDualStreamMode", [&] { return e.enableDualStreamMode(false); } },
        { "setRemoteVideoStreamType",
          [&] { return e.setRemoteVideoStreamType(-1, REMOTE_VIDEO_STREAM_LOW); } },
        { "setLowBitRateStreamParameter", [&] { return e.setLowBitRateStreamParameter(); } },
        { "muteLocalAudioStream", [&] { return e.muteLocalAudioStream(true); } },
        { "muteLocalVideoStream", [&] { return e.muteLocalVideoStream(true); } },
        { "muteRemoteVideoStream", [&] { return e.muteRemoteVideoStream(-2, true); } },
        { "muteRemoteAudioStream", [&] { return e.muteRemoteAudioStream(5, false); } },
        { "enableAudioVolume", [&] { return e.enableAudioVolume(true); } },
        { "enableVideo", [&] { return e.enableVideo(false); } },
        { "enableAudio", [&] { return e.enableAudio(true); } },
        { "setupRemoteVideo", [&] { return e.setupRemoteVideo(7, 0); } },
        { "setupLocalVideo", [&] { return e.setupLocalVideo(0); } },
        { "setChannelProfile", [&] { return e.setChannelProfile(CHANNEL_PROFILE_COMMUNICATION); } },
        { "setVideoProfile", [&] { return e.setVideoProfile(VIDEO_PROFILE_LANDSCAPE_480P, true); } },
        { "setAudioProfile",
          [&] {
              return e.setAudioProfile(AUDIO_PROFILE_MUSIC_HIGH_QUALITY, AUDIO_SCENARIO_CHATROOM_GAMING);
          } },
        { "testEcho", [&] { return e.testEcho(false); } },
        { "setAgoraNoiseCancelEnable", [&] { return e.setAgoraNoiseCancelEnable(false); } },
    };
    // QMap::value would return an empty std::function for an unknown name, and calling that
    // throws; this check turns a mistyped row into a plain failure.
    QVERIFY(ops.contains(operation));
    QCOMPARE(ops.value(operation)(), result);
    // Both lists go through the same normalising, so a difference counts only if it survives that
    // step.
    QCOMPARE(SimJournal::normalised(SimJournal::calls()), SimJournal::normalised(calls));
}

// The set column gives the direction: true sets through the engine and reads with pactl, false
// sets with pactl and reads through the engine. Starting from the other side each time means that
// two matching errors in the engine's own setter and getter cannot hide each other.
void tst_agoraoperations::volumes_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("pulse"); // what pactl sets or shows
    QTest::addColumn<int>("ours");
    QTest::addColumn<bool>("set");
    QTest::newRow("set microphone 80") << true << "80%" << 80 << true;
    QTest::newRow("set speaker 80") << false << "80%" << 80 << true;
    QTest::newRow("read microphone 80 %") << true << "80%" << 80 << false;
    QTest::newRow("read microphone 100 %") << true << "100%" << 100 << false;
    // PulseAudio counts 65536 as 100 %, so 257 is about one step of 255. That step is 100 / 255 =
    // 0.39 percent, which reads back as 0.
    QTest::newRow("read microphone 1/255") << true << "257" << 0 << false;
    QTest::newRow("read speaker 80 %") << false << "80%" << 80 << false;
}

void tst_agoraoperations::volumes()
{
    QFETCH(bool, recording);
    QFETCH(QString, pulse);
    QFETCH(int, ours);
    QFETCH(bool, set);
    const QString device = recording ? "mic" : "speaker";
    if (set) {
        QCOMPARE(
            recording ? m_engine->setRecordingDeviceVolume(ours) : m_engine->setPalyoutDeviceVolume(ours), 0);
        // The layer's scale ends at 255, so 80 percent becomes 80 * 255 / 100 = 204. The number is
        // fixed here, which ties the set rows to a volume of 80.
        QVERIFY(SimJournal::calls().contains(
            QString("IAudioDeviceManager::set%1DeviceVolume 204").arg(recording ? "Recording" : "Playback")));
        const QString shown = m_rig.pactl({ recording ? "get-source-volume" : "get-sink-volume", device });
        // pactl prints the percentage between spaces; including them keeps 80% from matching
        // inside 180%.
        QVERIFY2(shown.contains(" " + pulse + " "), qPrintable(shown));
    } else {
        // Tells a refused pactl command apart from a volume that the engine reads wrongly.
        bool ok = false;
        m_rig.pactl({ recording ? "set-source-volume" : "set-sink-volume", device, pulse }, &ok);
        QVERIFY(ok);
        QCOMPARE(recording ? m_engine->getRecordingDeviceVolume() : m_engine->getPalyoutDeviceVolume(), ours);
    }
    // Back to full volume, since later rows and the sound tests work with the same devices.
    m_rig.pactl({ recording ? "set-source-volume" : "set-sink-volume", device, "100%" });
}

void tst_agoraoperations::playoutList()
{
    const QVariantMap list = m_engine->getPlayoutDeviceList();
    QCOMPARE(list.value("length").toInt(), 2);
    const QStringList sinks = m_rig.pactl({ "list", "short", "sinks" }).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(sinks.size(), 2);
    QStringList ids;
    // The short list separates its columns with tabs, and field 1, counted from zero, is the
    // sink's name. The engine's guid must therefore be that name and not the server's index.
    for (const QString &line : sinks)
        ids << line.section('\t', 1, 1);
    QCOMPARE(list.value("guid").toStringList(), ids); // in the server's order
    QCOMPARE(list.value("name").toList().size(), 2);
    const QVariantMap recording = m_engine->getRecordingDeviceList();
    // PulseAudio also counts sink monitors such as speaker.monitor as sources, yet the engine has
    // to list mic alone.
    QCOMPARE(recording.value("guid").toStringList(), QStringList({ "mic" }));
    QCOMPARE(m_engine->getRecordingDevice(), QString("mic"));
}

void tst_agoraoperations::failingDeviceSkipped()
{
    const QStringList all = m_engine->getPlayoutDeviceList().value("guid").toStringList();
    // With 0 as the second argument the first entry of the list fails, which is why all.mid(1) is
    // expected below.
    SimJournal::control()->setFailingDevice(1, 0);
    const QVariantMap list = m_engine->getPlayoutDeviceList();
    // Reset before the comparisons: a failing QCOMPARE returns at once and would leave the device
    // failing for the tests that follow.
    SimJournal::control()->setFailingDevice(1, -1);
    // The length counts the devices returned and not those found, so it stays in step with the
    // guid list.
    QCOMPARE(list.value("length").toInt(), 1);
    QCOMPARE(list.value("guid").toStringList(), all.mid(1));
}

void tst_agoraoperations::noSoundServer()
{
    // Kept so that the later tests reach the rig's server again.
    const QByteArray server = qgetenv("PULSE_SERVER");
    // PulseAudio clients take their server from this variable. The test relies on the engine calls
    // below looking at it anew.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_dir.filePath("nothing")));
    const QVariantMap playout = m_engine->getPlayoutDeviceList();
    const QVariantMap recording = m_engine->getRecordingDeviceList();
    const int choose = m_engine->setPlayoutDevice("speaker");
    // Put back before anything is compared, because a failed comparison would leave the function
    // with the wrong server still set.
    qputenv("PULSE_SERVER", server);
    // Without a server the map is wholly empty: it has no length key, not a length of 0.
    QCOMPARE(playout, QVariantMap());
    QCOMPARE(recording, QVariantMap());
    QCOMPARE(choose, -1);
}

void tst_agoraoperations::choice_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<int>("result");
    // micfeed differs from the system's default sink, so the test can tell the engine's own choice
    // from the default.
    QTest::newRow("present") << "micfeed" << 0;
    QTest::newRow("absent") << "unplugged" << -1;
    QTest::newRow("empty") << "" << -1;
}

void tst_agoraoperations::choice()
{
    QFETCH(QString, guid);
    QFETCH(int, result);
    QCOMPARE(m_engine->setPlayoutDevice(guid), result);
    // Only a present device reaches the setter.
    QCOMPARE(SimJournal::calls().filter("setPlaybackDevice").size(), result == 0 ? 1 : 0);
    if (result == 0) {
        QCOMPARE(m_engine->getPlayoutDevice(), guid);
        QCOMPARE(m_rig.pactl({ "get-default-sink" }).trimmed(),
                 QString("speaker")); // the system keeps its own
        // The engine is shared, and the speaker and echo tests below record from speaker.monitor;
        // with micfeed still chosen they would listen to the wrong sink.
        QCOMPARE(m_engine->setPlayoutDevice("speaker"), 0);
    }
}

void tst_agoraoperations::speakerTest()
{
    QCOMPARE(m_engine->testSpeaker(true), 0);
    const QString heard = m_dir.filePath("speaker.wav");
    // The monitor carries what is played to the sink, so this records the test sound itself,
    // between start and stop.
    QVERIFY(m_rig.record("speaker.monitor", 1500, heard));
    // Stopped before the loudness check, so that a failure there does not leave the sound running
    // into the echo test.
    QCOMPARE(m_engine->testSpeaker(false), 0);
    QVERIFY2(SoundRig::soxStat(heard).value("Maximum amplitude") > 0.1, qPrintable(heard));
    // The manager is kept: one fetch for both calls.
    QCOMPARE(SimJournal::entries().filter("queryInterface 1").size(), 1);
}

void tst_agoraoperations::echoTest()
{
    // Connected before the test starts, so that no early report is missed.
    QSignalSpy volume(m_engine, &AgoraEngine::audioVolumeIndication);
    const QString tone = m_dir.filePath("tone.wav");
    // One second of a 660 Hz sine at 0.6 of full amplitude, loud enough to pass both the 0.2 limit
    // and the volume limit below.
    QVERIFY(SoundRig::makeSound(tone, { "synth", "1", "sine", "660", "vol", "0.6" }));
    QCOMPARE(m_engine->testEcho(true), 0);
    QTest::qWait(300);
    m_rig.play(tone);
    const QString early = m_dir.filePath("early.wav"), late = m_dir.filePath("late.wav");
    // The two recordings follow each other. The first must stay under 0.05, which shows that the
    // tone does not come straight through; the second must pass 0.2, which shows that it is played
    // back after a delay.
    QVERIFY(m_rig.record("speaker.monitor", 800, early));
    QVERIFY(m_rig.record("speaker.monitor", 3000, late));
    // Test and players are stopped before the checks, so a failing check leaves nothing sounding.
    QCOMPARE(m_engine->testEcho(false), 0);
    m_rig.stopPlayers();
    QVERIFY(SoundRig::soxStat(early).value("Maximum amplitude") < 0.05);
    QVERIFY(SoundRig::soxStat(late).value("Maximum amplitude") > 0.2);
    // The spy also collects reports from the quiet stretches, so one report with uid 0 and a
    // volume over 50 is enough.
    bool loud = false;
    for (const QList<QVariant> &v : volume)
        loud = loud || (v.at(0).toUInt() == 0 && v.at(1).toInt() > 50);
    QVERIFY(loud);
}

void tst_agoraoperations::fromQml()
{
    QQmlEngine qml;
    // A context does not take ownership of the object, so the engine outlives this local QML
    // engine and is still there for cleanupTestCase.
    qml.rootContext()->setContextProperty("Agora", m_engine);
    QQmlExpression expr(qml.rootContext(), nullptr,
                        "var l = Agora.getPlayoutDeviceList(); l.length + ':' + l.guid.length + ':' + "
                        "Agora.setPlayoutDevice('') + ':' + Agora.setLowBitRateStreamParameter()");
    const QVariant value = expr.evaluate();
    // A method that QML cannot call raises a script error; checking it first gives the script's
    // message instead of a bare mismatch.
    QVERIFY2(!expr.hasError(), qPrintable(expr.error().toString()));
    // Read in order: two devices by length, two entries in guid as a script sees the list, -1 for
    // the empty choice and 0 from a call with its arguments left to their defaults.
    QCOMPARE(value.toString(), QString("2:2:-1:0"));
}

int main(int argc, char **argv)
{
    // rc has no value until relaunch returns true, and only then is it read. The check precedes
    // the application object, so a process that ends here has not set one up.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    // Declared before the test object, so the application is destroyed after it.
    TestApp app(argc, argv);
    tst_agoraoperations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_agoraoperations.moc"
