#pragma once

#include "Agora/AgoraProcessors.h"

#include <rtc/RtcEngine.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStringList>

#include <atomic>

// The RTC layer's test controls and call journal, reached through an engine
// of the suite's own that is never initialised (the controls are
// process-wide). Both are released when the suite exits.
namespace SimJournal {

struct ControlHolder
{
    // Initialised before the constructor body runs, which needs the engine for its query.
    agora::rtc::IRtcEngine *engine = createAgoraRtcEngine();
    agora::rtc::ISimControl *control = nullptr;

    ControlHolder()
    {
        void *p = nullptr;
        engine->queryInterface(agora::rtc::AGORA_IID_SIM_CONTROL, &p);
        control = static_cast<agora::rtc::ISimControl *>(p);
    }
    // The control was obtained from the engine, so it is released first, while the engine still
    // exists.
    ~ControlHolder()
    {
        if (control)
            control->release();
        engine->release(true);
    }
    // A copy would release the same control and engine a second time.
    ControlHolder(const ControlHolder &) = delete;
    ControlHolder &operator=(const ControlHolder &) = delete;
};

inline agora::rtc::ISimControl *control()
{
    // Built on the first call and destroyed at process exit; as the function is inline, all source
    // files of a program share this one holder.
    static ControlHolder holder;
    return holder.control;
}

inline QStringList entries()
{
    QStringList list;
    const int n = control()->journalCount();
    for (int i = 0; i < n; ++i) {
        // Zero-filled, because the text is read back as a C string up to its first zero byte.
        QByteArray buffer(4096, 0);
        control()->journalEntry(i, buffer.data(), buffer.size());
        list << QString::fromUtf8(buffer.constData());
    }
    return list;
}

// Without the fetches and releases of sub-interfaces.
inline QStringList calls()
{
    QStringList list;
    for (const QString &e : entries())
        if (!e.startsWith("queryInterface ") && !e.endsWith("::release"))
            list << e;
    return list;
}

// Clears the set results as well as the journal, since both are process-wide and would carry over
// into the next test.
inline void reset()
{
    control()->clearResults();
    control()->clearJournal();
}

// A JSON text in an entry, parsed, so that entries compare by content.
inline QString normalised(const QString &entry)
{
    const int brace = entry.indexOf('{');
    if (brace < 0)
        return entry;
    // Everything from the first brace to the end must parse as one JSON text; otherwise the entry
    // comes back unchanged. Qt writes object keys sorted, so 'f {"b": 1, "a": 2}' becomes 'f
    // {"a":2,"b":1}'.
    const QJsonDocument doc = QJsonDocument::fromJson(entry.mid(brace).toUtf8());
    return doc.isNull() ? entry : entry.left(brace) + QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

inline QStringList normalised(const QStringList &entries)
{
    QStringList list;
    for (const QString &e : entries)
        list << normalised(e);
    return list;
}

} // namespace SimJournal

// A noise processor that counts what the engine does with it.
struct CountingAudio : agora::media::IAudioFrameObserver, AudioFrameObserverHandler
{
    // Atomic, so that callbacks on another thread can count while the test reads.
    static std::atomic<int> starts, stops, destroyed, recorded;
    bool enabled = false;
    bool onRecordAudioFrame(AudioFrame &) override
    {
        ++recorded;
        return true;
    }
    bool onPlaybackAudioFrame(AudioFrame &) override { return true; }
    bool onMixedAudioFrame(AudioFrame &) override { return true; }
    bool onPlaybackAudioFrameBeforeMixing(unsigned int, AudioFrame &) override { return true; }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    bool isEnabled() override { return enabled; }
    // Returns the new state, not a success flag: switching off yields false.
    bool setEnabled(bool e) override { return enabled = e; }
    bool setLevel(float) override { return true; }
    ~CountingAudio() override
    {
        // Destroyed only once the engine no longer calls it.
        unregisteredFirst = SimJournal::entries().contains("IMediaEngine::registerAudioFrameObserver null")
            || SimJournal::entries().contains("IMediaEngine::registerAudioFrameObserver observer");
        ++destroyed;
    }
    // Leaves unregisteredFirst alone; that flag is rewritten whenever an instance is destroyed.
    static void reset() { starts = stops = destroyed = recorded = 0; }
    static std::atomic<bool> unregisteredFirst;

    static void install()
    {
        // Replaces the process-wide factory, so processors made from then on are of this type. The
        // single object fills both roles of the pair, observer and handler.
        AgoraProcessors::audioFactory() = [](int) {
            auto *p = new CountingAudio;
            return AgoraProcessors::AudioProcessor { p, p };
        };
    }
};

// Defines the static members declared above; use it in exactly one source file of a program, or
// linking fails.
#define COUNTING_AUDIO_STATICS                                                                               \
    std::atomic<int> CountingAudio::starts { 0 }, CountingAudio::stops { 0 },                                \
        CountingAudio::destroyed { 0 }, CountingAudio::recorded { 0 };                                       \
    std::atomic<bool> CountingAudio::unregisteredFirst { false };
