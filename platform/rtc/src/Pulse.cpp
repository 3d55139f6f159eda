/*
 * Gives blocking access to PulseAudio: device lists, default device names and volumes on a scale
 * of 0 to 255. Each public call opens its own Session, starts an operation and iterates the main
 * loop until callbacks have filled a local result, then disconnects. Nothing is kept between
 * calls. Failures come back as an empty list or name, -1 or false.
 */
#include "Pulse.h"

#include <pulse/pulseaudio.h>

#include <chrono>

namespace rtcsim {
namespace pulse {
namespace {

constexpr int ConnectTimeoutMs = 3000;

// One connection on a private main loop, iterated by hand.
class Session
{
public:
    Session()
    {
        m_loop = pa_mainloop_new();
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "tovrelrtc");
        // With NOAUTOSPAWN no server is started just to answer a query. Returning early leaves
        // m_ready false, and the destructor still frees what was made.
        if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ConnectTimeoutMs);
        // The connection advances only while the loop is iterated, so the state is read again
        // after each round.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) {
                m_ready = true;
                return;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || std::chrono::steady_clock::now() > deadline)
                return;
            pa_mainloop_iterate(m_loop, 1, nullptr);
        }
    }
    ~Session()
    {
        if (m_context) {
            // The context uses the loop's API, so it has to go before the loop is freed.
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        pa_mainloop_free(m_loop);
    }
    bool ready() const { return m_ready; }
    pa_context *context() const { return m_context; }

    // Runs the loop until the operation is done (or the connection fails).
    bool wait(pa_operation *op)
    {
        // The library returns null when a request could not be started; callers may therefore pass
        // its result in directly.
        if (!op)
            return false;
        // Callbacks run inside this iteration on the calling thread, so they can write to the
        // caller's locals without a lock.
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0
                || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
                break;
        }
        // Read before the unref, which may free the operation.
        const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        pa_operation_unref(op);
        return done;
    }

private:
    pa_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_ready = false;
};

struct VolumeQuery
{
    int volume = -1;
    pa_cvolume cvolume {};
};

// Rounds the channel average to the nearest step: PA_VOLUME_NORM gives 255 and half of it 128.
// Amplified levels above the norm also read as 255. The product needs 64 bits.
int toScale(const pa_cvolume &v)
{
    const pa_volume_t avg = pa_cvolume_avg(&v);
    const long long scaled = (static_cast<long long>(avg) * 255 + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM;
    return scaled > 255 ? 255 : static_cast<int>(scaled);
}

// Out-of-range levels are clamped, not refused. The rounding lets a level survive the round trip:
// 128 becomes 32897, which toScale() reads as 128 again.
pa_volume_t fromScale(int volume)
{
    if (volume < 0)
        volume = 0;
    if (volume > 255)
        volume = 255;
    return static_cast<pa_volume_t>((static_cast<long long>(volume) * PA_VOLUME_NORM + 127) / 255);
}

// The source and the sink calls differ only in their names and info type.
struct SourceCalls
{
    using Info = pa_source_info;
    static pa_operation *info(pa_context *c, const char *name,
                              void (*cb)(pa_context *, const Info *, int, void *), void *data)
    {
        return pa_context_get_source_info_by_name(c, name, cb, data);
    }
    static pa_operation *setVolume(pa_context *c, const char *name, const pa_cvolume *v,
                                   pa_context_success_cb_t cb, void *data)
    {
        return pa_context_set_source_volume_by_name(c, name, v, cb, data);
    }
};

// Must offer the same members as SourceCalls, since the templates below are instantiated with
// either.
struct SinkCalls
{
    using Info = pa_sink_info;
    static pa_operation *info(pa_context *c, const char *name,
                              void (*cb)(pa_context *, const Info *, int, void *), void *data)
    {
        return pa_context_get_sink_info_by_name(c, name, cb, data);
    }
    static pa_operation *setVolume(pa_context *c, const char *name, const pa_cvolume *v,
                                   pa_context_success_cb_t cb, void *data)
    {
        return pa_context_set_sink_volume_by_name(c, name, v, cb, data);
    }
};

// Gives -1 without a connection, for an empty name or when no such device answers.
template<typename Calls> int deviceVolume(const std::string &name)
{
    VolumeQuery q;
    Session s;
    if (!s.ready() || name.empty())
        return -1;
    s.wait(Calls::info(
        s.context(), name.c_str(),
        [](pa_context *, const typename Calls::Info *i, int eol, void *data) {
            // The callback runs once with the device and again with eol set and no info, so the
            // end marker must not touch the result.
            if (!eol && i)
                static_cast<VolumeQuery *>(data)->volume = toScale(i->volume);
        },
        &q));
    return q.volume;
}

// The channel count comes from the device, so every channel gets the level.
template<typename Calls> bool setDeviceVolume(const std::string &name, int volume)
{
    Session s;
    if (!s.ready() || name.empty())
        return false;
    int channels = 0;
    s.wait(Calls::info(
        s.context(), name.c_str(),
        [](pa_context *, const typename Calls::Info *i, int eol, void *data) {
            if (!eol && i)
                *static_cast<int *>(data) = i->channel_map.channels;
        },
        &channels));
    // The count stays 0 when the device was not found, and a volume needs at least one channel.
    if (channels < 1)
        return false;
    pa_cvolume v;
    // The same level on all channels also levels out any left/right balance set before.
    pa_cvolume_set(&v, static_cast<unsigned>(channels), fromScale(volume));
    bool ok = false;
    s.wait(Calls::setVolume(
        s.context(), name.c_str(), &v,
        [](pa_context *, int success, void *data) { *static_cast<bool *>(data) = success; }, &ok));
    // True only if the server confirmed the change; a request that never started or finished
    // leaves it false.
    return ok;
}

} // namespace

std::vector<Device> sources()
{
    std::vector<Device> list;
    Session s;
    if (!s.ready())
        return list;
    s.wait(pa_context_get_source_info_list(
        s.context(),
        [](pa_context *, const pa_source_info *i, int eol, void *data) {
            // Skips the monitor sources that mirror a sink's output, leaving the sources that are
            // not loopbacks.
            if (eol || !i || i->monitor_of_sink != PA_INVALID_INDEX)
                return;
            static_cast<std::vector<Device> *>(data)->push_back(
                { i->name, i->description ? i->description : i->name });
        },
        &list));
    return list;
}

std::vector<Device> sinks()
{
    std::vector<Device> list;
    Session s;
    if (!s.ready())
        return list;
    s.wait(pa_context_get_sink_info_list(
        s.context(),
        [](pa_context *, const pa_sink_info *i, int eol, void *data) {
            if (eol || !i)
                return;
            static_cast<std::vector<Device> *>(data)->push_back(
                { i->name, i->description ? i->description : i->name });
        },
        &list));
    return list;
}

// One server reply carries both defaults, so both are collected and the flag picks one. The name
// is empty if there is no connection or no default.
static std::string serverDefault(bool source)
{
    std::pair<std::string, std::string> names;
    Session s;
    if (!s.ready())
        return {};
    s.wait(pa_context_get_server_info(
        s.context(),
        [](pa_context *, const pa_server_info *i, void *data) {
            auto *n = static_cast<std::pair<std::string, std::string> *>(data);
            // The strings belong to the library and last only for the callback, so they are copied
            // into the pair.
            if (i && i->default_source_name)
                n->first = i->default_source_name;
            if (i && i->default_sink_name)
                n->second = i->default_sink_name;
        },
        &names));
    return source ? names.first : names.second;
}

std::string defaultSource()
{
    return serverDefault(true);
}

std::string defaultSink()
{
    return serverDefault(false);
}

int sourceVolume(const std::string &name)
{
    return deviceVolume<SourceCalls>(name);
}

int sinkVolume(const std::string &name)
{
    return deviceVolume<SinkCalls>(name);
}

bool setSourceVolume(const std::string &name, int volume)
{
    return setDeviceVolume<SourceCalls>(name, volume);
}

// A volume of 300 is applied as 255; false means the device was not reached or the change was not
// confirmed.
bool setSinkVolume(const std::string &name, int volume)
{
    return setDeviceVolume<SinkCalls>(name, volume);
}

} // namespace pulse
} // namespace rtcsim
