#include "launch/entry_actions_win.h"

#include <string>

#include "launch/display_settings_win.h"
#include "storage/registry_win.h"

namespace pelmora {

void ApplyEntryDisplay(const LaunchEntry& entry) {
  static_cast<void>(ApplyDisplayMode(entry.ResX, entry.ResY, entry.Refr, entry.ColorD));
}

void ApplyEntrySwitches(const LaunchEntry& entry) {
  static_cast<void>(WriteRegNumber(kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "AutoRun",
                                   static_cast<std::int32_t>(entry.CDdata)));
  static_cast<void>(WriteRegString(kHkeyCurrentUser, "Control Panel\\Desktop", "ScreenSaveActive",
                                   std::to_string(entry.ScreenSaver)));
  // The registry value takes effect at the next logon; the running session gets the switch too,
  // without the registry being written a second time.
  static_cast<void>(::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, entry.ScreenSaver != 0 ? TRUE : FALSE, nullptr,
                                            SPIF_SENDCHANGE));
}

}  // namespace pelmora
