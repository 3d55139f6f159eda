#pragma once

// The desktop settings that the Windows client changes for its logon.
namespace winapi {

// Whether windows show their contents while they are dragged. On Linux the
// window manager owns this choice and offers programs no switch, so nothing
// is changed: the call returns false ("not applied") and the caller logs it.
bool SetDragFullWindows(bool enabled);

} // namespace winapi
