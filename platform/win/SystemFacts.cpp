/*
 * Answers questions about the machine from Linux sources: the os-release file, CPUID or
 * /proc/cpuinfo, sysinfo, the interface list and statvfs. The functions are independent of one
 * another, keep no state between calls and can be called in any order. The two adapter functions
 * each walk a list of their own from getifaddrs and copy what they find before the list is freed.
 */
#include "SystemFacts.h"

#include <cstring>
#include <fstream>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace winapi {
namespace {

std::string unquote(std::string value)
{
    // The size test keeps a lone quote character, which is both front and back, from being cut. A
    // quoted text of 5 characters gives the 3 between the quotes; quotes that differ stay.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

std::string cpuinfoModelName()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 10, "model name") != 0)
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // A line such as "model name : X" gives "X": the text starts after the colon and one
        // space. The first such line decides.
        size_t start = colon + 1;
        if (start < line.size() && line[start] == ' ')
            ++start;
        return line.substr(start);
    }
    return std::string();
}

} // namespace

std::string GetOsPrettyName(const std::string &osReleasePath)
{
    std::ifstream in(osReleasePath);
    std::string line, pretty, name, version;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = unquote(line.substr(eq + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    // The choice waits until the whole file is read, so the order of the keys does not matter.
    // NAME without VERSION is returned alone; VERSION without NAME gives an empty text.
    if (!pretty.empty())
        return pretty;
    if (!name.empty() && !version.empty())
        return name + " " + version;
    return name;
}

std::string GetProcessorBrand()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) && eax >= 0x80000004u) {
        // Three leaves of 16 bytes fill 48 characters; the 49th stays zero and ends the text when
        // the processor's string uses all 48.
        char brand[49] = {};
        for (unsigned int leaf = 0; leaf < 3; ++leaf) {
            unsigned int regs[4] = {};
            __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
            std::memcpy(brand + leaf * 16, regs, sizeof(regs));
        }
        return std::string(brand); // up to the first NUL
    }
#endif
    return cpuinfoModelName();
}

bool GetTotalPhysicalMemory(uint64_t &bytes)
{
    struct sysinfo info
    {
    };
    if (::sysinfo(&info) != 0)
        return false;
    // Widening before the multiplication keeps the product from overflowing where totalram has 32
    // bits: 4194304 units of 4096 bytes are 17179869184.
    bytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    return bytes > 0;
}

std::string GetFirstIPv4Address()
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::string();
    std::string result;
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ifa_addr);
        if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text))) {
            result = text;
            break;
        }
    }
    ::freeifaddrs(list);
    return result;
}

std::vector<uint8_t> GetFirstAdapterMac()
{
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return {};
    std::vector<uint8_t> mac;
    for (ifaddrs *a = list; a; a = a->ifa_next) {
        // Unlike the IPv4 search this does not ask for IFF_UP, so the two functions can pick
        // different adapters.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto *ll = reinterpret_cast<const sockaddr_ll *>(a->ifa_addr);
        if (ll->sll_halen == 0)
            continue;
        mac.assign(ll->sll_addr, ll->sll_addr + ll->sll_halen);
        break;
    }
    ::freeifaddrs(list);
    return mac;
}

bool GetDiskFreeSpace(const std::string &path, uint64_t &totalBytes, uint64_t &freeBytes)
{
    struct statvfs fs
    {
    };
    if (path.empty() || ::statvfs(path.c_str(), &fs) != 0)
        return false;
    // Both counts are in units of f_frsize, and f_bfree includes blocks reserved for the
    // superuser. On failure neither output is touched.
    totalBytes = static_cast<uint64_t>(fs.f_blocks) * fs.f_frsize;
    freeBytes = static_cast<uint64_t>(fs.f_bfree) * fs.f_frsize;
    return true;
}

} // namespace winapi
