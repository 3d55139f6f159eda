// The test control interface: answers, null parts, failing devices, raised
// callbacks and the journal.

#include "Core.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

using namespace agora::rtc;

namespace rtcsim {
namespace {

using Args = QJsonArray;
using Raiser = std::function<void(IRtcEngineEventHandler *, const Args &)>;

// Reads argument n as an int. An index past the end or a value that isn't a whole number in int
// range gives 0, so callers may leave out trailing arguments: with [5], i(a, 1) is 0.
int i(const Args &a, int n)
{
    return a.at(n).toInt();
}
// Goes through double because toInt() yields 0 for a number above 2147483647, while a double holds
// every 32-bit value exactly: 4000000000 arrives unchanged. The argument must lie between 0 and
// 4294967295, the range in which the cast is defined.
unsigned u(const Args &a, int n)
{
    return static_cast<unsigned>(a.at(n).toDouble());
}
// The cast keeps the low 16 bits, so 65535 passes unchanged and 65537 arrives as 1.
unsigned short us(const Args &a, int n)
{
    return static_cast<unsigned short>(a.at(n).toInt());
}

// Fills the statistics field by field from keys of the same names. A missing key counts as 0, and
// since toObject() turns a non-object argument into an empty object, raising the callback without
// arguments delivers zeros in these fields.
RtcStats rtcStats(const QJsonObject &o)
{
    RtcStats s;
    // The unsigned fields are read as doubles for the same reason as in u(): an rxBytes of
    // 3000000000 would become 0 through toInt().
    s.duration = static_cast<unsigned>(o.value("duration").toDouble());
    s.txBytes = static_cast<unsigned>(o.value("txBytes").toDouble());
    s.rxBytes = static_cast<unsigned>(o.value("rxBytes").toDouble());
    s.txKBitRate = static_cast<unsigned short>(o.value("txKBitRate").toInt());
    s.rxKBitRate = static_cast<unsigned short>(o.value("rxKBitRate").toInt());
    s.rxAudioKBitRate = static_cast<unsigned short>(o.value("rxAudioKBitRate").toInt());
    s.txAudioKBitRate = static_cast<unsigned short>(o.value("txAudioKBitRate").toInt());
    s.rxVideoKBitRate = static_cast<unsigned short>(o.value("rxVideoKBitRate").toInt());
    s.txVideoKBitRate = static_cast<unsigned short>(o.value("txVideoKBitRate").toInt());
    s.lastmileDelay = static_cast<unsigned short>(o.value("lastmileDelay").toInt());
    s.txPacketLossRate = static_cast<unsigned short>(o.value("txPacketLossRate").toInt());
    s.rxPacketLossRate = static_cast<unsigned short>(o.value("rxPacketLossRate").toInt());
    s.userCount = static_cast<unsigned>(o.value("userCount").toDouble());
    s.cpuAppUsage = o.value("cpuAppUsage").toDouble();
    s.cpuTotalUsage = o.value("cpuTotalUsage").toDouble();
    s.gatewayRtt = o.value("gatewayRtt").toInt();
    s.memoryAppUsageRatio = o.value("memoryAppUsageRatio").toDouble();
    s.memoryTotalUsageRatio = o.value("memoryTotalUsageRatio").toDouble();
    s.memoryAppUsageInKbytes = o.value("memoryAppUsageInKbytes").toInt();
    return s;
}

// Maps a callback's name to a function that unpacks the JSON array by position and calls the
// handler. The table is built on the first call and is only read afterwards, so raise() can look
// names up without a lock. A new callback needs an entry here, or raise() refuses its name.
const std::map<std::string, Raiser> &raisers()
{
    // Being static, the buffer starts zeroed, and both the copy and the overwriting below stop at
    // byte 511. The last byte therefore stays 0 and the text is terminated even when it was cut.
    static char message[512];
    // The message lives in a buffer the layer overwrites once the callback
    // returns, as the SDK's does.
    auto withMessage = [](const Args &a, int n, const std::function<void(const char *)> &fn) {
        // An argument that is missing or not a string becomes an empty message, not a null
        // pointer.
        const std::string text = a.at(n).toString().toStdString();
        // strncpy pads the rest with zeros, which also clears the x's of the previous message:
        // "abc" writes three characters and 508 zeros. Longer text is cut to 511 bytes, possibly
        // inside a UTF-8 sequence.
        std::strncpy(message, text.c_str(), sizeof(message) - 1);
        fn(message);
        // A handler that kept the pointer instead of copying the text now reads 511 x's, which
        // makes the mistake show up in a test.
        std::memset(message, 'x', sizeof(message) - 1);
    };
    // The entries take withMessage by value since they outlive this call. It captures nothing
    // itself, because the static buffer needs no capture.
    static const std::map<std::string, Raiser> table = {
        { "onWarning",
          [withMessage](IRtcEngineEventHandler *h, const Args &a) {
              withMessage(a, 1, [&](const char *m) { h->onWarning(i(a, 0), m); });
          } },
        { "onError",
          [withMessage](IRtcEngineEventHandler *h, const Args &a) {
              withMessage(a, 1, [&](const char *m) { h->onError(i(a, 0), m); });
          } },
        { "onJoinChannelSuccess",
          [withMessage](IRtcEngineEventHandler *h, const Args &a) {
              // The text comes first here, unlike in onWarning and onError, where the code does:
              // ["room", 42, 120] gives channel "room", uid 42 and elapsed 120.
              withMessage(a, 0, [&](const char *m) { h->onJoinChannelSuccess(m, u(a, 1), i(a, 2)); });
          } },
        { "onLeaveChannel",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onLeaveChannel(rtcStats(a.at(0).toObject())); } },
        { "onUserJoined",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onUserJoined(u(a, 0), i(a, 1)); } },
        { "onUserOffline",
          [](IRtcEngineEventHandler *h, const Args &a) {
              // Enumerators are given by number and cast without a range check, here and in the
              // state callbacks below, so the test must pass a number that the enumeration has.
              h->onUserOffline(u(a, 0), static_cast<USER_OFFLINE_REASON_TYPE>(i(a, 1)));
          } },
        { "onLastmileQuality",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onLastmileQuality(i(a, 0)); } },
        { "onRtcStats",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onRtcStats(rtcStats(a.at(0).toObject())); } },
        { "onNetworkQuality",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onNetworkQuality(u(a, 0), i(a, 1), i(a, 2)); } },
        { "onLocalVideoStats",
          [](IRtcEngineEventHandler *h, const Args &a) {
              // Statistics callbacks take one object as their first argument, not a list of
              // positions. Keys that are left out set their field to 0.
              const QJsonObject o = a.at(0).toObject();
              LocalVideoStats s;
              s.sentBitrate = o.value("sentBitrate").toInt();
              s.sentFrameRate = o.value("sentFrameRate").toInt();
              s.encoderOutputFrameRate = o.value("encoderOutputFrameRate").toInt();
              s.rendererOutputFrameRate = o.value("rendererOutputFrameRate").toInt();
              s.targetBitrate = o.value("targetBitrate").toInt();
              s.targetFrameRate = o.value("targetFrameRate").toInt();
              s.encodedFrameWidth = o.value("encodedFrameWidth").toInt();
              s.encodedFrameHeight = o.value("encodedFrameHeight").toInt();
              s.encodedFrameCount = o.value("encodedFrameCount").toInt();
              h->onLocalVideoStats(s);
          } },
        { "onRemoteVideoStats",
          [](IRtcEngineEventHandler *h, const Args &a) {
              const QJsonObject o = a.at(0).toObject();
              RemoteVideoStats s;
              // The uid is unsigned and so is read as a double, which keeps ids above 2147483647
              // intact.
              s.uid = static_cast<uid_t>(o.value("uid").toDouble());
              s.delay = o.value("delay").toInt();
              s.width = o.value("width").toInt();
              s.height = o.value("height").toInt();
              s.receivedBitrate = o.value("receivedBitrate").toInt();
              s.decoderOutputFrameRate = o.value("decoderOutputFrameRate").toInt();
              s.rendererOutputFrameRate = o.value("rendererOutputFrameRate").toInt();
              s.packetLossRate = o.value("packetLossRate").toInt();
              s.rxStreamType = o.value("rxStreamType").toInt();
              h->onRemoteVideoStats(s);
          } },
        { "onRemoteAudioStats",
          [](IRtcEngineEventHandler *h, const Args &a) {
              const QJsonObject o = a.at(0).toObject();
              RemoteAudioStats s;
              s.uid = static_cast<uid_t>(o.value("uid").toDouble());
              s.quality = o.value("quality").toInt();
              s.networkTransportDelay = o.value("networkTransportDelay").toInt();
              s.jitterBufferDelay = o.value("jitterBufferDelay").toInt();
              s.audioLossRate = o.value("audioLossRate").toInt();
              s.numChannels = o.value("numChannels").toInt();
              s.receivedSampleRate = o.value("receivedSampleRate").toInt();
              s.receivedBitrate = o.value("receivedBitrate").toInt();
              h->onRemoteAudioStats(s);
          } },
        { "onLocalAudioStateChanged",
          [](IRtcEngineEventHandler *h, const Args &a) {
              h->onLocalAudioStateChanged(static_cast<LOCAL_AUDIO_STREAM_STATE>(i(a, 0)),
                                          static_cast<LOCAL_AUDIO_STREAM_ERROR>(i(a, 1)));
          } },
        { "onRemoteAudioStateChanged",
          [](IRtcEngineEventHandler *h, const Args &a) {
              h->onRemoteAudioStateChanged(u(a, 0), static_cast<REMOTE_AUDIO_STATE>(i(a, 1)),
                                           static_cast<REMOTE_AUDIO_STATE_REASON>(i(a, 2)), i(a, 3));
          } },
        { "onAudioVolumeIndication",
          [](IRtcEngineEventHandler *h, const Args &a) {
              // The first argument is a list of [uid, volume] pairs and the second a plain number:
              // [[[7, 120], [9, 30]], 150] gives two speakers and 150.
              std::vector<AudioVolumeInfo> speakers;
              for (const QJsonValue &v : a.at(0).toArray())
                  speakers.push_back({ static_cast<uid_t>(v.toArray().at(0).toDouble()),
                                       static_cast<unsigned>(v.toArray().at(1).toInt()) });
              // The handler gets a pointer into the local vector, valid until it returns. An empty
              // list passes a count of 0, and the pointer must then not be read.
              h->onAudioVolumeIndication(speakers.data(), static_cast<unsigned>(speakers.size()), i(a, 1));
          } },
        { "onVideoStopped", [](IRtcEngineEventHandler *h, const Args &) { h->onVideoStopped(); } },
        { "onFirstLocalVideoFrame",
          [](IRtcEngineEventHandler *h, const Args &a) {
              h->onFirstLocalVideoFrame(i(a, 0), i(a, 1), i(a, 2));
          } },
        { "onFirstRemoteVideoDecoded",
          [](IRtcEngineEventHandler *h, const Args &a) {
              h->onFirstRemoteVideoDecoded(u(a, 0), i(a, 1), i(a, 2), i(a, 3));
          } },
        { "onFirstRemoteVideoFrame",
          [](IRtcEngineEventHandler *h, const Args &a) {
              h->onFirstRemoteVideoFrame(u(a, 0), i(a, 1), i(a, 2), i(a, 3));
          } },
        { "onUserMuteAudio",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onUserMuteAudio(u(a, 0), a.at(1).toBool()); } },
        { "onUserMuteVideo",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onUserMuteVideo(u(a, 0), a.at(1).toBool()); } },
        { "onUserEnableVideo",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onUserEnableVideo(u(a, 0), a.at(1).toBool()); } },
        { "onLocalVideoStateChanged",
          [](IRtcEngineEventHandler *h, const Args &a) {
              h->onLocalVideoStateChanged(static_cast<LOCAL_VIDEO_STREAM_STATE>(i(a, 0)),
                                          static_cast<LOCAL_VIDEO_STREAM_ERROR>(i(a, 1)));
          } },
        { "onRemoteVideoStateChanged",
          [](IRtcEngineEventHandler *h, const Args &a) {
              h->onRemoteVideoStateChanged(u(a, 0), static_cast<REMOTE_VIDEO_STATE>(i(a, 1)),
                                           static_cast<REMOTE_VIDEO_STATE_REASON>(i(a, 2)), i(a, 3));
          } },
        { "onFirstLocalAudioFrame",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onFirstLocalAudioFrame(i(a, 0)); } },
        { "onFirstRemoteAudioFrame",
          [](IRtcEngineEventHandler *h, const Args &a) { h->onFirstRemoteAudioFrame(u(a, 0), i(a, 1)); } },
        { "onRemoteAudioTransportStats",
          [](IRtcEngineEventHandler *h, const Args &a) {
              // The three values after the uid are 16-bit in the callback, hence us() and its wrap
              // above 65535.
              h->onRemoteAudioTransportStats(u(a, 0), us(a, 1), us(a, 2), us(a, 3));
          } },
        { "onRemoteVideoTransportStats",
          [](IRtcEngineEventHandler *h, const Args &a) {
              h->onRemoteVideoTransportStats(u(a, 0), us(a, 1), us(a, 2), us(a, 3));
          } },
        { "onConnectionStateChanged",
          [](IRtcEngineEventHandler *h, const Args &a) {
              h->onConnectionStateChanged(static_cast<CONNECTION_STATE_TYPE>(i(a, 0)),
                                          static_cast<CONNECTION_CHANGED_REASON_TYPE>(i(a, 1)));
          } },
    };
    return table;
}

// Settings and journal calls go to the process-wide Control instance, so they are shared by all
// SimControl objects. Only raise() uses the core that this object was made for.
class SimControl : public ISimControl
{
public:
    // The core must not be null, since raise() locks its mutex without a check. The shared pointer
    // keeps it alive as long as this control exists.
    explicit SimControl(std::shared_ptr<Core> core)
        : m_core(std::move(core))
    {
    }
    void setResult(const char *method, int result) override
    {
        Control::instance().setResult(quoted(method), result);
    }
    void clearResults() override { Control::instance().clearResults(); }
    void setNullFactory(bool null) override { Control::instance().setNullFactory(null); }
    void setNullInterface(INTERFACE_ID_TYPE iid, bool null) override
    {
        Control::instance().setNullInterface(iid, null);
    }
    void setFailingDevice(int kind, int index) override { Control::instance().setFailingDevice(kind, index); }
    // Checks the name and the arguments first, then picks the core to raise on. An unknown name,
    // malformed JSON or JSON that isn't an array gives -ERR_INVALID_ARGUMENT, and having no core
    // gives -ERR_NOT_READY. A 0 means the call was handed to raiseNow.
    int raise(const char *callback, const char *jsonArguments) override
    {
        auto it = raisers().find(quoted(callback));
        QJsonParseError error;
        // Null arguments count as an empty list, so raise("onUserJoined", nullptr) calls the
        // handler with uid 0 and elapsed 0.
        const QJsonDocument doc = QJsonDocument::fromJson(jsonArguments ? jsonArguments : "[]", &error);
        // This must come before the iterator is dereferenced. The isArray() test catches input
        // such as {}, which parses without an error.
        if (it == raisers().end() || error.error != QJsonParseError::NoError || !doc.isArray())
            return -ERR_INVALID_ARGUMENT;
        const Raiser fn = it->second;
        const Args a = doc.array();
        std::shared_ptr<Core> target = m_core;
        {
            // The lock covers just the look at the handler and is released before raiseNow. A
            // std::mutex is not recursive, so holding it during the callback would deadlock as
            // soon as the same thread locked this core again.
            std::lock_guard<std::mutex> lock(m_core->mutex);
            if (!m_core->handler)
                target = nullptr;
        }
        // When this control's own core has no handler, the callback goes to the core that Control
        // names as the latest, if there is one.
        if (!target)
            target = Control::instance().latest();
        if (!target)
            return -ERR_NOT_READY;
        // The function and the arguments are captured by value, so the lambda depends on no local
        // of raise(). The target pointer holds the core for the length of the call.
        target->raiseNow([fn, a](IRtcEngineEventHandler *h) { fn(h, a); });
        return 0;
    }
    int journalCount() override { return Control::instance().journalCount(); }
    // Copies one entry into the caller's buffer and returns the entry's full length in bytes, not
    // the number copied. With the entry "hello" and length 4, out becomes "hel" and the result is
    // 5, so a result of length or more means the text was cut.
    int journalEntry(int index, char *out, int length) override
    {
        const std::string e = Control::instance().journalEntry(index);
        if (!out || length <= 0 || index < 0 || index >= journalCount())
            return -ERR_INVALID_ARGUMENT;
        std::strncpy(out, e.c_str(), static_cast<size_t>(length - 1));
        // strncpy writes no terminator when the entry fills the space, so it is set here. With
        // length 1 nothing is copied and out is an empty string.
        out[length - 1] = 0;
        return static_cast<int>(e.size());
    }
    void clearJournal() override { Control::instance().clearJournal(); }
    // The object ends here and its pointer must not be used again. Its hold on the core goes with
    // it.
    void release() override { delete this; }

private:
    // The private destructor keeps instances off the stack and stops outside code from deleting a
    // SimControl directly, which leaves release().
    ~SimControl() override = default;
    std::shared_ptr<Core> m_core;
};

} // namespace

// The caller owns the returned object and gives it up with release().
ISimControl *newControl(std::shared_ptr<Core> core)
{
    return new SimControl(std::move(core));
}

} // namespace rtcsim
