#pragma once

#include <string>

namespace winapi {
// Full path of the running program (UTF-8), as the module-file-name call gives.
std::string GetModuleFileName();
// Folder of the running program, with a trailing "/".
std::string GetProgramDirectory();
// "<program folder>/config/interface.ini": the local override file.
std::string GetInterfaceIniPath();
} // namespace winapi
