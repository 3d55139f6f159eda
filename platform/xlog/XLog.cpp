/*
 * Turns log calls into finished text lines and passes them to an spdlog asynchronous logger. write
 * and vprintf test the level, then queue builds the header and hands the line to g_logger under a
 * shared lock; the pool's thread feeds the sinks. appenderOpen and appenderClose swap g_logger and
 * g_pool under the exclusive lock, while the level and header choices are atomics that can change
 * with or without an open appender. The console choice has to be made before appenderOpen, which
 * reads it while building the sinks.
 */
#include "XLog.h"

#include <spdlog/async_logger.h>
#include <spdlog/details/thread_pool.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace xlog {
namespace {

// Queue slots of the writer thread. Each slot holds one record; the queue is
// allocated once when the appender opens.
constexpr size_t kQueueSize = 8192;

std::atomic<int> g_level { LevelInfo };
std::atomic<int> g_headerGroups { HeaderAll };
std::atomic<bool> g_console { false };

// The open appender. Writers hold the lock shared while they queue a record,
// so closing (exclusive) never pulls the queue away under a writer.
std::shared_mutex g_appenderLock;
// The logger refers to the pool weakly, so this pointer keeps the queue and the writer thread
// alive. Both pointers are set and cleared together.
std::shared_ptr<spdlog::details::thread_pool> g_pool;
std::shared_ptr<spdlog::async_logger> g_logger;

const char *levelName(int level)
{
    static const char *const names[] = { "VERBOSE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL" };
    return level >= LevelVerbose && level <= LevelFatal ? names[level] : "NONE";
}

spdlog::level::level_enum spdLevel(int level)
{
    switch (level) {
    case LevelVerbose:
        return spdlog::level::trace;
    case LevelDebug:
        return spdlog::level::debug;
    case LevelInfo:
        return spdlog::level::info;
    case LevelWarn:
        return spdlog::level::warn;
    case LevelError:
        return spdlog::level::err;
    default:
        return spdlog::level::critical;
    }
}

void appendFormat(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void appendFormat(std::string &out, const char *format, ...)
{
    char buf[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, sizeof(buf), format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have, which can exceed the buffer; the 511
    // characters that fit are kept.
    if (n > 0)
        out.append(buf, std::min<size_t>(static_cast<size_t>(n), sizeof(buf) - 1));
}

std::string header(const Record &record, int groups)
{
    std::string out;
    out.reserve(160);
    if (groups & HeaderTime) {
        timeval now {};
        gettimeofday(&now, nullptr);
        tm local {};
        localtime_r(&now.tv_sec, &local);
        // tm_gmtoff is in seconds, so 28800 prints as +8.0; 42999 microseconds print as .042.
        appendFormat(out, "[%d-%02d-%02d %+.1f %02d:%02d:%02d.%.3d]", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_gmtoff / 3600.0, local.tm_hour, local.tm_min, local.tm_sec,
                     static_cast<int>(now.tv_usec / 1000));
    }
    if (groups & HeaderLevel)
        appendFormat(out, "[%s]", levelName(record.level));
    if (groups & HeaderThread) {
        const long long pid = getpid();
        const long long tid = gettid();
        appendFormat(out, "[%lld, %lld%s]", pid, tid, tid == pid ? "*" : "");
    }
    if (groups & HeaderSource) {
        out += '[';
        out += record.file ? record.file : "";
        out += ", ";
        out += functionName(record.function);
        appendFormat(out, ", %d]", record.line);
    }
    return out;
}

void queue(const Record &record, const char *text, size_t length)
{
    // The header is built before the lock is taken, which keeps the locked part short.
    std::string line = header(record, g_headerGroups.load(std::memory_order_relaxed));
    line.append(text, length);
    // The formatter adds no line break, so a text without one gets it here; a text that brings its
    // own gets no second one.
    if (line.empty() || line.back() != '\n')
        line += '\n';
    std::shared_lock<std::shared_mutex> lock(g_appenderLock);
    if (g_logger)
        g_logger->log(spdLevel(record.level), spdlog::string_view_t(line.data(), line.size()));
}

// The daily sink reads its pattern as a date format, so a percent sign in the folder or prefix has
// to be doubled: "a%b" becomes "a%%b".
std::string escapePercent(const std::string &text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

// Creates the parents first: "/a/b" makes "/a", then "/a/b". The search starts at 1 to pass over
// the root slash. Results are ignored because mkdir also fails for folders that exist; a real
// failure shows when the sink cannot open its file.
void makePath(const std::string &dir)
{
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        ::mkdir(dir.substr(0, slash).c_str(), 0777);
        if (slash == std::string::npos)
            break;
    }
}

} // namespace

void setConsoleLogOpen(bool open)
{
    g_console = open;
}

void setLevel(int level)
{
    g_level.store(level, std::memory_order_relaxed);
}

int level()
{
    return g_level.load(std::memory_order_relaxed);
}

bool isEnabledFor(int level)
{
    // With the threshold at LevelNone (6) even LevelFatal (5) fails the test, which turns logging
    // off.
    return level >= g_level.load(std::memory_order_relaxed);
}

void setHeaderSelection(int groups)
{
    g_headerGroups.store(groups & HeaderAll, std::memory_order_relaxed);
}

void setCompressAndEncrypt(bool) { }

bool appenderOpen(const std::string &dir, const std::string &prefix, const std::string &)
{
    std::unique_lock<std::shared_mutex> lock(g_appenderLock);
    if (g_logger)
        return false;
    if (dir.empty() || prefix.empty())
        return false;
    try {
        makePath(dir);
        std::string base = dir;
        if (base.back() != '/')
            base += '/';
        const std::string pattern = escapePercent(base + prefix) + "_%Y%m%d.xlog";
        std::vector<spdlog::sink_ptr> sinks;
        // Hour and minute 0 change the file at midnight, and false appends to the day's file
        // instead of emptying it.
        sinks.push_back(std::make_shared<spdlog::sinks::daily_file_format_sink_mt>(pattern, 0, 0, false));
        if (g_console)
            sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
        auto pool = std::make_shared<spdlog::details::thread_pool>(kQueueSize, 1);
        auto logger = std::make_shared<spdlog::async_logger>("xlog", sinks.begin(), sinks.end(), pool,
                                                             spdlog::async_overflow_policy::overrun_oldest);
        // The records carry their own header and line break.
        logger->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%v", spdlog::pattern_time_type::local, std::string()));
        // spdlog's own threshold is info by default and would drop debug records that isEnabledFor
        // has let through.
        logger->set_level(spdlog::level::trace);
        // Each record reaches the file as soon as the writer thread has it, so
        // a crash loses at most what is still queued.
        logger->flush_on(spdlog::level::trace);
        // spdlog reports its errors on stderr by default; the empty handler silences that.
        logger->set_error_handler([](const std::string &) {});
        // The globals are set last, so an exception above leaves the appender closed and a later
        // call can try again.
        g_pool = std::move(pool);
        g_logger = std::move(logger);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void appenderClose()
{
    std::shared_ptr<spdlog::async_logger> logger;
    std::shared_ptr<spdlog::details::thread_pool> pool;
    {
        std::unique_lock<std::shared_mutex> lock(g_appenderLock);
        // The pointers are moved out and the slow part runs without the lock: writers that come
        // meanwhile find no logger and drop their record instead of waiting for the disk. A second
        // call finds both empty and returns.
        logger = std::move(g_logger);
        pool = std::move(g_pool);
    }
    if (!logger)
        return;
    try {
        logger->flush();
    } catch (const std::exception &) {
    }
    // The pool's destructor lets the writer thread finish every queued record
    // and joins it; the file closes with the last reference to the logger.
    pool.reset();
    logger.reset();
}

void appenderFlush()
{
    std::shared_lock<std::shared_mutex> lock(g_appenderLock);
    if (g_logger) {
        try {
            g_logger->flush();
        } catch (const std::exception &) {
        }
    }
}

bool isOpen()
{
    std::shared_lock<std::shared_mutex> lock(g_appenderLock);
    return g_logger != nullptr;
}

void write(const Record &record, const char *text)
{
    if (!isEnabledFor(record.level))
        return;
    const char *t = text ? text : "";
    queue(record, t, std::strlen(t));
}

void vprintf(const Record &record, const char *format, va_list args)
{
    if (!isEnabledFor(record.level) || !format)
        return;
    char small[1024];
    va_list copy;
    // Formatting consumes a va_list, and args is needed again if the text does not fit, so the
    // first try works on a copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (n < 0)
        return;
    // n leaves out the ending zero: 1023 characters fit in small, 1024 need the string of 1025
    // bytes below.
    if (static_cast<size_t>(n) < sizeof(small)) {
        queue(record, small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&big[0], big.size(), format, args);
    queue(record, big.data(), static_cast<size_t>(n));
}

std::string functionName(const char *signature)
{
    if (!signature)
        return std::string();
    std::string s(signature);
    // GCC's template note: "void f(T) [with T = int]".
    const size_t with = s.find(" [with ");
    if (with != std::string::npos)
        s.erase(with);
    const size_t close = s.rfind(')');
    if (close == std::string::npos)
        return s;
    // Back to the parenthesis that opens the parameter list.
    int depth = 0;
    size_t open = std::string::npos;
    // Counting from the last ')' skips pairs inside the parameter list: in "int N::f(void
    // (*)(int)) const" the depth goes 1, 2, 1, 2, 1, 0 and ends at the '(' after f.
    for (size_t i = close + 1; i-- > 0;) {
        if (s[i] == ')')
            ++depth;
        else if (s[i] == '(' && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open == std::string::npos || open == 0)
        return s;
    s.erase(open);
    // The name starts after the last space outside template arguments.
    depth = 0;
    // Spaces inside angle brackets are passed over, so "void A<int, int>::f" gives "A<int,
    // int>::f". '*' and '&' end the search as well, since a pointer or reference return type can
    // touch the name.
    for (size_t i = s.size(); i-- > 0;) {
        const char c = s[i];
        if (c == '>')
            ++depth;
        else if (c == '<')
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth <= 0)
            return s.substr(i + 1);
    }
    return s;
}

} // namespace xlog
