#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// System facts as wide texts, and one child process whose output is read back
// through a pipe (the ping of the network test). An object runs at most one
// child at a time and belongs to one thread at a time; the static getters may
// be called from any thread.
class CSystemHelper
{
public:
    CSystemHelper();
    ~CSystemHelper();
    CSystemHelper(const CSystemHelper &) = delete;
    CSystemHelper &operator=(const CSystemHelper &) = delete;

    // Sets every handle to none.
    void Init();
    // Closes every handle, kills the child when it still runs, sets all to none.
    void Close();

    // PRETTY_NAME of /etc/os-release; "unknown OperatingSystem." when unknown.
    static std::wstring GetOSName();
    // The processor brand string, leading spaces kept.
    static std::wstring GetCPUName();
    // Total physical memory rounded to whole gibibytes, "%.2f GB"; "" when the
    // system cannot tell.
    static std::wstring GetPhysicalMemory();
    // First IPv4 address of this host's adapters (loopback skipped); "" when none.
    static std::wstring GetIPAddress();
    // Hardware address of the first adapter, loopback skipped, as upper-case
    // hexadecimal bytes joined by ":"; "" when there is none.
    static std::wstring GetMacAddress();

    // Pings the host (four echo requests, four seconds at most) and reads the loss percentage and the
    // average round trip (" <ms>ms"). A host that is not a plain host name or IP
    // address, or a ping that does not start, leaves both outputs as they were;
    // otherwise they start as 0 and "--". Blocks for the ping plus five seconds;
    // the ping is collected before it returns (no zombie is left behind).
    void PingHost(const std::string &host, int &loss, std::wstring &average);

    // Starts arguments[0] with the given arguments (no shell: each element is
    // one argument), its standard output and error into the pipe read by
    // ReadOutputUntil. A child still held is ended first.
    bool RunProcessCapture(const std::vector<std::string> &arguments);
    // Reads the child's output into `output` until it ends with the first
    // occurrence of `marker` (true), a read fails (false), or five seconds pass
    // without output (false; `output` keeps what arrived).
    bool ReadOutputUntil(const std::string &marker, std::string &output);

    // A host name or IP address: ASCII letters, digits, "-" and "." only, not
    // empty and not starting with "-"; or an IPv6 address literal.
    static bool IsValidHost(const std::string &host);
    // Loss and average from a ping summary: the Chinese summary of the Windows
    // ping ("丢失 =", "平均 =") or the iputils summary ("% packet loss",
    // "rtt min/avg/max/mdev = "). Outputs are changed only where found.
    static void ParsePingOutput(const std::wstring &output, int &loss, std::wstring &average);

private:
    bool runProcess(const std::vector<std::string> &arguments, const std::vector<std::string> &environment);

    int m_inputWrite = -1; // kept by this process
    int m_inputRead = -1; // the child's standard input
    int m_outputWrite = -1; // the child's standard output and error; also kept open here
    int m_outputRead = -1; // read by ReadOutputUntil
    pid_t m_processId = 0;
};
