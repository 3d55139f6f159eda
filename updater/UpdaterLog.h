#pragma once

// The updater's own plain-text log: one process-wide record builds one line
// at a time in a fixed buffer under a lock; the finished line goes to standard
// output and to a log file that is opened, appended to and closed per line.
//
//   if (log_enabled(2)) {
//       LogContext &c = log_begin(2, __FILE__, __LINE__);
//       c << "text " << 42 << "\n";
//       log_commit(c);
//   }
//
// Every log_begin is followed by exactly one log_commit on the same thread.
// Values that do not fit the line are cut at the buffer's end.

#include <cstdint>

class LogContext
{
public:
    LogContext &operator<<(char v);
    LogContext &operator<<(bool v);
    LogContext &operator<<(short v);
    LogContext &operator<<(unsigned short v);
    LogContext &operator<<(int v);
    LogContext &operator<<(unsigned int v);
    LogContext &operator<<(long v);
    LogContext &operator<<(unsigned long v);
    LogContext &operator<<(long long v);
    LogContext &operator<<(unsigned long long v);
    LogContext &operator<<(float v);
    LogContext &operator<<(double v);
    LogContext &operator<<(const char *v);

    void appendf(const char *format, ...) __attribute__((format(printf, 2, 3)));

    enum { kLineSize = 40960, kPathSize = 512, kPrintfSize = 512 };
    char line[kLineSize];
    int length = 0;
    int level = 4;
    char filePath[kPathSize] = { 0 };
    int flags = 9;
};

enum LogFlag { LogTime = 1, LogLevel = 2, LogSource = 4, LogFile = 8, LogConsole = 16 };

bool log_enabled(int level);
LogContext &log_begin(int level, const char *sourceFile, int lineNumber);
void log_commit(LogContext &context);
// Formats printf-style (cut at 511 bytes), appends "\n" and commits.
void log_printf(LogContext &context, const char *format, ...) __attribute__((format(printf, 2, 3)));
void log_set_level(int level);
void log_set_flags(int flags);
int log_get_flags();
// Copies at most 511 bytes; null leaves the path unchanged.
void log_set_file(const char *path);
// Writes the failed condition to standard error; a debug build then aborts.
void log_assert_failed(const char *sourceFile, const char *condition, int lineNumber);
// Opens this run's log: logs/<yyyy_MM_dd_hh_mm_ss>_Updater.txt beside the
// program, threshold 5, time, level and console output added.
void startLog();

#include <QString>

LogContext &operator<<(LogContext &context, const QString &text);

// The usual form: one level-2 line of text, a line feed added.
void ulog(const QString &text, int level = 2);
