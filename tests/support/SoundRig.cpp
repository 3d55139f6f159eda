/*
 * Runs a private pulseaudio daemon from a script written into a temporary folder, and drives it
 * with the command-line clients paplay, parecord, pacat and pactl. start() lays out folder, script
 * and environment, polls until the server answers, then points this process at it and attaches the
 * keepers. stop() takes these down again, clients before the daemon and the folder last. The
 * socket path ties the parts together: the script, the address given to clients and the readiness
 * check use it. The static sox helpers need no daemon.
 */
#include "SoundRig.h"

#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {
// Slept once both keepers are attached, so that the slow first capture of a null sink is over
// before a test records.
constexpr int WarmUpMs = 2000;
// A unix socket path must fit sun_path (108 bytes).
constexpr int MaxSocketPath = 100;

// Gives standard output on success and standard error otherwise, so the text of a failed run is
// its error message. Starting and finishing have separate limits: with the defaults a call can
// wait 5 s and then 30 s.
QString runTool(const QString &program, const QStringList &arguments, bool *ok,
                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                int timeoutMs = 30000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    const bool done = process.waitForStarted(5000) && process.waitForFinished(timeoutMs);
    if (!done)
        TestEnv::stopProcess(process);
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    const bool success = done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = success;
    return success ? QString::fromLocal8Bit(process.readAllStandardOutput())
                   : QString::fromLocal8Bit(process.readAllStandardError());
}
// Starts a helper of the rig so that it ends with the test process, even
// when that is killed: setpriv sets the parent-death signal, then runs the
// program in its own place (same pid).
void startTied(QProcess &process, const QString &program, const QStringList &arguments)
{
    // The "--" ends setpriv's own options, so that arguments such as "-n" reach the program.
    // waitForStarted() on this process reports on setpriv: a missing program shows up only later,
    // when the server gives no answer. The kernel ties the signal to the thread that forked, so
    // start the rig from a thread that outlives it.
    process.start(
        QStringLiteral("setpriv"),
        QStringList { QStringLiteral("--pdeathsig"), QStringLiteral("TERM"), QStringLiteral("--"), program }
            + arguments);
}
} // namespace

SoundRig::SoundRig() = default;

SoundRig::~SoundRig()
{
    // The keepers and players are plain pointers which stop() deletes.
    stop();
}

bool SoundRig::start()
{
    // A second start() begins from a stopped rig, with PULSE_SERVER put back before it is saved
    // again below.
    stop();
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/soundrig-XXXXXX"));
    // The longest path needed is checked before anything uses it. A temporary path of 80
    // characters gives 80 + 16 + 11 = 107, over the limit, so the folder moves to /tmp, where the
    // socket path has 31.
    if (!m_dir->isValid() || m_dir->filePath(QStringLiteral("run/native")).size() > MaxSocketPath)
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/soundrig-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString runtime = m_dir->filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    // The daemon wants its runtime folder private to the user it runs as.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_socket = runtime + QStringLiteral("/native");

    const QString script = m_dir->filePath(QStringLiteral("rig.pa"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(script);
        return false;
    }
    // The daemon runs these lines in order, so micfeed must exist before the remap source names
    // its monitor, and both defaults come last. The fourth line becomes "source_name=mic
    // master=micfeed.monitor". With auth-anonymous, clients need not present the daemon's cookie.
    file.write(
        QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                       "load-module module-null-sink sink_name=%2\n"
                       "load-module module-null-sink sink_name=%3\n"
                       "load-module module-remap-source source_name=%4 master=%3.monitor\n"
                       "set-default-sink %2\n"
                       "set-default-source %4\n")
            .arg(m_socket, QLatin1String(SpeakerSink), QLatin1String(MicFeedSink), QLatin1String(MicSource))
            .toUtf8());
    // Closing flushes the script to disk before the daemon reads it.
    file.close();

    // Everything of the daemon stays in the folder: no session bus, no X11,
    // no user configuration. Running as root needs no --system: it only
    // warns, as long as the runtime folder is its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "PULSE_SERVER", "PULSE_COOKIE", "PULSE_CLIENTCONFIG" })
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime);
    env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir->filePath(QStringLiteral("state")));
    // Nothing listens at this path. Were the variable only removed, the bus library would look for
    // a session bus by itself.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=%1/no-bus").arg(runtime));
    m_daemon.setProcessEnvironment(env);
    m_daemon.setStandardOutputFile(m_dir->filePath(QStringLiteral("daemon.log")));
    // Both streams share one log; append mode puts error text after what is already there.
    m_daemon.setStandardErrorFile(m_dir->filePath(QStringLiteral("daemon.log")), QIODevice::Append);
    // With -n the default script is skipped and only rig.pa is run. Staying in the foreground
    // keeps the daemon a child that m_daemon can stop, and the idle time of -1 keeps it up while
    // no client is connected.
    startTied(m_daemon, QStringLiteral("pulseaudio"),
              { QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                QStringLiteral("--log-target=stderr"), QStringLiteral("-F"), script });
    if (!m_daemon.waitForStarted(5000) || !waitForServer(10000)) {
        // The log must be read before stop(), which removes the folder holding it.
        QFile log(m_dir->filePath(QStringLiteral("daemon.log")));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("pulseaudio did not come up: %1").arg(QString::fromLocal8Bit(log.readAll()));
        stop();
        return false;
    }

    // The flag is kept beside the value because qgetenv() gives an empty result for an unset
    // variable as well as for an empty one.
    m_hadPreviousServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    m_previousServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", serverAddress().toUtf8());

    m_keepers << startKeeper(QLatin1String(SpeakerSink) + QStringLiteral(".monitor"))
              << startKeeper(QLatin1String(MicFeedSink) + QStringLiteral(".monitor"));
    QThread::msleep(WarmUpMs);
    return true;
}

void SoundRig::stop()
{
    // Clients end first, while their server is still up.
    stopPlayers();
    for (QProcess *keeper : qAsConst(m_keepers)) {
        TestEnv::stopProcess(*keeper);
        delete keeper;
    }
    m_keepers.clear();
    // QProcess ends the daemon by its pid: SIGTERM, then SIGKILL if it lingers.
    TestEnv::stopProcess(m_daemon);
    // An empty path means nothing was set up since the last stop(), so a repeated call leaves the
    // variable alone.
    if (!m_socket.isEmpty()) {
        if (m_hadPreviousServer)
            qputenv("PULSE_SERVER", m_previousServer);
        else
            qunsetenv("PULSE_SERVER");
    }
    m_socket.clear();
    // Last, because the daemon's socket, state and log lie in this folder.
    m_dir.reset();
}

bool SoundRig::isRunning() const
{
    return m_daemon.state() == QProcess::Running && !m_socket.isEmpty();
}

QString SoundRig::serverAddress() const
{
    return QStringLiteral("unix:") + m_socket;
}

// Names the server explicitly, since start() already runs pactl before it has set PULSE_SERVER for
// the process.
QProcessEnvironment SoundRig::clientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), serverAddress());
    return env;
}

// Returns before playing has begun. The caller may wait on the player but must not delete it; the
// pointer is good until stopPlayers() or stop(), which delete finished players too.
QProcess *SoundRig::play(const QString &file, const QString &sink)
{
    auto *player = new QProcess;
    player->setProcessEnvironment(clientEnvironment());
    player->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player->setStandardOutputFile(QProcess::nullDevice());
    player->start(QStringLiteral("paplay"),
                  { QStringLiteral("--device=") + sink, QStringLiteral("--latency-msec=10"), file });
    m_players << player;
    return player;
}

void SoundRig::stopPlayers()
{
    for (QProcess *player : qAsConst(m_players)) {
        TestEnv::stopProcess(*player);
        delete player;
    }
    m_players.clear();
}

// Blocks the calling thread without running its event loop. The time counts from the start of
// parecord, so the file may hold a little less sound than asked for. Success rests on the file
// being there, so pass a name not yet in use.
bool SoundRig::record(const QString &source, int ms, const QString &file, const QStringList &options)
{
    QProcess recorder;
    recorder.setProcessEnvironment(clientEnvironment());
    recorder.start(QStringLiteral("parecord"),
                   QStringList { QStringLiteral("--device=") + source, QStringLiteral("--file-format=wav") }
                       + options + QStringList { file });
    if (!recorder.waitForStarted(5000))
        return false;
    QThread::msleep(ulong(ms));
    // parecord completes its file on SIGINT or SIGTERM alike.
    recorder.terminate();
    if (!recorder.waitForFinished(5000)) {
        recorder.kill();
        recorder.waitForFinished(5000);
        return false;
    }
    return QFile::exists(file);
}

// Drops the error text that runTool() gives on failure, so a caller cannot take it for an answer.
QString SoundRig::pactl(const QStringList &arguments, bool *ok) const
{
    bool success = false;
    const QString out = runTool(QStringLiteral("pactl"), arguments, &success, clientEnvironment());
    if (ok)
        *ok = success;
    return success ? out : QString();
}

// Here -n stands for the input, so the sound comes from the effects alone, which must follow the
// output file. One second of synth at the default rate gives 48000 samples.
bool SoundRig::makeSound(const QString &file, const QStringList &effects, int rate, int channels)
{
    return sox(QStringList { QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate),
                             QStringLiteral("-c"), QString::number(channels), file }
               + effects);
}

// On failure the output receives what sox wrote to standard error.
bool SoundRig::sox(const QStringList &arguments, QString *output)
{
    bool ok = false;
    const QString out = runTool(QStringLiteral("sox"), arguments, &ok);
    if (output)
        *output = out;
    return ok;
}

QString SoundRig::soxi(const QString &file, char option)
{
    bool ok = false;
    const QString out
        = runTool(QStringLiteral("soxi"), { QStringLiteral("-") + QLatin1Char(option), file }, &ok).trimmed();
    return ok ? out : QString();
}

QMap<QString, double> SoundRig::soxStat(const QString &file)
{
    // "sox FILE -n stat" writes its table to standard error.
    QProcess process;
    // Run directly, because runTool() would return standard output for a successful run.
    process.start(QStringLiteral("sox"), { file, QStringLiteral("-n"), QStringLiteral("stat") });
    QMap<QString, double> figures;
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return figures;
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // "Maximum amplitude:     0.500000" gives the name "Maximum amplitude" and the value 0.5.
        // Lines with no colon, or with nothing before it, are passed over, as are those whose
        // remainder is not a number.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        bool ok = false;
        const double value = line.mid(colon + 1).trimmed().toDouble(&ok);
        if (ok)
            figures.insert(line.left(colon).trimmed(), value);
    }
    return figures;
}

// The limit is tested between rounds only, so a slow pactl can overrun it.
bool SoundRig::waitForServer(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (m_daemon.state() != QProcess::Running)
            return false;
        bool ok = false;
        // The socket file alone does not prove that the server answers, so pactl has to complete a
        // request. Checking for the file first spares a process launch every 20 ms.
        if (QFile::exists(m_socket)) {
            pactl({ QStringLiteral("info") }, &ok);
            if (ok)
                return true;
        }
        QThread::msleep(20);
    }
    return false;
}

// Records and throws the sound away. The caller owns the result and must add it to m_keepers, or
// stop() will not end it.
QProcess *SoundRig::startKeeper(const QString &source)
{
    auto *keeper = new QProcess;
    keeper->setProcessEnvironment(clientEnvironment());
    keeper->setStandardOutputFile(QProcess::nullDevice());
    keeper->setStandardErrorFile(QProcess::nullDevice());
    keeper->start(QStringLiteral("pacat"),
                  { QStringLiteral("--record"), QStringLiteral("--latency-msec=10"),
                    QStringLiteral("--device=") + source });
    keeper->waitForStarted(5000);
    return keeper;
}
