#pragma once

#include <map>
#include <string>
#include <sys/types.h>

// Finding and ending the processes of one program, in place of the process
// and module snapshots. A process is named by the exact canonical path of its
// executable (/proc/<pid>/exe), never by a file name or a part of a path, and
// only processes of this user are seen.
namespace winapi {

// The canonical executable path of a process of this user; "" when the
// process is gone, a zombie, another user's or unreadable.
std::string ProcessExePath(pid_t pid);

// Every process of this user other than this one whose executable is
// exactly `exePath` (canonicalised first), by id with its path.
void GetProcessIDByExeName(const std::string &exePath, std::map<pid_t, std::wstring> &processes);

// Ends the process `pid` if it still runs `exePath` for this user: SIGTERM,
// then SIGKILL when it is still there after `graceMs`. True when it is gone
// (or was never the named program's).
bool EndProcessOfExe(pid_t pid, const std::string &exePath, int graceMs = 5000);

} // namespace winapi
