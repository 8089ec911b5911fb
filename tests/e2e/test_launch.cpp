// A launch as a user makes it: a real pointer click on an entry's button switches the display to
// the entry's colour depth, writes its screen-saver switch into the registry and starts its
// program with its show mode; "Return Dfault" brings back the start-up state and starts nothing.
//
// The started program is the fixture recorder_prog.exe: each start appends
// "cwd=<folder>|show=<wShowWindow>|flag=<STARTF_USESHOWWINDOW set>" to recorder.log beside it.
// The colour depth is read by the fixture displaymode_prog.exe: under Wine the depth is Windows'
// own bookkeeping, which no X tool shows. Wine shows a switched depth in the current mode of the
// switching process only; the mode a launch stores as the display's mode (CDS_UPDATEREGISTRY) is
// seen by every process, so that is what these tests read. Wine puts the display back when the
// switching process ends, so the depth is read while the bar runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "support/bar_layout.h"
#include "support/bar_session.h"
#include "support/display_mode.h"
#include "support/settings_text.h"

namespace pelmora::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kDesktopKey = "HKCU\\Control Panel\\Desktop";
constexpr const char* kScreenSaveActive = "ScreenSaveActive";
constexpr int kBarPosTwips = 1500;
constexpr int kImageSize = 32;

// The colour depth of the display's stored mode, as another Windows program sees it.
std::optional<int> CurrentDepth() {
  const std::optional<DisplayMode> mode = ReadDisplayMode(true);
  return mode ? std::optional<int>(mode->bits) : std::nullopt;
}

// Two colour depths that Wine offers and that differ from `start`.
std::pair<int, int> OtherDepths(int start) {
  std::vector<int> others;
  for (int d : {16, 8, 32})
    if (d != start) others.push_back(d);
  return {others[0], others[1]};
}

std::optional<std::string> ScreenSaveActive() {
  std::optional<RegValue> v = RegQuery(kDesktopKey, kScreenSaveActive);
  if (!v) return std::nullopt;
  return v->data;
}

// Puts "ScreenSaveActive" to a known value for the test and back as it was afterwards.
class ScreenSaverValue {
 public:
  explicit ScreenSaverValue(const std::string& value) : before_(RegQuery(kDesktopKey, kScreenSaveActive)) {
    ok_ = RegAddString(kDesktopKey, kScreenSaveActive, value);
  }
  ~ScreenSaverValue() {
    if (before_ && before_->type == "REG_SZ")
      RegAddString(kDesktopKey, kScreenSaveActive, before_->data);
    else if (!before_)
      RegDelete(kDesktopKey, kScreenSaveActive);
  }
  bool ok() const { return ok_; }

 private:
  std::optional<RegValue> before_;
  bool ok_ = false;
};


// A bar with the given entries, placed at (100, 100) pixels, remembered width 6000 twips (room for
// ten 32-pixel buttons in a row), expanded under the pointer, with the layout of its buttons.
class LaunchBar {
 public:
  testing::AssertionResult Open(const std::vector<EntrySettings>& entries) {
    count_ = static_cast<int>(entries.size()) + 1;
    if (!bar.Ready()) return testing::AssertionFailure() << bar.SetupError();
    const std::string settings = SettingsText({{"entry", std::to_string(count_)},
                                               {"top", std::to_string(kBarPosTwips)},
                                               {"left", std::to_string(kBarPosTwips)},
                                               {"Width", "6000"},
                                               {"IconSize", std::to_string(kImageSize)}},
                                              entries);
    if (!bar.WriteSettings(settings)) return testing::AssertionFailure() << "cannot write pelmora.ini";
    // The pointer starts far from the bar, so that the bar collapses after its start.
    if (!MovePointer(900, 700)) return testing::AssertionFailure() << "cannot move the pointer";
    if (auto r = bar.Start(); !r) return r;
    if (auto r = bar.WaitForWindow(); !r) return r;
    if (auto r = bar.WaitForStableWindow(); !r) return r;
    const std::optional<Image::Pixel> key = ButtonFaceColor();
    if (!key) return testing::AssertionFailure() << "cannot read the button-face colour, the bar's colour key";
    key_ = *key;

    // Moving onto the first button expands the bar into one row of all buttons.
    ToolbarLayout collapsed;
    if (auto r = ProbeToolbarLayout(&collapsed, count_); !r) return r;
    if (auto r = PointAt(collapsed, 1); !r) return r;
    if (auto r = bar.WaitForStableWindow(); !r) return r;
    if (auto r = ProbeToolbarLayout(&layout, count_); !r) return r;
    if (layout.button_width != kImageSize + 8 || layout.button_height != kImageSize + 6)
      return testing::AssertionFailure() << "the buttons are not 40 x 38 pixels, as 32-pixel images make them; "
                                         << layout.Describe();
    for (int i = 1; i <= count_; ++i) {
      const Rect* b = layout.Button(i);
      if (b == nullptr || b->y != layout.Button(1)->y || !bar.Window().Contains(b->x, b->y) ||
          !bar.Window().Contains(b->Right() - 1, b->Bottom() - 1)) {
        return testing::AssertionFailure() << "button " << i << " is not in one row inside the expanded bar "
                                           << bar.Window().Describe() << "; " << layout.Describe() << "; "
                                           << layout.raw;
      }
    }
    std::printf("[ e2e ] %s\n", layout.Describe().c_str());
    return testing::AssertionSuccess();
  }

  // A real left click on button `index`, aimed at its icon's pixels.
  testing::AssertionResult Click(int index) {
    if (auto r = PointAt(layout, index); !r) return r;
    if (!ClickPointer(1)) return testing::AssertionFailure() << "xdotool click failed";
    return testing::AssertionSuccess();
  }

  BarSession bar;
  ToolbarLayout layout;

 private:
  testing::AssertionResult PointAt(const ToolbarLayout& l, int index) {
    const Rect* button = l.Button(index);
    if (button == nullptr) return testing::AssertionFailure() << "no button " << index << "; " << l.Describe();
    // A repaint of the bar (after a launch it redraws its toolbar) may show a button empty for a
    // moment: look again before giving up.
    std::optional<Image> now;
    std::optional<Point> p;
    for (int attempt = 0; attempt < 8 && !p; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(Millis(250));
      now = CaptureScreen();
      if (!now || !bar.Background()) return testing::AssertionFailure() << "cannot capture the screen";
      p = OpaquePointIn(*button, *now, *bar.Background(), key_);
    }
    if (!p) {
      const std::string seen = ArtifactDir() + "/launch_no_icon_pixels.ppm";
      const std::string before = ArtifactDir() + "/launch_before_start.ppm";
      SaveImage(*now, seen);
      SaveImage(*bar.Background(), before);
      return testing::AssertionFailure() << "button " << index << " at " << button->Describe()
                                         << " shows none of the bar's own pixels (the screen as checked: " << seen
                                         << ", before the start: " << before << "); " << l.Describe();
    }
    // Two steps, so that the toolbar sees the pointer move inside it.
    if (!MovePointer(p->x + (p->x > button->x + 2 ? -1 : 1), p->y) || !MovePointer(p->x, p->y))
      return testing::AssertionFailure() << "cannot move the pointer";
    return testing::AssertionSuccess();
  }

  int count_ = 0;
  Image::Pixel key_{0, 0, 0};
};

EntrySettings Entry(const std::string& section, const std::string& path, int depth, int screen_saver, int smd) {
  EntrySettings e;
  e.section = section;
  e.srcpath = path;
  // Width, height and refresh below their thresholds: the display keeps the size it lists first,
  // the only one Wine offers; only the depth changes.
  e.ColorD = depth;
  e.ScreenSaver = screen_saver;
  e.Smd = smd;
  e.CommandLine = "no ent";
  e.buttonCap = "no ent";
  return e;
}

TEST(Launch, AClickStartsTheEntryWithItsShowModeDepthAndScreenSaverSwitch) {
  DisplayModeGuard display;
  ASSERT_TRUE(display.ok());
  LaunchBar lb;
  const std::string recorder = lb.bar.InstallFixture("recorder_prog.exe");
  ASSERT_FALSE(recorder.empty()) << "build the fixture recorder_prog.exe in " << WinBuildDir();
  ScreenSaverValue saver("1");
  ASSERT_TRUE(saver.ok());
  const auto [depth2, depth3] = OtherDepths(display.current().bits);
  const std::string path = WinePath(recorder);
  ASSERT_TRUE(lb.Open({Entry("recorder max", path, depth2, 0, 3), Entry("recorder hid", path, depth3, 1, 0)}));

  // Entry 2: maximised, screen saver off. The program runs in its drive's root.
  ASSERT_TRUE(lb.Click(2));
  ASSERT_TRUE(WaitUntil([&] { return RecorderLog(lb.bar).size() >= 1; }, Millis(20000)))
      << "recorder_prog.exe was not started by the click on button 2";
  EXPECT_EQ(RecorderLog(lb.bar)[0], "cwd=Z:\\|show=3|flag=1");
  EXPECT_EQ(CurrentDepth(), depth2);
  EXPECT_EQ(ScreenSaveActive(), "0");

  // Entry 3: hidden, screen saver on.
  ASSERT_TRUE(lb.Click(3));
  ASSERT_TRUE(WaitUntil([&] { return RecorderLog(lb.bar).size() >= 2; }, Millis(20000)))
      << "recorder_prog.exe was not started by the click on button 3";
  EXPECT_EQ(RecorderLog(lb.bar)[1], "cwd=Z:\\|show=0|flag=1");
  EXPECT_EQ(CurrentDepth(), depth3);
  EXPECT_EQ(ScreenSaveActive(), "1");

  EXPECT_EQ(RecorderLog(lb.bar).size(), 2u) << "one click started the program more than once";
  ASSERT_TRUE(lb.bar.Close());
}

TEST(Launch, AMissingProgramStillSwitchesAndReturnDfaultRestoresTheStartUpState) {
  ScreenSaverValue saver("1");
  ASSERT_TRUE(saver.ok());
  DisplayModeGuard display;
  ASSERT_TRUE(display.ok());
  const int startup_depth = display.current().bits;
  LaunchBar lb;
  const std::string recorder = lb.bar.InstallFixture("recorder_prog.exe");
  ASSERT_FALSE(recorder.empty()) << "build the fixture recorder_prog.exe in " << WinBuildDir();
  const int other_depth = OtherDepths(startup_depth).first;
  ASSERT_TRUE(lb.Open({Entry("gone", WinePath(lb.bar.AppsFolder() + "/missing_prog.exe"), other_depth, 0, 1),
                       Entry("recorder", WinePath(recorder), 0, 0, 2)}));

  // A file that does not exist: the display and the registry switch all the same, nothing starts,
  // and the bar keeps running.
  ASSERT_TRUE(lb.Click(2));
  EXPECT_TRUE(WaitUntil([&] { return CurrentDepth() == other_depth; }, Millis(10000)))
      << "the depth did not switch to " << other_depth;
  EXPECT_EQ(ScreenSaveActive(), "0");
  EXPECT_TRUE(lb.bar.Running());

  // "Return Dfault": the depth and the screen-saver switch of the start-up come back.
  ASSERT_TRUE(lb.Click(1));
  EXPECT_TRUE(WaitUntil([&] { return CurrentDepth() == startup_depth; }, Millis(10000)))
      << "the depth did not return to " << startup_depth;
  EXPECT_EQ(ScreenSaveActive(), "1");

  // The bar still answers clicks after the failed start: the recorder's entry starts it minimised.
  // The bar handles its clicks one after the other, so a start made by either click before would
  // have written its line before this one: the recorder's log holds this click's line alone.
  ASSERT_TRUE(lb.Click(3));
  const std::string minimised = "cwd=Z:\\|show=6|flag=1";
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::vector<std::string> log = RecorderLog(lb.bar);
        return std::find(log.begin(), log.end(), minimised) != log.end();
      },
      Millis(20000)))
      << "the bar no longer launches after a start that failed";
  EXPECT_EQ(RecorderLog(lb.bar), std::vector<std::string>{minimised})
      << "the missing program's click or \"Return Dfault\" started something";
  ASSERT_TRUE(lb.bar.Close());
}

}  // namespace
}  // namespace pelmora::e2e
