// The media engine's set-up, channels and release against the RTC layer's
// journal: the construction steps, the log paths, joining and leaving, the
// answers without an engine and the one instance. Runs from a temporary
// copy of the suite, so config/ and logs/ beside the program are its own.

#include "Agora/AgoraEngine.h"
#include "AgoraFixture.h"

#include "ProgramCopy.h"
#include "TestApp.h"

#include <QSignalSpy>
#include <QtTest>

#include <thread>

// Builds AgoraEngine objects on a simulated RTC layer that journals the calls it receives, then
// compares the journal and the audio processor counters with literal expectations. Tests force
// failures through SimJournal::control(), by setting a result code or making an interface or the
// factory null, and mostly do so before the engine is constructed because construction already
// makes calls. init() puts the shared state back to a known start: journal, counters, ini file,
// data centre and clock. Where a test needs the calls of one step alone, it empties the journal
// just before that step.
COUNTING_AUDIO_STATICS

namespace {

const QString ZeroAppId(32, '0');

// Takes null and empty content as different things: a null QByteArray deletes the file, which is
// how init() and the "no ini" row get a run without one, while an empty but non-null array would
// leave an empty file.
void writeIni(const QByteArray &content)
{
    QDir().mkpath(ProgramCopy::folder() + "/config");
    QFile f(ProgramCopy::folder() + "/config/interface.ini");
    if (content.isNull()) {
        f.remove();
        return;
    }
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

// Gives the log path used outside a channel. The role is put straight after the start time, so
// "_Student" ends the name in "_Student_AgoraSDK.log" and an empty role leaves just
// "_AgoraSDK.log".
QString processLog(const QString &role)
{
    return ProgramCopy::folder() + "/logs/" + testApp()->startTime() + role + "_AgoraSDK.log";
}

// Construction steps 2 to 18 as the layer sees them, sub-interface fetches left out.
QStringList constructionCalls(const QString &appId, const QString &log, int render, int capture)
{
    // The expected list goes through the same normalisation as the recorded calls, so both sides
    // are compared in one form. The order of the entries is part of the expectation.
    return SimJournal::normalised(QStringList {
        "createAgoraRtcEngine",
        "initialize " + appId,
        "IRtcEngineParameter::convertPath " + log,
        "IRtcEngineParameter::setString rtc.log_file " + log,
        "IRtcEngineParameter::setUInt rtc.log_size 2048",
        QString("IRtcEngineParameter::setInt che.video.renderer.type %1").arg(render),
        QString("IRtcEngineParameter::setInt che.video.videoCaptureType %1").arg(capture),
        "setChannelProfile 1",
        "IRtcEngineParameter::setParameters "
        "{\"rtc.dual_stream_mode\":true,\"che.video.enableLowBitRateStream\":1}",
        "setClientRole 1",
        "IRtcEngineParameter::setParameters "
        "{\"che.video.lowBitRateStreamParameter\":{\"width\":240,\"height\":180,"
        "\"frameRate\":10,\"bitRate\":60}}",
        "setVideoEncoderConfiguration 640 480 15 -1 1000 -1 0 0 0",
        "enableVideo",
        "setAudioProfile 1 2",
        "IRtcEngineParameter::setString che.video.localViewMirrorSetting disableMirror",
        "IRtcEngineParameter::setParameters {\"rtc.video.web_h264_interop_enable\":true,"
        "\"che.video.web_h264_interop_enable\":true}",
    });
}

} // namespace

// Qt Test runs the private slots in the order they are declared here and calls init() and
// cleanup() around each data row, so a row starts from reset state. A slot ending in _data
// supplies the rows for the slot of the same name.
class tst_agoraengine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void constructionJournal_data();
    void constructionJournal();
    void refusedInitialize();
    void noParameterInterface();
    void noEngineResults_data();
    void noEngineResults();
    void logPaths_data();
    void logPaths();
    void joinAndLeave();
    void refusedJoinAndLeave();
    void replacedProcessorIsDestroyed();
    void refusedRegistrationsKeepWhatTheEngineCalls_data();
    void refusedRegistrationsKeepWhatTheEngineCalls();
    void releaseEndsCalls();
    void oneInstance();
};

// The counting processors are installed once for the whole run; init() afterwards just zeroes
// their counters.
void tst_agoraengine::initTestCase()
{
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
    CountingAudio::install();
}

void tst_agoraengine::init()
{
    SimJournal::reset();
    CountingAudio::reset();
    // A null array removes the ini file an earlier row may have written; otherwise its RenderType
    // and CaptureType would leak into the next engine.
    writeIni(QByteArray());
    // Kind 1 is what makes processLog("_Student") the expected path in the construction tests;
    // logPaths() replaces it with the kind of its row.
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(1);
    // A fixed time makes the channel log names predictable: 2 March 2021, 16:40 appears in them as
    // "2021_03_02_16", with the minutes dropped.
    AgoraEngine::clock() = [] { return QDateTime(QDate(2021, 3, 2), QTime(16, 40)); };
}

// A failed QCOMPARE returns from the test at once and skips its remaining lines, but cleanup()
// still runs. Tests such as refusedInitialize() end without undoing their forced result
// themselves, so the reset here and in init() stands between them and the next engine.
void tst_agoraengine::cleanup()
{
    SimJournal::reset();
}

// The first two rows expect the same defaults, 9 and 0: one has no file, the other has the [Agora]
// group without the keys that matter. The third sets RenderType=5 and CaptureType=2, so its
// journal must show renderer type 5 and capture type 2.
void tst_agoraengine::constructionJournal_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<int>("render");
    QTest::addColumn<int>("capture");
    QTest::newRow("no ini") << QByteArray() << ZeroAppId << 9 << 0;
    QTest::newRow("keys absent") << QByteArray("[Agora]\nOther=1\n") << ZeroAppId << 9 << 0;
    QTest::newRow("configured") << QByteArray("[Agora]\nRenderType=5\nCaptureType=2\n"
                                              "AppId=0123456789abcdef0123456789abcdef\n")
                                << "0123456789abcdef0123456789abcdef" << 5 << 2;
}

void tst_agoraengine::constructionJournal()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, appId);
    QFETCH(int, render);
    QFETCH(int, capture);
    // Has to come before the engine, since the values are used in the calls its constructor makes.
    writeIni(ini);
    AgoraEngine engine;
    QCOMPARE(SimJournal::normalised(SimJournal::calls()),
             constructionCalls(appId, processLog("_Student"), render, capture));
    // Every sub-interface fetched is released again.
    const QStringList all = SimJournal::entries();
    // Counts in entries() because calls() leaves the interface fetches and their releases out. The
    // patterns are anchored at both ends, so a fetch of some other id, say 30, would not be
    // counted as one of 3.
    QCOMPARE(all.filter(QRegularExpression("^queryInterface 3$")).size(),
             all.filter(QRegularExpression("^IRtcEngineParameter::release$")).size());
    engine.release();
}

// A refused initialize does not stop the construction: the journal must hold the same full list as
// after a successful one. The engine pointer is kept too, which the result 0 of setClientRole()
// shows, since without an engine it answers 7.
void tst_agoraengine::refusedInitialize()
{
    SimJournal::control()->setResult("initialize", -101);
    AgoraEngine engine;
    QCOMPARE(SimJournal::normalised(SimJournal::calls()),
             constructionCalls(ZeroAppId, processLog("_Student"), 9, 0));
    // The object answers with the layer's codes.
    QCOMPARE(engine.setClientRole(agora::rtc::CLIENT_ROLE_AUDIENCE), 0);
    engine.release();
}

// Without the parameter interface the nine IRtcEngineParameter lines drop out of the sixteen
// construction calls, and the seven made on the engine itself must still come in their usual
// order.
void tst_agoraengine::noParameterInterface()
{
    // Set before the engine is built, because the constructor already asks for this interface.
    SimJournal::control()->setNullInterface(agora::rtc::AGORA_IID_RTC_ENGINE_PARAMETER, true);
    AgoraEngine engine;
    QCOMPARE(SimJournal::calls(),
             QStringList({ "createAgoraRtcEngine", "initialize " + ZeroAppId, "setChannelProfile 1",
                           "setClientRole 1", "setVideoEncoderConfiguration 640 480 15 -1 1000 -1 0 0 0",
                           "enableVideo", "setAudioProfile 1 2" }));
    // Calls that need the parameter interface answer -7 even though an engine exists, the same
    // value they give without an engine.
    QCOMPARE(engine.setCaptureType(), -7);
    QCOMPARE(engine.muteLocalAudioStream(true), -7);
    engine.release();
}

// One row per operation. An operation has to be listed in three places under the same spelling:
// the names here, the results table below and the map of lambdas in noEngineResults().
void tst_agoraengine::noEngineResults_data()
{
    using namespace agora::rtc;
    QTest::addColumn<QString>("operation");
    // A QVariant column lets one table hold int, bool, string and map answers.
    QTest::addColumn<QVariant>("expected");
    using Op = std::function<QVariant(AgoraEngine &)>;
    // The rows name the operation; the table below runs it.
    for (const char *name : { "setUserVolume",
                              "setVideoRenderType",
                              "setCaptureType",
                              "setChannelProfile",
                              "setClientRole",
                              "enableDualStreamMode",
                              "setRemoteVideoStreamType",
                              "setVideoEncoderConfiguration",
                              "setVideoProfile",
                              "setAudioProfile",
                              "setLowBitRateStreamParameter",
                              "joinChannel",
                              "leaveChannel",
                              "muteLocalAudioStream",
                              "muteLocalVideoStream",
                              "muteRemoteVideoStream",
                              "muteRemoteAudioStream",
                              "enableAudioVolume",
                              "enableVideo",
                              "enableAudio",
                              "setupLocalVideo",
                              "setupRemoteVideo",
                              "getRecordingDeviceList",
                              "getRecordingDevice",
                              "setRecordingDevice",
                              "getRecordingDeviceVolume",
                              "setRecordingDeviceVolume",
                              "getPlayoutDeviceList",
                              "getPlayoutDevice",
                              "setPlayoutDevice",
                              "getPalyoutDeviceVolume",
                              "setPalyoutDeviceVolume",
                              "getVideoDeviceList",
                              "getVideoDevice",
                              "setVideoDevice",
                              "testEcho",
                              "testMicrophone",
                              "testSpeaker",
                              "testCamera",
                              "setAgoraNoiseCancelEnable",
                              "set3rdANCEnable",
                              "set3rdANCValue",
                              "get3rdANCEnable",
                              "isBundleFileExist",
                              "registerBundle" }) {
        // The answers differ by kind of call and the sign matters: setChannelProfile gives 7 while
        // setCaptureType gives -7. Device setters and the device tests give -1, volume getters 0,
        // the lists an empty map and the current device an empty string. setAgoraNoiseCancelEnable
        // stands apart with 1.
        static const QMap<QString, QVariant> results = {
            { "setUserVolume", -7 },
            { "setVideoRenderType", -7 },
            { "setCaptureType", -7 },
            { "setChannelProfile", 7 },
            { "setClientRole", 7 },
            { "enableDualStreamMode", -7 },
            { "setRemoteVideoStreamType", -7 },
            { "setVideoEncoderConfiguration", 7 },
            { "setVideoProfile", 7 },
            { "setAudioProfile", 7 },
            { "setLowBitRateStreamParameter", -7 },
            { "joinChannel", 7 },
            { "leaveChannel", 7 },
            { "muteLocalAudioStream", -7 },
            { "muteLocalVideoStream", -7 },
            { "muteRemoteVideoStream", -7 },
            { "muteRemoteAudioStream", -7 },
            { "enableAudioVolume", -7 },
            { "enableVideo", 7 },
            { "enableAudio", 7 },
            { "setupLocalVideo", 7 },
            { "setupRemoteVideo", 7 },
            { "getRecordingDeviceList", QVariantMap() },
            { "getRecordingDevice", QString() },
            { "setRecordingDevice", -1 },
            { "getRecordingDeviceVolume", 0 },
            { "setRecordingDeviceVolume", -1 },
            { "getPlayoutDeviceList", QVariantMap() },
            { "getPlayoutDevice", QString() },
            { "setPlayoutDevice", -1 },
            { "getPalyoutDeviceVolume", 0 },
            { "setPalyoutDeviceVolume", -1 },
            { "getVideoDeviceList", QVariantMap() },
            { "getVideoDevice", QString() },
            { "setVideoDevice", -1 },
            { "testEcho", -1 },
            { "testMicrophone", -1 },
            { "testSpeaker", -1 },
            { "testCamera", -1 },
            { "setAgoraNoiseCancelEnable", 1 },
            { "set3rdANCEnable", false },
            { "set3rdANCValue", false },
            { "get3rdANCEnable", false },
            { "isBundleFileExist", false },
            { "registerBundle", false },
        };
        // A name that is not in the table would get an invalid QVariant here without any error, so
        // the two lists must be kept in step.
        QTest::newRow(name) << QString(name) << results.value(name);
    }
    (void)sizeof(Op);
}

void tst_agoraengine::noEngineResults()
{
    using namespace agora::rtc;
    QFETCH(QString, operation);
    QFETCH(QVariant, expected);
    // The factory returns null just while the constructor runs and is restored directly after. If
    // an operation tried to create the engine again, it would now succeed and show up in the
    // journal check at the end.
    SimJournal::control()->setNullFactory(true);
    AgoraEngine engine;
    SimJournal::control()->setNullFactory(false);
    // The lambdas hold the engine by reference and nothing runs while the map is built, so a row
    // executes its own operation and none of the others.
    const QMap<QString, std::function<QVariant()>> ops = {
        { "setUserVolume", [&] { return QVariant(engine.setUserVolume(1, 50)); } },
        { "setVideoRenderType", [&] { return QVariant(engine.setVideoRenderType()); } },
        { "setCaptureType", [&] { return QVariant(engine.setCaptureType()); } },
        { "setChannelProfile",
          [&] { return QVariant(engine.setChannelProfile(CHANNEL_PROFILE_LIVE_BROADCASTING)); } },
        { "setClientRole", [&] { return QVariant(engine.setClientRole(CLIENT_ROLE_BROADCASTER)); } },
        { "enableDualStreamMode", [&] { return QVariant(engine.enableDualStreamMode(true)); } },
        { "setRemoteVideoStreamType",
          [&] { return QVariant(engine.setRemoteVideoStreamType(5, REMOTE_VIDEO_STREAM_LOW)); } },
        { "setVideoEncoderConfiguration",
          [&] { return QVariant(engine.setVideoEncoderConfiguration(VideoEncoderConfiguration())); } },
        { "setVideoProfile", [&] { return QVariant(engine.setVideoProfile(VIDEO_PROFILE_DEFAULT, false)); } },
        { "setAudioProfile",
          [&] { return QVariant(engine.setAudioProfile(AUDIO_PROFILE_DEFAULT, AUDIO_SCENARIO_DEFAULT)); } },
        { "setLowBitRateStreamParameter", [&] { return QVariant(engine.setLowBitRateStreamParameter()); } },
        { "joinChannel", [&] { return QVariant(engine.joinChannel("", "c1", 1)); } },
        { "leaveChannel", [&] { return QVariant(engine.leaveChannel()); } },
        { "muteLocalAudioStream", [&] { return QVariant(engine.muteLocalAudioStream(true)); } },
        { "muteLocalVideoStream", [&] { return QVariant(engine.muteLocalVideoStream(true)); } },
        { "muteRemoteVideoStream", [&] { return QVariant(engine.muteRemoteVideoStream(1, true)); } },
        { "muteRemoteAudioStream", [&] { return QVariant(engine.muteRemoteAudioStream(1, true)); } },
        { "enableAudioVolume", [&] { return QVariant(engine.enableAudioVolume(true)); } },
        { "enableVideo", [&] { return QVariant(engine.enableVideo(true)); } },
        { "enableAudio", [&] { return QVariant(engine.enableAudio(false)); } },
        { "setupLocalVideo", [&] { return QVariant(engine.setupLocalVideo(0)); } },
        { "setupRemoteVideo", [&] { return QVariant(engine.setupRemoteVideo(1, 0)); } },
        { "getRecordingDeviceList", [&] { return QVariant(engine.getRecordingDeviceList()); } },
        { "getRecordingDevice", [&] { return QVariant(engine.getRecordingDevice()); } },
        { "setRecordingDevice", [&] { return QVariant(engine.setRecordingDevice("mic")); } },
        { "getRecordingDeviceVolume", [&] { return QVariant(engine.getRecordingDeviceVolume()); } },
        { "setRecordingDeviceVolume", [&] { return QVariant(engine.setRecordingDeviceVolume(50)); } },
        { "getPlayoutDeviceList", [&] { return QVariant(engine.getPlayoutDeviceList()); } },
        { "getPlayoutDevice", [&] { return QVariant(engine.getPlayoutDevice()); } },
        { "setPlayoutDevice", [&] { return QVariant(engine.setPlayoutDevice("speaker")); } },
        { "getPalyoutDeviceVolume", [&] { return QVariant(engine.getPalyoutDeviceVolume()); } },
        { "setPalyoutDeviceVolume", [&] { return QVariant(engine.setPalyoutDeviceVolume(50)); } },
        { "getVideoDeviceList", [&] { return QVariant(engine.getVideoDeviceList()); } },
        { "getVideoDevice", [&] { return QVariant(engine.getVideoDevice()); } },
        { "setVideoDevice", [&] { return QVariant(engine.setVideoDevice("pattern")); } },
        { "testEcho", [&] { return QVariant(engine.testEcho(true)); } },
        { "testMicrophone", [&] { return QVariant(engine.testMicrophone(true, 200)); } },
        { "testSpeaker", [&] { return QVariant(engine.testSpeaker(true)); } },
        { "testCamera", [&] { return QVariant(engine.testCamera(true, 0)); } },
        { "setAgoraNoiseCancelEnable", [&] { return QVariant(engine.setAgoraNoiseCancelEnable(false)); } },
        { "set3rdANCEnable", [&] { return QVariant(engine.set3rdANCEnable(true)); } },
        { "set3rdANCValue", [&] { return QVariant(engine.set3rdANCValue(0.5f)); } },
        { "get3rdANCEnable", [&] { return QVariant(engine.get3rdANCEnable()); } },
        { "isBundleFileExist", [&] { return QVariant(engine.isBundleFileExist(BundleInfo())); } },
        { "registerBundle", [&] { return QVariant(engine.registerBundle(BundleInfo())); } },
    };
    // Guards the call below: for an unknown name value() would return an empty std::function, and
    // calling that throws.
    QVERIFY(ops.contains(operation));
    QCOMPARE(ops.value(operation)(), expected);
    // The switches that need an engine do nothing without one.
    engine.enbleVideoOberver();
    engine.disableVideoOberver();
    engine.enbleAudioOberver(AgoraEngine::Twirling);
    engine.disableAudioOberver();
    // Covers the row's operation as well as the four switches above: the one failed creation
    // attempt is the whole journal.
    QCOMPARE(SimJournal::calls(), QStringList({ "createAgoraRtcEngine" }));
    engine.release();
}

// Kinds 0 and 1 add "_Teacher" and "_Student" to the file names, kinds 2 and 3 add nothing. The
// last three rows feed channel names that are not usable as a folder name as they stand.
void tst_agoraengine::logPaths_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("process");
    QTest::addColumn<QString>("perChannel");
    // The per-channel name is built from the uid passed to joinChannel(), the fixed clock and the
    // role: 1234, then 2021_03_02_16, then _Teacher, in a folder named after the channel.
    QTest::newRow("teacher") << 0 << "c1"
                             << "_Teacher"
                             << "logs/c1/1234_2021_03_02_16_Teacher_AgoraSDK.log";
    QTest::newRow("student") << 1 << "c1"
                             << "_Student"
                             << "logs/c1/1234_2021_03_02_16_Student_AgoraSDK.log";
    QTest::newRow("support") << 2 << "c1"
                             << ""
                             << "logs/c1/1234_2021_03_02_16_AgoraSDK.log";
    QTest::newRow("record") << 3 << "c1"
                            << ""
                            << "logs/c1/1234_2021_03_02_16_AgoraSDK.log";
    // The dots and the slash are dropped from "../x", leaving "x", so the log folder stays below
    // logs/.
    QTest::newRow("climbing out") << 1 << "../x"
                                  << "_Student"
                                  << "logs/x/1234_2021_03_02_16_Student_AgoraSDK.log";
    // Both slashes and the blank go, so "/etc/a b" becomes the single folder name "etcab" and not
    // an absolute path.
    QTest::newRow("absolute") << 1 << "/etc/a b"
                              << "_Student"
                              << "logs/etcab/1234_2021_03_02_16_Student_AgoraSDK.log";
    // Nothing usable is left of "..", so "_" takes its place; an empty name would put the file
    // directly into logs/.
    QTest::newRow("only dots") << 1 << ".."
                               << "_Student"
                               << "logs/_/1234_2021_03_02_16_Student_AgoraSDK.log";
}

void tst_agoraengine::logPaths()
{
    QFETCH(int, kind);
    QFETCH(QString, channel);
    QFETCH(QString, process);
    QFETCH(QString, perChannel);
    // Replaces the centre from init() before the engine exists, because the process log path
    // checked next already depends on the kind.
    testApp()->center = QSharedPointer<ZorvanDataCenter>::create(kind);
    AgoraEngine engine;
    QCOMPARE(engine.sdkLogPath(), processLog(process));
    // Drops the rtc.log_file call made during construction, so the one found after the join must
    // come from the join.
    SimJournal::reset();
    QCOMPARE(engine.joinChannel("", channel, 1234), 0);
    const QString channelLog = ProgramCopy::folder() + "/" + perChannel;
    QVERIFY(SimJournal::calls().contains("IRtcEngineParameter::setString rtc.log_file " + channelLog));
    // The inner QFileInfo turns the file path into its folder, which must exist once joinChannel()
    // has returned, before the layer has written anything.
    QVERIFY(QFileInfo(QFileInfo(channelLog).absolutePath()).isDir());
    // The layer logs there.
    QTRY_VERIFY(QFileInfo::exists(channelLog));
    SimJournal::reset();
    QCOMPARE(engine.leaveChannel(), 0);
    // Leaving switches the log back to the process path, and these must be the first two calls,
    // ahead of whatever else leaving does.
    QCOMPARE(SimJournal::calls().mid(0, 2),
             QStringList({ "IRtcEngineParameter::convertPath " + processLog(process),
                           "IRtcEngineParameter::setString rtc.log_file " + processLog(process) }));
    engine.release();
}

// Follows a join and a leave that both succeed: the joining and leaving signals and the
// processor's start and stop are checked right after the call returns, while joinedChannelSuccess
// arrives later.
void tst_agoraengine::joinAndLeave()
{
    AgoraEngine engine;
    engine.enbleAudioOberver(AgoraEngine::Twirling);
    QSignalSpy joining(&engine, &AgoraEngine::joiningChannel);
    QSignalSpy leaving(&engine, &AgoraEngine::leavingChannel);
    QSignalSpy joined(&engine, &AgoraEngine::joinedChannelSuccess);
    SimJournal::reset();
    // The uid lies above 2147483647, the largest signed 32-bit value. If it passed through an int
    // on the way, it would come out as -1294967296 in the journal or the signal.
    QCOMPARE(engine.joinChannel("", "c1", 3000000000u), 0);
    QCOMPARE(joining.count(), 1);
    QCOMPARE(int(CountingAudio::starts), 1);
    QStringList calls = SimJournal::normalised(SimJournal::calls());
    // filter() keeps the journal order, so this also proves that the preview starts before the
    // channel is joined.
    QCOMPARE(calls.filter(QRegularExpression("^(startPreview|joinChannel)")),
             QStringList({ "startPreview", "joinChannel  c1 (null) 3000000000" }));
    // The raw capture format is asked for in frames of 160 samples, which at 16000 samples a
    // second and one channel is 10 ms of audio.
    QVERIFY(calls.contains(
        SimJournal::normalised("IRtcEngineParameter::setObject che.audio.set_capture_raw_audio_format "
                               "{\"sampleRate\":16000,\"channelCnt\":1,\"mode\":2,\"samplesPerCall\":160}")));
    // The success comes back from the layer after joinChannel() has returned, so the test has to
    // run the event loop until it arrives.
    QTRY_COMPARE(joined.count(), 1);
    QCOMPARE(joined.first().at(0).toString(), QString("c1"));
    QCOMPARE(joined.first().at(1).toUInt(), 3000000000u);
    QCOMPARE(engine.leaveChannel(), 0);
    QCOMPARE(leaving.count(), 1);
    QCOMPARE(int(CountingAudio::stops), 1);
    engine.release();
}

// A refusal by the layer is passed on unchanged, and neither signal is emitted nor the processor
// started or stopped for it. The successful join in the middle is needed so that there is a
// channel to leave.
void tst_agoraengine::refusedJoinAndLeave()
{
    AgoraEngine engine;
    engine.enbleAudioOberver(AgoraEngine::Elevoc);
    QSignalSpy joining(&engine, &AgoraEngine::joiningChannel);
    QSignalSpy leaving(&engine, &AgoraEngine::leavingChannel);
    // Forced after the observer is registered, so the registration itself is not affected.
    SimJournal::control()->setResult("joinChannel", -17);
    QCOMPARE(engine.joinChannel("", "c1", 1), -17);
    QCOMPARE(joining.count(), 0);
    QCOMPARE(int(CountingAudio::starts), 0);
    SimJournal::control()->clearResults();
    QCOMPARE(engine.joinChannel("", "c1", 1), 0);
    SimJournal::control()->setResult("leaveChannel", -3);
    // Empties the journal but must keep the forced -3 for the next call, so that a stopPreview
    // found below belongs to this leave.
    SimJournal::control()->clearJournal();
    QCOMPARE(engine.leaveChannel(), -3);
    // The preview is stopped even when the layer refuses to leave, while the processor goes on
    // running because the channel was not left.
    QVERIFY(SimJournal::calls().contains("stopPreview"));
    QCOMPARE(leaving.count(), 0);
    QCOMPARE(int(CountingAudio::stops), 0);
    SimJournal::control()->clearResults();
    engine.release();
}

// Follows the destroyed counter through a change of processor: 0 with the first in place, 1 after
// the second has replaced it, still 1 after an unknown type, and 2 once release() has dropped the
// second.
void tst_agoraengine::replacedProcessorIsDestroyed()
{
    AgoraEngine engine;
    engine.enbleAudioOberver(AgoraEngine::Twirling);
    QCOMPARE(int(CountingAudio::destroyed), 0);
    SimJournal::reset();
    engine.enbleAudioOberver(AgoraEngine::Elevoc);
    // The new one registered first, so the old one is out of the audio thread.
    QCOMPARE(int(CountingAudio::destroyed), 1);
    // The counter alone cannot show the order, so this flag tells that the old processor was taken
    // out of the engine before it was destroyed.
    QVERIFY(CountingAudio::unregisteredFirst);
    QCOMPARE(int(CountingAudio::stops), 1);
    // Another vendor number only stores the type.
    engine.enbleAudioOberver(static_cast<AgoraEngine::AudioFrameObserverType>(5));
    QCOMPARE(int(CountingAudio::destroyed), 1);
    // The processor chosen before the unknown type is still in place and still answers; without
    // one both calls would give false.
    QVERIFY(engine.set3rdANCEnable(true));
    QVERIFY(engine.get3rdANCEnable());
    engine.release();
    QCOMPARE(int(CountingAudio::destroyed), 2);
}

// Two ways in which release() fails to unregister a processor: the layer refuses with -1, or the
// media interface needed for the call is null.
void tst_agoraengine::refusedRegistrationsKeepWhatTheEngineCalls_data()
{
    QTest::addColumn<bool>("noMediaInterface"); // at release: no interface to unregister with
    QTest::newRow("unregistering refused") << false;
    QTest::newRow("no media interface") << true;
}

// Under the address sanitizer a processor freed while the engine still holds
// it is a use after free on the engine's audio thread.
void tst_agoraengine::refusedRegistrationsKeepWhatTheEngineCalls()
{
    QFETCH(bool, noMediaInterface);
    AgoraEngine engine;
    engine.enbleAudioOberver(AgoraEngine::Twirling);
    engine.enbleVideoOberver();
    QCOMPARE(engine.joinChannel("", "c1", 1), 0);
    // Waits until the audio thread really calls the first processor, so that the refusals below
    // hit a processor in use.
    QTRY_VERIFY(CountingAudio::recorded > 0);

    // Set after the first registrations went through, so from here on the engine can neither take
    // a new processor nor let go of the current one.
    SimJournal::control()->setResult("IMediaEngine::registerAudioFrameObserver", -1);
    SimJournal::control()->setResult("IMediaEngine::registerVideoFrameObserver", -1);
    engine.enbleAudioOberver(AgoraEngine::Elevoc);
    // The refused processor goes; the one the engine calls stays and runs on.
    QCOMPARE(int(CountingAudio::destroyed), 1);
    QCOMPARE(int(CountingAudio::stops), 0);
    // Takes the count after the refused change and waits for more than two further frames, so one
    // already under way cannot pass for a processor that still runs.
    const int recorded = CountingAudio::recorded;
    QTRY_VERIFY(CountingAudio::recorded > recorded + 2);
    QVERIFY(engine.set3rdANCEnable(true));

    // This row lifts the refusals and makes the interface null instead, so release() fails one
    // step earlier, with nothing to call. In the other row the -1 results stay in force.
    if (noMediaInterface) {
        SimJournal::control()->clearResults();
        SimJournal::control()->setNullInterface(agora::rtc::AGORA_IID_MEDIA_ENGINE, true);
    }
    SimJournal::control()->clearJournal();
    engine.release();
    // The engine went with its threads ended, then the processor.
    QVERIFY(SimJournal::calls().contains("release 1"));
    // One is the refused Elevoc processor, the other the Twirling processor that ran until the
    // release.
    QCOMPARE(int(CountingAudio::destroyed), 2);
    SimJournal::control()->clearResults();
}

void tst_agoraengine::releaseEndsCalls()
{
    AgoraEngine engine;
    engine.enbleVideoOberver();
    engine.enbleAudioOberver(AgoraEngine::Twirling);
    // Has the engine fetch the audio device manager, so there is one for release() to give back.
    QCOMPARE(engine.testSpeaker(false), 0);
    SimJournal::reset();
    engine.release();
    const QStringList released = SimJournal::calls();
    // Processors out of the engine before they go, then the engine.
    QCOMPARE(released,
             QStringList({ "IMediaEngine::registerVideoFrameObserver null",
                           "IMediaEngine::registerAudioFrameObserver null", "IAudioDeviceManager::release" })
                     .mid(0, 2)
                 + QStringList({ "release 0" }));
    QVERIFY(SimJournal::entries().contains("IAudioDeviceManager::release"));
    SimJournal::reset();
    // After release() the object answers as one that never had an engine: 7, an empty map, 7, -1
    // and false, the values listed in noEngineResults_data().
    QCOMPARE(engine.joinChannel("", "c1", 1), 7);
    QCOMPARE(engine.getPlayoutDeviceList(), QVariantMap());
    QCOMPARE(engine.setClientRole(agora::rtc::CLIENT_ROLE_AUDIENCE), 7);
    QCOMPARE(engine.testSpeaker(true), -1);
    QVERIFY(!engine.registerBundle(BundleInfo()));
    // Uses entries(), which also shows interface fetches, so not even a lookup or a new creation
    // may have reached the layer.
    QCOMPARE(SimJournal::entries(), QStringList());
}

// Two threads race for the first GetInstance() call, and both must receive the same pointer.
void tst_agoraengine::oneInstance()
{
    SimJournal::reset();
    AgoraEngine *a = nullptr, *b = nullptr;
    std::thread first([&] { a = AgoraEngine::GetInstance(); });
    std::thread second([&] { b = AgoraEngine::GetInstance(); });
    first.join();
    second.join();
    QVERIFY(a);
    QCOMPARE(a, b);
    QCOMPARE(AgoraEngine::GetInstance(), a);
    // Equal pointers would not reveal a second engine that was built and thrown away; a single
    // creation in the journal does.
    QCOMPARE(SimJournal::entries().count("createAgoraRtcEngine"), 1);
    a->release();
}

int main(int argc, char **argv)
{
    // Comes before the application object, because the process that started the copy has no tests
    // to run itself: when relaunch() returns true it passes on rc as its own exit code. Otherwise
    // this process goes on and runs the tests.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    TestApp app(argc, argv);
    tst_agoraengine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_agoraengine.moc"
