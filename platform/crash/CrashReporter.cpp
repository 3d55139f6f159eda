/*
 * Turns fatal signals, uncaught exceptions and failed allocations into a text report in a folder
 * of its own, then lets the process end by the signal. install fills fixed buffers first and sets
 * the handlers last; the signal handler reads those buffers and avoids the heap, which may be
 * damaged or locked by then. The terminate and allocation handlers leave a reason and abort, so
 * they too end up in onCrashSignal. One thread writes the report while others that crash wait. A
 * stage callback can run near the start and again at the end; writeFile and startCommand allocate
 * nothing, so it can use them.
 */
#include "CrashReporter.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <typeinfo>
#include <unistd.h>

extern char **environ;

namespace crash {
namespace {

// SIGABRT is also the way in for onTerminate and onFailedAllocation. The position of a signal here
// is its index in g_previous.
constexpr int kSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr std::size_t kPathMax = 4096;
// The whole report is written on this stack, including the callback's work, so large local buffers
// there count against it.
constexpr std::size_t kAltStackSize = 256 * 1024;
constexpr int kMaxFrames = 128;
// How long the handler waits for the helper program, in 10 ms steps.
constexpr int kHelperWaitSteps = 1000;

// Everything the handler reads is made ahead, in normal code.
char g_reportFolder[kPathMax];
char g_appName[256];
char g_appVersion[64];
char g_helperPath[kPathMax];
char g_lastError[512];
// Set by the terminate and failed-allocation handlers just before they abort.
char g_reason[512];
std::atomic<bool> g_installed { false };
// Atomic because the handler may read it on one thread while another sets it, and a handler cannot
// take a lock.
std::atomic<StageCallback> g_callback { nullptr };
std::atomic<void *> g_context { nullptr };
// The thread id that is writing a report; 0 when none.
std::atomic<int> g_reportingThread { 0 };
// Filled by install and put back by uninstall.
struct sigaction g_previous[kSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
std::new_handler g_previousNewHandler = nullptr;

// A command made ready for execve. argv points into strings, so strings must not change once argv
// is filled.
struct Command
{
    std::vector<std::string> strings;
    std::vector<char *> argv;
    std::string workingDirectory;
};
// Replaced commands are never freed: a crash on another thread may still be
// reading the one it loaded. They are a few per run.
std::atomic<Command *> g_command { nullptr };

// Owns the signal stack of one thread and releases it when the thread ends.
struct AltStack
{
    void *memory = nullptr;
    ~AltStack()
    {
        if (!memory)
            return;
        // The kernel must forget the stack before it is unmapped, or a later signal on this thread
        // would run on missing memory.
        stack_t disable {};
        disable.ss_flags = SS_DISABLE;
        sigaltstack(&disable, nullptr);
        munmap(memory, kAltStackSize);
    }
};
thread_local AltStack t_altStack;

// Cuts text that does not fit and always ends the target: with a capacity of 64, a text of 70
// characters keeps its first 63. The capacity must be at least 1.
void copyText(char *target, std::size_t capacity, const char *text)
{
    std::size_t n = std::strlen(text);
    if (n >= capacity)
        n = capacity - 1;
    std::memcpy(target, text, n);
    target[n] = '\0';
}

// Continues after partial writes and interruptions and gives up silently on other errors. A
// negative fd is ignored, so the report code can run on when the file could not be opened.
void writeAll(int fd, const char *text, std::size_t length)
{
    while (fd >= 0 && length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

void writeText(int fd, const SafeText &text)
{
    writeAll(fd, text.text(), text.length());
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "?";
    }
}

// UTC "YYYY-MM-DDThh:mm:ssZ" from seconds since the epoch (civil-from-days).
void addUtcTime(SafeText &out, long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 are moved back a day: -1 gives day -1 and
    // second 86399, which is 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days are now counted from 1 March of year 0, which puts the leap day at the end of a year.
    // For seconds = 0: days 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, mp 10,
    // so day 1, month 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March here: 0 is March, 10 is January. January and February belong to the
    // next calendar year, hence the 1 added below.
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    auto two = [&out](long long v) {
        if (v < 10)
            out.add("0");
        out.addNumber(v);
    };
    out.addNumber(year).add("-");
    two(month);
    out.add("-");
    two(day);
    out.add("T");
    two(rest / 3600);
    out.add(":");
    two(rest / 60 % 60);
    out.add(":");
    two(rest % 60);
    out.add("Z");
}

// 16 random bytes as a lower-case UUID text (37 bytes with the end).
void makeReportId(char *id)
{
    unsigned char bytes[16] = {};
    if (getrandom(bytes, sizeof(bytes), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(bytes))) {
        // No entropy yet: time and process id still tell reports apart.
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        unsigned long long mix = static_cast<unsigned long long>(now.tv_sec) * 1000000007ULL
            ^ static_cast<unsigned long long>(now.tv_nsec)
            ^ (static_cast<unsigned long long>(getpid()) << 40);
        // Each step scrambles the 64-bit state and takes its top byte.
        for (int i = 0; i < 16; ++i) {
            mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
            bytes[i] = static_cast<unsigned char>(mix >> 56);
        }
    }
    // Sets the version (4, random) and variant bits of a UUID: 0xff becomes 0x4f here and 0xbf in
    // byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static const char digits[] = "0123456789abcdef";
    int p = 0;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id[p++] = '-';
        id[p++] = digits[bytes[i] >> 4];
        id[p++] = digits[bytes[i] & 0x0f];
    }
    id[p] = '\0';
}

// Copies the map in pieces through a stack buffer. The raw frame addresses in the report can be
// matched to modules with it.
void copyMemoryMap(int fd)
{
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(maps, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        writeAll(fd, chunk, static_cast<std::size_t>(n));
    }
    ::close(maps);
}

// An interrupted sleep goes on with the time left, which nanosleep writes back into pause. ms must
// stay below 1000, because the nanosecond field may not reach a full second.
void sleepMs(long ms)
{
    timespec pause { 0, ms * 1000000L };
    while (nanosleep(&pause, &pause) < 0 && errno == EINTR) { }
}

// The crash signal is blocked while its handler runs, and a child keeps that mask through execve.
// Both children call this so that their programs start with nothing blocked.
void unblockAllSignals()
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// eu-stack attaches to every thread of this process and appends them to the
// report; the handler waits for it at most 10 s.
void runHelper(int fd)
{
    SafeText line;
    if (fd < 0) // nowhere to put what it finds
        return;
    if (g_helperPath[0] == '\0') {
        writeAll(fd, "helper: eu-stack not found\n", 27);
        return;
    }
    char pidText[24];
    SafeText pid;
    pid.addNumber(getpid());
    copyText(pidText, sizeof(pidText), pid.text());
    char arg0[] = "eu-stack";
    char argP[] = "-p";
    char argS[] = "-s";
    char argM[] = "-m";
    char *argv[] = { arg0, argP, pidText, argS, argM, nullptr };

    // The pipe holds the child back until this process has named it as its tracer; otherwise the
    // helper could try to attach too early and be refused.
    int release[2];
    if (pipe2(release, O_CLOEXEC) < 0) {
        writeAll(fd, "helper: no pipe\n", 16);
        return;
    }
    // _Fork runs no fork handlers, which might wait for a lock that the crashed thread holds.
    const pid_t child = _Fork();
    if (child == 0) {
        ::close(release[1]);
        char go = 0;
        while (::read(release[0], &go, 1) < 0 && errno == EINTR) { }
        // The duplicates do not carry the close-on-exec flag of fd, so the helper's output and
        // errors reach the report.
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        unblockAllSignals();
        execve(g_helperPath, argv, environ);
        _exit(127);
    }
    ::close(release[0]);
    if (child < 0) {
        ::close(release[1]);
        writeAll(fd, "helper: could not start\n", 24);
        return;
    }
    // Only the helper may trace this process (where the kernel limits it).
    prctl(PR_SET_PTRACER, static_cast<unsigned long>(child), 0, 0, 0);
    writeAll(release[1], "x", 1);
    ::close(release[1]);

    int status = 0;
    bool ended = false;
    // Polls instead of blocking, so that a helper that hangs cannot keep the crashed process
    // alive: 1000 steps of 10 ms.
    for (int step = 0; step < kHelperWaitSteps; ++step) {
        const pid_t r = waitpid(child, &status, WNOHANG);
        if (r == child || (r < 0 && errno != EINTR)) {
            ended = r == child;
            break;
        }
        sleepMs(10);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        writeAll(fd, "helper: stopped after 10 s\n", 27);
        return;
    }
    // A helper ended by a signal is shown as 128 plus its number, so 139 means signal 11; 127 is
    // also what the child returns when execve fails.
    line.add("helper: exit ")
        .addNumber(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status))
        .add("\n");
    writeText(fd, line);
}

// Calls the callback for one stage; false when it wants no more stages.
bool callStage(int fd, int stage, const StageInfo &base)
{
    const StageCallback callback = g_callback.load();
    if (!callback)
        return false;
    StageInfo info = base;
    info.stage = stage;
    // The answer is also noted in the report, where it shows that the callback came back.
    const int answer = callback(&info, g_context.load());
    SafeText line;
    line.add("stage ").addNumber(stage).add(": answer ").addNumber(answer).add("\n");
    writeText(fd, line);
    return answer == AnswerNextStage;
}

// Writes the parts in order, each straight to the file, so that a crash in a later part leaves the
// earlier ones on disk. If the file cannot be opened the text is dropped, but the callback still
// gets its stages.
void writeReport(int signal, const siginfo_t *info)
{
    char id[40];
    makeReportId(id);
    // Static to keep about 8 KB off the signal stack. This works because onCrashSignal lets a
    // single thread in.
    static char folder[kPathMax + 64];
    static char reportPath[kPathMax + 96];
    SafeText path;
    path.add(g_reportFolder).add("/").add(id).add(".crash");
    copyText(folder, sizeof(folder), path.text());
    path.add("/report.txt");
    copyText(reportPath, sizeof(reportPath), path.text());
    mkdir(folder, 0755);
    const int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);

    SafeText head;
    head.add("crash report\nid: ")
        .add(id)
        .add("\nname: ")
        .add(g_appName)
        .add("\nversion: ")
        .add(g_appVersion);
    head.add("\nsignal: ").addNumber(signal).add(" (").add(signalName(signal)).add(")");
    head.add("\ncode: ").addNumber(info ? info->si_code : 0);
    head.add("\naddress: 0x").addHex(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0);
    head.add("\nprocess: ").addNumber(getpid()).add("\nthread: ").addNumber(gettid());
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    head.add("\ntime: ");
    addUtcTime(head, now.tv_sec);
    head.add("\n");
    writeText(fd, head);
    // Empty for a plain signal; filled when an exception or a failed allocation led to the abort.
    if (g_reason[0] != '\0') {
        SafeText reason;
        reason.add("reason: ").add(g_reason).add("\n");
        writeText(fd, reason);
    }

    const StageInfo base { 0, signal, id, folder };
    // Comes before the stack walk and the helper, the steps most likely to hang or crash, so the
    // callback has had its first call by then.
    const bool more = callStage(fd, StageBegun, base);

    static const char framesTitle[] = "--- frames of the crashing thread\n";
    writeAll(fd, framesTitle, sizeof(framesTitle) - 1);
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    if (fd >= 0)
        backtrace_symbols_fd(frames, count, fd);
    static const char mapTitle[] = "--- memory map\n";
    writeAll(fd, mapTitle, sizeof(mapTitle) - 1);
    copyMemoryMap(fd);
    static const char threadsTitle[] = "--- all threads\n";
    writeAll(fd, threadsTitle, sizeof(threadsTitle) - 1);
    runHelper(fd);
    static const char endTitle[] = "--- end of report\n";
    writeAll(fd, endTitle, sizeof(endTitle) - 1);

    // Skipped when there is no callback or when its first answer was not AnswerNextStage.
    if (more)
        callStage(fd, StageFinish, base);
    if (fd >= 0)
        ::close(fd);
}

// Restores the default action and sends the signal again, so that the parent process sees the true
// cause of death.
void endBySignal(int signal)
{
    struct sigaction fallback
    {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    // Inside its own handler the signal is blocked, so the one just raised is pending; unblocking
    // it delivers it here.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    // A fault returns to the faulting instruction, which now ends the process.
}

// The first thread to swap its id in for 0 writes the report. The id is never reset, since the
// process ends afterwards.
void onCrashSignal(int signal, siginfo_t *info, void *)
{
    const int self = gettid();
    int expected = 0;
    if (!g_reportingThread.compare_exchange_strong(expected, self)) {
        // After a failed exchange, expected holds the id of the thread that is writing.
        if (expected == self) { // the report itself crashed
            endBySignal(signal);
            return;
        }
        // Another thread is reporting. Returning would run the faulting instruction again, so this
        // one waits until the process ends.
        for (;;)
            pause();
    }
    const int savedErrno = errno;
    writeReport(signal, info);
    errno = savedErrno;
    endBySignal(signal);
}

void setReason(const char *text)
{
    copyText(g_reason, sizeof(g_reason), text);
}

// Runs in normal code, not in a signal handler, so it may use strings and the heap. It builds a
// text such as "uncaught exception of type X: what" for the report.
void onTerminate()
{
    std::string reason = "std::terminate";
    if (std::exception_ptr current = std::current_exception()) {
        reason = "uncaught exception";
        const std::type_info *type = abi::__cxa_current_exception_type();
        if (type) {
            int status = 0;
            char *name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            reason += " of type ";
            // If demangling fails, the raw type name is used.
            reason += status == 0 && name ? name : type->name();
            std::free(name);
        }
        try {
            // Rethrowing is the way to reach what(); an exception not derived from std::exception
            // is reported by its type alone.
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            reason += ": ";
            reason += e.what();
        } catch (...) {
        }
    }
    setReason(reason.c_str());
    std::abort();
}

// Must not return, because operator new would then try the allocation again without end. The text
// is a constant, so nothing is allocated here.
void onFailedAllocation()
{
    setReason("failed allocation (operator new)");
    std::abort();
}

// Looks through PATH ahead of time, as the handler must not call getenv or build strings. When
// nothing is found the path stays empty, and runHelper notes that in the report.
bool findHelper()
{
    g_helperPath[0] = '\0';
    const char *path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/eu-stack";
        // end > start skips empty PATH entries, such as the middle one in "/usr/bin::/bin".
        if (end > start && candidate.size() < kPathMax && access(candidate.c_str(), X_OK) == 0) {
            copyText(g_helperPath, kPathMax, candidate.c_str());
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Keeps the text for lastError and returns false, so that a check can fail in one statement.
bool fail(const std::string &text)
{
    copyText(g_lastError, sizeof(g_lastError), text.c_str());
    return false;
}

bool makeReportFolder(const std::string &folder)
{
    if (folder.empty())
        return fail("no report folder given");
    // 64 bytes cover what writeReport appends: "/", an id of 36, ".crash" and "/report.txt" make
    // 54, plus the end.
    if (folder.size() + 64 >= kPathMax)
        return fail("the report folder's path is too long: " + folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder))
        return fail("cannot create the report folder " + folder + ": "
                    + (error ? error.message() : std::string("not a folder")));
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return fail("cannot write into the report folder " + folder + ": " + std::strerror(errno));
    return true;
}

} // namespace

int install(const Settings &settings)
{
    // Installing over a live installation would store onCrashSignal itself as the previous action,
    // so the old one is undone first.
    if (g_installed.load())
        uninstall();
    if (!makeReportFolder(settings.reportFolder))
        return 1;
    g_lastError[0] = '\0';
    g_reason[0] = '\0';
    copyText(g_reportFolder, sizeof(g_reportFolder), settings.reportFolder.c_str());
    // Unset name and version: the program's file name and "unknown".
    std::string name = settings.appName;
    if (name.empty()) {
        std::error_code error;
        name = std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
    }
    copyText(g_appName, sizeof(g_appName), name.c_str());
    copyText(g_appVersion, sizeof(g_appVersion),
             settings.appVersion.empty() ? "unknown" : settings.appVersion.c_str());
    // The result is not needed: a report without the helper is still written.
    findHelper();
    // The first call loads the unwinder; in the handler it must not load.
    void *warm[2];
    backtrace(warm, 2);
    // Covers the calling thread only. Other threads need their own call to survive a stack
    // overflow long enough to report it.
    prepareThread();

    // The handlers go in after the buffers are filled, since a crash may come at once.
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action
        {
        };
        action.sa_sigaction = onCrashSignal;
        // No SA_RESETHAND: a second thread that crashes at the same moment
        // would find the default action and end the process mid-report.
        // A fault inside the handler still ends it: the signal is blocked
        // there, and a different one is caught by the thread check.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &g_previous[i]);
    }
    g_previousTerminate = std::set_terminate(onTerminate);
    g_previousNewHandler = std::set_new_handler(onFailedAllocation);
    g_installed.store(true);
    return 0;
}

int uninstall()
{
    // The exchange lets one caller do the restoring; a call when nothing is installed returns 1.
    // The callback, the command and the signal stacks stay as they are.
    if (!g_installed.exchange(false))
        return 1;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    std::set_terminate(g_previousTerminate);
    std::set_new_handler(g_previousNewHandler);
    return 0;
}

bool isInstalled()
{
    return g_installed.load();
}

const char *lastError()
{
    return g_lastError;
}

// Gives the calling thread a signal stack, without which a handler could not run after a stack
// overflow. Repeated calls on a thread do nothing more.
bool prepareThread()
{
    if (t_altStack.memory)
        return true;
    void *memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAltStackSize);
        return false;
    }
    // Recorded only after sigaltstack has accepted it, so the destructor never disables a stack
    // that was not set.
    t_altStack.memory = memory;
    return true;
}

void setStageCallback(StageCallback callback, void *context)
{
    // Cleared first, so that a crash stage starting between these stores finds no callback instead
    // of the old one with the new context.
    g_callback.store(nullptr);
    g_context.store(context);
    g_callback.store(callback);
}

// Prepares the whole argument array in normal code, because startCommand may not allocate. An
// empty argv removes the command.
void setCommand(const std::vector<std::string> &argv, const std::string &workingDirectory)
{
    Command *command = nullptr;
    if (!argv.empty()) {
        command = new Command;
        command->strings = argv;
        command->workingDirectory = workingDirectory;
        // Taken from the stored copies, not from the parameter, which is gone by the time of a
        // crash.
        for (std::string &s : command->strings)
            command->argv.push_back(s.data());
        command->argv.push_back(nullptr);
    }
    g_command.exchange(command);
}

bool hasCommand()
{
    return g_command.load() != nullptr;
}

// Returns the child's process id, or -1 when no command is set or the fork fails. It does not
// wait, so a program that could not start shows only in the child's exit code: 126 for the folder,
// 127 for execve.
int startCommand()
{
    const Command *command = g_command.load();
    if (!command)
        return -1;
    const pid_t child = _Fork();
    if (child == 0) {
        // A session of its own lets the program outlive this process and its terminal.
        setsid();
        unblockAllSignals();
        if (!command->workingDirectory.empty() && chdir(command->workingDirectory.c_str()) != 0)
            _exit(126);
        // execve does not search PATH, so the first argument must be a path.
        execve(command->argv[0], command->argv.data(), environ);
        _exit(127);
    }
    return child < 0 ? -1 : child;
}

// Writes to "<name>.part" and renames it, so the final name does not appear while the file is
// being written. The path buffers are static, so calls must not overlap.
bool writeFile(const char *folder, const char *name, const char *text, std::size_t length)
{
    static char target[kPathMax + 256];
    static char temporary[kPathMax + 256];
    SafeText path;
    path.add(folder).add("/").add(name);
    copyText(target, sizeof(target), path.text());
    path.add(".part");
    copyText(temporary, sizeof(temporary), path.text());
    const int fd = ::open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    writeAll(fd, text, length);
    const bool ok = fsync(fd) == 0;
    ::close(fd);
    return ok && rename(temporary, target) == 0;
}

// A null text adds nothing.
SafeText &SafeText::add(const char *text)
{
    return text ? add(text, std::strlen(text)) : *this;
}

// Text beyond the capacity is cut, not refused; one byte is kept for the end. Each add leaves the
// buffer terminated, so text() can be used at any point.
SafeText &SafeText::add(const char *text, std::size_t length)
{
    const std::size_t room = kCapacity - 1 - m_length;
    if (length > room)
        length = room;
    std::memcpy(m_buffer + m_length, text, length);
    m_length += length;
    m_buffer[m_length] = '\0';
    return *this;
}

SafeText &SafeText::addNumber(long long value)
{
    char digits[24];
    int n = 0;
    // Negating as unsigned also works for the smallest value, whose positive form does not fit a
    // long long.
    unsigned long long magnitude
        = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Digits come out last first, and 0 still gives one. For -45 the array holds 5, 4, "-" and is
    // turned round below.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits[n++] = '-';
    char ordered[24];
    for (int i = 0; i < n; ++i)
        ordered[i] = digits[n - 1 - i];
    return add(ordered, static_cast<std::size_t>(n));
}

// No leading zeros and no "0x": 500 yields 4, f, 1 and is added as "1f4". 16 digits hold any
// 64-bit value.
SafeText &SafeText::addHex(unsigned long long value)
{
    static const char hex[] = "0123456789abcdef";
    char digits[16];
    int n = 0;
    do {
        digits[n++] = hex[value & 0xf];
        value >>= 4;
    } while (value != 0);
    char ordered[16];
    for (int i = 0; i < n; ++i)
        ordered[i] = digits[n - 1 - i];
    return add(ordered, static_cast<std::size_t>(n));
}

void SafeText::clear()
{
    m_length = 0;
    m_buffer[0] = '\0';
}

} // namespace crash
