// The RTC layer itself: real devices of a private sound server, parameters,
// the simulated channel and its threads, the frame observers, the pattern
// camera, the device and echo tests, raised callbacks and release.

#include "ProgramCopy.h"
#include "SoundRig.h"
#include "TestEnv.h"

#include <rtc/RtcEngine.h>

#include <QDir>
#include <QGuiApplication>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using namespace agora;
using namespace agora::rtc;

namespace {

// Records every callback with the thread it ran on.
class Recorder : public IRtcEngineEventHandler
{
public:
    // Holds the callback's name, its arguments as text, and the thread that made the call, so that
    // channel() can check that none of them ran on the test's own thread.
    struct Event
    {
        QString name;
        QString text;
        Qt::HANDLE thread;
    };
    // Callbacks arrive on threads of the layer while the test thread polls, so the list is touched
    // only under the mutex. The thread id is taken here because add() runs inside the callback.
    void add(const QString &name, const QString &text = {})
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({ name, text, QThread::currentThreadId() });
    }
    // Hands out a copy taken under the lock. Callers can loop over it while further callbacks are
    // being recorded.
    QList<Event> events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Gives one string per callback in order of arrival, such as "onUserOffline 3000000001 0", or
    // the bare name when there is no text. The tests compare these strings literally, so changing
    // a format in a handler below means changing the expectations too.
    QStringList names()
    {
        QStringList list;
        for (const Event &e : events())
            list << e.name + (e.text.isEmpty() ? QString() : " " + e.text);
        return list;
    }
    // Looks at the name alone; a test that cares about the arguments searches names() instead.
    bool has(const QString &name)
    {
        for (const Event &e : events())
            if (e.name == name)
                return true;
        return false;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

    // The message is filled in last, so a percent sign inside it is not taken for a place marker
    // by a later arg().
    void onWarning(int warn, const char *msg) override
    {
        add("onWarning", QString("%1 %2").arg(warn).arg(msg));
    }
    void onJoinChannelSuccess(const char *channel, uid_t uid, int elapsed) override
    {
        add("onJoinChannelSuccess", QString("%1 %2 %3").arg(channel).arg(uid).arg(elapsed));
    }
    void onLeaveChannel(const RtcStats &) override { add("onLeaveChannel"); }
    void onUserJoined(uid_t uid, int) override { add("onUserJoined", QString::number(uid)); }
    void onUserOffline(uid_t uid, USER_OFFLINE_REASON_TYPE reason) override
    {
        add("onUserOffline", QString("%1 %2").arg(uid).arg(reason));
    }
    void onConnectionStateChanged(CONNECTION_STATE_TYPE state, CONNECTION_CHANGED_REASON_TYPE reason) override
    {
        add("onConnectionStateChanged", QString("%1 %2").arg(state).arg(reason));
    }
    void onRtcStats(const RtcStats &) override { add("onRtcStats"); }
    // Records one event per speaker, so a report of three speakers gives three entries and a
    // report with none leaves no trace. has("onAudioVolumeIndication") therefore means that at
    // least one speaker was reported.
    void onAudioVolumeIndication(const AudioVolumeInfo *speakers, unsigned int n, int) override
    {
        for (unsigned i = 0; i < n; ++i)
            add("onAudioVolumeIndication", QString("%1 %2").arg(speakers[i].uid).arg(speakers[i].volume));
    }
    void onFirstLocalVideoFrame(int w, int h, int) override
    {
        add("onFirstLocalVideoFrame", QString("%1x%2").arg(w).arg(h));
    }

private:
    // Guards m_events; events() takes it for names() and has(), which must not hold it themselves
    // because it is not recursive.
    std::mutex m_mutex;
    QList<Event> m_events;
};

// Keeps the format of the latest recorded frame. The fields are atomic because the callback writes
// them on a thread of the layer while the test reads them.
class AudioCounter : public media::IAudioFrameObserver
{
public:
    bool onRecordAudioFrame(AudioFrame &f) override
    {
        // Stays true for the whole callback. The 2 ms sleep below stretches that time, so that an
        // unregistering call which came back too early would likely be caught with the flag still
        // set.
        inside = true;
        frames++;
        samples = f.samples;
        rate = f.samplesPerSec;
        channels = f.channels;
        thread = QThread::currentThreadId();
        QThread::msleep(2);
        inside = false;
        return true;
    }
    bool onPlaybackAudioFrame(AudioFrame &) override { return true; }
    bool onMixedAudioFrame(AudioFrame &) override { return true; }
    bool onPlaybackAudioFrameBeforeMixing(unsigned int, AudioFrame &) override { return true; }
    std::atomic<int> frames { 0 }, samples { 0 }, rate { 0 }, channels { 0 };
    std::atomic<bool> inside { false };
    std::atomic<Qt::HANDLE> thread { nullptr };
};

// Counts captured frames and keeps the size and strides of the latest one; rendered frames are let
// through uncounted.
class VideoCounter : public media::IVideoFrameObserver
{
public:
    bool onCaptureVideoFrame(VideoFrame &f) override
    {
        frames++;
        width = f.width;
        height = f.height;
        yStride = f.yStride;
        uStride = f.uStride;
        return true;
    }
    bool onRenderVideoFrame(unsigned int, VideoFrame &) override { return true; }
    std::atomic<int> frames { 0 }, width { 0 }, height { 0 }, yStride { 0 }, uStride { 0 };
};

// Returns null when the engine leaves the pointer unset, since the result code is not looked at.
// The cast goes through void and checks nothing, so T must be the interface that iid names. The
// caller releases what it gets.
template<typename T> T *query(IRtcEngine *engine, INTERFACE_ID_TYPE iid)
{
    void *p = nullptr;
    engine->queryInterface(iid, &p);
    return static_cast<T *>(p);
}

// Turns a collection into "id=name" strings and releases it, so the caller must not use it
// afterwards. A null collection gives the same empty list as one without devices, and an entry
// that getDevice() refuses is left out.
QStringList deviceIds(IDeviceCollection *c)
{
    QStringList ids;
    if (!c)
        return ids;
    for (int i = 0; i < c->getCount(); ++i) {
        char name[MAX_DEVICE_ID_LENGTH], id[MAX_DEVICE_ID_LENGTH];
        if (c->getDevice(i, name, id) == 0)
            ids << QString::fromUtf8(id) + "=" + QString::fromUtf8(name);
    }
    c->release();
    return ids;
}

const char *AppId = "0123456789abcdef0123456789abcdef";

} // namespace

// init() and cleanup() run around every test and every data row, so each starts with a fresh
// engine and an empty recorder. The sound server and the temporary folder are shared by the whole
// run, which is why tests that change a default device, a volume or the environment put it back.
class tst_rtclayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void initializeChecksTheAppId_data();
    void initializeChecksTheAppId();
    void noSoundServer();
    void audioDevices();
    void currentFollowsServerDefault();
    void volumes_data();
    void volumes();
    void parameters();
    void channel();
    void patternCamera();
    void viewGoneBeforeItsFrames();
    void playbackTest();
    void echoTest();
    void scenarioUsers_data();
    void scenarioUsers();
    void raisedWarningText();
    void releaseInBackground();

private:
    IRtcEngine *newEngine();
    // The private sound server, started once in initTestCase(); its default sink is "speaker" and
    // its one microphone is "mic".
    SoundRig m_rig;
    IRtcEngine *m_engine = nullptr;
    // Queried from m_engine in init() and released ahead of it in cleanup().
    ISimControl *m_control = nullptr;
    // Engines hold a plain pointer to this recorder, so it has to outlive each of them.
    Recorder m_events;
    QTemporaryDir m_dir;
};

// Returns an engine that is already initialized with the recorder as its handler, or null when
// creating or initializing it fails.
IRtcEngine *tst_rtclayer::newEngine()
{
    IRtcEngine *e = createAgoraRtcEngine();
    if (!e)
        return nullptr;
    RtcEngineContext ctx;
    ctx.eventHandler = &m_events;
    ctx.appId = AppId;
    return e->initialize(ctx) == 0 ? e : nullptr;
}

// A failure here makes QtTest skip all the tests, so none of them runs without the sound server.
void tst_rtclayer::initTestCase()
{
    QVERIFY2(m_rig.start(), qPrintable(m_rig.errorText()));
    QVERIFY(m_dir.isValid());
}

void tst_rtclayer::init()
{
    m_events.clear();
    m_engine = newEngine();
    QVERIFY(m_engine);
    m_control = query<ISimControl>(m_engine, AGORA_IID_SIM_CONTROL);
    QVERIFY(m_control);
    m_control->clearResults();
    // Empties the journal as the last step, so that entry 0 is the first call the test itself
    // makes; parameters() relies on this.
    m_control->clearJournal();
}

// Also runs when init() gave up halfway or when a test has released the engine itself, hence the
// null checks.
void tst_rtclayer::cleanup()
{
    if (m_control)
        m_control->release();
    m_control = nullptr;
    if (m_engine)
        m_engine->release(true);
    m_engine = nullptr;
    // Takes back the settings of patternCamera(), viewGoneBeforeItsFrames() and scenarioUsers(),
    // which would otherwise apply to the next engine. Removing a file that is not there just
    // returns false.
    QFile::remove(ProgramCopy::folder() + "/config/interface.ini");
}

void tst_rtclayer::initializeChecksTheAppId_data()
{
    QTest::addColumn<QByteArray>("appId");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("32 lowercase hex") << QByteArray(AppId) << true;
    QTest::newRow("placeholder zeros") << QByteArray(32, '0') << true;
    // A single run of capitals is enough for a refusal, although the length of 32 is right.
    QTest::newRow("upper case") << QByteArray("0123456789ABCDEF0123456789abcdef") << false;
    QTest::newRow("31 digits") << QByteArray(31, 'a') << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_rtclayer::initializeChecksTheAppId()
{
    QFETCH(QByteArray, appId);
    QFETCH(bool, accepted);
    IRtcEngine *e = createAgoraRtcEngine();
    RtcEngineContext ctx;
    ctx.eventHandler = &m_events;
    // constData() of a null array points to an empty string, not to null, so the null pointer has
    // to be passed explicitly. The "empty" row takes this path.
    ctx.appId = appId.isNull() ? nullptr : appId.constData();
    QCOMPARE(e->initialize(ctx) == 0, accepted);
    e->release(true);
}

void tst_rtclayer::noSoundServer()
{
    const QByteArray server = qgetenv("PULSE_SERVER");
    // Points the client library at a socket that does not exist. The engine is already initialized
    // by then, so the calls below have to notice the missing server themselves.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_dir.filePath("none")));
    auto *adm = query<IAudioDeviceManager>(m_engine, AGORA_IID_AUDIO_DEVICE_MANAGER);
    QVERIFY(adm);
    const QStringList recording = deviceIds(adm->enumerateRecordingDevices());
    const QStringList playback = deviceIds(adm->enumeratePlaybackDevices());
    int volume = -1;
    const int rc = adm->getRecordingDeviceVolume(&volume);
    adm->release();
    // The real address comes back before the results are checked: a failing QVERIFY returns at
    // once and would leave the dead address to the following tests.
    qputenv("PULSE_SERVER", server);
    QVERIFY(recording.isEmpty());
    QVERIFY(playback.isEmpty());
    QVERIFY(rc != 0);
}

// Checks the listing first, then that choosing a device affects this engine only, then that
// refused choices leave the current device as it was.
void tst_rtclayer::audioDevices()
{
    auto *adm = query<IAudioDeviceManager>(m_engine, AGORA_IID_AUDIO_DEVICE_MANAGER);
    QVERIFY(adm);
    const QStringList recording = deviceIds(adm->enumerateRecordingDevices());
    const QStringList playback = deviceIds(adm->enumeratePlaybackDevices());
    // Sources without monitors; the description is the name, the server's name the id.
    QCOMPARE(recording.size(), 1);
    QVERIFY2(recording.first().startsWith("mic="), qPrintable(recording.join(", ")));
    QCOMPARE(playback.size(), 2);
    // The pattern asks for at least one character after the equals sign, so a sink without a
    // description would fail here.
    QVERIFY(playback.filter(QRegularExpression("^speaker=.+")).size() == 1);
    QVERIFY(playback.filter(QRegularExpression("^micfeed=.+")).size() == 1);

    char id[MAX_DEVICE_ID_LENGTH];
    QCOMPARE(adm->getPlaybackDevice(id), 0);
    QCOMPARE(QString(id), QString("speaker")); // the server's default until told
    QCOMPARE(adm->setPlaybackDevice("micfeed"), 0);
    QCOMPARE(adm->getPlaybackDevice(id), 0);
    QCOMPARE(QString(id), QString("micfeed"));
    // The system's default stays.
    QCOMPARE(m_rig.pactl({ "get-default-sink" }).trimmed(), QString("speaker"));
    QVERIFY(adm->setPlaybackDevice("nosuchsink") != 0);
    // The monitor source exists on the server but is not among the recording devices listed above,
    // so choosing it must fail and "mic" must remain the current one.
    QVERIFY(adm->setRecordingDevice("speaker.monitor") != 0);
    QCOMPARE(adm->getRecordingDevice(id), 0);
    QCOMPARE(QString(id), QString("mic"));
    adm->release();
}

// Until a device is chosen the current one is the server's default, also
// after the default changes.
void tst_rtclayer::currentFollowsServerDefault()
{
    // The new default is set behind the engine's back with pactl, not through the device manager.
    bool ok = false;
    m_rig.pactl({ "set-default-sink", "micfeed" }, &ok);
    QVERIFY(ok);
    auto *adm = query<IAudioDeviceManager>(m_engine, AGORA_IID_AUDIO_DEVICE_MANAGER);
    char id[MAX_DEVICE_ID_LENGTH];
    const int rc = adm->getPlaybackDevice(id);
    // Restores the default before anything is compared, so a failure cannot leave "micfeed" as the
    // default for later tests. The first answer is kept in rc and id until then.
    m_rig.pactl({ "set-default-sink", "speaker" });
    QCOMPARE(rc, 0);
    QCOMPARE(QString(id), QString("micfeed"));
    QCOMPARE(adm->getPlaybackDevice(id), 0);
    QCOMPARE(QString(id), QString("speaker"));
    adm->release();
}

// The layer counts volume from 0 to 255 and the server in percent: 204 / 255 = 0.8, which pactl
// shows as 80%.
void tst_rtclayer::volumes_data()
{
    QTest::addColumn<bool>("recording");
    QTest::addColumn<int>("volume");
    QTest::addColumn<QString>("percent");
    QTest::newRow("microphone 204") << true << 204 << "80%";
    QTest::newRow("microphone 255") << true << 255 << "100%";
    QTest::newRow("speaker 204") << false << 204 << "80%";
    QTest::newRow("speaker 0") << false << 0 << "0%";
}

void tst_rtclayer::volumes()
{
    QFETCH(bool, recording);
    QFETCH(int, volume);
    QFETCH(QString, percent);
    auto *adm = query<IAudioDeviceManager>(m_engine, AGORA_IID_AUDIO_DEVICE_MANAGER);
    QCOMPARE(recording ? adm->setRecordingDeviceVolume(volume) : adm->setPlaybackDeviceVolume(volume), 0);
    const QString shown
        = m_rig.pactl({ recording ? "get-source-volume" : "get-sink-volume", recording ? "mic" : "speaker" });
    // The spaces around the number matter: without them "0%" would also be found in "100%" and the
    // row for silence would pass at full volume.
    QVERIFY2(shown.contains(" " + percent + " "), qPrintable(shown));
    int back = -1;
    QCOMPARE(recording ? adm->getRecordingDeviceVolume(&back) : adm->getPlaybackDeviceVolume(&back), 0);
    // The value must survive the way through the server's own scale without a rounding error, so
    // 204 has to come back as 204 and not as 203.
    QCOMPARE(back, volume);
    // Full volume again for the sound tests that follow.
    QCOMPARE(recording ? adm->setRecordingDeviceVolume(255) : adm->setPlaybackDeviceVolume(255), 0);
    adm->release();
}

void tst_rtclayer::parameters()
{
    auto *p = query<IRtcEngineParameter>(m_engine, AGORA_IID_RTC_ENGINE_PARAMETER);
    QVERIFY(p);
    // JSON cut off in the middle is refused, and so is the valid JSON below whose top level is an
    // array instead of an object.
    QVERIFY(p->setParameters("{\"rtc.dual_stream_mode\": tru") < 0);
    QVERIFY(p->setParameters("[1]") < 0);
    QCOMPARE(p->setParameters("{\"rtc.dual_stream_mode\": true, \"che.video.enableLowBitRateStream\": 1}"),
             0);
    // 4294967295 is the largest 32-bit unsigned value; it would not fit a signed int, so the uid
    // must not be read as one.
    QCOMPARE(p->setObject("rtc.video.mute_peer", "{\"uid\": 4294967295, \"mute\": true}"), 0);
    QVERIFY(p->setObject("rtc.video.mute_peer", "{\"uid\": ") < 0);
    // The log file makes the layer log there.
    const QString log = m_dir.filePath("sdk.log");
    QCOMPARE(p->setString("rtc.log_file", log.toUtf8().constData()), 0);
    QCOMPARE(p->setUInt("rtc.log_size", 2048), 0);
    p->release();
    // The file is read while the engine is still running, so a log line has to reach the disk by
    // the time the call it describes returns.
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains("IRtcEngineParameter::setUInt rtc.log_size 2048"));
    // The journal holds every call in order.
    QVERIFY(m_control->journalCount() >= 7);
    char entry[512];
    // Entry 0 is the query at the top of this test, because init() cleared the journal after its
    // own query.
    m_control->journalEntry(0, entry, sizeof entry);
    QCOMPARE(QString(entry), QString("queryInterface 3"));
}

// Follows one stay in a channel from joining to leaving, and checks the order of the callbacks,
// the threads they come on and the format of the recorded frames.
void tst_rtclayer::channel()
{
    // Lives on the stack, so it has to be unregistered before this function ends.
    AudioCounter audio;
    auto *media = query<media::IMediaEngine>(m_engine, AGORA_IID_MEDIA_ENGINE);
    QVERIFY(media);
    QCOMPARE(media->registerAudioFrameObserver(&audio), 0);
    auto *p = query<IRtcEngineParameter>(m_engine, AGORA_IID_RTC_ENGINE_PARAMETER);
    // 160 samples at 16000 per second make frames of 10 ms, so the wait for more than 20 frames
    // below needs roughly a fifth of a second.
    QCOMPARE(p->setObject("che.audio.set_capture_raw_audio_format",
                          "{\"sampleRate\": 16000, \"channelCnt\": 1, \"mode\": 2, \"samplesPerCall\": 160}"),
             0);
    QCOMPARE(p->setObject("che.audio.volume_indication", "{\"interval\": 300, \"smooth\": 4, \"vad\": 0}"),
             0);
    p->release();

    QCOMPARE(m_engine->joinChannel("", "c1", nullptr, 1234), 0);
    QTRY_VERIFY(m_events.has("onJoinChannelSuccess"));
    QStringList names = m_events.names();
    // Only the first three entries are compared, since volume reports and statistics may already
    // follow them in the list.
    QCOMPARE(names.mid(0, 3),
             QStringList({ "onConnectionStateChanged 2 0", "onConnectionStateChanged 3 1",
                           "onJoinChannelSuccess c1 1234 50" }));
    for (const Recorder::Event &e : m_events.events())
        QVERIFY(e.thread != QThread::currentThreadId());
    QTRY_VERIFY(audio.frames > 20);
    QCOMPARE(int(audio.samples), 160);
    QCOMPARE(int(audio.rate), 16000);
    QCOMPARE(int(audio.channels), 1);
    QVERIFY(audio.thread != QThread::currentThreadId());
    QTRY_VERIFY(m_events.has("onAudioVolumeIndication"));
    QTRY_VERIFY_WITH_TIMEOUT(m_events.has("onRtcStats"), 5000);

    // Unregistering returns once no callback of the observer runs.
    QCOMPARE(media->registerAudioFrameObserver(nullptr), 0);
    QVERIFY(!audio.inside);
    // At 10 ms a frame, the 100 ms pause would bring about ten more frames if the observer were
    // still in use.
    const int frames = audio.frames;
    QTest::qWait(100);
    QCOMPARE(int(audio.frames), frames);
    media->release();

    QVERIFY(m_engine->joinChannel("", "c1", nullptr, 1234) != 0); // already in it
    QCOMPARE(m_engine->leaveChannel(), 0);
    QTRY_VERIFY(m_events.has("onLeaveChannel"));
    // The state change has to come after onLeaveChannel as the very last event, so the comparison
    // is repeated until it has arrived.
    QTRY_COMPARE(m_events.names().last(), QString("onConnectionStateChanged 1 6"));
}

// First checks that the pattern camera is listed only when the settings ask for it, then uses it
// as a video source that needs no hardware.
void tst_rtclayer::patternCamera()
{
    auto *vdm = query<IVideoDeviceManager>(m_engine, AGORA_IID_VIDEO_DEVICE_MANAGER);
    const QStringList none = deviceIds(vdm->enumerateVideoDevices());
    QVERIFY2(none.filter("pattern=").isEmpty(), qPrintable(none.join(", ")));
    QDir().mkpath(ProgramCopy::folder() + "/config");
    QFile ini(ProgramCopy::folder() + "/config/interface.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[RtcSim]\nPatternCamera=1\n");
    // Closing writes the buffered text out, so the next enumeration can read it. The same device
    // manager must see the change without a new engine.
    ini.close();
    const QStringList cams = deviceIds(vdm->enumerateVideoDevices());
    QVERIFY(!cams.isEmpty());
    QCOMPARE(cams.first(), QString("pattern=Pattern Camera"));
    QCOMPARE(vdm->setDevice("pattern"), 0);
    QVERIFY(vdm->setDevice("/dev/nosuchcamera") != 0);
    vdm->release();

    // A stack object like the audio counter; it is unregistered at the end, after the preview has
    // stopped.
    VideoCounter video;
    auto *media = query<media::IMediaEngine>(m_engine, AGORA_IID_MEDIA_ENGINE);
    QCOMPARE(media->registerVideoFrameObserver(&video), 0);
    VideoEncoderConfiguration config;
    config.dimensions = { 320, 240 };
    config.frameRate = 15;
    QCOMPARE(m_engine->setVideoEncoderConfiguration(config), 0);
    QCOMPARE(m_engine->enableVideo(), 0);
    QCOMPARE(m_engine->startPreview(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(video.frames > 3, 10000);
    QCOMPARE(int(video.width), 320);
    QCOMPARE(int(video.height), 240);
    QCOMPARE(int(video.yStride), 320);
    // The chroma planes have half the width of the picture, so a 320 pixel wide frame has strides
    // of 320 for Y and 160 for U.
    QCOMPARE(int(video.uStride), 160);
    QCOMPARE(m_engine->stopPreview(), 0);
    QCOMPARE(media->registerVideoFrameObserver(nullptr), 0);
    media->release();
}

// The view a canvas names is closed while its frames are still on their way
// (a tile at the class leave): they go nowhere, and no window is made for the
// destroyed native window (which would be made, shown and destroyed again at
// once, each with an X error).
void tst_rtclayer::viewGoneBeforeItsFrames()
{
    QDir().mkpath(ProgramCopy::folder() + "/config");
    QFile ini(ProgramCopy::folder() + "/config/interface.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[RtcSim]\nPatternCamera=1\n");
    ini.close();
    // Static because a message handler is a plain function pointer: the lambda can capture nothing
    // and reaches only statics. As statics outlive the test, the list is cleared first.
    static QStringList xErrors;
    xErrors.clear();
    static QtMessageHandler previous = nullptr;
    previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
              if (text.contains("XCB error"))
                  xErrors << text;
              // Every message is passed on, so the test output stays complete while the X errors
              // are being collected.
              previous(type, context, text);
          });
    const int windowsBefore = QGuiApplication::allWindows().size();
    auto view = std::make_unique<QRasterWindow>();
    view->resize(160, 120);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    VideoCanvas canvas;
    canvas.view = view->winId();
    QCOMPARE(m_engine->setupLocalVideo(canvas), 0);
    QCOMPARE(m_engine->enableVideo(), 0);
    QCOMPARE(m_engine->startPreview(), 0);
    // A child window inside the view shows that the layer has begun to draw there; closing the
    // view earlier would not test frames that are on their way.
    QTRY_VERIFY_WITH_TIMEOUT(!view->findChildren<QWindow *>().isEmpty(), 10000);
    // Destroys the native window while the canvas still names it and the preview is still running.
    view.reset();
    QTest::qWait(1500); // frames for the closed view keep coming
    QCOMPARE(m_engine->stopPreview(), 0);
    canvas.view = 0;
    QCOMPARE(m_engine->setupLocalVideo(canvas), 0);
    QTest::qWait(300);
    // The old handler is put back before the comparisons, since a failing one returns at once and
    // would leave this one installed.
    qInstallMessageHandler(previous);
    // A window made for the destroyed view and never removed would raise this count; one that was
    // made and destroyed again would show up in xErrors.
    QCOMPARE(QGuiApplication::allWindows().size(), windowsBefore);
    QCOMPARE(xErrors, QStringList());
}

void tst_rtclayer::playbackTest()
{
    const QString tone = m_dir.filePath("tone.wav");
    // One second of tone at half amplitude. The recording below lasts 1.5 s, and a peak above 0.2
    // is enough to tell the tone from silence.
    QVERIFY(SoundRig::makeSound(tone, { "synth", "1", "sine", "440", "vol", "0.5" }, 16000, 1));
    auto *adm = query<IAudioDeviceManager>(m_engine, AGORA_IID_AUDIO_DEVICE_MANAGER);
    QVERIFY(adm->startPlaybackDeviceTest("/no/such.wav") != 0);
    QCOMPARE(adm->startPlaybackDeviceTest(tone.toUtf8().constData()), 0);
    const QString heard = m_dir.filePath("heard.wav");
    QVERIFY(m_rig.record("speaker.monitor", 1500, heard));
    QCOMPARE(adm->stopPlaybackDeviceTest(), 0);
    adm->release();
    QVERIFY2(SoundRig::soxStat(heard).value("Maximum amplitude") > 0.2, qPrintable(heard));
}

void tst_rtclayer::echoTest()
{
    const QString tone = m_dir.filePath("echo.wav");
    QVERIFY(SoundRig::makeSound(tone, { "synth", "1", "sine", "660", "vol", "0.6" }, 48000, 1));
    QCOMPARE(m_engine->startEchoTest(), 0);
    QTest::qWait(300);
    m_rig.play(tone);
    // What the microphone got comes out 2 s later.
    const QString early = m_dir.filePath("early.wav"), late = m_dir.filePath("late.wav");
    // The two recordings follow each other: the first covers about 0 to 0.8 s after the tone
    // starts and must be quiet, the second about 0.8 to 3.8 s and must hold the echo, due from 2
    // to 3 s.
    QVERIFY(m_rig.record("speaker.monitor", 800, early));
    QVERIFY(m_rig.record("speaker.monitor", 3000, late));
    QCOMPARE(m_engine->stopEchoTest(), 0);
    m_rig.stopPlayers();
    QVERIFY2(SoundRig::soxStat(early).value("Maximum amplitude") < 0.05, "the echo came too soon");
    QVERIFY2(SoundRig::soxStat(late).value("Maximum amplitude") > 0.2,
             qPrintable("no echo: " + m_events.names().join(", ")));
    bool loud = false;
    // The trailing space keeps the match to uid 0 alone. Field 2 is the volume, so
    // "onAudioVolumeIndication 0 87" gives 87, which counts as loud.
    for (const QString &e : m_events.names().filter("onAudioVolumeIndication 0 "))
        loud = loud || e.section(' ', 2).toInt() > 50;
    QVERIFY2(loud, qPrintable(m_events.names().join(", ")));
}

// The playout volume's uid written unsigned, and as the client writes it:
// the signed decimal of the same 32 bits.
void tst_rtclayer::scenarioUsers_data()
{
    QTest::addColumn<QString>("uid");
    QTest::newRow("unsigned") << "3000000001";
    // 3000000001 - 4294967296 = -1294967295, so both rows name the same user.
    QTest::newRow("signed") << "-1294967295";
}

// A scenario user joins, speaks on the speaker at its playout volume and
// leaves; its warning and the failed connection arrive.
void tst_rtclayer::scenarioUsers()
{
    QFETCH(QString, uid);
    const QString voice = ProgramCopy::folder() + "/voice.wav";
    // The voice lasts 3 s, longer than the 2.5 s the user stays, so a quiet second recording
    // cannot be due to the file having ended.
    QVERIFY(SoundRig::makeSound(voice, { "synth", "3", "sine", "550", "vol", "0.5" }, 16000, 1));
    QFile scenario(ProgramCopy::folder() + "/scenario.json");
    QVERIFY(scenario.open(QIODevice::WriteOnly));
    // The times are in milliseconds. The user is present from 100 to 2600, and the two recordings
    // of 800 with the pause of 300 between them take 1900 of these 2500, so longer recordings
    // would need a later leave.
    scenario.write(R"({"users": [{"uid": 3000000001, "join": 100, "leave": 2600, "voice": "voice.wav"}],
                       "warnings": [{"at": 200, "code": 104, "msg": "slow"}], "connectionFailedAt": 2800})");
    scenario.close();
    QDir().mkpath(ProgramCopy::folder() + "/config");
    QFile ini(ProgramCopy::folder() + "/config/interface.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[RtcSim]\nScenario=scenario.json\n");
    ini.close();
    auto *p = query<IRtcEngineParameter>(m_engine, AGORA_IID_RTC_ENGINE_PARAMETER);
    QCOMPARE(m_engine->joinChannel("", "c3", nullptr, 1), 0);
    QTRY_VERIFY(m_events.names().contains("onUserJoined 3000000001"));
    QTRY_VERIFY(m_events.names().contains("onWarning 104 slow"));
    const QString loud = m_dir.filePath("voice-loud.wav"), muted = m_dir.filePath("voice-muted.wav");
    QVERIFY(m_rig.record("speaker.monitor", 800, loud));
    QCOMPARE(p->setParameters(QString("{\"che.audio.playout.uid.volume\": {\"uid\": %1, \"volume\": 0}}")
                                  .arg(uid)
                                  .toUtf8()
                                  .constData()),
             0);
    // Lets sound that was mixed at the old volume play out before the second recording starts.
    QTest::qWait(300);
    QVERIFY(m_rig.record("speaker.monitor", 800, muted));
    p->release();
    QVERIFY2(SoundRig::soxStat(loud).value("Maximum amplitude") > 0.2, "the remote voice is not heard");
    QVERIFY2(SoundRig::soxStat(muted).value("Maximum amplitude") < 0.02, "volume 0 still plays");
    QTRY_VERIFY_WITH_TIMEOUT(m_events.names().contains("onUserOffline 3000000001 0"), 5000);
    // Due 200 ms after the user leaves, so it can only be seen while the test is still in the
    // channel.
    QTRY_VERIFY_WITH_TIMEOUT(m_events.names().contains("onConnectionStateChanged 5 5"), 5000);
    QCOMPARE(m_engine->leaveChannel(), 0);
}

void tst_rtclayer::raisedWarningText()
{
    // The array holds the callback's arguments in order: 104 becomes the code and the string the
    // message.
    QCOMPARE(m_control->raise("onWarning", "[104, \"lookup channel timed out\"]"), 0);
    // The callback has returned when raise does.
    QCOMPARE(m_events.names(), QStringList({ "onWarning 104 lookup channel timed out" }));
    // An unknown callback name and arguments that are not complete JSON are both reported as
    // errors.
    QVERIFY(m_control->raise("onNoSuchCallback", "[]") != 0);
    QVERIFY(m_control->raise("onWarning", "[1, ") != 0);
}

// Releases the engine while a join is still under way, without waiting for the release to finish.
void tst_rtclayer::releaseInBackground()
{
    QCOMPARE(m_engine->joinChannel("", "c2", nullptr, 7), 0);
    QElapsedTimer timer;
    timer.start();
    m_engine->release(false);
    // Keeps cleanup() from releasing the engine a second time.
    m_engine = nullptr;
    QVERIFY(timer.elapsed() < 500);
    // channel() sees the join succeed with an elapsed time of 50 ms, so 300 ms is ample for a late
    // callback to show itself.
    QTest::qWait(300);
    // Nothing after the release: the join's success was never raised.
    QVERIFY(!m_events.has("onJoinChannelSuccess"));
}

int main(int argc, char **argv)
{
    // When relaunch() returns true, rc is the exit code to pass on and no test runs in this
    // process. This is settled before the application object is made.
    if (int rc; ProgramCopy::relaunch(argc, argv, &rc))
        return rc;
    // A GUI application is needed because viewGoneBeforeItsFrames() opens a real window.
    QGuiApplication app(argc, argv);
    tst_rtclayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rtclayer.moc"
