// AgoraEngine's operations besides set-up, channels and release: devices,
// streams, volumes, tests, video binding and the frame processors.

#include "AgoraEngine.h"

#include "common/ClientLog.h"

#include <QCoreApplication>
#include <QDir>

using namespace agora;
using namespace agora::rtc;

namespace {

// Answered by the calls that go straight to m_engine when it is null. It is positive, so a caller
// has to compare with 0 for success instead of looking for negative values.
constexpr int NoEngine = 7;
// Answered by the device calls when there is no device manager or the wanted device is not in the
// list, and by testEcho without an engine.
constexpr int NoDevice = -1;

// Passed as a plain int, as the header declares it. The helpers test for Video first and then for
// Recording, so any other number is treated as Playout.
enum DeviceKind { Recording = 0, Playout = 1, Video = 2 };

// Gives the JSON literals. QString::arg would turn a bool into 1 or 0, which is a number in JSON
// and not a boolean.
const char *boolText(bool b)
{
    return b ? "true" : "false";
}

// T must be the interface that iid stands for, since the cast from void * checks nothing. A null
// engine or a refused query gives nullptr; a pointer that is returned has to be released by the
// caller, which is why most callers wrap it in Released.
template<typename T> T *query(IRtcEngine *engine, INTERFACE_ID_TYPE iid)
{
    void *p = nullptr;
    if (!engine || engine->queryInterface(iid, &p) != 0)
        return nullptr;
    return static_cast<T *>(p);
}

// Releases a sub-interface at the end of a scope.
template<typename T> struct Released
{
    // Public and without a constructor, so the struct can be filled with braces, or start as null
    // and be set later as deviceList does. Copying a filled one would release the pointer twice,
    // so it stays a local variable.
    T *p;
    ~Released()
    {
        if (p)
            p->release();
    }
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// Maps the 0 to 100 of the interface onto the 0 to 255 of the devices. Multiplying first keeps the
// precision, and the division cuts the fraction: 100 gives 255 and 50 gives 127.
int toSdkVolume(int volume)
{
    return volume * 255 / 100;
}

// The way back, also cut to a whole number: 255 gives 100, 128 gives 50 and 127 gives 49.
int fromSdkVolume(int volume)
{
    return volume * 100 / 255;
}

} // namespace

// The volume is written into the JSON as given, without the scaling to 255 that the device volumes
// get.
int AgoraEngine::setUserVolume(int uid, int volume)
{
    return setParameters(
        QString("{\"che.audio.playout.uid.volume\": {\"uid\": %1, \"volume\": %2}}").arg(uid).arg(volume));
}

int AgoraEngine::setVideoRenderType(int nType)
{
    // Goes through the parameter interface, so a missing one is answered with -7 and not with
    // NoEngine.
    return withParameters(
        [nType](IRtcEngineParameter *p) { return p->setInt("che.video.renderer.type", nType); });
}

int AgoraEngine::setCaptureType(int nType)
{
    return withParameters(
        [nType](IRtcEngineParameter *p) { return p->setInt("che.video.videoCaptureType", nType); });
}

int AgoraEngine::setChannelProfile(CHANNEL_PROFILE_TYPE profile)
{
    return m_engine ? m_engine->setChannelProfile(profile) : NoEngine;
}

int AgoraEngine::setClientRole(CLIENT_ROLE_TYPE role)
{
    return m_engine ? m_engine->setClientRole(role) : NoEngine;
}

// Sets two parameters of different type in one JSON object: enabling writes true for the first and
// 1 for the second, so the two placeholders cannot be merged.
int AgoraEngine::enableDualStreamMode(bool enabled)
{
    return setParameters(QString("{\"rtc.dual_stream_mode\": %1, \"che.video.enableLowBitRateStream\": %2}")
                             .arg(boolText(enabled))
                             .arg(enabled ? 1 : 0));
}

int AgoraEngine::setRemoteVideoStreamType(int uid, REMOTE_VIDEO_STREAM_TYPE streamType)
{
    // The uid is unsigned in the engine but arrives as int; the cast restores large values, so -1
    // is written as 4294967295.
    const uint u = static_cast<uint>(uid);
    // arg replaces every occurrence of its placeholder, so both objects get the same uid and
    // stream.
    return setParameters(QString("{\"rtc.video.set_remote_video_stream\": {\"uid\": %1, \"stream\": %2}, "
                                 "\"che.video.setstream\": {\"uid\": %1, \"stream\": %2}}")
                             .arg(u)
                             .arg(static_cast<int>(streamType)));
}

int AgoraEngine::setVideoEncoderConfiguration(VideoEncoderConfiguration config)
{
    return m_engine ? m_engine->setVideoEncoderConfiguration(config) : NoEngine;
}

int AgoraEngine::setVideoProfile(VIDEO_PROFILE_TYPE profile, bool swapWidthAndHeight)
{
    return m_engine ? m_engine->setVideoProfile(profile, swapWidthAndHeight) : NoEngine;
}

int AgoraEngine::setAudioProfile(AUDIO_PROFILE_TYPE profile, AUDIO_SCENARIO_TYPE scenario)
{
    return m_engine ? m_engine->setAudioProfile(profile, scenario) : NoEngine;
}

int AgoraEngine::setLowBitRateStreamParameter(int frameWidth, int frameHeight, int frameRate, int bitRate)
{
    // With the default arguments the object holds width 320, height 240, frameRate 10 and bitRate
    // 200.
    return setParameters(QString("{\"che.video.lowBitRateStreamParameter\": {\"width\": %1, \"height\": %2, "
                                 "\"frameRate\": %3, \"bitRate\": %4}}")
                             .arg(frameWidth)
                             .arg(frameHeight)
                             .arg(frameRate)
                             .arg(bitRate));
}

int AgoraEngine::muteLocalAudioStream(bool muted)
{
    return setParameters(
        QString("{\"rtc.audio.mute_me\": %1, \"che.audio.mute_me\": %1}").arg(boolText(muted)));
}

// The two keys have opposite senses: muting writes true for mute_me and false for local.send.
int AgoraEngine::muteLocalVideoStream(bool muted)
{
    return setParameters(QString("{\"rtc.video.mute_me\": %1, \"che.video.local.send\": %2}")
                             .arg(boolText(muted), boolText(!muted)));
}

int AgoraEngine::muteRemoteVideoStream(int uid, bool muted)
{
    // The key is handed over separately, so the text here is the inner object alone, for example
    // {"uid": 7, "mute": true}.
    return setObject("rtc.video.mute_peer",
                     QString("{\"uid\": %1, \"mute\": %2}").arg(static_cast<uint>(uid)).arg(boolText(muted)));
}

int AgoraEngine::muteRemoteAudioStream(int uid, bool muted)
{
    return setObject("rtc.audio.mute_peer",
                     QString("{\"uid\": %1, \"mute\": %2}").arg(static_cast<uint>(uid)).arg(boolText(muted)));
}

int AgoraEngine::enableAudioVolume(bool enabled)
{
    // The interval is in milliseconds: 1000 asks for a report each second and 0 switches the
    // reports off. They arrive in AgoraEngineEvent::onAudioVolumeIndication.
    return setObject("che.audio.volume_indication",
                     QString("{\"interval\": %1, \"smooth\": 4, \"vad\": 0}").arg(enabled ? 1000 : 0));
}

// Without an engine these answer 7, as the other engine calls do.
int AgoraEngine::enableVideo(bool enabled)
{
    if (!m_engine)
        return NoEngine;
    return enabled ? m_engine->enableVideo() : m_engine->disableVideo();
}

int AgoraEngine::enableAudio(bool enabled)
{
    if (!m_engine)
        return NoEngine;
    return enabled ? m_engine->enableAudio() : m_engine->disableAudio();
}

int AgoraEngine::setupLocalVideo(WId view)
{
    if (!m_engine)
        return NoEngine;
    VideoCanvas canvas;
    canvas.view = view;
    // Hidden mode fills the view and crops what does not fit, instead of leaving bars.
    canvas.renderMode = RENDER_MODE_HIDDEN;
    // uid 0 stands for the local user.
    canvas.uid = 0;
    return m_engine->setupLocalVideo(canvas);
}

int AgoraEngine::setupRemoteVideo(uint uid, WId view)
{
    if (!m_engine)
        return NoEngine;
    VideoCanvas canvas;
    canvas.view = view;
    canvas.renderMode = RENDER_MODE_HIDDEN;
    // Must be the uid of the remote user to show, as the userJoined signal delivers it.
    canvas.uid = uid;
    return m_engine->setupRemoteVideo(canvas);
}

// Lists the devices of one kind as a map with the parallel lists "name" and "guid" and their
// "length". A missing manager, a missing collection or no devices gives an empty map, in which
// "length" reads as 0.
QVariantMap AgoraEngine::deviceList(int kind)
{
    IDeviceCollection *collection = nullptr;
    // Both start as null and just one is filled. They are declared outside the branches so that
    // the manager lives until the collection has been read.
    Released<IAudioDeviceManager> audio { nullptr };
    Released<IVideoDeviceManager> video { nullptr };
    if (kind == Video) {
        video.p = query<IVideoDeviceManager>(m_engine, AGORA_IID_VIDEO_DEVICE_MANAGER);
        if (!video)
            return {};
        collection = video->enumerateVideoDevices();
    } else {
        audio.p = query<IAudioDeviceManager>(m_engine, AGORA_IID_AUDIO_DEVICE_MANAGER);
        if (!audio)
            return {};
        collection
            = kind == Recording ? audio->enumerateRecordingDevices() : audio->enumeratePlaybackDevices();
    }
    if (!collection)
        return {};
    // Declared after the managers and therefore destroyed before them, so the collection is
    // released while its manager still exists.
    Released<IDeviceCollection> held { collection };
    const int count = collection->getCount();
    if (count < 1)
        return {};
    QVariantList names, ids;
    for (int i = 0; i < count; ++i) {
        char name[MAX_DEVICE_ID_LENGTH] = {};
        char id[MAX_DEVICE_ID_LENGTH] = {};
        // A device that cannot be read is left out of both lists, which keeps their indexes
        // matched.
        if (collection->getDevice(i, name, id) != 0)
            continue;
        // Forces a terminator, so that fromUtf8 stops inside the arrays even if the engine filled
        // them completely.
        name[MAX_DEVICE_ID_LENGTH - 1] = id[MAX_DEVICE_ID_LENGTH - 1] = 0;
        names << QString::fromUtf8(name);
        ids << QString::fromUtf8(id);
    }
    // The length counts the devices that were read, not those reported: with 3 reported and one
    // unreadable it is 2.
    return { { "name", names }, { "guid", ids }, { "length", names.size() } };
}

// Only a device present now, matched by its id, reaches the setter.
int AgoraEngine::chooseDevice(int kind, const QString &guid)
{
    const QVariantMap list = deviceList(kind);
    if (list.value("length").toInt() < 1)
        return NoDevice;
    // The empty id is refused separately, because a listed device might itself have an empty id
    // and would then match.
    if (!list.value("guid").toList().contains(guid) || guid.isEmpty())
        return NoDevice;
    // A named variable keeps the bytes alive while the setter reads them through constData.
    const QByteArray id = guid.toUtf8();
    if (kind == Video) {
        Released<IVideoDeviceManager> video { query<IVideoDeviceManager>(m_engine,
                                                                         AGORA_IID_VIDEO_DEVICE_MANAGER) };
        return video ? video->setDevice(id.constData()) : NoDevice;
    }
    Released<IAudioDeviceManager> audio { query<IAudioDeviceManager>(m_engine,
                                                                     AGORA_IID_AUDIO_DEVICE_MANAGER) };
    if (!audio)
        return NoDevice;
    return kind == Recording ? audio->setRecordingDevice(id.constData())
                             : audio->setPlaybackDevice(id.constData());
}

// Answers an empty string both when there is no manager and when the engine reports an error, so
// callers cannot tell these apart.
QString AgoraEngine::currentDevice(int kind)
{
    char id[MAX_DEVICE_ID_LENGTH] = {};
    int rc;
    if (kind == Video) {
        Released<IVideoDeviceManager> video { query<IVideoDeviceManager>(m_engine,
                                                                         AGORA_IID_VIDEO_DEVICE_MANAGER) };
        if (!video)
            return {};
        rc = video->getDevice(id);
    } else {
        Released<IAudioDeviceManager> audio { query<IAudioDeviceManager>(m_engine,
                                                                         AGORA_IID_AUDIO_DEVICE_MANAGER) };
        if (!audio)
            return {};
        rc = kind == Recording ? audio->getRecordingDevice(id) : audio->getPlaybackDevice(id);
    }
    id[MAX_DEVICE_ID_LENGTH - 1] = 0;
    return rc == 0 ? QString::fromUtf8(id) : QString();
}

QVariantMap AgoraEngine::getRecordingDeviceList()
{
    return deviceList(Recording);
}

QString AgoraEngine::getRecordingDevice()
{
    return currentDevice(Recording);
}

int AgoraEngine::setRecordingDevice(QString guid)
{
    return chooseDevice(Recording, guid);
}

// Also called on the engine's event thread by the statistics log: the
// engine pointer is read under the lock that release takes.
int AgoraEngine::getRecordingDeviceVolume()
{
    // Declared before the manager and so destroyed after it: the manager is released while the
    // lock is still held. The mutex is not recursive, so this must not be called by code that
    // already holds it.
    std::lock_guard<std::mutex> lock(m_engineLock);
    Released<IAudioDeviceManager> audio { query<IAudioDeviceManager>(m_engine,
                                                                     AGORA_IID_AUDIO_DEVICE_MANAGER) };
    int volume = 0;
    // A failure reads as volume 0, the same as a device turned all the way down.
    if (!audio || audio->getRecordingDeviceVolume(&volume) != 0)
        return 0;
    return fromSdkVolume(volume);
}

int AgoraEngine::setRecordingDeviceVolume(int volume)
{
    Released<IAudioDeviceManager> audio { query<IAudioDeviceManager>(m_engine,
                                                                     AGORA_IID_AUDIO_DEVICE_MANAGER) };
    return audio ? audio->setRecordingDeviceVolume(toSdkVolume(volume)) : NoDevice;
}

QVariantMap AgoraEngine::getPlayoutDeviceList()
{
    return deviceList(Playout);
}

QString AgoraEngine::getPlayoutDevice()
{
    return currentDevice(Playout);
}

int AgoraEngine::setPlayoutDevice(QString guid)
{
    return chooseDevice(Playout, guid);
}

int AgoraEngine::getPalyoutDeviceVolume()
{
    Released<IAudioDeviceManager> audio { query<IAudioDeviceManager>(m_engine,
                                                                     AGORA_IID_AUDIO_DEVICE_MANAGER) };
    int volume = 0;
    if (!audio || audio->getPlaybackDeviceVolume(&volume) != 0)
        return 0;
    return fromSdkVolume(volume);
}

int AgoraEngine::setPalyoutDeviceVolume(int volume)
{
    Released<IAudioDeviceManager> audio { query<IAudioDeviceManager>(m_engine,
                                                                     AGORA_IID_AUDIO_DEVICE_MANAGER) };
    return audio ? audio->setPlaybackDeviceVolume(toSdkVolume(volume)) : NoDevice;
}

QVariantMap AgoraEngine::getVideoDeviceList()
{
    return deviceList(Video);
}

QString AgoraEngine::getVideoDevice()
{
    return currentDevice(Video);
}

int AgoraEngine::setVideoDevice(QString guid)
{
    return chooseDevice(Video, guid);
}

int AgoraEngine::testEcho(bool start)
{
    // Answers -1 without an engine, unlike the other direct engine calls here, which answer 7.
    if (!m_engine)
        return NoDevice;
    return start ? m_engine->startEchoTest() : m_engine->stopEchoTest();
}

int AgoraEngine::testMicrophone(bool start, int interval)
{
    Released<IAudioDeviceManager> audio { query<IAudioDeviceManager>(m_engine,
                                                                     AGORA_IID_AUDIO_DEVICE_MANAGER) };
    if (!audio)
        return NoDevice;
    // The interval matters only for starting; stopping ignores it.
    return start ? audio->startRecordingDeviceTest(interval) : audio->stopRecordingDeviceTest();
}

// The manager is kept until release; without one the test answers -1.
int AgoraEngine::testSpeaker(bool start)
{
    // A holder whose manager is null counts as none, so the query is repeated on the next call,
    // when an engine may exist. The holder replaced here has nothing to release.
    if (!m_speakerTest || !m_speakerTest->manager) {
        m_speakerTest.reset(new DeviceManagerHolder);
        m_speakerTest->manager = query<IAudioDeviceManager>(m_engine, AGORA_IID_AUDIO_DEVICE_MANAGER);
    }
    IAudioDeviceManager *manager = m_speakerTest->manager;
    if (!manager)
        return NoDevice;
    if (!start)
        return manager->stopPlaybackDeviceTest();
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/sound/test.wav");
    // The temporary from toUtf8 lives until the end of this statement, so the path is valid during
    // the call but not after it.
    return manager->startPlaybackDeviceTest(file.toUtf8().constData());
}

int AgoraEngine::testCamera(bool start, WId view)
{
    Released<IVideoDeviceManager> video { query<IVideoDeviceManager>(m_engine,
                                                                     AGORA_IID_VIDEO_DEVICE_MANAGER) };
    if (!video)
        return NoDevice;
    // The view is used for starting only.
    return start ? video->startDeviceTest(view) : video->stopDeviceTest();
}

void AgoraEngine::enbleVideoOberver()
{
    if (m_videoProcessorAttached) {
        LOG_INFO("[CLIENT] no need to enble video observer again");
        return;
    }
    if (m_videoProcessor)
        m_videoProcessor->attach(m_engine);
    // Set even when there is no processor; disableVideoOberver then clears it again without a
    // detach.
    m_videoProcessorAttached = true;
    LOG_INFO("[CLIENT] video observer enabled");
}

void AgoraEngine::disableVideoOberver()
{
    if (!m_videoProcessorAttached) {
        LOG_INFO("[CLIENT] no need to disable video observer again");
        return;
    }
    // Refused, the engine still calls the processor: it counts as attached,
    // so that release waits for the engine before destroying it.
    if (m_videoProcessor && !m_videoProcessor->detach(m_engine)) {
        LOG_ERROR("[CLIENT] video observer disable failed");
        return;
    }
    m_videoProcessorAttached = false;
    LOG_INFO("[CLIENT] video observer disabled");
}

// A replaced processor is stopped and destroyed once the new one is
// registered: registering waits until no callback of the old one runs. When
// the engine refuses the new one it goes on calling the old one, which stays.
void AgoraEngine::enbleAudioOberver(AudioFrameObserverType audioObserverType)
{
    LOG_INFO("[CLIENT] enbleAudioOberver vendor：%d", static_cast<int>(audioObserverType));
    // Stored before any check, so it records the requested type even when no processor is created
    // or registered.
    m_audioProcessorType = audioObserverType;
    Released<media::IMediaEngine> media { query<media::IMediaEngine>(m_engine, AGORA_IID_MEDIA_ENGINE) };
    if (!media)
        return;
    // Another vendor number leaves the current processor registered and running.
    if (audioObserverType != Twirling && audioObserverType != Elevoc)
        return;
    const AgoraProcessors::AudioProcessor created = AgoraProcessors::audioFactory()(audioObserverType);
    if (!created.handler)
        return;
    // The engine gets the observer, while this class stops and deletes the processor through its
    // handler.
    const int registered = media->registerAudioFrameObserver(created.observer);
    if (registered != 0) {
        LOG_ERROR("[CLIENT] registerAudioFrameObserver failed: %d", registered);
        // The refused processor was never stored, so m_audioProcessor still names the one the
        // engine is calling.
        delete created.handler;
        return;
    }
    const AgoraProcessors::AudioProcessor old = m_audioProcessor;
    // Replaced before the old handler is deleted, so the member does not point at a destroyed
    // object.
    m_audioProcessor = created;
    if (old.handler) {
        old.handler->stop();
        delete old.handler;
    }
}

// Unregisters by passing null but keeps m_audioProcessor, so the set3rdANC and get3rdANC calls
// still reach its handler afterwards. A later enbleAudioOberver creates a new processor and then
// destroys this one.
void AgoraEngine::disableAudioOberver()
{
    Released<media::IMediaEngine> media { query<media::IMediaEngine>(m_engine, AGORA_IID_MEDIA_ENGINE) };
    if (media)
        media->registerAudioFrameObserver(nullptr);
}

int AgoraEngine::setAgoraNoiseCancelEnable(bool bEnable)
{
    // The bypass has the opposite sense of the three switches after it: enabling writes false here
    // and true for aec, agc and ns.
    setParameters(QString("{\"che.audio.bypass.apm\": %1}").arg(boolText(!bEnable)));
    setParameters(QString("{\"che.audio.enable.aec\": %1}").arg(boolText(bEnable)));
    setParameters(QString("{\"che.audio.enable.agc\": %1}").arg(boolText(bEnable)));
    setParameters(QString("{\"che.audio.enable.ns\": %1}").arg(boolText(bEnable)));
    // The answer is 1 whatever the four calls returned, so it says nothing about their success.
    return 1;
}

bool AgoraEngine::set3rdANCEnable(bool bEnable)
{
    LOG_INFO("[CLIENT] set3rdANCEnable：%d", bEnable ? 1 : 0);
    // Without a processor the answer is false, for switching on as well as for switching off.
    return m_audioProcessor.handler ? m_audioProcessor.handler->setEnabled(bEnable) : false;
}

bool AgoraEngine::set3rdANCValue(float fVal)
{
    LOG_INFO("[CLIENT] set3rdANCValue strength: %f", static_cast<double>(fVal));
    return m_audioProcessor.handler ? m_audioProcessor.handler->setLevel(fVal) : false;
}

bool AgoraEngine::get3rdANCEnable()
{
    return m_audioProcessor.handler ? m_audioProcessor.handler->isEnabled() : false;
}

// The bundle calls are passed to the video processor. Without one, the two that return a value
// answer false and the others do nothing.
bool AgoraEngine::isBundleFileExist(BundleInfo info)
{
    return m_videoProcessor ? m_videoProcessor->isBundleFileExist(info) : false;
}

bool AgoraEngine::registerBundle(BundleInfo info)
{
    return m_videoProcessor ? m_videoProcessor->registerBundle(info) : false;
}

void AgoraEngine::enableBundle(int id)
{
    if (m_videoProcessor)
        m_videoProcessor->enableBundle(id);
}

void AgoraEngine::disableBundle(int id)
{
    if (m_videoProcessor)
        m_videoProcessor->disableBundle(id);
}

void AgoraEngine::disableAllBundles()
{
    if (m_videoProcessor)
        m_videoProcessor->disableAllBundles();
}

void AgoraEngine::logCurrentRegisteredBundle()
{
    if (m_videoProcessor)
        m_videoProcessor->logCurrentRegisteredBundle();
}
