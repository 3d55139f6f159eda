#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Child processes with redirected standard handles, in place of the pipe and
// process calls. Handles are file descriptors (-1 when none); every descriptor
// is close-on-exec in this process, so a child only gets what it is given.
namespace winapi {

// A pipe: `readEnd` and `writeEnd`; false when the system refuses.
bool CreatePipe(int &readEnd, int &writeEnd);

// Starts argv[0] (looked up in PATH when it holds no "/") with exactly the
// given arguments; no shell is involved, so each element stays one argument.
// Standard input comes from `input`, standard output and standard error go to
// `output`. The child gets this process's environment and folder, with the
// "NAME=value" entries of `environment` set on top. Gives the child's id.
bool CreateProcess(const std::vector<std::string> &argv, int input, int output,
                   const std::vector<std::string> &environment, pid_t &pid);

// Number of bytes waiting in a pipe without reading them; false when the
// descriptor cannot be asked.
bool PeekPipe(int fd, size_t &available);

// Reads what is there, at most `size` bytes; -1 on failure.
long ReadPipe(int fd, char *buffer, size_t size);

// Ends the child when it still runs and collects its exit.
void TerminateProcess(pid_t pid);

// Closes the descriptor and sets it to -1; -1 is left alone.
void CloseHandle(int &fd);

} // namespace winapi
