#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Crash capture for the programs: handlers for the fatal signals on an
// alternate stack, a terminate and a failed-allocation handler, and a report
// written in the handler with system calls only:
//   <report folder>/<id>.crash/report.txt
// The report holds the signal, the crashing thread's frames (glibc's
// backtrace), a copy of /proc/self/maps, and then every thread with
// demangled names, files and lines, which the helper program eu-stack
// (elfutils) appends from outside the process.
//
// A stage callback is told when the report is begun (StageBegun) and when it
// is complete (StageFinish); at the finish it may use the two handler-safe
// services below (start a prepared command, write a small file). Then the
// signal is raised again with its default action, so the process ends by it.
//
// Threads: install, uninstall, setStageCallback and setCommand are called
// from normal code (any thread, not concurrently with each other); the
// handler runs on the crashing thread. A second thread that crashes while a
// report is written waits until the process ends.
namespace crash {

enum Stage : int {
    StageBegun = 10, // the report folder exists and the report's header is written
    StageFinish = 20, // the report is complete
};

// Answers of the stage callback.
enum Answer : int {
    AnswerStop = 0, // call no more stages
    AnswerDefault = 1, // done: finish the report as usual
    AnswerNextStage = 2, // call again at the next stage
};

struct StageInfo
{
    int stage;
    int signal;
    const char *reportId; // "<id>": the report's name
    const char *reportFolder; // "<report folder>/<id>.crash"
};

// Runs in the signal handler: only async-signal-safe calls.
using StageCallback = int (*)(const StageInfo *info, void *context);

struct Settings
{
    std::string reportFolder; // made (with its parents) by install
    std::string appName; // empty: the program's file name
    std::string appVersion; // empty: "unknown"
};

// 0 installed; 1 failed (lastError() says why; nothing is installed).
// Installing again first uninstalls.
int install(const Settings &settings);
// Restores the handlers that were there before install; 0, or 1 when
// nothing was installed.
int uninstall();
bool isInstalled();
// Why the last install failed; "" after a success.
const char *lastError();

// The handlers run on an alternate stack, so that a stack overflow is still
// reported. install gives the installing thread one; every other thread
// that should be covered calls this once (its stack is freed when the
// thread ends). False when the system refused.
bool prepareThread();

// Null removes the callback.
void setStageCallback(StageCallback callback, void *context);

// ---- handler-safe services for the stage callback ----

// The command that startCommand runs, made ahead in normal code and swapped
// in whole (a crash on another thread sees the old one or the new one).
// argv[0] is the program's path; an empty argv clears the command.
void setCommand(const std::vector<std::string> &argv, const std::string &workingDirectory);
bool hasCommand();
// Starts the prepared command in a session of its own and does not wait for
// it. Its process id, or -1 when there is no command or the start failed.
int startCommand();

// Writes a file whole: "<folder>/<name>" through a temporary name and a
// rename. False when it could not be written.
bool writeFile(const char *folder, const char *name, const char *text, std::size_t length);

// Text put together in a fixed buffer, without allocation; what does not fit
// is cut off.
class SafeText
{
public:
    SafeText &add(const char *text);
    SafeText &add(const char *text, std::size_t length);
    SafeText &addNumber(long long value);
    SafeText &addHex(unsigned long long value);
    const char *text() const { return m_buffer; }
    std::size_t length() const { return m_length; }
    void clear();

private:
    static constexpr std::size_t kCapacity = 4608;
    char m_buffer[kCapacity] = {};
    std::size_t m_length = 0;
};

} // namespace crash
