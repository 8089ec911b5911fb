// The launch steps of one entry: its display mode and its two registry switches.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "entries/launch_entry.h"
#include "launch/entry_actions_win.h"
#include "support/system_guards.h"

namespace pelmora {
namespace {

const char kCdrom[] = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";
const char kDesktop[] = "Control Panel\\Desktop";

// Builds the raw bytes of a REG_SZ value as they are read back: the narrow characters followed by
// one zero byte, so "-1" becomes {'-', '1', 0}.
std::vector<std::uint8_t> Sz(const std::string& s) {
  std::vector<std::uint8_t> b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

TEST(ApplyEntrySwitches, WritesAutoRunAsANumberAndScreenSaveActiveAsText) {
  test::RegistryKeyGuard cdrom(HKEY_LOCAL_MACHINE, kCdrom);
  test::RegistryValueGuard autorun(HKEY_LOCAL_MACHINE, kCdrom, "AutoRun");
  test::RegistryValueGuard saver(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive");

  struct Case {
    std::int16_t cd_data;
    std::int16_t screen_saver;
    std::vector<std::uint8_t> autorun;
    std::string saver_text;
  };
  // AutoRun is expected as four little-endian bytes of the 16-bit field widened with its sign:
  // -32768 is 0x8000, which widens to 0xFFFF8000 and is stored low byte first as 00 80 FF FF.
  // ScreenSaveActive is expected as decimal text.
  const Case cases[] = {
      {1, 0, {1, 0, 0, 0}, "0"},
      {0, 1, {0, 0, 0, 0}, "1"},
      {-1, -1, {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},  // widened with its sign
      {-32768, 32767, {0x00, 0x80, 0xFF, 0xFF}, "32767"},
  };
  for (const Case& c : cases) {
    // Tags any failure with the case's two inputs, since all cases share one test.
    SCOPED_TRACE(testing::Message() << "CDdata " << c.cd_data << ", ScreenSaver " << c.screen_saver);
    LaunchEntry entry;
    entry.CDdata = c.cd_data;
    entry.ScreenSaver = c.screen_saver;
    ApplyEntrySwitches(entry);

    const auto a = test::ReadRawValue(HKEY_LOCAL_MACHINE, kCdrom, "AutoRun");
    // Stops the test if the value is missing, so its type and bytes are never compared.
    ASSERT_EQ(a.status, ERROR_SUCCESS);
    EXPECT_EQ(a.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(a.bytes, c.autorun);

    const auto s = test::ReadRawValue(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive");
    ASSERT_EQ(s.status, ERROR_SUCCESS);
    EXPECT_EQ(s.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(s.bytes, Sz(c.saver_text));
  }
}

TEST(ApplyEntrySwitches, AMissingCdromKeyIsNotCreatedAndTheScreenSaverIsStillWritten) {
  // The test needs the key to be absent so it can show the key is not created; a system that has
  // the key cannot show that.
  if (test::RegistryKeyExists(HKEY_LOCAL_MACHINE, kCdrom)) GTEST_SKIP() << "this system has a CD-ROM service key";
  test::RegistryValueGuard saver(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive");
  LaunchEntry entry;
  entry.CDdata = 1;
  entry.ScreenSaver = 1;
  ApplyEntrySwitches(entry);
  EXPECT_FALSE(test::RegistryKeyExists(HKEY_LOCAL_MACHINE, kCdrom));
  // The AutoRun write is dropped, but the screen saver switch is still written.
  EXPECT_EQ(test::ReadRawValue(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive").bytes, Sz("1"));
}

TEST(ApplyEntrySwitches, TheRunningSessionSeesTheScreenSaverSwitch) {
  test::RegistryValueGuard saver(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive");
  BOOL before = FALSE;
  // Keeps the session's setting so it can be put back after the loop.
  ASSERT_TRUE(::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &before, 0));
  // Each value after the first differs from the one before it, so every later step needs a real
  // change in the session.
  for (const std::int16_t wanted : {0, 1, 0}) {
    LaunchEntry entry;
    entry.ScreenSaver = wanted;
    ApplyEntrySwitches(entry);
    // Starts out as the opposite of the wanted value, so a query that leaves the variable
    // untouched fails the check.
    BOOL active = !wanted;
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_EQ(active != FALSE, wanted != 0);
    // The stored value is the launch's own text, not rewritten by the session's change.
    EXPECT_EQ(test::ReadRawValue(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive").bytes, Sz(std::to_string(wanted)));
  }
  ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, before, nullptr, 0);
}

TEST(ApplyEntryDisplay, SwitchesToTheEntrysModeAndAnEntryNeverSetUpKeepsTheModeInUse) {
  test::DisplayModeGuard guard;
  const DEVMODEA start = guard.saved();
  DEVMODEA first{};
  first.dmSize = sizeof first;
  ASSERT_TRUE(::EnumDisplaySettingsA(nullptr, 0, &first));
  // If the first listed mode were 16 bpp, the empty-entry step could not tell keeping the current
  // mode apart from going to that first mode.
  ASSERT_NE(first.dmBitsPerPel, 16u) << "the driver's first mode must differ from the one set up here";

  LaunchEntry entry;
  // Keeps the start resolution so that only the colour depth changes.
  entry.ResX = static_cast<std::int32_t>(start.dmPelsWidth);
  entry.ResY = static_cast<std::int32_t>(start.dmPelsHeight);
  entry.ColorD = 16;
  ApplyEntryDisplay(entry);
  EXPECT_EQ(test::CurrentMode().dmBitsPerPel, 16u);

  // All 0: the display stays as it is instead of going to the driver's first listed mode.
  ApplyEntryDisplay(LaunchEntry{});
  // Width, height and depth must all match the mode set above.
  const DEVMODEA now = test::CurrentMode();
  EXPECT_EQ(now.dmBitsPerPel, 16u);
  EXPECT_EQ(now.dmPelsWidth, start.dmPelsWidth);
  EXPECT_EQ(now.dmPelsHeight, start.dmPelsHeight);

  // The "Return Dfault" entry holds the mode captured at start-up and brings it back.
  LaunchEntry return_default;
  return_default.ResX = static_cast<std::int32_t>(start.dmPelsWidth);
  return_default.ResY = static_cast<std::int32_t>(start.dmPelsHeight);
  return_default.ColorD = static_cast<std::int32_t>(start.dmBitsPerPel);
  return_default.Refr = static_cast<std::int32_t>(start.dmDisplayFrequency);
  // Carries all four captured values, the refresh rate included, back to the display.
  ApplyEntryDisplay(return_default);
  EXPECT_EQ(test::CurrentMode().dmBitsPerPel, start.dmBitsPerPel);
  // The stored mode must also hold the start depth, not only the live one.
  EXPECT_EQ(test::StoredMode().dmBitsPerPel, start.dmBitsPerPel);
}

}  // namespace
}  // namespace pelmora
