/*
 * Finds the running program through /proc and builds folder and settings paths from it, each
 * function resting on the one before.
 */
#include "ModulePath.h"

#include <climits>
#include <unistd.h>

namespace winapi {

std::string GetModuleFileName()
{
    char buf[PATH_MAX];
    // readlink writes no terminator, so the returned length bounds the string.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string GetProgramDirectory()
{
    const std::string exe = GetModuleFileName();
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string GetInterfaceIniPath()
{
    return GetProgramDirectory() + "config/interface.ini";
}

} // namespace winapi
