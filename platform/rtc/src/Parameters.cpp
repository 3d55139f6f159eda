// The parameter interface and the media engine interface.

#include "Core.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstring>

using namespace agora::rtc;

namespace rtcsim {

// An absent key gives a null QJsonValue, which the caller cannot tell from a stored JSON null.
QJsonValue Core::parameter(const std::string &key)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = parameters.find(key);
    return it == parameters.end() ? QJsonValue() : it->second;
}

// Keeps the value by key; the keys the simulation acts on take effect.
int Core::applyParameter(const std::string &key, const QJsonValue &value)
{
    // Held to the end, so the stored value and the setting derived from it change together. The
    // mutex is not recursive: calling parameter() from here would deadlock.
    std::lock_guard<std::mutex> lock(mutex);
    parameters[key] = value;
    // A value that is no object becomes an empty one, so the lookups below fall back to their
    // defaults instead of failing.
    const QJsonObject o = value.toObject();
    // A uid comes written unsigned or, from the client, as the signed decimal
    // of the same 32 bits; any other number names no user (0).
    auto uidOf = [&o] {
        const double uid = o.value("uid").toDouble();
        // The negated form also sends NaN to 0.
        if (!(uid >= -2147483648.0 && uid <= 4294967295.0))
            return uid_t(0);
        // Going through 64 bits makes -1 become 4294967295; converting a negative double straight
        // to unsigned is undefined.
        return static_cast<uid_t>(static_cast<std::int64_t>(uid));
    };
    if (key == "rtc.log_file") {
        Control::instance().setLogFile(value.toString().toStdString());
    } else if (key == "che.audio.set_capture_raw_audio_format") {
        // toInt() gives 0 for a missing or non-numeric field, so all three must be present and
        // positive before any of them is taken over.
        if (o.value("sampleRate").toInt() <= 0 || o.value("channelCnt").toInt() <= 0
            || o.value("samplesPerCall").toInt() <= 0)
            return -ERR_INVALID_ARGUMENT;
        rawRate = o.value("sampleRate").toInt();
        rawChannels = o.value("channelCnt").toInt();
        rawSamplesPerCall = o.value("samplesPerCall").toInt();
    } else if (key == "rtc.video.mute_peer" || key == "rtc.audio.mute_peer") {
        // The subscript makes an entry for a uid not seen before, so the uid is written along with
        // the setting. The two branches below do the same.
        RemoteUser &u = users[uidOf()];
        u.uid = uidOf();
        (key == "rtc.video.mute_peer" ? u.videoMuted : u.audioMuted) = o.value("mute").toBool();
    } else if (key == "rtc.video.set_remote_video_stream" || key == "che.video.setstream") {
        RemoteUser &u = users[uidOf()];
        u.uid = uidOf();
        u.streamType = o.value("stream").toInt();
    } else if (key == "che.audio.playout.uid.volume") {
        RemoteUser &u = users[uidOf()];
        u.uid = uidOf();
        // A missing volume means 100; 500 is cut to 400 and -5 to 0.
        u.volume = std::clamp(o.value("volume").toInt(100), 0, 400);
    } else if (key == "rtc.audio.mute_me" || key == "che.audio.mute_me") {
        // Only a JSON boolean true mutes; a number such as 1 set through setInt() reads as false.
        localAudioMuted = value.toBool();
    } else if (key == "rtc.video.mute_me") {
        localVideoMuted = value.toBool();
    } else if (key == "che.video.local.send") {
        // The sense is reversed here: true means send, so it clears the mute. A value that is not
        // boolean counts as true.
        localVideoMuted = !value.toBool(true);
    } else if (key == "che.audio.volume_indication") {
        volumeIntervalMs = std::max(0, o.value("interval").toInt());
    }
    return 0;
}

namespace {

// Turns the typed setters into JSON values for Core::applyParameter(). Control::enter() comes
// first in each call except release(); when it returns true, its result code is handed back and
// the core stays untouched.
class Parameters : public IRtcEngineParameter
{
public:
    explicit Parameters(std::shared_ptr<Core> core)
        : m_core(std::move(core))
    {
    }
    int setBool(const char *key, bool value) override
    {
        return set("setBool", key, value ? "true" : "false", QJsonValue(value));
    }
    int setInt(const char *key, int value) override
    {
        return set("setInt", key, std::to_string(value), QJsonValue(value));
    }
    int setUInt(const char *key, unsigned int value) override
    {
        // Passed as double, which holds every 32-bit unsigned value exactly; as int, 4294967295
        // would turn into -1.
        return set("setUInt", key, std::to_string(value), QJsonValue(static_cast<double>(value)));
    }
    int setNumber(const char *key, double value) override
    {
        return set("setNumber", key, std::to_string(value), QJsonValue(value));
    }
    int setString(const char *key, const char *value) override
    {
        // A null string is stored as an empty one, whereas a null key is refused in set().
        return set("setString", key, quoted(value), QJsonValue(QString::fromUtf8(value ? value : "")));
    }
    int setObject(const char *key, const char *value) override
    {
        int r = 0;
        if (Control::instance().enter(P + "setObject", quoted(key) + " " + quoted(value), &r))
            return r;
        // Must come before applyParameter(), whose std::string key cannot be built from null.
        if (!key || !value)
            return -ERR_INVALID_ARGUMENT;
        // A JSON value of any kind: wrapped so that the parser takes scalars too.
        const QByteArray wrapped = QByteArray("[") + value + "]";
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
        // The size test refuses text that is valid only inside the wrapping: "1,2" yields two
        // elements and an empty string none.
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
            return -ERR_INVALID_ARGUMENT;
        return m_core->applyParameter(key, doc.array().at(0));
    }
    int setParameters(const char *parameters) override
    {
        int r = 0;
        if (Control::instance().enter(P + "setParameters", quoted(parameters), &r))
            return r;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(parameters ? parameters : "", &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return -ERR_INVALID_ARGUMENT;
        const QJsonObject o = doc.object();
        int result = 0;
        // A refused key does not stop the others, and those already applied stay in force. With
        // several failures the last code is returned.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const int one = m_core->applyParameter(it.key().toStdString(), it.value());
            if (one != 0)
                result = one;
        }
        return result;
    }
    int convertPath(const char *filePath, char *out, int length) override
    {
        int r = 0;
        if (Control::instance().enter(P + "convertPath", quoted(filePath), &r))
            return r;
        // The length must leave room for the terminating zero: a path of 9 characters needs at
        // least 10.
        if (!filePath || !out || length <= 0 || static_cast<int>(std::strlen(filePath)) >= length)
            return -ERR_INVALID_ARGUMENT;
        std::strcpy(out, filePath);
        return 0;
    }
    // The only way to end the object, as the destructor is private. It drops this object's share
    // of the core, and the pointer is invalid afterwards.
    void release() override
    {
        Control::instance().journal(P + "release");
        delete this;
    }

private:
    ~Parameters() override = default;
    // Common path of the scalar setters: text goes to Control only, value is what the core
    // receives.
    int set(const char *method, const char *key, const std::string &text, const QJsonValue &value)
    {
        int r = 0;
        if (Control::instance().enter(P + method, quoted(key) + " " + text, &r))
            return r;
        if (!key)
            return -ERR_INVALID_ARGUMENT;
        return m_core->applyParameter(key, value);
    }
    const std::string P = "IRtcEngineParameter::";
    std::shared_ptr<Core> m_core;
};

// Puts the caller's frame observers into the core as plain pointers. It does not own them, and a
// null pointer replaces the earlier observer.
class MediaEngine : public agora::media::IMediaEngine
{
public:
    explicit MediaEngine(std::shared_ptr<Core> core)
        : m_core(std::move(core))
    {
    }
    int registerAudioFrameObserver(agora::media::IAudioFrameObserver *observer) override
    {
        int r = 0;
        if (Control::instance().enter(P + "registerAudioFrameObserver", observer ? "observer" : "null", &r))
            return r;
        // The pointer has its own mutex, apart from the one for parameters, so code holding it
        // sees no change of observer midway.
        std::lock_guard<std::mutex> lock(m_core->audioObserverMutex);
        m_core->audioObserver = observer;
        return 0;
    }
    int registerVideoFrameObserver(agora::media::IVideoFrameObserver *observer) override
    {
        int r = 0;
        if (Control::instance().enter(P + "registerVideoFrameObserver", observer ? "observer" : "null", &r))
            return r;
        std::lock_guard<std::mutex> lock(m_core->videoObserverMutex);
        m_core->videoObserver = observer;
        return 0;
    }
    void release() override
    {
        Control::instance().journal(P + "release");
        delete this;
    }

private:
    ~MediaEngine() override = default;
    const std::string P = "IMediaEngine::";
    std::shared_ptr<Core> m_core;
};

} // namespace

// The caller ends the returned object with release(), not delete; until then it keeps the core
// alive.
IRtcEngineParameter *newParameters(std::shared_ptr<Core> core)
{
    return new Parameters(std::move(core));
}

agora::media::IMediaEngine *newMediaEngine(std::shared_ptr<Core> core)
{
    return new MediaEngine(std::move(core));
}

} // namespace rtcsim
