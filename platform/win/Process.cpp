/*
 * Starts child processes with redirected streams, and reads and ends them, on plain file
 * descriptors. The usual path is CreatePipe, CreateProcess with a pipe end, PeekPipe and ReadPipe
 * for the output, then TerminateProcess to collect the child. Nothing is remembered between calls:
 * the caller owns each descriptor and process id.
 */
#include "Process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace winapi {

bool CreatePipe(int &readEnd, int &writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd = fds[0];
    writeEnd = fds[1];
    return true;
}

bool CreateProcess(const std::vector<std::string> &argv, int input, int output,
                   const std::vector<std::string> &environment, pid_t &pid)
{
    if (argv.empty() || argv.front().empty())
        return false;

    std::vector<char *> args;
    // These pointers borrow from argv's strings, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    // This process's environment, with the given entries replacing their names.
    std::vector<char *> env;
    for (char **entry = environ; entry && *entry; ++entry) {
        const char *eq = std::strchr(*entry, '=');
        const size_t nameLength = eq ? static_cast<size_t>(eq - *entry) : std::strlen(*entry);
        bool replaced = false;
        for (const std::string &set : environment) {
            // The "=" must sit right after the name: "PATH=/x" replaces the PATH entry but leaves
            // PATHEXT alone.
            if (set.size() > nameLength && set[nameLength] == '='
                && set.compare(0, nameLength, *entry, nameLength) == 0)
                replaced = true;
        }
        if (!replaced)
            env.push_back(*entry);
    }
    for (const std::string &set : environment)
        env.push_back(const_cast<char *>(set.c_str()));
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // Copies made by dup2 lack the close-on-exec flag, so the child keeps its standard streams
    // while the close-on-exec originals vanish.
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid = 0;
        return false;
    }
    return true;
}

bool PeekPipe(int fd, size_t &available)
{
    int n = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &n) != 0 || n < 0)
        return false;
    available = static_cast<size_t>(n);
    return true;
}

long ReadPipe(int fd, char *buffer, size_t size)
{
    if (fd < 0)
        return -1;
    ssize_t n;
    do {
        // A signal can interrupt the read before data arrives, so it is retried. A result of 0
        // means every write end is closed, including the caller's own copy.
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

void TerminateProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    int status = 0;
    // Zero means the child still runs. Otherwise its exit was collected here or it is no child to
    // wait for, and no signal is sent.
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        // Waiting after the kill keeps the child from staying a zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }
}

void CloseHandle(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace winapi
