// The per-entry launch steps: the entry's display mode and its two registry switches.
#pragma once
#include "entries/launch_entry.h"

namespace pelmora {

// Switches the display to the entry's mode (ResX, ResY, Refr, ColorD) and stores it; a mode the
// display refuses leaves the display as it is, and the launch goes on.
void ApplyEntryDisplay(const LaunchEntry& entry);

// Writes the entry's CD autorun switch (HKEY_LOCAL_MACHINE ...\Services\Cdrom "AutoRun",
// REG_DWORD) and its screen-saver switch (HKEY_CURRENT_USER "Control Panel\Desktop"
// "ScreenSaveActive", decimal text). A write that fails (missing key, missing rights) is ignored.
void ApplyEntrySwitches(const LaunchEntry& entry);

}  // namespace pelmora
