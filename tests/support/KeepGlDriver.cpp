// Sanitizer builds only: keeps Mesa's DRI driver loaded until the process
// ends. The driver holds allocations in its own globals and is unloaded when
// the display connection closes; the leak check at exit then neither sees
// them referenced nor knows their module any more. Loaded for good
// (RTLD_NODELETE) before main, as some programs probe OpenGL before their
// application object exists, they stay attributed to the driver, which the
// leak suppressions name.
#include <dlfcn.h>

namespace {

__attribute__((constructor)) void keepGlDriver()
{
    // Every driver name of the Mesa package is a link to this one file.
    dlopen(TOVREL_DRI_DRIVER, RTLD_LAZY | RTLD_NODELETE);
}

} // namespace
