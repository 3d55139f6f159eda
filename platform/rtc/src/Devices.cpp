// Device managers on PulseAudio and GStreamer, and the device tests.

#include "AudioIo.h"
#include "Camera.h"
#include "Core.h"
#include "Pulse.h"
#include "Renderer.h"

#include <cstring>
#include <deque>

using namespace agora::rtc;

namespace rtcsim {
namespace {

// A null id becomes an empty string. strnlen stops at MAX_DEVICE_ID_LENGTH, so an array filled to
// its last byte without a terminator is still read within its bounds.
std::string fromId(const char *id)
{
    return id ? std::string(id, strnlen(id, MAX_DEVICE_ID_LENGTH)) : std::string();
}

// The buffer has to hold MAX_DEVICE_ID_LENGTH bytes, the size the interface gives its name and id
// arrays. One byte is kept for the terminator, so longer text is cut to MAX_DEVICE_ID_LENGTH - 1
// bytes.
void copyText(char *out, const std::string &text)
{
    const size_t n = std::min(text.size(), static_cast<size_t>(MAX_DEVICE_ID_LENGTH - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// The id is what setDevice() takes and choose() looks up; the name is for display and is not
// matched against anything here.
struct Entry
{
    std::string name, id;
};

// A snapshot of one kind of device (0 recording, 1 playback, 2 video).
class Collection : public IDeviceCollection
{
public:
    // The prefix ends in "::" and goes before the method name in what Control is told. The setter
    // gets the id given to setDevice() and its result is returned unchanged. It holds Core by
    // shared pointer, so a collection may outlive the manager that made it.
    Collection(const char *prefix, int kind, std::vector<Entry> entries,
               std::function<int(const std::string &)> setter)
        : m_prefix(prefix)
        , m_kind(kind)
        , m_entries(std::move(entries))
        , m_setter(std::move(setter))
    {
    }
    int getCount() override
    {
        int r = 0;
        // When enter() returns true the call is already answered: r holds the result and the
        // method's own work is skipped. The methods of both device managers open the same way.
        if (Control::instance().enter(m_prefix + "getCount", {}, &r))
            return r;
        return static_cast<int>(m_entries.size());
    }
    int getDevice(int index, char name[MAX_DEVICE_ID_LENGTH], char id[MAX_DEVICE_ID_LENGTH]) override
    {
        int r = 0;
        if (Control::instance().enter(m_prefix + "getDevice", std::to_string(index), &r))
            return r;
        // Indexes start at 0: with three entries, 2 is accepted and 3 refused. The index that
        // failingDevice() gives for this kind is refused even though getCount() still counts it.
        // Neither buffer is written on failure.
        if (index < 0 || index >= static_cast<int>(m_entries.size()) || !name || !id
            || Control::instance().failingDevice(m_kind) == index)
            return -ERR_INVALID_ARGUMENT;
        copyText(name, m_entries[static_cast<size_t>(index)].name);
        copyText(id, m_entries[static_cast<size_t>(index)].id);
        return 0;
    }
    // The id is not checked against m_entries. The setter asks for the device list again, so a
    // device that has gone since the snapshot is refused and one that has come since is accepted.
    int setDevice(const char id[MAX_DEVICE_ID_LENGTH]) override
    {
        int r = 0;
        if (Control::instance().enter(m_prefix + "setDevice", fromId(id), &r))
            return r;
        return m_setter(fromId(id));
    }
    // Collections are created with new and handed out as raw pointers, so the holder ends one with
    // this call and must not touch it afterwards. The journal line has to come first because it
    // reads m_prefix.
    void release() override
    {
        Control::instance().journal(m_prefix + "release");
        delete this;
    }

private:
    std::string m_prefix;
    int m_kind;
    std::vector<Entry> m_entries;
    std::function<int(const std::string &)> m_setter;
};

// Order is kept, so an index in the collection is the position in the server's list. The server's
// description becomes the display name, and its device name becomes the id.
std::vector<Entry> entries(const std::vector<pulse::Device> &devices)
{
    std::vector<Entry> list;
    for (const auto &d : devices)
        list.push_back({ d.description, d.name });
    return list;
}

// The match is exact and on the server's device name; a description does not match.
bool contains(const std::vector<pulse::Device> &devices, const std::string &name)
{
    for (const auto &d : devices)
        if (d.name == name)
            return true;
    return false;
}

// Keeps no device state of its own: the chosen ids and the two tests live in Core, so managers
// made for the same Core share one choice.
class AudioDeviceManager : public IAudioDeviceManager
{
public:
    explicit AudioDeviceManager(std::shared_ptr<Core> core)
        : m_core(std::move(core))
    {
    }
    // A null result means Control answered the call, as an error code cannot be returned through
    // the pointer. Otherwise the caller owns a new collection and has to release it; with no
    // devices it is an empty collection, not null.
    IDeviceCollection *enumeratePlaybackDevices() override
    {
        int r = 0;
        if (Control::instance().enter(P + "enumeratePlaybackDevices", {}, &r))
            return nullptr;
        // The lambda captures this copy and not the manager, which may be released while the
        // collection is still in use.
        auto core = m_core;
        return new Collection("IDeviceCollection(playback)::", 1, entries(pulse::sinks()),
                              [core](const std::string &id) { return choose(core, false, id); });
    }
    IDeviceCollection *enumerateRecordingDevices() override
    {
        int r = 0;
        if (Control::instance().enter(P + "enumerateRecordingDevices", {}, &r))
            return nullptr;
        auto core = m_core;
        return new Collection("IDeviceCollection(recording)::", 0, entries(pulse::sources()),
                              [core](const std::string &id) { return choose(core, true, id); });
    }
    // This only stores the choice. The remote voices look it up again for their next block, while
    // a playback or echo test already running keeps the device it was started with.
    int setPlaybackDevice(const char id[MAX_DEVICE_ID_LENGTH]) override
    {
        int r = 0;
        if (Control::instance().enter(P + "setPlaybackDevice", fromId(id), &r))
            return r;
        return choose(m_core, false, fromId(id));
    }
    int getPlaybackDevice(char id[MAX_DEVICE_ID_LENGTH]) override
    {
        int r = 0;
        if (Control::instance().enter(P + "getPlaybackDevice", {}, &r))
            return r;
        return current(false, id);
    }
    // Both ends of 0 to 255 are accepted, and values outside are refused, not clamped. With no
    // device chosen yet, the volume is set on the server's default sink.
    int setPlaybackDeviceVolume(int volume) override
    {
        int r = 0;
        if (Control::instance().enter(P + "setPlaybackDeviceVolume", std::to_string(volume), &r))
            return r;
        if (volume < 0 || volume > 255)
            return -ERR_INVALID_ARGUMENT;
        return pulse::setSinkVolume(device(false), volume) ? 0 : -ERR_FAILED;
    }
    int getPlaybackDeviceVolume(int *volume) override
    {
        int r = 0;
        if (Control::instance().enter(P + "getPlaybackDeviceVolume", {}, &r))
            return r;
        // A negative volume marks a failed query. The caller's variable is written only on
        // success, so it keeps its old value otherwise.
        const int v = pulse::sinkVolume(device(false));
        if (v < 0 || !volume)
            return -ERR_FAILED;
        *volume = v;
        return 0;
    }
    int setRecordingDevice(const char id[MAX_DEVICE_ID_LENGTH]) override
    {
        int r = 0;
        if (Control::instance().enter(P + "setRecordingDevice", fromId(id), &r))
            return r;
        return choose(m_core, true, fromId(id));
    }
    int getRecordingDevice(char id[MAX_DEVICE_ID_LENGTH]) override
    {
        int r = 0;
        if (Control::instance().enter(P + "getRecordingDevice", {}, &r))
            return r;
        return current(true, id);
    }
    int setRecordingDeviceVolume(int volume) override
    {
        int r = 0;
        if (Control::instance().enter(P + "setRecordingDeviceVolume", std::to_string(volume), &r))
            return r;
        if (volume < 0 || volume > 255)
            return -ERR_INVALID_ARGUMENT;
        return pulse::setSourceVolume(device(true), volume) ? 0 : -ERR_FAILED;
    }
    int getRecordingDeviceVolume(int *volume) override
    {
        int r = 0;
        if (Control::instance().enter(P + "getRecordingDeviceVolume", {}, &r))
            return r;
        const int v = pulse::sourceVolume(device(true));
        if (v < 0 || !volume)
            return -ERR_FAILED;
        *volume = v;
        return 0;
    }
    int startPlaybackDeviceTest(const char *path) override;
    int stopPlaybackDeviceTest() override
    {
        int r = 0;
        if (Control::instance().enter(P + "stopPlaybackDeviceTest", {}, &r))
            return r;
        m_core->playbackTest.stop();
        return 0;
    }
    int startRecordingDeviceTest(int interval) override;
    int stopRecordingDeviceTest() override
    {
        int r = 0;
        if (Control::instance().enter(P + "stopRecordingDeviceTest", {}, &r))
            return r;
        m_core->recordingTest.stop();
        return 0;
    }
    void release() override
    {
        Control::instance().journal(P + "release");
        delete this;
    }

    // The device told, or the server's default until then.
    std::string device(bool recording)
    {
        {
            // told refers to a string inside Core, so the returned copy has to be made while the
            // lock is held. The block ends before PulseAudio is asked, which keeps a slow server
            // from holding up other users of the mutex.
            std::lock_guard<std::mutex> lock(m_core->mutex);
            const std::string &told = recording ? m_core->recordingDevice : m_core->playbackDevice;
            if (!told.empty())
                return told;
        }
        return recording ? pulse::defaultSource() : pulse::defaultSink();
    }

    // A device the server has now; the system's default stays as it is.
    static int choose(const std::shared_ptr<Core> &core, bool recording, const std::string &id)
    {
        // The list is fetched before the lock is taken. An empty id is refused, so a choice can be
        // replaced here but not reset to the server's default; a refused id leaves the earlier
        // choice in place.
        if (id.empty() || !contains(recording ? pulse::sources() : pulse::sinks(), id))
            return -ERR_INVALID_ARGUMENT;
        std::lock_guard<std::mutex> lock(core->mutex);
        (recording ? core->recordingDevice : core->playbackDevice) = id;
        return 0;
    }

private:
    ~AudioDeviceManager() override = default;
    // Shared by both device getters. A chosen device is reported even if the server has since lost
    // it, because choose() checks only when it is set. -ERR_NOT_READY covers both a missing buffer
    // and having neither a choice nor a default.
    int current(bool recording, char *id)
    {
        const std::string d = device(recording);
        if (d.empty() || !id)
            return -ERR_NOT_READY;
        copyText(id, d);
        return 0;
    }

    const std::string P = "IAudioDeviceManager::";
    std::shared_ptr<Core> m_core;
};

// Plays the file over and over on the current playout device until stopped.
int AudioDeviceManager::startPlaybackDeviceTest(const char *path)
{
    int r = 0;
    if (Control::instance().enter(P + "startPlaybackDeviceTest", quoted(path), &r))
        return r;
    // Shared, because the test thread goes on reading the samples after this method has returned.
    auto wav = std::make_shared<WavData>();
    // The file is read on the caller's thread, so a bad path is answered at once. A device that
    // does not open is found only inside the test, which then ends while the caller already has 0.
    if (!path || !readWav(path, wav.get()))
        return -ERR_INVALID_ARGUMENT;
    const std::string out = device(false);
    m_core->playbackTest.start([wav, out](std::atomic<bool> &run) {
        PcmStream stream;
        if (!stream.open(PcmStream::Playback, out, wav->rate, wav->channels, 20))
            return;
        // A fiftieth of a second over all channels: 48000 Hz stereo gives 48000 * 2 / 50 = 1920
        // samples, or 20 ms.
        const size_t block = static_cast<size_t>(wav->rate * wav->channels / 50);
        while (run) {
            // run is tested before each block, so a stop need not wait for the end of the file.
            // The last block may be short: 5000 samples in blocks of 1920 go out as 1920, 1920 and
            // 1160.
            for (size_t pos = 0; run && pos < wav->samples.size(); pos += block) {
                if (!stream.write(wav->samples.data() + pos, std::min(block, wav->samples.size() - pos)))
                    return;
            }
        }
    });
    return 0;
}

// Captures the current recording device and reports its level as uid 0.
int AudioDeviceManager::startRecordingDeviceTest(int interval)
{
    int r = 0;
    if (Control::instance().enter(P + "startRecordingDeviceTest", std::to_string(interval), &r))
        return r;
    if (interval < 10)
        return -ERR_INVALID_ARGUMENT;
    const std::string in = device(true);
    // Core owns recordingTest, so a strong pointer held by the test's own thread would keep Core
    // alive for as long as the test ran.
    std::weak_ptr<Core> weak = m_core;
    m_core->recordingTest.start([weak, in, interval](std::atomic<bool> &run) {
        PcmStream stream;
        if (!stream.open(PcmStream::Record, in, 16000, 1))
            return;
        // The interval is in milliseconds and 16 kHz mono has 16 samples in each, so 200 gives
        // 3200 samples. One block makes one report, so the block size sets the reporting pace
        // without a timer.
        std::vector<int16_t> block(static_cast<size_t>(16 * interval));
        while (run && stream.read(block.data(), block.size())) {
            const unsigned level = static_cast<unsigned>(levelOf(block.data(), block.size()));
            if (auto core = weak.lock())
                core->raise([level](IRtcEngineEventHandler *h) {
                    AudioVolumeInfo info { 0, level };
                    h->onAudioVolumeIndication(&info, 1, static_cast<int>(level));
                });
        }
    });
    return 0;
}

// The camera choice and the test view are fields of Core. Starting the device test only sets such
// fields; no capture is started by this class.
class VideoDeviceManager : public IVideoDeviceManager
{
public:
    explicit VideoDeviceManager(std::shared_ptr<Core> core)
        : m_core(std::move(core))
    {
    }
    IDeviceCollection *enumerateVideoDevices() override
    {
        int r = 0;
        if (Control::instance().enter(P + "enumerateVideoDevices", {}, &r))
            return nullptr;
        std::vector<Entry> list;
        // The argument is true only when PatternCamera is exactly 1. getDevice() and choose() list
        // with the same expression; if they differed, a camera offered here could be refused when
        // chosen.
        for (const auto &c : listCameras(simSetting("PatternCamera", 0) == 1))
            list.push_back({ c.name, c.id });
        auto core = m_core;
        return new Collection("IDeviceCollection(video)::", 2, list,
                              [core](const std::string &id) { return choose(core, id); });
    }
    int startDeviceTest(view_t view) override
    {
        int r = 0;
        if (Control::instance().enter(P + "startDeviceTest", view ? "view" : "null", &r))
            return r;
        if (!view)
            return -ERR_INVALID_ARGUMENT;
        std::lock_guard<std::mutex> lock(m_core->mutex);
        m_core->cameraTestView = view;
        m_core->videoEnabled = true;
        return 0;
    }
    int stopDeviceTest() override
    {
        int r = 0;
        if (Control::instance().enter(P + "stopDeviceTest", {}, &r))
            return r;
        // The view is taken and cleared under one lock, so whoever takes the mutex next finds no
        // test view. Unbinding follows with the mutex free.
        WId view;
        {
            std::lock_guard<std::mutex> lock(m_core->mutex);
            view = m_core->cameraTestView;
            m_core->cameraTestView = 0;
        }
        unbindView(view);
        return 0;
    }
    int setDevice(const char id[MAX_DEVICE_ID_LENGTH]) override
    {
        int r = 0;
        if (Control::instance().enter(P + "setDevice", fromId(id), &r))
            return r;
        return choose(m_core, fromId(id));
    }
    int getDevice(char id[MAX_DEVICE_ID_LENGTH]) override
    {
        int r = 0;
        if (Control::instance().enter(P + "getDevice", {}, &r))
            return r;
        std::string d;
        {
            std::lock_guard<std::mutex> lock(m_core->mutex);
            d = m_core->camera;
        }
        // Without a choice the first listed camera is reported. It is not stored in Core, so the
        // answer can change with the list until setDevice() succeeds.
        if (d.empty()) {
            const auto cams = listCameras(simSetting("PatternCamera", 0) == 1);
            if (!cams.empty())
                d = cams.front().id;
        }
        if (d.empty() || !id)
            return -ERR_NOT_READY;
        copyText(id, d);
        return 0;
    }
    void release() override
    {
        Control::instance().journal(P + "release");
        delete this;
    }

    // Static, so that a collection's setter can call it after the manager has gone. The id must
    // match a camera listed now; otherwise the earlier choice stays.
    static int choose(const std::shared_ptr<Core> &core, const std::string &id)
    {
        bool found = false;
        for (const auto &c : listCameras(simSetting("PatternCamera", 0) == 1))
            found = found || c.id == id;
        if (id.empty() || !found)
            return -ERR_INVALID_ARGUMENT;
        std::lock_guard<std::mutex> lock(core->mutex);
        core->camera = id;
        return 0;
    }

private:
    ~VideoDeviceManager() override = default;
    const std::string P = "IVideoDeviceManager::";
    std::shared_ptr<Core> m_core;
};

// The same rule as AudioDeviceManager::device(), for code that has only a Core. Keep the two in
// step, or the device tests and the voices would use different devices. It locks Core's mutex, so
// the caller must not hold it.
std::string currentDevice(const std::shared_ptr<Core> &core, bool recording)
{
    {
        std::lock_guard<std::mutex> lock(core->mutex);
        const std::string &told = recording ? core->recordingDevice : core->playbackDevice;
        if (!told.empty())
            return told;
    }
    return recording ? pulse::defaultSource() : pulse::defaultSink();
}

} // namespace

IAudioDeviceManager *newAudioDeviceManager(std::shared_ptr<Core> core)
{
    return new AudioDeviceManager(std::move(core));
}

IVideoDeviceManager *newVideoDeviceManager(std::shared_ptr<Core> core)
{
    return new VideoDeviceManager(std::move(core));
}

// The echo test: what the microphone hears plays back 2 s later, with volume
// indications (uid 0) of the captured level every 200 ms.
int startEchoTestOn(const std::shared_ptr<Core> &core)
{
    // Both names are fixed here, so choosing another device does not move a running echo test.
    const std::string in = currentDevice(core, true), out = currentDevice(core, false);
    std::weak_ptr<Core> weak = core;
    core->echoTest.start([weak, in, out](std::atomic<bool> &run) {
        PcmStream capture, playout;
        if (!capture.open(PcmStream::Record, in, 16000, 1)
            || !playout.open(PcmStream::Playback, out, 16000, 1))
            return;
        constexpr size_t Block = 160 * 2; // 20 ms
        constexpr size_t Delay = 16000 * 2;
        std::deque<int16_t> delayed;
        std::vector<int16_t> block(Block);
        int peak = 0, blocks = 0;
        // The captured blocks pace the loop: once the delay has filled, one block is played for
        // each one read. A failed read ends the test.
        while (run && capture.read(block.data(), block.size())) {
            delayed.insert(delayed.end(), block.begin(), block.end());
            // The loudest of ten blocks is kept, so a short sound between two reports still shows.
            peak = std::max(peak, levelOf(block.data(), block.size()));
            if (++blocks % 10 == 0) {
                const unsigned level = static_cast<unsigned>(peak);
                peak = 0;
                if (auto c = weak.lock())
                    c->raise([level](IRtcEngineEventHandler *h) {
                        AudioVolumeInfo info { 0, level };
                        h->onAudioVolumeIndication(&info, 1, static_cast<int>(level));
                    });
            }
            // Playing starts when 32320 samples are queued, after block 101. From then on each
            // round adds 320 and takes 320, leaving 32000 queued, which holds the delay at 2 s.
            if (delayed.size() >= Delay + Block) {
                std::vector<int16_t> outBlock(delayed.begin(), delayed.begin() + Block);
                delayed.erase(delayed.begin(), delayed.begin() + Block);
                if (!playout.write(outBlock.data(), outBlock.size()))
                    return;
            }
        }
    });
    return 0;
}

// The remote users' voices, mixed at 16 kHz mono with their playout volume
// and mute state, on the current playout device.
void Core::startVoices()
{
    // One thread mixes all users, so a call for a second user finds it running and does nothing.
    if (voices.run)
        return;
    std::weak_ptr<Core> weak = shared_from_this();
    voices.start([weak](std::atomic<bool> &run) {
        // Keyed by path, so a file is read once however many users share it. One that yields no
        // samples stays in the map and is skipped, not read again.
        std::map<std::string, WavData> files;
        // Kept per user, so two users with the same file play from their own places, and a muted
        // one resumes where it stopped.
        std::map<uid_t, size_t> positions;
        PcmStream playout;
        std::string openDevice;
        // Sums are kept in int because two voices can exceed 16 bits: 30000 + 10000 is 40000,
        // which is clamped to 32767 only at the end. 320 samples are 20 ms.
        std::vector<int> mix(320);
        std::vector<int16_t> out(320);
        while (run) {
            // The strong pointer is held only while the users and the device are read. It is reset
            // before any sleep or write, so this thread does not keep Core alive through them.
            auto core = weak.lock();
            if (!core)
                return;
            std::vector<RemoteUser> speaking;
            {
                std::lock_guard<std::mutex> lock(core->mutex);
                for (auto &u : core->users)
                    if (u.second.present && !u.second.voice.empty() && !u.second.audioMuted)
                        speaking.push_back(u.second);
            }
            // This must stay outside the block above: currentDevice() locks the same mutex and
            // would deadlock.
            const std::string device = currentDevice(core, false);
            core.reset();
            // With nobody speaking no write is made, and without the sleep the loop would spin.
            if (speaking.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            // The device is compared on each round with speakers, so a new choice moves the voices
            // while they play. A failed open is tried again after half a second.
            if (!playout.isOpen() || device != openDevice) {
                playout.close();
                if (!playout.open(PcmStream::Playback, device, 16000, 1, 20)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    continue;
                }
                openDevice = device;
            }
            std::fill(mix.begin(), mix.end(), 0);
            for (const RemoteUser &u : speaking) {
                auto it = files.find(u.voice);
                if (it == files.end())
                    it = files.emplace(u.voice, WavData()).first, readWav(u.voice, &it->second);
                const WavData &w = it->second;
                if (w.samples.empty())
                    continue;
                const size_t frames = w.samples.size() / static_cast<size_t>(w.channels);
                size_t &pos = positions[u.uid];
                for (size_t i = 0; i < mix.size(); ++i, ++pos) {
                    // pos counts output samples at 16 kHz. For a 48000 Hz file pos 1 reads frame 3
                    // and pos 2 frame 6, with no interpolation; the remainder starts the file over
                    // at its end.
                    const size_t src = (pos * static_cast<size_t>(w.rate) / 16000) % frames;
                    // Only the first channel of a frame is used. The volume is a percentage: a
                    // sample of 10000 at volume 50 adds 5000.
                    mix[i] += w.samples[src * static_cast<size_t>(w.channels)] * u.volume / 100;
                }
            }
            for (size_t i = 0; i < mix.size(); ++i)
                out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
            // Closing makes the next round with speakers open the device again.
            if (!playout.write(out.data(), out.size()))
                playout.close();
        }
    });
}

} // namespace rtcsim
