/*
 * Builds one log line at a time in a single shared record and writes it to standard output, a file
 * or both, as the flag bits say. log_begin returns with the lock held, the stream operators and
 * appendf add text, and log_commit writes the line and releases the lock. Between those two calls
 * the same thread must not call log_enabled, ulog or the setters, since the mutex is not
 * recursive. startLog chooses the file and the threshold; ulog then covers the usual one-line
 * case.
 */
#include "UpdaterLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/time.h>
#include <time.h>

namespace {
LogContext g_context;
std::mutex g_lock;

// Copies bytes without treating them as a format, so a percent sign in the text stays as it is.
// One byte is kept for the terminator: at length 40950 the room is 9, so a 20-byte text adds 9
// bytes and length stops at 40959, the buffer's last index.
void appendRaw(LogContext &c, const char *text, size_t size)
{
    const size_t room = size_t(LogContext::kLineSize - 1 - c.length);
    const size_t n = size < room ? size : room;
    std::memcpy(c.line + c.length, text, n);
    c.length += int(n);
    c.line[c.length] = '\0';
}
} // namespace

void LogContext::appendf(const char *format, ...)
{
    const int room = kLineSize - length;
    if (room <= 1)
        return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line + length, size_t(room), format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would have had. Here room includes the
    // terminator, so with room 10 and a result of 20 only 9 characters were stored and length
    // grows by 9.
    if (n > 0)
        length += n < room ? n : room - 1;
}

LogContext &LogContext::operator<<(char v)
{
    appendf("%c", v);
    return *this;
}
LogContext &LogContext::operator<<(bool v)
{
    appendf("%s", v ? "true" : "false");
    return *this;
}
LogContext &LogContext::operator<<(short v)
{
    appendf("%d", v);
    return *this;
}
LogContext &LogContext::operator<<(unsigned short v)
{
    appendf("%u", v);
    return *this;
}
LogContext &LogContext::operator<<(int v)
{
    appendf("%d", v);
    return *this;
}
LogContext &LogContext::operator<<(unsigned int v)
{
    appendf("%u", v);
    return *this;
}
LogContext &LogContext::operator<<(long v)
{
    appendf("%ld", v);
    return *this;
}
LogContext &LogContext::operator<<(unsigned long v)
{
    appendf("%lu", v);
    return *this;
}
LogContext &LogContext::operator<<(long long v)
{
    appendf("%lld", v);
    return *this;
}
LogContext &LogContext::operator<<(unsigned long long v)
{
    appendf("%llu", v);
    return *this;
}
LogContext &LogContext::operator<<(float v)
{
    appendf("%f", double(v));
    return *this;
}
LogContext &LogContext::operator<<(double v)
{
    appendf("%f", v);
    return *this;
}
LogContext &LogContext::operator<<(const char *v)
{
    const char *text = v ? v : "NULL";
    appendRaw(*this, text, std::strlen(text));
    return *this;
}

LogContext &operator<<(LogContext &context, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    appendRaw(context, bytes.constData(), size_t(bytes.size()));
    return context;
}

bool log_enabled(int level)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Lower numbers pass more easily: with threshold 4, level 4 is logged and level 5 is dropped.
    return level <= g_context.level;
}

LogContext &log_begin(int level, const char *sourceFile, int lineNumber)
{
    g_lock.lock();
    LogContext &c = g_context;
    c.length = 0;
    c.line[0] = '\0';
    if (c.flags & LogTime) {
        struct timeval tv;
        gettimeofday(&tv, nullptr);
        struct tm tmv;
        localtime_r(&tv.tv_sec, &tmv);
        // tm_year counts from 1900 and tm_mon from 0, hence the additions; 123456 microseconds
        // print as 123.
        c.appendf("%04d-%02d-%02d %02d:%02d:%02d:%03d ", tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday,
                  tmv.tm_hour, tmv.tm_min, tmv.tm_sec, int(tv.tv_usec / 1000));
    }
    if (c.flags & LogLevel)
        c.appendf("%d ", level);
    if (c.flags & LogSource)
        c.appendf("%s(%d) ", sourceFile ? sourceFile : "NULL", lineNumber);
    return c;
}

void log_commit(LogContext &c)
{
    if (c.flags & LogConsole) {
        std::fwrite(c.line, 1, size_t(c.length), stdout);
        std::fflush(stdout);
    }
    // A path shorter than two characters counts as no file. If the open fails, the file misses
    // this line, but the lock is still released below.
    if ((c.flags & LogFile) && std::strlen(c.filePath) > 1) {
        // Opened per line, so that nothing stays buffered when the process
        // ends abruptly. Lines end with LF as on every Linux text file.
        if (FILE *f = std::fopen(c.filePath, "a")) {
            std::fwrite(c.line, 1, size_t(c.length), f);
            std::fclose(f);
        }
    }
    g_lock.unlock();
}

void log_printf(LogContext &c, const char *format, ...)
{
    char text[LogContext::kPrintfSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The length comes from strlen because n can exceed the 511 bytes stored. A formatting error
    // adds no text, yet the line feed and the commit still follow.
    if (n > 0)
        appendRaw(c, text, std::strlen(text));
    appendRaw(c, "\n", 1);
    log_commit(c);
}

void log_set_level(int level)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_context.level = level;
}

void log_set_flags(int flags)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_context.flags = flags;
}

int log_get_flags()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_context.flags;
}

void log_set_file(const char *path)
{
    if (!path)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    std::strncpy(g_context.filePath, path, LogContext::kPathSize - 1);
    g_context.filePath[LogContext::kPathSize - 1] = '\0';
}

// Takes no lock, so it can be called between log_begin and log_commit. With NDEBUG defined it
// returns to the caller.
void log_assert_failed(const char *sourceFile, const char *condition, int lineNumber)
{
    // No message box: the updater may run without anyone to answer it.
    const QByteArray program = QCoreApplication::applicationFilePath().toUtf8();
    std::fprintf(
        stderr,
        " Debug Assertion Failed!\n\n Program:    %s     \n Condition:  ASSERT(%s);       \n SourceFile: %s "
        "      \n LineNum:    %d \n",
        program.constData(), condition ? condition : "NULL", sourceFile ? sourceFile : "NULL", lineNumber);
    std::fflush(stderr);
#ifndef NDEBUG
    std::abort();
#endif
}

void ulog(const QString &text, int level)
{
    if (!log_enabled(level))
        return;
    LogContext &c = log_begin(level, nullptr, 0);
    c << text << "\n";
    log_commit(c);
}

void startLog()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/logs");
    QDir().mkpath(dir);
    const QByteArray path = QFile::encodeName(dir + QStringLiteral("/%1_Updater.txt").arg(stamp));
    log_set_level(5);
    log_set_file(path.constData());
    // The default flags are 9, LogTime plus LogFile; adding 1, 2 and 16 gives 27, so file output
    // stays on.
    log_set_flags(log_get_flags() | LogTime | LogLevel | LogConsole);
    ulog(QStringLiteral("CCorvaleApp::startLog start") + QString::fromUtf8(path));
}
