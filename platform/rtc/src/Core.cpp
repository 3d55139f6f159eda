/*
 * Runs one simulated engine's background work and holds the process-wide test controls. The audio
 * and video loops copy the shared state under the mutex at the start of each pass, then capture,
 * observe and draw without holding it. What they report goes through raise to the event thread,
 * where the handler is looked up just before the call. Control journals calls and looks up preset
 * results under a mutex of its own. startThreads needs a Core already owned by a shared_ptr,
 * because the loops and raise use shared_from_this.
 */
#include "Core.h"

#include "AudioIo.h"
#include "Camera.h"
#include "Renderer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>

#include <chrono>
#include <fstream>

namespace rtcsim {

namespace {
// The observer's view of a frame: its planes, not a copy.
agora::media::IVideoFrameObserver::VideoFrame observerFrame(I420Frame &frame)
{
    // The buffers point into frame, so the result is usable only while frame lives, and what an
    // observer writes through them changes frame itself.
    agora::media::IVideoFrameObserver::VideoFrame f;
    f.width = frame.width;
    f.height = frame.height;
    f.yStride = frame.yStride();
    f.uStride = frame.uStride();
    f.vStride = frame.vStride();
    f.yBuffer = frame.y.data();
    f.uBuffer = frame.u.data();
    f.vBuffer = frame.v.data();
    return f;
}
} // namespace

Control &Control::instance()
{
    static Control control;
    return control;
}

bool Control::enter(const std::string &method, const std::string &arguments, int *result)
{
    // journal takes m_mutex itself and the mutex is not recursive, so this has to come before the
    // lock. The call is recorded whether or not a preset answer exists.
    journal(arguments.empty() ? method : method + " " + arguments);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_results.find(method);
    if (it == m_results.end())
        return false;
    *result = it->second;
    return true;
}

void Control::journal(const std::string &entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.push_back(entry);
    if (!m_logFile.empty()) {
        // Opened and closed for each entry while the lock is held, so lines from different threads
        // do not mix and keep the journal's order.
        std::ofstream log(m_logFile, std::ios::app);
        log << QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz ").toStdString() << entry
            << '\n';
    }
}

void Control::setResult(const std::string &method, int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results[method] = result;
}

// Resets the preset answers, null interfaces, failing devices and null factory; the journal, log
// file and latest engine stay.
void Control::clearResults()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_results.clear();
    m_nullInterfaces.clear();
    m_failing[0] = m_failing[1] = m_failing[2] = -1;
    m_nullFactory = false;
}

void Control::setNullInterface(int iid, bool null)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (null)
        m_nullInterfaces.insert(iid);
    else
        m_nullInterfaces.erase(iid);
}

bool Control::nullInterface(int iid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nullInterfaces.count(iid) > 0;
}

void Control::setFailingDevice(int kind, int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A kind outside 0 to 2 is ignored here and reads back as -1, the same value clearResults puts
    // in each slot.
    if (kind >= 0 && kind < 3)
        m_failing[kind] = index;
}

int Control::failingDevice(int kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return kind >= 0 && kind < 3 ? m_failing[kind] : -1;
}

int Control::journalCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_journal.size());
}

std::string Control::journalEntry(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index >= 0 && index < static_cast<int>(m_journal.size()) ? m_journal[static_cast<size_t>(index)]
                                                                    : std::string();
}

void Control::clearJournal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journal.clear();
}

void Control::setLogFile(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_logFile = path;
}

// Kept weak so that this process-wide object does not hold an engine alive; latest gives null once
// that engine is gone.
void Control::setLatest(std::weak_ptr<Core> core)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latest = std::move(core);
}

std::shared_ptr<Core> Control::latest()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_latest.lock();
}

std::string quoted(const char *text)
{
    return text ? std::string(text) : std::string("(null)");
}

std::string programFolder()
{
    // applicationDirPath needs an application object, so without one the current folder is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath().toStdString()
                                        : std::string(".");
}

int simSetting(const char *key, int defaultValue)
{
    QSettings ini(QString::fromStdString(programFolder()) + "/config/interface.ini", QSettings::IniFormat);
    bool ok = false;
    // A missing key gives empty text, which toInt rejects, as it does a word such as "on"; both
    // give defaultValue, while " 1 " is trimmed and gives 1.
    const int v = ini.value(QStringLiteral("RtcSim/") + key).toString().trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

std::string simSettingText(const char *key)
{
    QSettings ini(QString::fromStdString(programFolder()) + "/config/interface.ini", QSettings::IniFormat);
    return ini.value(QStringLiteral("RtcSim/") + key).toString().toStdString();
}

// Stopping first matters twice: assigning to a std::thread that is still joinable ends the
// program, and stop clears run, so run may be set only afterwards. body is handed run itself and
// has to return once it drops, or stop waits for ever.
void Core::Worker::start(std::function<void(std::atomic<bool> &)> body)
{
    stop();
    run = true;
    thread = std::thread([this, body] { body(run); });
}

void Core::Worker::stop()
{
    run = false;
    if (thread.joinable())
        thread.join();
}

Core::Core() = default;

Core::~Core()
{
    stopThreads();
}

void Core::startThreads()
{
    m_running = true;
    m_audio = std::thread([this] { audioLoop(); });
    m_video = std::thread([this] { videoLoop(); });
}

// The flag falls before the joins so that both loops leave at their next check. The event loop is
// stopped last, as the media threads may raise events until they are joined. None of the joined
// threads may call this, since it would be joining itself.
void Core::stopThreads()
{
    m_running = false;
    for (Worker *w : { &playbackTest, &recordingTest, &echoTest, &voices })
        w->stop();
    if (m_audio.joinable())
        m_audio.join();
    if (m_video.joinable())
        m_video.join();
    events.stop();
}

// The weak pointer lets a queued event outlive the Core without keeping it alive. released and
// handler are read when the event runs, so an event queued before a change sees the new state. The
// mutex is let go before fn, since a handler that reaches code locking it, such as
// elapsedSinceJoin, would otherwise deadlock.
void Core::raise(std::function<void(agora::rtc::IRtcEngineEventHandler *)> fn, int delayMs)
{
    std::weak_ptr<Core> weak = shared_from_this();
    events.postAfter(delayMs, [weak, fn] {
        std::shared_ptr<Core> core = weak.lock();
        if (!core || core->released)
            return;
        agora::rtc::IRtcEngineEventHandler *h;
        {
            std::lock_guard<std::mutex> lock(core->mutex);
            h = core->handler;
        }
        if (h)
            fn(h);
    });
}

// Captures this rather than a weak pointer, so the Core has to stay alive until the function has
// run.
void Core::raiseNow(std::function<void(agora::rtc::IRtcEngineEventHandler *)> fn)
{
    events.runNow([this, fn] {
        if (released)
            return;
        agora::rtc::IRtcEngineEventHandler *h;
        {
            std::lock_guard<std::mutex> lock(mutex);
            h = handler;
        }
        if (h)
            fn(h);
    });
}

// Locks mutex itself, so a caller must not hold it.
int Core::elapsedSinceJoin()
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - joinTime)
            .count());
}

// 10 ms frames in the raw format from the recording device while in a
// channel with audio on; silent frames at the same pace when the device
// cannot be opened, so that the frame observer still runs.
void Core::audioLoop()
{
    PcmStream capture;
    // The settings the open stream was made with; when the wanted ones differ, the stream is
    // closed and opened again.
    std::string openDevice;
    int openRate = 0, openChannels = 0;
    auto nextTry = std::chrono::steady_clock::now();
    std::vector<int16_t> frame;
    while (m_running) {
        bool active;
        std::string device;
        int rate, channels, samples;
        {
            std::lock_guard<std::mutex> lock(mutex);
            active = joined && audioEnabled;
            device = recordingDevice;
            rate = rawRate;
            channels = rawChannels;
            samples = rawSamplesPerCall;
        }
        // Outside a channel or with audio off the device is released, and the state is looked at
        // again every 20 ms.
        if (!active) {
            capture.close();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (capture.isOpen() && (device != openDevice || rate != openRate || channels != openChannels))
            capture.close();
        // After a failed open the next try waits a second; silent frames go out meanwhile.
        if (!capture.isOpen() && std::chrono::steady_clock::now() >= nextTry) {
            if (capture.open(PcmStream::Record, device, rate, channels)) {
                openDevice = device;
                openRate = rate;
                openChannels = channels;
            } else {
                nextTry = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            }
        }
        frame.assign(static_cast<size_t>(samples) * channels, 0);
        // A failed read closes the stream but leaves nextTry alone, so the next pass can reopen at
        // once. The sleep keeps the pace the blocking read would have set: 160 samples at 16000 Hz
        // take 10 ms.
        if (!capture.isOpen() || !capture.read(frame.data(), frame.size())) {
            capture.close();
            std::fill(frame.begin(), frame.end(), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(samples * 1000 / std::max(1, rate)));
        }
        if (localAudioMuted)
            std::fill(frame.begin(), frame.end(), 0);
        {
            std::lock_guard<std::mutex> lock(audioObserverMutex);
            if (audioObserver) {
                agora::media::IAudioFrameObserver::AudioFrame f;
                f.samples = samples;
                f.channels = channels;
                f.samplesPerSec = rate;
                // Points at frame itself, so samples the observer changes count in localLevel
                // below.
                f.buffer = frame.data();
                audioObserver->onRecordAudioFrame(f);
            }
        }
        localLevel = levelOf(frame.data(), frame.size());
        bool first = false;
        {
            // Tested and set under one lock, so the event is raised once until the flag is cleared
            // again. elapsedSinceJoin has to wait until this lock is gone, as it takes the same
            // mutex.
            std::lock_guard<std::mutex> lock(mutex);
            first = !firstLocalAudio;
            firstLocalAudio = true;
        }
        if (first) {
            const int elapsed = elapsedSinceJoin();
            raise([elapsed](agora::rtc::IRtcEngineEventHandler *h) { h->onFirstLocalAudioFrame(elapsed); });
        }
    }
}

// Camera frames at the encoder's size and rate while the preview, a channel
// or the camera test wants them; remote users' pattern frames while joined.
void Core::videoLoop()
{
    CameraCapture camera;
    auto nextTry = std::chrono::steady_clock::now();
    auto next = std::chrono::steady_clock::now();
    std::weak_ptr<Core> weak = shared_from_this();
    while (m_running) {
        bool local;
        bool inChannel;
        WId view;
        std::string cameraId;
        agora::rtc::VideoEncoderConfiguration config;
        std::vector<std::pair<RemoteUser, WId>> remotes;
        {
            std::lock_guard<std::mutex> lock(mutex);
            local = videoEnabled && (preview || joined || cameraTestView);
            inChannel = joined && videoEnabled;
            // The camera test's view wins over the local view when both are set.
            view = cameraTestView ? cameraTestView : localView;
            cameraId = this->camera;
            config = encoder;
            for (auto &u : users) {
                if (u.second.present && !u.second.videoMuted) {
                    auto v = remoteViews.find(u.first);
                    // A user without a view gets 0: the frames still reach the observer and the
                    // counters but are not drawn.
                    remotes.emplace_back(u.second, v == remoteViews.end() ? 0 : v->second);
                }
            }
        }
        const int fps = std::max(1, config.frameRate);
        // A deadline rather than a fixed sleep, so the time spent working is taken off the wait.
        // 15 fps gives steps of 1000 / 15 = 66 ms.
        next += std::chrono::milliseconds(1000 / fps);
        if (!local) {
            camera.close();
        } else {
            // The first listed camera is the default. It is not stored in the Core's camera field,
            // so it is chosen anew on each pass.
            if (cameraId.empty()) {
                const auto cams = listCameras(simSetting("PatternCamera", 0) == 1);
                cameraId = cams.empty() ? std::string() : cams.front().id;
            }
            if (camera.isOpen() && camera.id() != cameraId)
                camera.close();
            if (!camera.isOpen() && !cameraId.empty() && std::chrono::steady_clock::now() >= nextTry) {
                if (!camera.open(cameraId, config.dimensions.width, config.dimensions.height, fps))
                    nextTry = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            }
            I420Frame frame;
            // The wait of up to 200 ms also bounds how long a silent camera holds up the remote
            // users' frames in this pass.
            if (camera.isOpen() && camera.grab(&frame, 200)) {
                {
                    std::lock_guard<std::mutex> lock(videoObserverMutex);
                    if (videoObserver) {
                        // f shares frame's planes, so changes made by the observer show in the
                        // local view drawn next.
                        auto f = observerFrame(frame);
                        videoObserver->onCaptureVideoFrame(f);
                    }
                }
                if (view)
                    renderFrame(view,
                                toImage(frame.width, frame.height, frame.y.data(), frame.yStride(),
                                        frame.u.data(), frame.uStride(), frame.v.data(), frame.vStride()),
                                {});
                bool first = false;
                {
                    // A frame counts as sent only in a channel with local video not muted, while
                    // the first-frame event needs just the channel.
                    std::lock_guard<std::mutex> lock(mutex);
                    if (inChannel && !localVideoMuted)
                        ++localFramesSent;
                    first = inChannel && !firstLocalFrame;
                    if (first)
                        firstLocalFrame = true;
                }
                if (first) {
                    const int w = frame.width, h = frame.height, elapsed = elapsedSinceJoin();
                    raise([w, h, elapsed](agora::rtc::IRtcEngineEventHandler *hd) {
                        hd->onFirstLocalVideoFrame(w, h, elapsed);
                    });
                }
            }
        }
        for (auto &r : remotes) {
            const RemoteUser &u = r.first;
            const bool high = u.streamType == agora::rtc::REMOTE_VIDEO_STREAM_HIGH;
            I420Frame frame = patternFrame(u.pattern, high ? 640 : 320, high ? 480 : 240);
            {
                std::lock_guard<std::mutex> lock(videoObserverMutex);
                if (videoObserver) {
                    auto f = observerFrame(frame);
                    videoObserver->onRenderVideoFrame(u.uid, f);
                }
            }
            bool decodedNow = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // u is a copy from the start of the pass, so the live entry is looked up again:
                // the user may have left since. In that case the counters, events and drawing are
                // skipped for that user.
                auto it = users.find(u.uid);
                if (it == users.end() || !it->second.present)
                    continue;
                ++it->second.frames;
                decodedNow = !it->second.decoded;
                it->second.decoded = true;
            }
            const agora::rtc::uid_t uid = u.uid;
            const int w = frame.width, h = frame.height;
            if (decodedNow) {
                const int elapsed = elapsedSinceJoin();
                raise([uid, w, h, elapsed](agora::rtc::IRtcEngineEventHandler *hd) {
                    hd->onFirstRemoteVideoDecoded(uid, w, h, elapsed);
                });
            }
            // The callback sets drawn under the lock, so the first drawn frame is reported once
            // however many frames follow. It holds the Core weakly and does nothing if the engine
            // is gone by then.
            if (r.second) {
                renderFrame(r.second,
                            toImage(frame.width, frame.height, frame.y.data(), frame.yStride(),
                                    frame.u.data(), frame.uStride(), frame.v.data(), frame.vStride()),
                            [weak, uid, w, h] {
                                std::shared_ptr<Core> core = weak.lock();
                                if (!core)
                                    return;
                                {
                                    std::lock_guard<std::mutex> lock(core->mutex);
                                    auto it = core->users.find(uid);
                                    if (it == core->users.end() || it->second.drawn)
                                        return;
                                    it->second.drawn = true;
                                }
                                const int elapsed = core->elapsedSinceJoin();
                                core->raise([uid, w, h, elapsed](agora::rtc::IRtcEngineEventHandler *hd) {
                                    hd->onFirstRemoteVideoFrame(uid, w, h, elapsed);
                                });
                            });
            }
        }
        const auto now = std::chrono::steady_clock::now();
        // A late pass restarts the schedule from now, so lost time is not made up by a burst of
        // frames.
        if (next > now)
            std::this_thread::sleep_for(next - now);
        else
            next = now;
    }
}

} // namespace rtcsim
