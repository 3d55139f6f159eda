/*
 * Finds and ends processes by comparing the /proc exe link with the canonical path of a program.
 * ProcessExePath is the shared test: it gives an empty text for processes of other users, so the
 * scan and the ending skip them. EndProcessOfExe repeats that test before each signal, since an id
 * may pass to another program while it waits.
 */
#include "ProcessScan.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace winapi {

namespace {

std::string canonical(const std::string &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return std::string();
    return buffer;
}

bool ownedByUs(pid_t pid)
{
    struct stat st;
    const std::string dir = "/proc/" + std::to_string(pid);
    // The owner of the /proc folder stands for the process's user.
    return ::stat(dir.c_str(), &st) == 0 && st.st_uid == ::getuid();
}

} // namespace

std::string ProcessExePath(pid_t pid)
{
    if (pid <= 0 || !ownedByUs(pid))
        return std::string();
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(n));
}

void GetProcessIDByExeName(const std::string &exePath, std::map<pid_t, std::wstring> &processes)
{
    const std::string wanted = canonical(exePath);
    if (wanted.empty())
        return;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long value = std::strtol(entry->d_name, &end, 10);
        // Entries such as "self" or "12a" are not process ids: the whole name must be a positive
        // number.
        if (!end || *end != '\0' || value <= 0 || value > INT_MAX)
            continue;
        const pid_t pid = static_cast<pid_t>(value);
        if (pid == ::getpid())
            continue;
        if (ProcessExePath(pid) == wanted)
            processes[pid] = std::wstring(wanted.begin(), wanted.end());
    }
    ::closedir(proc);
}

bool EndProcessOfExe(pid_t pid, const std::string &exePath, int graceMs)
{
    const std::string wanted = canonical(exePath);
    // An empty path must not match, because ProcessExePath also gives an empty text for a process
    // that is gone.
    auto runsIt = [&] { return !wanted.empty() && ProcessExePath(pid) == wanted; };
    if (pid <= 0 || pid == ::getpid() || !runsIt())
        return true;
    // ESRCH means the process ended between the test and the signal, which counts as success.
    if (::kill(pid, SIGTERM) != 0)
        return errno == ESRCH;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    // Polling each 50 ms returns soon after the exit instead of using up graceMs; with 0 the loop
    // is skipped.
    while (std::chrono::steady_clock::now() < deadline) {
        if (!runsIt())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Asked again right before the kill, so that a reused id is spared.
    if (!runsIt())
        return true;
    ::kill(pid, SIGKILL);
    // SIGKILL takes effect with a delay, so the exit gets up to 40 x 50 ms, about two seconds, to
    // show.
    for (int i = 0; i < 40 && runsIt(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !runsIt();
}

} // namespace winapi
