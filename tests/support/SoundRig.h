#pragma once

#include <QList>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A private PulseAudio daemon for one test executable: start it in
// initTestCase and share it between the test functions. Two null sinks,
// "speaker" (the default output; read its monitor) and "micfeed" (play into
// it), and "mic", a remap source of micfeed's monitor, as the default
// microphone, so nothing the program plays reaches its microphone. A keeper
// record stream on each monitor keeps the sinks from idling (an idle null
// sink delays the next capture by about two seconds). start() sets
// PULSE_SERVER for this process, so call it before any audio use.
class SoundRig
{
public:
    static constexpr const char *SpeakerSink = "speaker";
    static constexpr const char *MicFeedSink = "micfeed";
    static constexpr const char *MicSource = "mic";

    SoundRig();
    ~SoundRig();
    SoundRig(const SoundRig &) = delete;
    SoundRig &operator=(const SoundRig &) = delete;

    // Starts the daemon and waits for it to be warm (about 2 s). False with
    // the reason in errorText() when the daemon does not come up.
    bool start();
    // Stops the players, the keepers and the daemon (by its pid); restores
    // PULSE_SERVER.
    void stop();
    bool isRunning() const;
    QString errorText() const { return m_error; }

    // "unix:<socket>", the value of PULSE_SERVER while the rig runs.
    QString serverAddress() const;
    // The environment of a child process that should use the rig.
    QProcessEnvironment clientEnvironment() const;

    // Plays a sound file into a sink with paplay, without waiting. The rig
    // owns the player; stopPlayers() ends the ones still playing.
    QProcess *play(const QString &file, const QString &sink = QLatin1String(MicFeedSink));
    void stopPlayers();
    // Records a source for the given time into a WAV file with parecord.
    bool record(const QString &source, int ms, const QString &file, const QStringList &options = {});
    // Runs pactl; its standard output, or an empty text with *ok false.
    QString pactl(const QStringList &arguments, bool *ok = nullptr) const;

    // sox tools. makeSound runs "sox -n -r <rate> -c <channels> <file>
    // <effects...>", e.g. effects {"synth", "1", "sine", "440", "vol", "0.5"}.
    static bool makeSound(const QString &file, const QStringList &effects, int rate = 48000,
                          int channels = 1);
    // Plain "sox" with the given arguments.
    static bool sox(const QStringList &arguments, QString *output = nullptr);
    // "soxi -<option> file", trimmed; empty on failure (option: c r b D s).
    static QString soxi(const QString &file, char option);
    // The figures of "sox file -n stat" by name ("Maximum amplitude", "RMS amplitude" ...).
    static QMap<QString, double> soxStat(const QString &file);

private:
    bool waitForServer(int timeoutMs);
    QProcess *startKeeper(const QString &source);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_daemon;
    QList<QProcess *> m_keepers;
    QList<QProcess *> m_players;
    QString m_socket;
    QString m_error;
    QByteArray m_previousServer;
    bool m_hadPreviousServer = false;
};
