#pragma once

#include <cstdarg>
#include <string>

// The logging kit: an asynchronous file appender. Records are formatted on the
// calling thread (header and text) and handed to a bounded queue; one writer
// thread of the appender writes them to the file, so no caller waits for the
// disk. When the queue is full the oldest queued records give way.
//
// Every function may be called from any thread at any time. Records written
// while no appender is open (before appenderOpen, after appenderClose) are
// dropped. The level test reads the threshold without a lock.
namespace xlog {

enum Level {
    LevelVerbose = 0,
    LevelDebug = 1,
    LevelInfo = 2,
    LevelWarn = 3,
    LevelError = 4,
    LevelFatal = 5,
    LevelNone = 6,
};

// Header groups written before each text; the client selects all four (15).
enum HeaderGroup {
    HeaderTime = 1, // [2021-05-03 +8.0 09:05:07.042]
    HeaderLevel = 2, // [INFO]
    HeaderThread = 4, // [pid, tid*]  ("*" on the main thread)
    HeaderSource = 8, // [file, function, line]
    HeaderAll = 15,
};

struct Record
{
    int level = LevelInfo;
    const char *tag = ""; // not written
    const char *file = ""; // base name of the source file
    const char *function = ""; // full signature; the header shows its name
    int line = 0;
};

void setConsoleLogOpen(bool open);
// Records whose level is at or above the threshold are written.
void setLevel(int level);
int level();
bool isEnabledFor(int level);
void setHeaderSelection(int groups);
// Accepted for the callers' sake; this kit writes plain text records only.
void setCompressAndEncrypt(bool on);

// Opens the appender: one file per day and prefix in `dir`, named
// "<prefix>_<yyyyMMdd>.xlog" and appended to. `dir` (UTF-8) is created when
// missing. An appender that is open already is kept and the call returns
// false, as does a failure to open the file. `publicKey` is only taken.
bool appenderOpen(const std::string &dir, const std::string &prefix, const std::string &publicKey);
// Writes out everything queued, closes the file and ends the writer thread.
void appenderClose();
// Asks the writer thread to flush; returns at once.
void appenderFlush();
bool isOpen();

// Hands over one record with a ready text.
void write(const Record &record, const char *text);
// Hands over one record with a printf-style text.
void vprintf(const Record &record, const char *format, va_list args);

// The name that the header shows for a function signature: return type,
// calling convention, parameter list and qualifiers dropped
// ("void __thiscall CLogWarpper::startLog(void)" gives "CLogWarpper::startLog").
std::string functionName(const char *signature);

} // namespace xlog
