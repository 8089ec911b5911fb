// Keeps the bar where a user can reach it: a bar that meets no monitor (its monitor unplugged, or
// a settings file from another desktop) goes into the primary monitor's work area.
#pragma once
#include <windows.h>

namespace pelmora {

// Moves the window when it meets no monitor; true when it was moved.
bool KeepOnAMonitor(HWND bar);

}  // namespace pelmora
