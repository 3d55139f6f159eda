#pragma once

#include <string>

// Loading of shared libraries by file name, in place of the library-loading
// calls. A handle stays valid until FreeLibrary.
namespace winapi {

// Loads the file (a path with "/" is taken as it is); nullptr when it is no
// loadable library.
void *LoadLibrary(const std::string &path);
// Address of an exported symbol; nullptr when there is none.
void *GetProcAddress(void *library, const char *name);
void FreeLibrary(void *library);

} // namespace winapi
