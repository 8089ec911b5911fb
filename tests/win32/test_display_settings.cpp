// The display routines against the real display settings. Every test puts the display mode (the
// one in use and the stored one) back as it found it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "launch/display_settings_win.h"
#include "support/system_guards.h"

namespace pelmora {
namespace {

using test::CurrentMode;
using test::DisplayModeGuard;
using test::StoredMode;

struct Mode {
  DWORD width, height, bpp;
  friend bool operator==(const Mode&, const Mode&) = default;
};
Mode Of(const DEVMODEA& d) { return {d.dmPelsWidth, d.dmPelsHeight, d.dmBitsPerPel}; }
std::ostream& operator<<(std::ostream& o, const Mode& m) {
  return o << m.width << "x" << m.height << "x" << m.bpp;
}

TEST(GetDisplayMode, FillsTheRecordOfTheModeAsked) {
  DEVMODEA in_use;
  std::memset(&in_use, 0xAB, sizeof in_use);  // the size fields are the routine's to set, not the caller's
  ASSERT_TRUE(GetDisplayMode(-1, in_use));
  EXPECT_EQ(Of(in_use), Of(CurrentMode()));

  DEVMODEA first{};
  ASSERT_TRUE(GetDisplayMode(0, first));
  EXPECT_GT(first.dmPelsWidth, 0u);
  EXPECT_GT(first.dmBitsPerPel, 0u);

  DEVMODEA beyond{};
  EXPECT_FALSE(GetDisplayMode(100000, beyond));
}

TEST(GetDesktopRect, IsTheScreenInPixels) {
  const RECT r = GetDesktopRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, ::GetSystemMetrics(SM_CYSCREEN));
}

TEST(ApplyDisplayMode, SwitchesTheDepthForGoodAndBack) {
  DisplayModeGuard guard;
  const Mode start = Of(guard.saved());
  // Whatever depth the display starts at (an interrupted run may have stored another one), switch
  // to the other of 32 and 16 and back.
  const DWORD other = start.bpp == 16 ? 32 : 16;
  const auto w = static_cast<std::int32_t>(start.width);
  const auto h = static_cast<std::int32_t>(start.height);

  ASSERT_EQ(ApplyDisplayMode(w, h, 0, static_cast<std::int32_t>(other)), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Of(CurrentMode()), (Mode{start.width, start.height, other}));
  EXPECT_EQ(Of(StoredMode()).bpp, other) << "a launch stores the mode";

  ASSERT_EQ(ApplyDisplayMode(w, h, 0, static_cast<std::int32_t>(start.bpp)), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(Of(CurrentMode()), start);
  EXPECT_EQ(Of(StoredMode()).bpp, start.bpp);
}

TEST(ApplyDisplayMode, NumbersBelowTheirThresholdsKeepTheModeInUse) {
  DisplayModeGuard guard;
  const Mode start = Of(guard.saved());
  DEVMODEA first{};
  ASSERT_TRUE(GetDisplayMode(0, first));
  ASSERT_NE(first.dmBitsPerPel, 16u) << "the driver's first mode must differ from the one set up here";

  // Put the display at 16 bits, so that the mode in use is not the driver's first mode.
  ASSERT_EQ(ApplyDisplayMode(0, 0, 0, 16), DISP_CHANGE_SUCCESSFUL);
  ASSERT_EQ(Of(CurrentMode()), (Mode{start.width, start.height, 16}));

  struct Case {
    const char* what;
    std::int32_t width, height, refresh, depth;
  };
  const Case cases[] = {
      {"an entry never set up", 0, 0, 0, 0},
      {"320x240 and depth 4 are below the thresholds", 320, 240, 0, 4},
      {"refresh 0 keeps the rate in use", static_cast<std::int32_t>(start.width),
       static_cast<std::int32_t>(start.height), 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ApplyDisplayMode(c.width, c.height, c.refresh, c.depth), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Of(CurrentMode()), (Mode{start.width, start.height, 16}));
  }
}

TEST(ApplyDisplayMode, ARefusedSizeLeavesTheDisplayAsItWas) {
  DisplayModeGuard guard;
  const Mode start = Of(guard.saved());
  const Mode stored = Of(StoredMode());
  const auto odd_width = static_cast<std::int32_t>(start.width + 16);
  const auto odd_height = static_cast<std::int32_t>(start.height + 16);
  EXPECT_EQ(ApplyDisplayMode(odd_width, odd_height, 0, 16), DISP_CHANGE_BADMODE);
  EXPECT_EQ(Of(CurrentMode()), start);
  EXPECT_EQ(Of(StoredMode()), stored);
}

// Records the mode in use when the posted message arrives: TestDisplayMode lets the waiting
// events run after its first switch, so this shows what the display looked like during the test.
Mode g_seen_during_test{};
LRESULT CALLBACK RecordModeProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP) {
    g_seen_during_test = Of(CurrentMode());
    return 0;
  }
  return ::DefWindowProcA(w, m, wp, lp);
}

class TestDisplayModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordModeProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "PelmoraModeProbe";
    ::RegisterClassA(&wc);
    window_ = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    g_seen_during_test = {};
  }
  void TearDown() override { ::DestroyWindow(window_); }

  HWND window_ = nullptr;
};

TEST_F(TestDisplayModeTest, ShowsTheModeForAWhileAndReturnsToTheModeInUse) {
  DisplayModeGuard guard;
  const Mode start = Of(guard.saved());
  const Mode stored = Of(StoredMode());

  ::PostMessageA(window_, WM_APP, 0, 0);
  EXPECT_EQ(TestDisplayMode(static_cast<std::int32_t>(start.width), static_cast<std::int32_t>(start.height), 0, 16),
            DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(g_seen_during_test, (Mode{start.width, start.height, 16}));
  EXPECT_EQ(Of(CurrentMode()), start);
  EXPECT_EQ(Of(StoredMode()), stored) << "a test stores nothing";
}

TEST_F(TestDisplayModeTest, AModeTheDisplayRefusesChangesNothing) {
  DisplayModeGuard guard;
  // Start from 16 bits, so that the switch back has a mode of its own to return to.
  DEVMODEA sixteen = guard.saved();
  sixteen.dmBitsPerPel = 16;
  sixteen.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  ASSERT_EQ(::ChangeDisplaySettingsA(&sixteen, 0), DISP_CHANGE_SUCCESSFUL);
  const Mode start = Of(CurrentMode());
  ASSERT_EQ(start.bpp, 16u);

  ::PostMessageA(window_, WM_APP, 0, 0);
  // 320x240 reaches the test's thresholds but is not a size this display offers.
  EXPECT_EQ(TestDisplayMode(320, 240, 0, 8), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(g_seen_during_test, start);
  EXPECT_EQ(Of(CurrentMode()), start);
}

}  // namespace
}  // namespace pelmora
