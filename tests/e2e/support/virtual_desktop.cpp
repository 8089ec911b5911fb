/*
 * Moves the test program onto a Wine prefix of its own, set up for a virtual desktop.
 * UseVirtualDesktopPrefix points PELMORA_WINEPREFIX at that prefix and makes sure the X display
 * and the prefix exist. It writes the two desktop registry values only when they differ, then ends
 * the Wine session so that the next program starts inside the desktop. VirtualDesktopShown checks
 * for the desktop's X window.
 */
#include "virtual_desktop.h"

#include <cstdlib>

namespace pelmora::e2e {

namespace {
constexpr const char* kExplorerKey = "HKCU\\Software\\Wine\\Explorer";
constexpr const char* kDesktopsKey = "HKCU\\Software\\Wine\\Explorer\\Desktops";
constexpr const char* kDesktopName = "Default";

// 1024 and 768 give "1024x768".
std::string DesktopSize() { return std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight); }

bool Holds(const std::string& key, const std::string& name, const std::string& data) {
  const std::optional<RegValue> v = RegQuery(key, name);
  // Only a REG_SZ value equal to `data` counts; a missing value or one of another type leads to
  // both values being written again.
  return v && v->type == "REG_SZ" && v->data == data;
}
}  // namespace

testing::AssertionResult UseVirtualDesktopPrefix() {
  // Static, so the name is computed once, at the first call, and later calls compare against that
  // same name.
  static const std::string prefix = WinePrefix() + "-desktop";
  if (WinePrefix() != prefix) setenv("PELMORA_WINEPREFIX", prefix.c_str(), 1);
  std::string error;
  if (EnsureDisplay(&error).empty()) return testing::AssertionFailure() << "no X display: " << error;
  if (!EnsureWinePrefix(&error)) return testing::AssertionFailure() << error;
  // When both values already hold the desktop, the running session is left alone.
  if (Holds(kExplorerKey, "Desktop", kDesktopName) && Holds(kDesktopsKey, kDesktopName, DesktopSize()))
    return testing::AssertionSuccess();
  if (!RegAddString(kExplorerKey, "Desktop", kDesktopName) || !RegAddString(kDesktopsKey, kDesktopName, DesktopSize()))
    return testing::AssertionFailure() << "cannot set the virtual desktop's keys in the Wine prefix " << prefix;
  // The session that wrote the keys runs without the desktop: the next one starts with it.
  return EndWineSession();
}

testing::AssertionResult EndWineSession() {
  SpawnOptions options;
  options.env = WineEnv();
  const RunResult kill = Run({"wineserver", "-k"}, Millis(20000), options);
  // "wineserver -k" answers 1 when no server runs, which is what is wanted here too.
  if (kill.timed_out) return testing::AssertionFailure() << "wineserver -k: " << kill.Describe();
  const RunResult wait = Run({"wineserver", "-w"}, Millis(20000), options);
  // "wineserver -w" waits until the server has gone; any nonzero exit fails.
  if (wait.exit_code != 0) return testing::AssertionFailure() << "wineserver -w: " << wait.Describe();
  return testing::AssertionSuccess();
}

bool VirtualDesktopShown() {
  // The pattern is anchored at both ends, so only the exact title matches.
  for (const XWindowInfo& w : FindXWindowsByName("^Default - Wine desktop$"))
    if (w.viewable) return true;
  return false;
}

}  // namespace pelmora::e2e
