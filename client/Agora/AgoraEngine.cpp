/*
 * Wraps the Agora RTC engine in one shared object that is built on first use, configured once and
 * then moved in and out of channels. Construction creates the engine, hands it the event handler
 * and app id, and sends its settings; the private parameters and the log file go through
 * withParameters. Joining and leaving switch the SDK log file and, when the engine accepts the
 * call, start or stop the audio processor. Release takes the processors off the engine, clears
 * m_engine under m_engineLock and then frees everything, after which joining and leaving return an
 * error code.
 */
#include "AgoraEngine.h"

#include "AgoraEngineEvent.h"
#include "common/ClientLog.h"
#include "common/CorvaleAppBase.h"
#include "services/ZorvanDataCenter.h"

#include "ModulePath.h"
#include "PrivateProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <cstring>
#include <exception>

using namespace agora;
using namespace agora::rtc;

#ifndef TOVREL_RTC_APP_ID
// A build may define its own value. appId() uses it only when the ini file gives no AppId.
#define TOVREL_RTC_APP_ID "00000000000000000000000000000000"
#endif

// Published with release order and read with acquire order, so a thread that sees a non-null
// pointer also sees the finished constructor's writes.
std::atomic<AgoraEngine *> AgoraEngine::s_instance { nullptr };

namespace {

// Guards the first construction; created at start-up, never recursive.
QMutex s_instanceMutex;

// joinChannel and leaveChannel return 7 when there is no engine; the parameter setters return -7
// when the engine or its parameter interface can't be had.
constexpr int NoEngine = 7;
constexpr int NoParameters = -7;
constexpr int ParameterTextMax = 511;
constexpr unsigned LogSize = 2048;

// Without an application object or data center the result is -1. The log paths treat 0 as teacher,
// 1 as student and any other value as no role.
int userKind()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    const QSharedPointer<ZorvanDataCenter> center
        = app ? app->dataCenter() : QSharedPointer<ZorvanDataCenter>();
    return center ? center->GetUserType() : -1;
}

// The application's start time gives the same text at each call; the fallback reads the current
// time, so its text changes between calls.
QString startTimeText()
{
    CorvaleAppBase *app = CorvaleAppBase::instance();
    return app ? app->startTime() : QDateTime::currentDateTime().toString("yyyy_MM_dd_hh_mm_ss_zzz");
}

// A parameter text as the engine gets it: at most 511 bytes.
QByteArray parameterText(const QString &text)
{
    // The limit counts UTF-8 bytes, not characters, so the conversion comes first: 300 two-byte
    // letters make 600 bytes and are cut to 511.
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > ParameterTextMax)
        bytes.truncate(ParameterTextMax);
    return bytes;
}

QString appId()
{
    const std::string configured
        = winapi::GetPrivateProfileString("Agora", "AppId", std::string(), winapi::GetInterfaceIniPath());
    return configured.empty() ? QStringLiteral(TOVREL_RTC_APP_ID) : QString::fromStdString(configured);
}

} // namespace

// Returned by reference so that a caller can replace the time source. channelLogPath reads it for
// the hour in the file name; startTimeText does not.
std::function<QDateTime()> &AgoraEngine::clock()
{
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

AgoraEngine *AgoraEngine::GetInstance()
{
    AgoraEngine *instance = s_instance.load(std::memory_order_acquire);
    if (instance)
        return instance;
    LOG_DEBUG("QMutexLocker locker");
    QMutexLocker locker(&s_instanceMutex);
    // Another thread may have built the object while this one waited for the mutex, so the pointer
    // is read again. Relaxed order is enough here because the mutex already orders the two
    // threads.
    instance = s_instance.load(std::memory_order_relaxed);
    if (!instance) {
        try {
            instance = new AgoraEngine(nullptr);
            s_instance.store(instance, std::memory_order_release);
        } catch (const std::exception &) {
            // s_instance stays null after a failure, so the caller gets null and the next call
            // tries the construction again.
            LOG_ERROR("[AGSDK] AgoraEngine construct failed");
            instance = nullptr;
        }
    }
    return instance;
}

AgoraEngine::AgoraEngine(QObject *parent)
    : QObject(parent)
{
    // Queued signals can carry these types between threads only once they are registered, so this
    // comes before the engine exists.
    registerRtcMetaTypes();
    qRegisterMetaType<WId>("WId");
    qRegisterMetaType<BundleInfo>("BundleInfo");
    qRegisterMetaType<AudioFrameObserverType>("AgoraEngine::AudioFrameObserverType");
    m_engine = createAgoraRtcEngine();
    // The handler must exist before construct(), which passes it to the engine in initialize.
    m_eventHandler = new AgoraEngineEvent(this);
    LOG_INFO("[AGSDK] AgoraEngine construct");
    construct();
}

// An owner that deletes the object without release gets the release first,
// so that no callback reaches the deleted handler.
AgoraEngine::~AgoraEngine()
{
    release();
    delete m_eventHandler;
}

void AgoraEngine::construct()
{
    if (m_engine) {
        RtcEngineContext context;
        // Kept in a named variable because context.appId points into its buffer, which must last
        // until initialize returns.
        const QByteArray id = appId().toUtf8();
        context.eventHandler = m_eventHandler;
        context.appId = id.constData();
        context.context = nullptr;
        const int rc = m_engine->initialize(context);
        if (rc != 0)
            LOG_ERROR("[AGSDK] AgoraEngine Event: initialize failed code=%d", rc);
    }
    // The path is stored so that leaveChannel can return to this same file rather than build a new
    // name.
    m_sdkLogPath = processLogPath();
    setLogFile(m_sdkLogPath);

    const std::string ini = winapi::GetInterfaceIniPath();
    // 9 and 0 apply when the ini file has no such entry.
    m_renderType = winapi::GetPrivateProfileInt("Agora", "RenderType", 9, ini);
    m_captureType = winapi::GetPrivateProfileInt("Agora", "CaptureType", 0, ini);
    withParameters(
        [this](IRtcEngineParameter *p) { return p->setInt("che.video.renderer.type", m_renderType); });
    withParameters(
        [this](IRtcEngineParameter *p) { return p->setInt("che.video.videoCaptureType", m_captureType); });

    if (m_engine)
        m_engine->setChannelProfile(CHANNEL_PROFILE_LIVE_BROADCASTING);
    setParameters("{\"rtc.dual_stream_mode\": true, \"che.video.enableLowBitRateStream\": 1}");
    if (m_engine)
        m_engine->setClientRole(CLIENT_ROLE_BROADCASTER);
    // The low stream keeps the 4:3 shape of the main one: 240x180 at 10 frames a second beside
    // 640x480 at 15.
    setParameters(
        "{\"che.video.lowBitRateStreamParameter\": {\"width\": 240, \"height\": 180, \"frameRate\": 10, "
        "\"bitRate\": 60}}");
    if (m_engine) {
        VideoEncoderConfiguration config;
        config.dimensions.width = 640;
        config.dimensions.height = 480;
        config.frameRate = 15;
        config.minFrameRate = -1;
        config.bitrate = 1000;
        config.minBitrate = -1;
        config.orientationMode = 0;
        config.degradationPreference = 0;
        config.mirrorMode = 0;
        m_engine->setVideoEncoderConfiguration(config);
        m_engine->enableVideo();
        m_engine->setAudioProfile(AUDIO_PROFILE_SPEECH_STANDARD, AUDIO_SCENARIO_EDUCATION);
    }
    withParameters([](IRtcEngineParameter *p) {
        return p->setString("che.video.localViewMirrorSetting", "disableMirror");
    });
    setParameters(
        "{\"rtc.video.web_h264_interop_enable\": true, \"che.video.web_h264_interop_enable\": true}");
    // The first call returns the factory and the second runs it. This object owns the result, and
    // release() deletes it even if it was never attached.
    m_videoProcessor = AgoraProcessors::videoFactory()();
}

QString AgoraEngine::processLogPath() const
{
    const int kind = userKind();
    const QString pattern = kind == 0 ? QStringLiteral("logs/%1_Teacher_AgoraSDK.log")
        : kind == 1                   ? QStringLiteral("logs/%1_Student_AgoraSDK.log")
                                      : QStringLiteral("logs/%1_AgoraSDK.log");
    return QDir(QCoreApplication::applicationDirPath()).filePath(pattern).arg(startTimeText());
}

// The channel name comes from the server: only [A-Za-z0-9_-] reach the
// folder name, so the folder stays under logs/.
QString AgoraEngine::channelLogPath(const QString &channel, uint uid) const
{
    // Dropping characters turns "../a b/1" into "ab1". No percent sign survives either, so the
    // later arg calls can't substitute inside the folder name. A name with nothing left becomes
    // "_".
    QString folder = channel;
    folder.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")));
    if (folder.isEmpty())
        folder = QStringLiteral("_");
    const int kind = userKind();
    const QString pattern = kind == 0 ? QStringLiteral("logs/%1/%2_%3_Teacher_AgoraSDK.log")
        : kind == 1                   ? QStringLiteral("logs/%1/%2_%3_Student_AgoraSDK.log")
                                      : QStringLiteral("logs/%1/%2_%3_AgoraSDK.log");
    // The stamp stops at the hour, so joins of one channel with the same uid and role within an
    // hour get the same path.
    const QDir app(QCoreApplication::applicationDirPath());
    const QString path
        = app.filePath(pattern).arg(folder).arg(uid).arg(clock()().toString(QStringLiteral("yyyy_MM_dd_hh")));
    // The trailing slash makes the prefix test match a whole folder: "logs2/x" does not pass as
    // "logs/". A path outside falls back to the process log.
    const QString logs = QDir::cleanPath(app.filePath(QStringLiteral("logs"))) + '/';
    return QDir::cleanPath(path).startsWith(logs) ? path : processLogPath();
}

// Fetches the parameter interface, runs fn on it and releases it again, so fn must not keep the
// pointer. The result is fn's own, or -7 without fn being called.
int AgoraEngine::withParameters(const std::function<int(IRtcEngineParameter *)> &fn)
{
    if (!m_engine)
        return NoParameters;
    void *p = nullptr;
    if (m_engine->queryInterface(AGORA_IID_RTC_ENGINE_PARAMETER, &p) != 0 || !p)
        return NoParameters;
    auto *parameters = static_cast<IRtcEngineParameter *>(p);
    const int rc = fn(parameters);
    parameters->release();
    return rc;
}

int AgoraEngine::setParameters(const QString &json)
{
    const QByteArray text = parameterText(json);
    return withParameters([&text](IRtcEngineParameter *p) { return p->setParameters(text.constData()); });
}

int AgoraEngine::setObject(const char *key, const QString &json)
{
    // Capturing the text by reference works because withParameters runs the lambda before it
    // returns.
    const QByteArray text = parameterText(json);
    return withParameters(
        [key, &text](IRtcEngineParameter *p) { return p->setObject(key, text.constData()); });
}

void AgoraEngine::setLogFile(const QString &path)
{
    const QByteArray native = path.toUtf8();
    withParameters([&native](IRtcEngineParameter *p) {
        char converted[1024];
        // If the conversion fails, no new path is sent, but the log size still is.
        if (p->convertPath(native.constData(), converted, sizeof converted) == 0)
            p->setString("rtc.log_file", converted);
        return p->setUInt("rtc.log_size", LogSize);
    });
}

int AgoraEngine::joinChannel(QString key, QString channel, uint uid)
{
    const QString logPath = channelLogPath(channel, uid);
    // The folder is made before the engine is pointed at a file in it.
    QDir().mkpath(QFileInfo(logPath).absolutePath());
    setLogFile(logPath);
    // 160 samples per call at 16000 Hz in one channel make frames of 10 ms. The format is sent
    // before the join.
    setObject("che.audio.set_capture_raw_audio_format",
              "{\"sampleRate\": 16000, \"channelCnt\": 1, \"mode\": 2, \"samplesPerCall\": 160}");
    if (!m_engine)
        return NoEngine;
    m_engine->startPreview();
    // The temporary byte arrays live until the end of this statement, so the pointers stay valid
    // for the whole call.
    const int rc
        = m_engine->joinChannel(key.toUtf8().constData(), channel.toUtf8().constData(), nullptr, uid);
    // Zero means the engine accepted the request; the outcome of the join arrives later through
    // the event handler. On any other code the processor is not started and no signal goes out.
    if (rc == 0) {
        if (m_audioProcessor.handler)
            m_audioProcessor.handler->start();
        emit joiningChannel();
    }
    return rc;
}

int AgoraEngine::leaveChannel()
{
    setLogFile(m_sdkLogPath);
    if (!m_engine)
        return NoEngine;
    const int rc = m_engine->leaveChannel();
    // The preview stops whatever leaveChannel returned, while the audio processor stops and the
    // signal goes out only on zero.
    m_engine->stopPreview();
    if (rc == 0) {
        if (m_audioProcessor.handler)
            m_audioProcessor.handler->stop();
        emit leavingChannel();
    }
    return rc;
}

// Unregistering waits for the frame callbacks in flight, so the processors
// are destroyed only once the engine's threads are out of them. A processor
// the engine may still hold (unregistering refused, or no media interface to
// unregister it with) is destroyed only after the engine was released with
// its threads ended.
void AgoraEngine::release()
{
    bool stillHeld = false;
    // A processor that was never attached needs no detach and can't make stillHeld true.
    if (m_videoProcessor && m_videoProcessorAttached) {
        stillHeld = !m_videoProcessor->detach(m_engine);
        m_videoProcessorAttached = false;
    }
    if (m_audioProcessor.handler) {
        void *p = nullptr;
        bool unregistered = false;
        // Each step must succeed for unregistered to become true. If the engine refuses the null
        // observer, it stays false, stillHeld becomes true and the engine gets release(true)
        // below.
        if (m_engine && m_engine->queryInterface(AGORA_IID_MEDIA_ENGINE, &p) == 0 && p) {
            auto *media = static_cast<media::IMediaEngine *>(p);
            unregistered = media->registerAudioFrameObserver(nullptr) == 0;
            media->release();
        }
        stillHeld = stillHeld || !unregistered;
        m_audioProcessor.handler->stop();
    }
    m_speakerTest.reset();
    // The lock only covers the hand-over: the engine's release waits for the
    // callback in flight, which may itself be waiting for this lock.
    IRtcEngine *engine;
    {
        std::lock_guard<std::mutex> lock(m_engineLock);
        engine = m_engine;
        m_engine = nullptr;
    }
    if (engine)
        engine->release(stillHeld);
    delete m_videoProcessor;
    m_videoProcessor = nullptr;
    delete m_audioProcessor.handler;
    // With the pointers cleared, a second call, such as the destructor's after an explicit
    // release, finds nothing left to detach or free.
    m_audioProcessor = {};
}
