/*
 * Ignores the requested setting and returns false for either value.
 */
#include "SystemParameters.h"

namespace winapi {

bool SetDragFullWindows(bool enabled)
{
    (void)enabled;
    return false;
}

} // namespace winapi
