/*
 * Gathers system facts as wide strings and runs one child process at a time over a pair of pipes.
 * PingHost shows the whole path: the host is checked, runProcess makes the pipes and starts the
 * command, ReadOutputUntil polls the output, Close releases the child, and ParsePingOutput takes
 * loss and average from the text. These steps share the four pipe ends and the process id. Since
 * runProcess begins with Close, a new start also ends the previous child.
 */
#include "common/SystemHelper.h"

#include "common/CommonAPI.h"

#include "Process.h"
#include "SystemFacts.h"

#include <QString>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

constexpr int kIdleBudgetMs = 5000;
constexpr int kIdleStepMs = 200;
constexpr size_t kReadSize = 4095;

std::wstring fromUtf8(const std::string &text)
{
    return CommonAPI::Utf8ToWide(text);
}

// Leading decimal integer of the text; 0 when it has none.
int leadingInt(const std::wstring &text)
{
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

// Returns true as soon as one of the two labels is found, which keeps ParsePingOutput from trying
// the iputils form. The average is searched for only in the text behind the loss label, when there
// is one.
bool parseWindowsSummary(const std::wstring &output, int &loss, std::wstring &average)
{
    const std::wstring lossLabel = L"丢失 =";
    const std::wstring averageLabel = L"平均 =";
    std::wstring rest = output;
    const size_t lossAt = rest.find(lossLabel);
    const bool hasLoss = lossAt != std::wstring::npos;
    if (hasLoss) {
        rest = rest.substr(lossAt + lossLabel.size());
        const size_t open = rest.find(L'(');
        const size_t percent = rest.find(L'%');
        // For " 1 (25% 丢失)" the bracket is at 3 and the percent sign at 6, so the two characters
        // between them give 25. More than six characters there are not taken as a number, and loss
        // keeps its value.
        if (open != std::wstring::npos && percent != std::wstring::npos && percent > open
            && percent - open - 1 <= 6)
            loss = leadingInt(rest.substr(open + 1, percent - open - 1));
    }
    const size_t averageAt = rest.find(averageLabel);
    if (averageAt == std::wstring::npos)
        return hasLoss;
    rest = rest.substr(averageAt + averageLabel.size());
    // The average is taken only when a line end follows it. The blank after the equals sign stays
    // in the result.
    const size_t end = rest.find(L"\r\n");
    if (end != std::wstring::npos)
        average = rest.substr(0, end);
    return true;
}

void parseIputilsSummary(const std::wstring &output, int &loss, std::wstring &average)
{
    // "4 packets transmitted, 3 received, 25% packet loss, time 3004ms"
    const size_t percent = output.find(L"% packet loss");
    size_t rest = 0;
    if (percent != std::wstring::npos) {
        // Walks back from the percent sign to the blank or comma before the number. A fraction is
        // cut off: "33.3333% packet loss" gives 33.
        size_t start = percent;
        while (start > 0 && output[start - 1] != L' ' && output[start - 1] != L',')
            --start;
        loss = leadingInt(output.substr(start, percent - start));
        rest = percent;
    }
    // "rtt min/avg/max/mdev = 0.031/0.046/0.063/0.012 ms"
    const std::wstring label = L"min/avg/max/mdev = ";
    const size_t at = output.find(label, rest);
    if (at == std::wstring::npos)
        return;
    // The average is the second of the four values: for 0.031/0.046/0.063/0.012 the text between
    // the first two slashes gives " 0.046ms". The leading blank matches the Windows form. Without
    // this line, average keeps what the caller put there.
    const size_t first = output.find(L'/', at + label.size());
    if (first == std::wstring::npos)
        return;
    const size_t second = output.find(L'/', first + 1);
    if (second == std::wstring::npos)
        return;
    average = L" " + output.substr(first + 1, second - first - 1) + L"ms";
}

} // namespace

CSystemHelper::CSystemHelper()
{
    Init();
}

CSystemHelper::~CSystemHelper()
{
    Close();
}

void CSystemHelper::Init()
{
    // Forgets the handles without closing them, so it may run only when nothing is held: in the
    // constructor and at the end of Close.
    m_inputWrite = m_inputRead = m_outputWrite = m_outputRead = -1;
    m_processId = 0;
}

void CSystemHelper::Close()
{
    // Also runs when nothing was started, so these calls must accept -1 and 0. The final Init
    // keeps a second Close from touching descriptor numbers that may have been reused since.
    winapi::CloseHandle(m_inputWrite);
    winapi::CloseHandle(m_inputRead);
    winapi::CloseHandle(m_outputWrite);
    winapi::CloseHandle(m_outputRead);
    winapi::TerminateProcess(m_processId);
    Init();
}

std::wstring CSystemHelper::GetOSName()
{
    const std::string name = winapi::GetOsPrettyName();
    return name.empty() ? std::wstring(L"unknown OperatingSystem.") : fromUtf8(name);
}

std::wstring CSystemHelper::GetCPUName()
{
    return fromUtf8(winapi::GetProcessorBrand());
}

std::wstring CSystemHelper::GetPhysicalMemory()
{
    uint64_t bytes = 0;
    if (!winapi::GetTotalPhysicalMemory(bytes))
        return std::wstring();
    // Example: 16084 MiB is 15 whole GiB and 724 MiB, so 15.71 rounds to 16 and prints "16.00 GB".
    const double wholeGiB = static_cast<double>(bytes >> 30);
    const double restMiB = static_cast<double>((bytes >> 20) & 1023);
    // Whole gibibytes: 16 GiB less what the firmware keeps still reads 16.00 GB.
    const double gib = std::round(wholeGiB + restMiB / 1024.0);
    wchar_t text[64];
    std::swprintf(text, 64, L"%.2f GB", gib);
    return text;
}

std::wstring CSystemHelper::GetIPAddress()
{
    return fromUtf8(winapi::GetFirstIPv4Address());
}

std::wstring CSystemHelper::GetMacAddress()
{
    const std::vector<uint8_t> mac = winapi::GetFirstAdapterMac();
    std::wstring text;
    for (size_t i = 0; i < mac.size(); ++i) {
        wchar_t byte[4];
        std::swprintf(byte, 4, L"%02X", mac[i]);
        if (i)
            text += L':';
        text += byte;
    }
    return text;
}

void CSystemHelper::PingHost(const std::string &host, int &loss, std::wstring &average)
{
    if (!IsValidHost(host))
        return;
    // Four echo requests, and a deadline that ends an unanswered ping within the
    // idle budget of the read: without it the summary of a silent host comes
    // after reading has stopped, and no answer would read as no loss. The
    // summary is parsed in its untranslated form.
    if (!runProcess({ "ping", "-c", "4", "-w", "4", host }, { "LC_ALL=C" }))
        return;
    loss = 0;
    average = L"--";
    std::string output;
    // The result is ignored on purpose of the flow: a ping summary does not normally end in ">",
    // so the read runs until its idle budget is spent, and the text gathered by then is parsed.
    ReadOutputUntil(">", output);
    // The ping has ended by now (it stops itself after four seconds): collect
    // it, so that it does not stay behind as a zombie until the next ping.
    Close();
    ParsePingOutput(QString::fromLocal8Bit(output.data(), static_cast<int>(output.size())).toStdWString(),
                    loss, average);
}

bool CSystemHelper::RunProcessCapture(const std::vector<std::string> &arguments)
{
    return runProcess(arguments, {});
}

bool CSystemHelper::runProcess(const std::vector<std::string> &arguments,
                               const std::vector<std::string> &environment)
{
    Close();
    if (!winapi::CreatePipe(m_outputRead, m_outputWrite))
        return false;
    // From here on a failure goes through Close, so that the pipe ends already opened do not leak.
    if (!winapi::CreatePipe(m_inputRead, m_inputWrite)) {
        Close();
        return false;
    }
    if (!winapi::CreateProcess(arguments, m_inputRead, m_outputWrite, environment, m_processId)) {
        Close();
        return false;
    }
    // Our copy of the output's write end stays open with the child, so the
    // pipe never reports the child's end: reading stops on the idle budget.
    return true;
}

bool CSystemHelper::ReadOutputUntil(const std::string &marker, std::string &output)
{
    if (m_outputRead < 0)
        return false;
    output.clear();
    // Counts the waiting time of the whole call, 25 sleeps of 200 ms; arriving output does not
    // refill it.
    int budget = kIdleBudgetMs;
    char buffer[kReadSize];
    while (true) {
        size_t available = 0;
        // Asks for the byte count before reading, because with the write end held open here a read
        // on an empty pipe could block for good.
        if (!winapi::PeekPipe(m_outputRead, available))
            return false;
        if (available == 0) {
            if (budget <= 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleStepMs));
            budget -= kIdleStepMs;
            continue;
        }
        const long n = winapi::ReadPipe(m_outputRead, buffer, std::min(available, kReadSize));
        if (n <= 0)
            return false;
        output.append(buffer, static_cast<size_t>(n));
        // Only the first occurrence is looked at, and it must end the text gathered so far: with
        // marker ">", "ab>" matches, but "a>b>" does not, as its first hit is at 1.
        const size_t at = output.find(marker);
        if (at != std::string::npos && at + marker.size() == output.size())
            return true;
    }
}

bool CSystemHelper::IsValidHost(const std::string &host)
{
    // An embedded null would end the text early for inet_pton, which would then judge only the
    // part before it.
    if (host.empty() || host.find('\0') != std::string::npos)
        return false;
    // Tried first because the colons of an IPv6 literal would fail the character check below.
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return true;
    // The host is passed to ping as an argument of its own, where a leading "-" would be read as
    // an option.
    if (host.front() == '-')
        return false;
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

void CSystemHelper::ParsePingOutput(const std::wstring &output, int &loss, std::wstring &average)
{
    if (!parseWindowsSummary(output, loss, average))
        parseIputilsSummary(output, loss, average);
}
