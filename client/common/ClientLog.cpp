/*
 * Passes log records to the logging kit, from the LOG macros and from Qt's message system alike.
 * captureQtMessages installs relayQtMessage, which writes each enabled Qt message through
 * ClientLog::write and then sends warnings and worse on to the handler that was installed before.
 * The two steps are independent: a log threshold above warning does not silence the terminal.
 */
#include "common/ClientLog.h"

#include "XLog.h"

#include <QMutex>
#include <QSet>
#include <QtGlobal>

#include <atomic>
#include <cstdarg>

namespace {

// Atomic because Qt may call the relay on any thread while captureQtMessages stores the handler.
std::atomic<QtMessageHandler> g_terminalHandler { nullptr };

// Whether this warning text reaches the terminal: each text once a run (a
// library that repeats itself, such as Qt's sound plugin without a sound
// server, says so once); the log keeps every one.
bool firstTimeSaid(const QString &message)
{
    static QMutex mutex;
    static QSet<QString> said;
    QMutexLocker lock(&mutex);
    if (said.contains(message))
        return false;
    // The cap bounds the memory used. Once 1024 texts are stored, a new one is not remembered and
    // so counts as first each time.
    if (said.size() < 1024)
        said.insert(message);
    return true;
}

// Qt's enum values do not rise with severity (QtInfoMsg is the highest number), so they are mapped
// one by one and not compared.
int levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return ClientLog::Debug;
    case QtInfoMsg:
        return ClientLog::Info;
    case QtWarningMsg:
        return ClientLog::Warning;
    case QtCriticalMsg:
        return ClientLog::Error;
    case QtFatalMsg:
        return ClientLog::Fatal;
    }
    return ClientLog::Warning;
}

// The sound libraries (Qt's sound plugin, GStreamer's PulseAudio sink) each
// say in their own words, without naming the server, that no PulseAudio
// server answers. The terminal gets one line of ours that names it.
bool isSoundServerRefusal(const QString &message)
{
    return message.startsWith(QLatin1String("PulseAudioService: pa_context_connect() failed"))
        || message == QLatin1String("Warning: \"Failed to connect: Connection refused\"");
}

// PULSE_SERVER takes precedence over the per-user socket. With XDG_RUNTIME_DIR=/run/user/1000 the
// result is "unix:/run/user/1000/pulse/native".
QString soundServerAddress()
{
    const QString server = qEnvironmentVariable("PULSE_SERVER");
    if (!server.isEmpty())
        return server;
    return QStringLiteral("unix:%1/pulse/native").arg(qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

void relayQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const int level = levelOf(type);
    if (ClientLog::isEnabled(level)) {
        // Qt's unnamed category is called "default" and is left out; a message of category "qml"
        // starts with "[CLIENT] [qml]".
        const char *category
            = context.category && qstrcmp(context.category, "default") != 0 ? context.category : nullptr;
        const QString text = category
            ? QStringLiteral("[CLIENT] [%1] %2").arg(QLatin1String(category), message)
            : QStringLiteral("[CLIENT] ") + message;
        // Qt leaves file and function null when built without message context, and baseName would
        // dereference the null.
        ClientLog::write(level, context.file ? ClientLog::baseName(context.file) : "Qt",
                         context.function ? context.function : "", context.line, text);
    }
    if (level < ClientLog::Warning)
        return;
    QtMessageHandler terminal = g_terminalHandler.load();
    // Null until captureQtMessages has stored the handler; a message arriving in that gap goes to
    // the log alone.
    if (!terminal)
        return;
    if (isSoundServerRefusal(message)) {
        const QString said
            = QStringLiteral(
                  "No sound server: PulseAudio at %1 refused the connection; no sound is played or "
                  "recorded")
                  .arg(soundServerAddress());
        // The replacement line is the key, not the library's own words, so refusals from both
        // libraries share one terminal line.
        if (firstTimeSaid(said))
            terminal(QtWarningMsg, context, said);
        return;
    }
    // A fatal message skips the repeat test, since the program ends after it.
    if (type == QtFatalMsg || firstTimeSaid(message))
        terminal(type, context, message);
}

xlog::Record record(int level, const char *file, const char *function, int line)
{
    xlog::Record r;
    r.level = level;
    r.file = file;
    r.function = function;
    r.line = line;
    return r;
}

} // namespace

bool ClientLog::isEnabled(int level)
{
    return xlog::isEnabledFor(level);
}

void ClientLog::write(int level, const char *file, const char *function, int line, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    xlog::vprintf(record(level, file, function, line), format, args);
    va_end(args);
}

// A ready text goes to xlog::write and not to vprintf, so percent signs in it stay literal.
void ClientLog::write(int level, const char *file, const char *function, int line, const QString &text)
{
    xlog::write(record(level, file, function, line), text.toUtf8().constData());
}

void ClientLog::write(int level, const char *file, const char *function, int line, const std::string &text)
{
    xlog::write(record(level, file, function, line), text.c_str());
}

void ClientLog::captureQtMessages()
{
    const QtMessageHandler previous = qInstallMessageHandler(relayQtMessage);
    // On a second call the previous handler is the relay itself; storing it would make the relay
    // call itself without end.
    if (previous != relayQtMessage)
        g_terminalHandler = previous;
}
