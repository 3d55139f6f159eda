#pragma once

#include <string>

// Deployment settings of the build: the built-in hosts of each role, the
// referer domain and where the local override file is. The library's build
// compiles KXBuildSettings.cpp with the values of the CMake cache.
namespace kxHttp {

struct BuiltinHostSet
{
    std::string apiBaseUrl;
    std::string hostLists[3]; // full URLs with the host-list path; empty entries stay empty
    std::string fallbackIp;
};

// False for a role outside 0 to 2 (nothing is selected then).
bool BuiltinHosts(int role, BuiltinHostSet &out);

// Sent as the referer of every request.
std::string RefererDomain();

// "<program folder>/config/interface.ini".
std::string InterfaceIniPath();

} // namespace kxHttp
