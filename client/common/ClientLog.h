#pragma once

#include <QString>

#include <string>

// The client's one log facility. Every record carries its level (1 debug,
// 2 info, 3 warning, 4 error, 5 fatal), the source file's base name, the full
// signature of the calling function and the line; its text starts with a
// category tag ("[CLIENT]", "[SNTAPI]", "[REVAPI]", "[RNTAPI]", "[Download]",
// "[AGSDK]", "[REVNT]", "[WEBLOG]").
//
//   LOG_INFO("[CLIENT] start xInfo:%s", id.toUtf8().constData());   // printf-style, UTF-8 arguments
//   LOG_WARN(QStringLiteral("[CLIENT] ") + text);                  // a ready text
//
// The macros test the level first: the arguments are neither evaluated nor
// formatted for a record below the threshold (default 2). Records are handed
// to the logging kit, which writes them from its own thread; before the log
// service opens the kit and after it closes it they are dropped.
// Callable from any thread.
class ClientLog
{
public:
    enum Level { Debug = 1, Info = 2, Warning = 3, Error = 4, Fatal = 5 };

    static bool isEnabled(int level);

    static void write(int level, const char *file, const char *function, int line, const char *format, ...)
        __attribute__((format(printf, 5, 6)));
    static void write(int level, const char *file, const char *function, int line, const QString &text);
    static void write(int level, const char *file, const char *function, int line, const std::string &text);

    // Routes Qt's messages (qDebug to qFatal, the QML engine's and Qt's own)
    // into this facility: debug 1, info 2, warning 3, critical 4, fatal 5.
    // Debug and info messages stay out of the terminal; warnings and worse
    // also go on to the handler that was there before (the terminal), where a
    // fault shows to whoever runs the program, each text once a run. Call
    // before the application object; a second call changes nothing.
    static void captureQtMessages();

    // Base name of a source path, at compile time for __FILE__.
    static constexpr const char *baseName(const char *path)
    {
        const char *name = path;
        for (const char *p = path; *p; ++p) {
            if (*p == '/' || *p == '\\')
                name = p + 1;
        }
        return name;
    }
};

#define TOVREL_LOG(level, ...)                                                                               \
    do {                                                                                                     \
        if (ClientLog::isEnabled(level)) {                                                                   \
            static constexpr const char *tovrelLogFile_ = ClientLog::baseName(__FILE__);                     \
            ClientLog::write(level, tovrelLogFile_, __PRETTY_FUNCTION__, __LINE__, __VA_ARGS__);             \
        }                                                                                                    \
    } while (0)

#define LOG_DEBUG(...) TOVREL_LOG(ClientLog::Debug, __VA_ARGS__)
#define LOG_INFO(...) TOVREL_LOG(ClientLog::Info, __VA_ARGS__)
#define LOG_WARN(...) TOVREL_LOG(ClientLog::Warning, __VA_ARGS__)
#define LOG_ERROR(...) TOVREL_LOG(ClientLog::Error, __VA_ARGS__)
#define LOG_FATAL(...) TOVREL_LOG(ClientLog::Fatal, __VA_ARGS__)
