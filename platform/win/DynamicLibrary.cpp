/*
 * Wraps the dl calls so that empty paths and null arguments never reach them.
 */
#include "DynamicLibrary.h"

#include <dlfcn.h>

namespace winapi {

void *LoadLibrary(const std::string &path)
{
    if (path.empty())
        return nullptr;
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call.
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void *GetProcAddress(void *library, const char *name)
{
    return library && name ? ::dlsym(library, name) : nullptr;
}

void FreeLibrary(void *library)
{
    if (library)
        ::dlclose(library);
}

} // namespace winapi
