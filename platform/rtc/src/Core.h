#pragma once

#include "EventLoop.h"
#include "Frame.h"

#include <rtc/RtcEngine.h>

#include <QJsonValue>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace rtcsim {

class Core;

// The test controls and the call journal, for the whole process.
// Callable from any thread.
class Control
{
public:
    static Control &instance();

    // Journals the call and writes it to the engine log when one is set;
    // true with *result when a control answer replaces the call.
    bool enter(const std::string &method, const std::string &arguments, int *result);
    void journal(const std::string &entry);

    void setResult(const std::string &method, int result);
    void clearResults();
    void setNullFactory(bool null) { m_nullFactory = null; }
    bool nullFactory() const { return m_nullFactory; }
    void setNullInterface(int iid, bool null);
    bool nullInterface(int iid);
    void setFailingDevice(int kind, int index);
    int failingDevice(int kind);
    int journalCount();
    std::string journalEntry(int index);
    void clearJournal();
    void setLogFile(const std::string &path);
    // The engine initialised last: the one raised callbacks go to when the
    // control's own engine has no handler.
    void setLatest(std::weak_ptr<class Core> core);
    std::shared_ptr<class Core> latest();

private:
    std::weak_ptr<class Core> m_latest;
    std::mutex m_mutex;
    std::vector<std::string> m_journal;
    std::map<std::string, int> m_results;
    std::set<int> m_nullInterfaces;
    int m_failing[3] = { -1, -1, -1 };
    std::string m_logFile;
    std::atomic<bool> m_nullFactory { false };
};

// A remote user of the scenario.
struct RemoteUser
{
    agora::rtc::uid_t uid = 0;
    int joinMs = 0;
    int leaveMs = -1;
    std::string pattern = "bars";
    std::string voice;
    bool present = false;
    bool decoded = false;
    bool drawn = false;
    bool videoMuted = false;
    bool audioMuted = false;
    int streamType = agora::rtc::REMOTE_VIDEO_STREAM_HIGH;
    int volume = 100;
    int frames = 0;
};

// The state of one engine, shared by its interfaces and its threads. Every
// field below `mutex` is guarded by it; the observers by their own locks,
// held while one of their callbacks runs.
class Core : public std::enable_shared_from_this<Core>
{
public:
    Core();
    ~Core();
    void startThreads();
    // Ends the media threads and the event thread; from the caller's thread.
    void stopThreads();

    // Runs fn with the handler on the event thread, unless released.
    void raise(std::function<void(agora::rtc::IRtcEngineEventHandler *)> fn, int delayMs = 0);
    void raiseNow(std::function<void(agora::rtc::IRtcEngineEventHandler *)> fn);
    int elapsedSinceJoin();

    // Parameters (Parameters.cpp).
    int applyParameter(const std::string &key, const QJsonValue &value);
    QJsonValue parameter(const std::string &key);

    // Channel (Engine.cpp).
    void onJoined(unsigned generation);
    void onStats(unsigned generation);
    void onVolumeTick(unsigned generation);
    void loadScenario(unsigned generation);
    // Plays the present remote users' voices (Devices.cpp).
    void startVoices();

    std::mutex mutex;
    agora::rtc::IRtcEngineEventHandler *handler = nullptr;
    std::map<std::string, QJsonValue> parameters;
    bool audioEnabled = true;
    bool videoEnabled = false;
    bool preview = false;
    bool joined = false;
    bool localAudioMuted = false;
    bool localVideoMuted = false;
    std::string channel;
    agora::rtc::uid_t uid = 0;
    unsigned generation = 0;
    std::chrono::steady_clock::time_point joinTime;
    agora::rtc::VideoEncoderConfiguration encoder;
    int rawRate = 16000, rawChannels = 1, rawSamplesPerCall = 160;
    int volumeIntervalMs = 0;
    WId localView = 0;
    WId cameraTestView = 0;
    std::map<agora::rtc::uid_t, WId> remoteViews;
    std::map<agora::rtc::uid_t, RemoteUser> users;
    std::string recordingDevice, playbackDevice, camera;
    int localFramesSent = 0;
    bool firstLocalFrame = false;
    bool firstLocalAudio = false;

    std::atomic<int> localLevel { 0 };
    std::atomic<bool> released { false };

    std::mutex audioObserverMutex;
    agora::media::IAudioFrameObserver *audioObserver = nullptr;
    std::mutex videoObserverMutex;
    agora::media::IVideoFrameObserver *videoObserver = nullptr;

    EventLoop events;

    // Device tests (Devices.cpp), each a thread that ends when its flag drops.
    struct Worker
    {
        std::thread thread;
        std::atomic<bool> run { false };
        void start(std::function<void(std::atomic<bool> &)> body);
        void stop();
    };
    Worker playbackTest, recordingTest, echoTest, voices;

private:
    void audioLoop();
    void videoLoop();
    std::thread m_audio, m_video;
    std::atomic<bool> m_running { false };
};

// Program folder's config/interface.ini value, read each time.
int simSetting(const char *key, int defaultValue);
std::string simSettingText(const char *key);
std::string programFolder();

// Sub-interfaces (Devices.cpp, Parameters.cpp, Engine.cpp).
agora::rtc::IAudioDeviceManager *newAudioDeviceManager(std::shared_ptr<Core> core);
agora::rtc::IVideoDeviceManager *newVideoDeviceManager(std::shared_ptr<Core> core);
agora::rtc::IRtcEngineParameter *newParameters(std::shared_ptr<Core> core);
agora::media::IMediaEngine *newMediaEngine(std::shared_ptr<Core> core);
agora::rtc::ISimControl *newControl(std::shared_ptr<Core> core);

// Text forms for the journal.
std::string quoted(const char *text);

} // namespace rtcsim
