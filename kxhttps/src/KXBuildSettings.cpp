/*
 * Turns the host macros set by the build into the host set of a role, and hands out the referer
 * domain and the path of the override file. The values are fixed at compile time, apart from the
 * path, which is asked for on each call.
 */
#include "KXBuildSettings.h"

#include "KXConstants.h"
#include "ModulePath.h"

namespace kxHttp {

bool BuiltinHosts(int role, BuiltinHostSet &out)
{
    const std::string path = KXConstants::kHostListPath;
    switch (role) {
    case 0:
        out.apiBaseUrl = KX_STUDENT_API_HOST;
        out.hostLists[0] = KX_STUDENT_HOSTLIST_1 + path;
        out.hostLists[1] = KX_STUDENT_HOSTLIST_2 + path;
        out.hostLists[2] = KX_STUDENT_HOSTLIST_3 + path;
        out.fallbackIp = KX_STUDENT_FALLBACK_IP;
        return true;
    case 1:
        out.apiBaseUrl = KX_TEACHER_API_HOST;
        out.hostLists[0] = KX_TEACHER_HOSTLIST_1 + path;
        out.hostLists[1] = KX_TEACHER_HOSTLIST_2 + path;
        out.hostLists[2] = KX_TEACHER_HOSTLIST_3 + path;
        out.fallbackIp = KX_TEACHER_FALLBACK_IP;
        return true;
    case 2:
        // The support role has one host list; the other two entries are empty.
        out.apiBaseUrl = KX_SUPPORT_API_HOST;
        out.hostLists[0] = KX_SUPPORT_HOSTLIST_1 + path;
        // Cleared because `out` may still hold the lists of another role.
        out.hostLists[1].clear();
        out.hostLists[2].clear();
        out.fallbackIp = KX_SUPPORT_FALLBACK_IP;
        return true;
    default:
        // `out` keeps whatever it held before.
        return false;
    }
}

std::string RefererDomain()
{
    return KX_REFERER_DOMAIN;
}

std::string InterfaceIniPath()
{
    return winapi::GetInterfaceIniPath();
}

} // namespace kxHttp
