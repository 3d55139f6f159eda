// Build settings of the test copy of the library: the built-in hosts come from
// the environment so that tests can aim the host lists and the built-in API
// host at the local school server. Unset values point at a closed loopback
// port, so no test ever resolves or contacts a real host.
#include "KXBuildSettings.h"

#include "KXConstants.h"
#include "ModulePath.h"

#include <cstdlib>

namespace kxHttp {

namespace {
constexpr const char *kUnreachable = "http://127.0.0.1:9";

std::string env(const std::string &name, const std::string &fallback)
{
    const char *value = std::getenv(name.c_str());
    return value ? std::string(value) : fallback;
}
} // namespace

bool BuiltinHosts(int role, BuiltinHostSet &out)
{
    if (role < 0 || role > 2)
        return false;
    const std::string r = std::to_string(role);
    const char *fallbackIps[] = { KX_STUDENT_FALLBACK_IP, KX_TEACHER_FALLBACK_IP, KX_SUPPORT_FALLBACK_IP };
    out.apiBaseUrl = env("KXTEST_API_HOST_" + r, kUnreachable);
    for (int i = 0; i < 3; ++i) {
        const bool exists = role != 2 || i == 0;
        const std::string host
            = env("KXTEST_HOSTLIST_" + r + "_" + std::to_string(i + 1), exists ? kUnreachable : "");
        out.hostLists[i] = host.empty() ? std::string() : host + KXConstants::kHostListPath;
    }
    out.fallbackIp = env("KXTEST_FALLBACK_IP_" + r, fallbackIps[role]);
    return true;
}

std::string RefererDomain()
{
    return KX_REFERER_DOMAIN;
}

std::string InterfaceIniPath()
{
    const char *path = std::getenv("KXTEST_INTERFACE_INI");
    return path ? std::string(path) : winapi::GetInterfaceIniPath();
}

} // namespace kxHttp
