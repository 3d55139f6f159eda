// The engine: calls journaled and answered, the channel simulated on the
// event thread, devices and media on the engine's threads (Core.cpp).

#include "Core.h"
#include "Renderer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace agora;
using namespace agora::rtc;

namespace rtcsim {
namespace {

// Also reported to the handler as the elapsed time of the join.
constexpr int JoinDelayMs = 50;
// Has to be a whole number of seconds: onStats() divides frame counts by StatsIntervalMs / 1000 in
// integers, and a value under 1000 would make that a division by zero.
constexpr int StatsIntervalMs = 2000;

// Only the form is checked: exactly 32 characters, digits or lowercase a to f. Uppercase letters
// are refused, and null is answered before strlen could read it.
bool validAppId(const char *id)
{
    if (!id || std::strlen(id) != 32)
        return false;
    for (const char *p = id; *p; ++p) {
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')))
            return false;
    }
    return true;
}

// Joins the values with single spaces, so args(640, 480) gives "640 480". The comma fold runs from
// left to right, which keeps the order of the arguments.
template<typename... T> std::string args(const T &...values)
{
    std::ostringstream out;
    bool first = true;
    ((out << (first ? "" : " ") << values, first = false), ...);
    return out.str();
}

// CPU and memory figures from /proc, against the previous sample.
struct ProcSample
{
    // Clock ticks counted up from the start of the process or of the system, so only the
    // difference between two samples is a usage figure.
    unsigned long long process = 0, busy = 0, total = 0;
};

// A file that cannot be opened leaves its counters at 0, and onStats() then leaves out the CPU
// figures if the total is 0.
ProcSample procSample()
{
    ProcSample s;
    std::ifstream self("/proc/self/stat");
    std::string line;
    if (std::getline(self, line)) {
        // The second field is the program name in brackets, which may itself hold spaces and
        // brackets. Splitting after the last ')' makes the first field read below number 3.
        const size_t close = line.rfind(')');
        std::istringstream in(close == std::string::npos ? std::string() : line.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        // Fields are numbered as in the proc manual page: 14 is user time and 15 system time.
        // Nothing after 15 is needed.
        for (int i = 3; in >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            else if (i == 15) {
                stime = std::stoull(field);
                break;
            }
        }
        s.process = utime + stime;
    }
    std::ifstream all("/proc/stat");
    std::string cpu;
    // Skips the label of the first line, which sums all processors.
    all >> cpu;
    unsigned long long v, idle = 0;
    // Values 3 and 4 are idle time and time waiting for I/O. Both count towards the total but not
    // as busy.
    for (int i = 0; i < 10 && all >> v; ++i) {
        s.total += v;
        if (i == 3 || i == 4)
            idle += v;
    }
    s.busy = s.total - idle;
    return s;
}

long memoryKb(const char *file, const char *key)
{
    std::ifstream in(file);
    std::string name;
    long value;
    std::string unit;
    while (in >> name >> value) {
        std::getline(in, unit);
        if (name == key)
            return value;
    }
    return 0;
}

} // namespace

// The public face of Core. Its methods pass through Control::enter(), change Core under its mutex
// and leave callbacks to Core::raise() or the event thread. Core is shared because device managers
// and pending tasks refer to it too and need not end with the engine.
class Engine : public IRtcEngine
{
public:
    Engine()
        : m_core(std::make_shared<Core>())
    {
        // Started here, once a shared_ptr owns Core: its methods use shared_from_this(), which
        // fails before then.
        m_core->startThreads();
    }

    int initialize(const RtcEngineContext &context) override
    {
        int r = 0;
        if (Control::instance().enter("initialize", args(quoted(context.appId)), &r))
            return r;
        // The handler is checked first, so a context with neither a handler nor a valid app id
        // gives -ERR_INVALID_ARGUMENT. Nothing in Core changes until both checks pass, and
        // joinChannel() goes on refusing until a handler is stored.
        if (!context.eventHandler)
            return -ERR_INVALID_ARGUMENT;
        if (!validAppId(context.appId))
            return -ERR_INVALID_APP_ID;
        {
            std::lock_guard<std::mutex> lock(m_core->mutex);
            m_core->handler = context.eventHandler;
        }
        // Reached only on success, so a failed initialize() leaves Control's latest engine as it
        // was.
        Control::instance().setLatest(m_core);
        return 0;
    }

    void release(bool sync) override
    {
        Control::instance().journal(args("release", sync ? 1 : 0));
        // The flag goes up before the wait. The delayed tasks in this file test it and return, so
        // one that starts later does not call the handler, and waitIdle() covers work already
        // under way. In the other order a task could slip in after the wait.
        m_core->released = true;
        // No callback runs once this returns: the handler may go.
        m_core->events.waitIdle();
        // A strong copy that outlives "delete this", which drops m_core. Without sync the threads
        // are stopped on a thread of their own, so the caller does not wait for them.
        std::shared_ptr<Core> core = m_core;
        if (sync) {
            core->stopThreads();
            delete this;
            return;
        }
        delete this;
        std::thread([core] { core->stopThreads(); }).detach();
    }

    int setChannelProfile(CHANNEL_PROFILE_TYPE profile) override
    {
        return simple("setChannelProfile", profile);
    }
    int setClientRole(CLIENT_ROLE_TYPE role) override { return simple("setClientRole", role); }
    int setAudioProfile(AUDIO_PROFILE_TYPE profile, AUDIO_SCENARIO_TYPE scenario) override
    {
        int r = 0;
        return Control::instance().enter("setAudioProfile", args(profile, scenario), &r) ? r : 0;
    }
    int enableVideo() override { return toggle("enableVideo", &Core::videoEnabled, true); }
    int disableVideo() override { return toggle("disableVideo", &Core::videoEnabled, false); }
    int enableAudio() override { return toggle("enableAudio", &Core::audioEnabled, true); }
    int disableAudio() override { return toggle("disableAudio", &Core::audioEnabled, false); }

    int setVideoEncoderConfiguration(const VideoEncoderConfiguration &c) override
    {
        int r = 0;
        if (Control::instance().enter("setVideoEncoderConfiguration",
                                      args(c.dimensions.width, c.dimensions.height, c.frameRate,
                                           c.minFrameRate, c.bitrate, c.minBitrate, c.orientationMode,
                                           c.degradationPreference, c.mirrorMode),
                                      &r))
            return r;
        // Only the size and the frame rate are checked; the other fields are stored as given.
        if (c.dimensions.width <= 0 || c.dimensions.height <= 0 || c.frameRate <= 0)
            return -ERR_INVALID_ARGUMENT;
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_core->encoder = c;
        return 0;
    }

    int setVideoProfile(VIDEO_PROFILE_TYPE profile, bool swap) override
    {
        int r = 0;
        if (Control::instance().enter("setVideoProfile", args(profile, swap ? 1 : 0), &r))
            return r;
        // A profile outside this table is refused. Profile 30 gives 640 x 360, or 360 x 640 with
        // swap. Only the dimensions are replaced; the frame rate and bitrate stay as they were.
        static const std::map<int, std::pair<int, int>> sizes
            = { { 0, { 160, 120 } },  { 10, { 320, 180 } }, { 20, { 320, 240 } },
                { 30, { 640, 360 } }, { 40, { 640, 480 } }, { 50, { 1280, 720 } } };
        auto it = sizes.find(profile);
        if (it == sizes.end())
            return -ERR_INVALID_ARGUMENT;
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_core->encoder.dimensions.width = swap ? it->second.second : it->second.first;
        m_core->encoder.dimensions.height = swap ? it->second.first : it->second.second;
        return 0;
    }

    int startPreview() override { return toggle("startPreview", &Core::preview, true); }
    int stopPreview() override { return toggle("stopPreview", &Core::preview, false); }

    // A result of 0 means only that the join has begun. Success is reported JoinDelayMs later by
    // onJoined() on the event thread.
    int joinChannel(const char *token, const char *channelId, const char *info, uid_t uid) override
    {
        int r = 0;
        if (Control::instance().enter("joinChannel",
                                      args(quoted(token), quoted(channelId), quoted(info), uid), &r))
            return r;
        if (!channelId || !*channelId)
            return -ERR_INVALID_ARGUMENT;
        unsigned generation;
        {
            std::lock_guard<std::mutex> lock(m_core->mutex);
            if (!m_core->handler)
                return -ERR_NOT_INITIALIZED;
            // A second join without a leave is refused before anything is written, so the current
            // channel is undisturbed.
            if (m_core->joined)
                return -ERR_REFUSED;
            m_core->joined = true;
            m_core->channel = channelId;
            // uid 0: the service assigns one.
            m_core->uid = uid ? uid : 10000u + static_cast<unsigned>(getpid() % 10000);
            m_core->joinTime = std::chrono::steady_clock::now();
            // Cleared for each join, so nothing counted or flagged in an earlier channel carries
            // over.
            m_core->firstLocalFrame = m_core->firstLocalAudio = false;
            m_core->localFramesSent = 0;
            // Joining and leaving both raise this number, and delayed tasks carry the value they
            // were made with. If a join makes it 5 and a leave makes it 6, the task still waiting
            // with 5 finds a mismatch and does nothing. Timers therefore need no cancelling.
            generation = ++m_core->generation;
        }
        m_core->raise([](IRtcEngineEventHandler *h) {
            h->onConnectionStateChanged(CONNECTION_STATE_CONNECTING, CONNECTION_CHANGED_CONNECTING);
        });
        // Weak, so that a waiting join does not keep Core alive after the engine is released.
        std::weak_ptr<Core> weak = m_core;
        m_core->events.postAfter(JoinDelayMs, [weak, generation] {
            if (auto core = weak.lock())
                core->onJoined(generation);
        });
        return 0;
    }

    int leaveChannel() override
    {
        int r = 0;
        if (Control::instance().enter("leaveChannel", {}, &r))
            return r;
        RtcStats stats;
        std::vector<uid_t> present;
        {
            std::lock_guard<std::mutex> lock(m_core->mutex);
            // Leaving without having joined succeeds and raises no callback.
            if (!m_core->joined)
                return 0;
            m_core->joined = false;
            ++m_core->generation;
            stats.duration = static_cast<unsigned>(std::chrono::duration_cast<std::chrono::seconds>(
                                                       std::chrono::steady_clock::now() - m_core->joinTime)
                                                       .count());
            for (auto &u : m_core->users)
                if (u.second.present)
                    present.push_back(u.first);
            // This also drops each user's mute, volume and stream settings, whereas a user who
            // merely goes offline keeps them for a return.
            m_core->users.clear();
        }
        // Called with the mutex free: the voices thread locks it on each round and could not
        // finish while it was held here.
        m_core->voices.stop();
        m_core->raise([stats](IRtcEngineEventHandler *h) {
            h->onLeaveChannel(stats);
            h->onConnectionStateChanged(CONNECTION_STATE_DISCONNECTED, CONNECTION_CHANGED_LEAVE_CHANNEL);
        });
        return 0;
    }

    int setupLocalVideo(const VideoCanvas &canvas) override
    {
        int r = 0;
        if (Control::instance().enter("setupLocalVideo",
                                      args(canvas.view ? "view" : "null", canvas.renderMode, canvas.uid), &r))
            return r;
        WId old;
        {
            std::lock_guard<std::mutex> lock(m_core->mutex);
            old = m_core->localView;
            m_core->localView = canvas.view;
        }
        // Setting the same view again must not unbind it. A null view clears the canvas and
        // unbinds the old one.
        if (old && old != canvas.view)
            unbindView(old);
        return 0;
    }

    int setupRemoteVideo(const VideoCanvas &canvas) override
    {
        int r = 0;
        if (Control::instance().enter("setupRemoteVideo",
                                      args(canvas.view ? "view" : "null", canvas.renderMode, canvas.uid), &r))
            return r;
        WId old = 0;
        {
            std::lock_guard<std::mutex> lock(m_core->mutex);
            // find() and not [], so that asking for an old view does not create an entry. A view
            // may be set for a user who has not joined yet.
            auto it = m_core->remoteViews.find(canvas.uid);
            if (it != m_core->remoteViews.end())
                old = it->second;
            if (canvas.view)
                m_core->remoteViews[canvas.uid] = canvas.view;
            else
                m_core->remoteViews.erase(canvas.uid);
            // Cleared for a known user on each call, even when the view is the same as before.
            auto u = m_core->users.find(canvas.uid);
            if (u != m_core->users.end())
                u->second.drawn = false;
        }
        if (old && old != canvas.view)
            unbindView(old);
        return 0;
    }

    int startEchoTest() override;
    int stopEchoTest() override
    {
        int r = 0;
        if (Control::instance().enter("stopEchoTest", {}, &r))
            return r;
        m_core->echoTest.stop();
        return 0;
    }

    int queryInterface(INTERFACE_ID_TYPE iid, void **inter) override
    {
        int r = 0;
        // Tested before the call is recorded. The pointer is nulled straight after, so the caller
        // finds null there on the failures below.
        if (!inter)
            return -ERR_INVALID_ARGUMENT;
        *inter = nullptr;
        // The test controls stay out of the journal.
        if (iid == AGORA_IID_SIM_CONTROL) {
            *inter = newControl(m_core);
            return 0;
        }
        if (Control::instance().enter("queryInterface", args(static_cast<int>(iid)), &r))
            return r;
        // Lets a chosen interface be refused although it is supported, after the request has been
        // recorded.
        if (Control::instance().nullInterface(iid))
            return -ERR_NOT_SUPPORTED;
        switch (iid) {
        case AGORA_IID_AUDIO_DEVICE_MANAGER:
            *inter = newAudioDeviceManager(m_core);
            break;
        case AGORA_IID_VIDEO_DEVICE_MANAGER:
            *inter = newVideoDeviceManager(m_core);
            break;
        case AGORA_IID_RTC_ENGINE_PARAMETER:
            *inter = newParameters(m_core);
            break;
        case AGORA_IID_MEDIA_ENGINE:
            *inter = newMediaEngine(m_core);
            break;
        case AGORA_IID_SIM_CONTROL:
            *inter = newControl(m_core);
            break;
        default:
            return -ERR_NOT_SUPPORTED;
        }
        return 0;
    }

private:
    // Private, so the engine ends through release(), which also stops Core's threads.
    ~Engine() override = default;

    // For settings that are only recorded: the value goes to Control and Core is not changed, so
    // they have no effect on the simulated channel.
    template<typename T> int simple(const char *method, T value)
    {
        int r = 0;
        return Control::instance().enter(method, args(static_cast<int>(value)), &r) ? r : 0;
    }

    // The pointer to member lets one body serve video, audio and preview, and comparing it with
    // &Core::videoEnabled picks out the one that has a callback.
    int toggle(const char *method, bool Core::*field, bool on)
    {
        int r = 0;
        if (Control::instance().enter(method, {}, &r))
            return r;
        bool stoppedVideo = false;
        {
            std::lock_guard<std::mutex> lock(m_core->mutex);
            // The old value has to be read before the next line overwrites it. onVideoStopped is
            // raised only when video goes from on to off, so a second disableVideo() raises
            // nothing.
            stoppedVideo = field == &Core::videoEnabled && m_core->videoEnabled && !on;
            (*m_core).*field = on;
        }
        if (stoppedVideo)
            m_core->raise([](IRtcEngineEventHandler *h) { h->onVideoStopped(); });
        return 0;
    }

    std::shared_ptr<Core> m_core;
};

void Core::onJoined(unsigned gen)
{
    std::string name;
    uid_t self;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Leaving within the join delay changes the generation, so the application does not hear
        // of a join it has already given up.
        if (gen != generation || !handler || released)
            return;
        // Copied so that the callbacks run without the lock. A handler may call back into the
        // engine, whose methods take this mutex.
        name = channel;
        self = uid;
    }
    handler->onConnectionStateChanged(CONNECTION_STATE_CONNECTED, CONNECTION_CHANGED_JOIN_SUCCESS);
    handler->onJoinChannelSuccess(name.c_str(), self, JoinDelayMs);
    // Follows the join callbacks, so the application knows its own uid before it hears of remote
    // users.
    loadScenario(gen);
    std::weak_ptr<Core> weak = shared_from_this();
    events.postAfter(StatsIntervalMs, [weak, gen] {
        if (auto core = weak.lock())
            core->onStats(gen);
    });
    // Volume reports begin at once, while the first statistics come after a full interval.
    onVolumeTick(gen);
}

// Users, warnings, errors and a failed connection from the JSON file that
// [RtcSim] "Scenario" names (relative to the program folder). A user's
// relative "voice" names a file beside the scenario.
void Core::loadScenario(unsigned gen)
{
    std::string path = simSettingText("Scenario");
    // Without a scenario, or with a file that does not open, the channel simply has no remote
    // users. Malformed JSON does the same, because Qt then gives an empty object.
    if (path.empty())
        return;
    if (path[0] != '/')
        path = programFolder() + "/" + path;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
    std::weak_ptr<Core> weak = shared_from_this();
    // Runs fn the given time after the join, unless the channel has been left or the engine
    // released by then; negative times count as 0. The posted task keeps only a weak pointer, as
    // "this" is used just for posting.
    auto later = [this, weak, gen](int ms, std::function<void(Core &)> fn) {
        events.postAfter(std::max(0, ms), [weak, gen, fn] {
            auto core = weak.lock();
            if (!core || core->released)
                return;
            {
                // The lock ends before fn is called, because the user tasks lock the same mutex
                // themselves.
                std::lock_guard<std::mutex> lock(core->mutex);
                if (core->generation != gen || !core->handler)
                    return;
            }
            fn(*core);
        });
    };
    for (const QJsonValue &v : scenario.value("users").toArray()) {
        const QJsonObject o = v.toObject();
        RemoteUser user;
        // Read as a double because a uid uses 32 unsigned bits: 4000000000 does not fit toInt(),
        // which would return 0.
        user.uid = static_cast<uid_t>(o.value("uid").toDouble());
        user.joinMs = o.value("join").toInt(0);
        // The default of -1 means the user stays until the channel is left.
        user.leaveMs = o.value("leave").toInt(-1);
        user.pattern = o.value("video").toString("bars").toStdString();
        user.voice = o.value("voice").toString().toStdString();
        // For a scenario at /data/run/a.json, "hello.wav" becomes /data/run/hello.wav.
        if (!user.voice.empty() && user.voice[0] != '/')
            user.voice = path.substr(0, path.rfind('/')) + "/" + user.voice;
        later(user.joinMs, [user](Core &core) {
            {
                std::lock_guard<std::mutex> lock(core.mutex);
                RemoteUser &u = core.users[user.uid];
                // A picture muted while the user was away is not kept: the
                // client only asks for it again after its first frame.
                const bool audioMuted = u.audioMuted;
                // The assignment below replaces the whole entry, so the settings made for this uid
                // are set aside first and put back after it. Otherwise a returning user would lose
                // mute, stream and volume.
                const int stream = u.streamType, volume = u.volume;
                u = user;
                u.present = true;
                u.videoMuted = false;
                u.audioMuted = audioMuted;
                u.streamType = stream;
                u.volume = volume;
            }
            const int elapsed = core.elapsedSinceJoin();
            core.handler->onUserJoined(user.uid, elapsed);
            core.handler->onRemoteVideoStateChanged(user.uid, REMOTE_VIDEO_STATE_STARTING,
                                                    REMOTE_VIDEO_STATE_REASON_INTERNAL, elapsed);
            core.handler->onRemoteAudioStateChanged(user.uid, REMOTE_AUDIO_STATE_STARTING,
                                                    REMOTE_AUDIO_REASON_INTERNAL, elapsed);
            core.handler->onFirstRemoteAudioFrame(user.uid, elapsed);
            // Called after the entry is in place, so that the mixing thread can find it, and it is
            // harmless when that thread already runs.
            core.startVoices();
        });
        // Both times count from the channel join: a user with join 1000 and leave 5000 stays for 4
        // seconds.
        if (user.leaveMs >= 0) {
            later(user.leaveMs, [uid = user.uid](Core &core) {
                {
                    std::lock_guard<std::mutex> lock(core.mutex);
                    auto it = core.users.find(uid);
                    if (it == core.users.end() || !it->second.present)
                        return;
                    // The entry is kept and only marked absent, so the settings survive for a
                    // later join with the same uid.
                    it->second.present = false;
                }
                core.handler->onRemoteVideoStateChanged(uid, REMOTE_VIDEO_STATE_STOPPED,
                                                        REMOTE_VIDEO_STATE_REASON_REMOTE_OFFLINE,
                                                        core.elapsedSinceJoin());
                core.handler->onUserOffline(uid, USER_OFFLINE_QUIT);
            });
        }
    }
    for (const char *kind : { "warnings", "errors" }) {
        const bool warning = std::strcmp(kind, "warnings") == 0;
        for (const QJsonValue &v : scenario.value(kind).toArray()) {
            const QJsonObject o = v.toObject();
            const int code = o.value("code").toInt();
            const std::string msg = o.value("msg").toString().toStdString();
            // The text is captured by value, since the JSON objects are gone when the task runs. A
            // missing "at" counts as 0.
            later(o.value("at").toInt(), [warning, code, msg](Core &core) {
                if (warning)
                    core.handler->onWarning(code, msg.c_str());
                else
                    core.handler->onError(code, msg.c_str());
            });
        }
    }
    // Presence is tested, not the value, because 0 is a valid time. Only the state is reported:
    // joined stays true, and the timers go on until the channel is left.
    if (scenario.contains("connectionFailedAt")) {
        later(scenario.value("connectionFailedAt").toInt(), [](Core &core) {
            core.handler->onConnectionStateChanged(CONNECTION_STATE_FAILED, CONNECTION_CHANGED_JOIN_FAILED);
        });
    }
}

void Core::onStats(unsigned gen)
{
    // Static because the sample describes the whole process, not one engine. It has its own mutex,
    // as two engines would each hold only their own Core's.
    static std::mutex sampleMutex;
    static ProcSample last;
    RtcStats stats;
    LocalVideoStats local;
    std::vector<RemoteVideoStats> videos;
    std::vector<RemoteAudioStats> audios;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Returning here also ends the chain of reports, because the next one is posted only at
        // the end of this method.
        if (gen != generation || !handler || released)
            return;
        stats.duration = static_cast<unsigned>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - joinTime)
                .count());
        // Starts at 1 for the local user, so two present remote users give 3.
        stats.userCount = 1;
        for (auto &u : users) {
            if (!u.second.present)
                continue;
            ++stats.userCount;
            RemoteVideoStats v;
            v.uid = u.first;
            const bool high = u.second.streamType == REMOTE_VIDEO_STREAM_HIGH;
            v.width = high ? 640 : 320;
            v.height = high ? 480 : 240;
            // Frames since the last report over 2 seconds, in whole numbers: 31 frames give 15.
            // The counter is zeroed under the same lock, so no frame counts twice.
            v.decoderOutputFrameRate = v.rendererOutputFrameRate = u.second.frames / (StatsIntervalMs / 1000);
            v.rxStreamType = u.second.streamType;
            u.second.frames = 0;
            videos.push_back(v);
            RemoteAudioStats a;
            a.uid = u.first;
            // The audio figures are constants, not measurements.
            a.quality = 1;
            a.numChannels = 1;
            a.receivedSampleRate = 16000;
            audios.push_back(a);
        }
        local.sentFrameRate = local.encoderOutputFrameRate = local.rendererOutputFrameRate
            = localFramesSent / (StatsIntervalMs / 1000);
        local.encodedFrameCount = localFramesSent;
        local.targetFrameRate = encoder.frameRate;
        local.targetBitrate = encoder.bitrate;
        local.encodedFrameWidth = encoder.dimensions.width;
        local.encodedFrameHeight = encoder.dimensions.height;
        localFramesSent = 0;
    }
    {
        std::lock_guard<std::mutex> lock(sampleMutex);
        const ProcSample now = procSample();
        const unsigned long long total = now.total - last.total;
        // The first sample has nothing to be compared with, so the CPU figures keep their
        // defaults. Later, 50 process ticks out of 800 give 6.25 percent. The total covers all
        // processors, so one fully used core out of four shows as 25.
        if (last.total && total) {
            stats.cpuAppUsage
                = 100.0 * static_cast<double>(now.process - last.process) / static_cast<double>(total);
            stats.cpuTotalUsage
                = 100.0 * static_cast<double>(now.busy - last.busy) / static_cast<double>(total);
        }
        last = now;
    }
    stats.memoryAppUsageInKbytes = static_cast<int>(memoryKb("/proc/self/status", "VmRSS:"));
    const long memTotal = memoryKb("/proc/meminfo", "MemTotal:");
    const long memFree = memoryKb("/proc/meminfo", "MemAvailable:");
    // Skipped when the total could not be read, which would mean dividing by 0. These ratios are
    // fractions, unlike the CPU percentages: 8000000 kB with 6000000 available gives 0.25.
    if (memTotal > 0) {
        stats.memoryAppUsageRatio
            = static_cast<double>(stats.memoryAppUsageInKbytes) / static_cast<double>(memTotal);
        stats.memoryTotalUsageRatio = static_cast<double>(memTotal - memFree) / static_cast<double>(memTotal);
    }
    // The handler is called with both mutexes free, from the figures gathered above.
    handler->onRtcStats(stats);
    handler->onNetworkQuality(0, 1, 1);
    handler->onLocalVideoStats(local);
    for (const RemoteVideoStats &v : videos) {
        handler->onRemoteVideoStats(v);
        handler->onRemoteVideoTransportStats(v.uid, 0, 0, 0);
    }
    for (const RemoteAudioStats &a : audios) {
        handler->onRemoteAudioStats(a);
        handler->onRemoteAudioTransportStats(a.uid, 0, 0, 0);
    }
    std::weak_ptr<Core> weak = shared_from_this();
    events.postAfter(StatsIntervalMs, [weak, gen] {
        if (auto core = weak.lock())
            core->onStats(gen);
    });
}

// Volume indications while in a channel: the local user (uid 0) from the
// microphone's level, then each present remote user with a voice.
void Core::onVolumeTick(unsigned gen)
{
    int interval;
    std::vector<AudioVolumeInfo> speakers;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (gen != generation || !handler || released)
            return;
        // An interval of 0 or less turns the reports off, but the tick goes on every 200 ms, so a
        // later change of the setting is noticed.
        interval = volumeIntervalMs;
        if (interval > 0) {
            speakers.push_back({ 0, static_cast<unsigned>(localLevel.load()) });
            // The same condition as in startVoices(), so the users reported are those being mixed.
            // Their level follows the set volume, not the sound: volume 50 gives 128 * 50 / 100 =
            // 64.
            for (auto &u : users)
                if (u.second.present && !u.second.voice.empty() && !u.second.audioMuted)
                    speakers.push_back({ u.first, 128u * static_cast<unsigned>(u.second.volume) / 100u });
        }
    }
    if (interval > 0) {
        unsigned total = 0;
        // The total is the loudest speaker, not a sum: levels 64 and 128 give 128.
        for (auto &s : speakers)
            total = std::max(total, s.volume);
        handler->onAudioVolumeIndication(speakers.data(), static_cast<unsigned>(speakers.size()),
                                         static_cast<int>(total));
    }
    std::weak_ptr<Core> weak = shared_from_this();
    events.postAfter(interval > 0 ? interval : 200, [weak, gen] {
        if (auto core = weak.lock())
            core->onVolumeTick(gen);
    });
}

} // namespace rtcsim

// C linkage keeps the exported name unmangled, so the function can be looked up by its plain name.
// The caller owns the engine and ends it with release(); null is returned when Control's
// nullFactory() asks for it.
extern "C" IRtcEngine *createAgoraRtcEngine()
{
    rtcsim::Control::instance().journal("createAgoraRtcEngine");
    if (rtcsim::Control::instance().nullFactory())
        return nullptr;
    return new rtcsim::Engine();
}

// The echo test lives with the device tests.
namespace rtcsim {
// Declared again by hand, so a change to its parameters in Devices.cpp has to be repeated here or
// linking fails.
int startEchoTestOn(const std::shared_ptr<Core> &core);
int Engine::startEchoTest()
{
    int r = 0;
    if (Control::instance().enter("startEchoTest", {}, &r))
        return r;
    return startEchoTestOn(m_core);
}
} // namespace rtcsim
