// The bar's window as a user meets it with a real pointer: it collapses to a half-transparent,
// always-on-top tile shortly after it starts, expands into the grid of its buttons the moment the
// pointer reaches its toolbar and collapses again when the pointer leaves; the title strip opens
// the bar menu and drags the bar; the frame widens the expanded bar; the bar retreats into the
// notification area and comes back from its icon.
//
// What is judged, and how it is seen from outside the program:
//   - place and size: the bar's X window (Wine gives the X window the Windows window's rectangle,
//     frame included), watched by its id with xwininfo;
//   - alpha: Wine sets _NET_WM_WINDOW_OPACITY = alpha x 0x01010101 on the X window of a layered
//     window below full opacity and deletes the property at alpha 255; Windows' own record
//     (GetLayeredWindowAttributes) comes from the fixture barprobe_prog.exe. Xvfb composites
//     nothing, so the screen itself shows the bar opaque at any alpha;
//   - the always-on-top band: WS_EX_TOPMOST in the extended style, from barprobe_prog.exe. Wine
//     reports the band to X only through a window manager (a _NET_WM_STATE request to the root
//     window, which nothing answers on a bare Xvfb), so _NET_WM_STATE never shows ABOVE here;
//   - menus: the popup menu is an X window of the bar's process at the pointer; its items are
//     counted as lines of text in a capture of it;
//   - the notification icon: with no tray host on the display, Wine shows it in the window "Wine
//     System Tray" near the screen's top-left corner.
// Hiding a window takes Wine about 2 s on a display without a window manager (it waits for one to
// withdraw the window), so the waits for a hidden bar allow several seconds. Wine hands a program a
// pointer move only when the position differs from the last one it saw, and it sees nothing of the
// pointer's travels over the bare root window; so the pointer reaches the bar's icon by way of its
// title strip (a move there does nothing), or an arrival at the spot of the last visit would go
// unnoticed, which no user's hand could bring about on Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/bar_layout.h"
#include "support/bar_session.h"
#include "support/popup_menu.h"
#include "support/settings_text.h"

namespace pelmora::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWsExTopmost = 0x00000008;
constexpr std::uint32_t kWsExLayered = 0x00080000;
constexpr std::uint32_t kLwaColorkeyAlpha = 3;
constexpr std::uint32_t kOpacity128 = 0x80808080;  // alpha 128 as Wine writes it to X
constexpr const char* kOpacity = "_NET_WM_WINDOW_OPACITY";
constexpr const char* kDesktopKey = "HKCU\\Control Panel\\Desktop";

constexpr int kButtons = 7;  // "Return Dfault" and six entries
constexpr Point kAway{900, 700};
constexpr Millis kHideLimit{10000};
constexpr Millis kStripStop{150};

bool SameRect(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  return Rect{x, y, std::max(0, std::min(a.Right(), b.Right()) - x), std::max(0, std::min(a.Bottom(), b.Bottom()) - y)};
}

// The bar every scenario starts: six entries, 32-pixel images, remembered width 2000 twips, at
// 1500 twips from the screen's top and left.
std::string BarSettings() {
  const char* paths[] = {"C:\\windows\\notepad.exe", "C:\\windows\\regedit.exe", "C:\\windows\\system32\\winver.exe",
                         "C:\\windows\\notepad.exe", "C:\\windows\\regedit.exe", "C:\\windows\\system32\\winver.exe"};
  std::vector<EntrySettings> entries;
  for (int i = 0; i < kButtons - 1; ++i) {
    EntrySettings e;
    e.section = "entry" + std::to_string(i + 2);
    e.srcpath = paths[i];
    entries.push_back(e);
  }
  return SettingsText({{"entry", std::to_string(kButtons)},
                       {"top", "1500"},
                       {"left", "1500"},
                       {"Width", "2000"},
                       {"IconSize", "32"}},
                      entries);
}

// The notification icon in Wine's tray window: the point of its pixels nearest their middle.
testing::AssertionResult FindTrayIcon(Point* out) {
  for (const XWindowInfo& w : FindXWindowsByName("^Wine System Tray$")) {
    if (!w.viewable || w.rect.width < 8 || w.rect.height < 8) continue;
    std::optional<Image> now = CaptureScreen();
    if (!now) return testing::AssertionFailure() << "cannot capture the screen";
    // The tray's background: its right end, where no icon stands while there is only one.
    const Image::Pixel back = now->At(w.rect.Right() - 3, w.rect.y + w.rect.height / 2);
    int x0 = w.rect.Right(), y0 = w.rect.Bottom(), x1 = -1, y1 = -1;
    for (int y = w.rect.y + 1; y < w.rect.Bottom() - 1; ++y) {
      for (int x = w.rect.x + 1; x < w.rect.Right() - 1; ++x) {
        if (now->At(x, y) == back) continue;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
    if (x1 - x0 < 7 || y1 - y0 < 7) continue;  // not drawn yet
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    std::optional<Point> best;
    int best_d = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (now->At(x, y) != back && (!best || d < best_d)) best = Point{x, y}, best_d = d;
      }
    }
    *out = *best;
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "no \"Wine System Tray\" window showing an icon";
}

bool TrayShown() {
  for (const XWindowInfo& w : FindXWindowsByName("^Wine System Tray$"))
    if (w.viewable) return true;
  return false;
}

// A screen shot into the artifact folder, reported for a person to look at: of the bar and a
// margin around it, or of one region of the screen.
void ShotOf(const BarSession& bar, const std::string& name) {
  const std::string path = bar.Screenshot(name);
  std::printf("[ e2e ] screenshot %s: %s\n", name.c_str(), path.empty() ? "(failed)" : path.c_str());
}
void ShotOf(const std::string& name, const Rect& region) {
  const std::string path = ArtifactDir() + "/" + name + ".png";
  const bool ok = SaveScreenshot(path, region);
  std::printf("[ e2e ] screenshot %s: %s\n", name.c_str(), ok ? path.c_str() : "(failed)");
}

// One run of the bar, watched through its main X window.
class WindowBar {
 public:
  // Starts the bar on `settings` with the pointer far away, and waits until the first tick of
  // its pointer poll has collapsed it to `collapsed`, the size worked out for a screen of `dpi`
  // dots per inch.
  testing::AssertionResult Open(const std::string& settings, const Rect& collapsed, int dpi = 96) {
    if (!bar.Ready()) return testing::AssertionFailure() << bar.SetupError();
    if (!bar.WriteSettings(settings)) return testing::AssertionFailure() << "cannot write pelmora.ini";
    return Restart(collapsed, dpi);
  }

  // Starts the bar again in its folder (after Close() or its own end).
  testing::AssertionResult Restart(const Rect& collapsed, int dpi = 96) {
    if (!MovePointer(kAway.x, kAway.y)) return testing::AssertionFailure() << "cannot move the pointer";
    if (auto r = bar.Start(); !r) return r;
    if (auto r = bar.WaitForWindow(); !r) return r;
    std::optional<XWindowInfo> main = bar.MainXWindow();
    if (!main) return testing::AssertionFailure() << "the bar's window went away after it appeared";
    xid_ = main->id;
    ToolbarLayout l;
    if (auto r = ProbeToolbarLayout(&l, kButtons); !r) return r;
    if (l.logpixels != dpi)
      return testing::AssertionFailure() << "the sizes this test expects are worked out for " << dpi
                                         << " dots per inch, but the bar sees " << l.logpixels;
    const std::optional<Image::Pixel> key = ButtonFaceColor();
    if (!key) return testing::AssertionFailure() << "cannot read the button-face colour, the bar's colour key";
    key_ = *key;
    return WaitFor(collapsed, Millis(10000), "collapsed after the start");
  }

  // The main window's rectangle while it is mapped.
  std::optional<Rect> Now() const {
    std::optional<XWindowInfo> w = XWindowById(xid_);
    if (!w || !w->viewable) return std::nullopt;
    return w->rect;
  }

  // Waits until the main window is mapped with exactly `want`; *took gets the time it took.
  testing::AssertionResult WaitFor(const Rect& want, Millis limit, const std::string& what, Millis* took = nullptr) {
    const auto start = Clock::now();
    std::optional<Rect> seen;
    for (;;) {
      seen = Now();
      if (seen && SameRect(*seen, want)) {
        if (took) *took = std::chrono::duration_cast<Millis>(Clock::now() - start);
        return testing::AssertionSuccess();
      }
      if (Clock::now() - start >= limit) break;
      std::this_thread::sleep_for(Millis(5));
    }
    return testing::AssertionFailure() << "the bar did not become " << what << " (" << want.Describe() << ") within "
                                       << limit.count() << " ms; last seen: "
                                       << (seen ? seen->Describe() : std::string("not mapped"));
  }

  testing::AssertionResult WaitHidden(Millis limit = kHideLimit) {
    if (WaitUntil([&] { return !Now(); }, limit, Millis(20))) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the bar is still shown " << limit.count() << " ms later, at "
                                       << Now().value_or(Rect{}).Describe();
  }

  // A point of the first button's icon as the screen shows it now (not its see-through margin,
  // nor what `before` showed there), clipped to the window's client area.
  testing::AssertionResult IconPoint(const Image& before, Point* out) {
    ToolbarLayout l;
    if (auto r = ProbeToolbarLayout(&l, kButtons); !r) return r;
    const Rect button = Intersect(*l.Button(1), l.client);
    std::optional<Point> p;
    std::optional<Image> now;
    // A repaint may show the button empty for a moment: look again before giving up.
    for (int attempt = 0; attempt < 8 && !p; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(Millis(200));
      now = CaptureScreen();
      if (!now) return testing::AssertionFailure() << "cannot capture the screen";
      p = OpaquePointIn(button, *now, before, key_);
    }
    if (!p) {
      SaveImage(*now, ArtifactDir() + "/window_no_icon_pixels.ppm");
      return testing::AssertionFailure() << "button 1 at " << button.Describe()
                                         << " shows none of the bar's own pixels; " << l.Describe();
    }
    *out = *p;
    return testing::AssertionSuccess();
  }
  testing::AssertionResult IconPoint(Point* out) {
    if (!bar.Background()) return testing::AssertionFailure() << "no capture of the screen before the start";
    return IconPoint(*bar.Background(), out);
  }

  // A point of the title strip's painted band (the strip below it has the colour key and lets
  // clicks through).
  testing::AssertionResult StripPoint(Point* out) {
    ToolbarLayout l;
    if (auto r = ProbeToolbarLayout(&l, kButtons); !r) return r;
    *out = Point{l.client.x + 20, l.client.y + 4};
    return testing::AssertionSuccess();
  }

  // The pointer to the title strip, where it stops for a moment (Wine merges pointer moves that
  // reach it together), ready to move on to the icon; *strip gets the point.
  testing::AssertionResult Approach(Point* strip) {
    if (auto r = StripPoint(strip); !r) return r;
    if (!MovePointer(strip->x, strip->y)) return testing::AssertionFailure() << "cannot move the pointer";
    std::this_thread::sleep_for(kStripStop);
    return testing::AssertionSuccess();
  }

  // Approach() and on to `icon`.
  testing::AssertionResult MoveOnto(Point icon) {
    Point strip;
    if (auto r = Approach(&strip); !r) return r;
    if (!MovePointer(icon.x, icon.y)) return testing::AssertionFailure() << "cannot move the pointer";
    return testing::AssertionSuccess();
  }

  // Collapsed: alpha 128 over the colour key, in the always-on-top band. Expanded: alpha 255,
  // out of it.
  testing::AssertionResult Looks(bool collapsed) {
    ToolbarLayout l;
    if (auto r = ProbeToolbarLayout(&l, kButtons); !r) return r;
    const std::optional<std::uint32_t> opacity = XCardinalProperty(xid_, kOpacity);
    const int alpha = collapsed ? 128 : 255;
    const std::uint32_t key = static_cast<std::uint32_t>(key_.r | key_.g << 8 | key_.b << 16);
    auto fail = [&] {
      return testing::AssertionFailure() << (collapsed ? "collapsed" : "expanded") << " bar: X opacity "
                                         << (opacity ? std::to_string(*opacity) : std::string("absent")) << "; "
                                         << l.raw;
    };
    if (collapsed ? opacity != kOpacity128 : opacity.has_value()) return fail();
    if (!(*l.exstyle & kWsExLayered) || l.alpha != alpha || l.color_key != key || l.layered_flags != kLwaColorkeyAlpha)
      return fail();
    if (static_cast<bool>(*l.exstyle & kWsExTopmost) != collapsed) return fail() << " (the always-on-top band)";
    return testing::AssertionSuccess();
  }

  // Waits for the popup menu that a click at `at` opened, showing `items` lines of text.
  testing::AssertionResult WaitForMenu(Point at, size_t items, PopupMenu* out) {
    return WaitForPopupMenu(bar, at, items, out);
  }

  // A right click on the title strip, and the bar menu it opens.
  testing::AssertionResult OpenBarMenu(PopupMenu* out) {
    Point strip;
    if (auto r = StripPoint(&strip); !r) return r;
    if (!MovePointer(strip.x, strip.y) || !ClickPointer(3)) return testing::AssertionFailure() << "xdotool failed";
    return WaitForMenu(strip, 4, out);
  }

  // A drag with the left button from `from` to `to`, in steps as a hand moves.
  static testing::AssertionResult Drag(Point from, Point to) {
    if (!MovePointer(from.x, from.y) || !PressPointer(1)) return testing::AssertionFailure() << "xdotool failed";
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
      if (!MovePointer(from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps))
        return testing::AssertionFailure() << "xdotool failed";
      std::this_thread::sleep_for(Millis(30));
    }
    if (!ReleasePointer(1)) return testing::AssertionFailure() << "xdotool failed";
    return testing::AssertionSuccess();
  }

  BarSession bar;

 private:
  std::string xid_;
  Image::Pixel key_{0, 0, 0};
};

// The screen's dots per inch as Wine 8 reads them (HKCU\Control Panel\Desktop, "LogPixels", at
// each program's start), set for one test and put back as they were afterwards.
class ScreenDpi {
 public:
  explicit ScreenDpi(std::uint32_t dpi) : before_(RegQuery(kDesktopKey, "LogPixels")) {
    ok_ = RegAddDword(kDesktopKey, "LogPixels", dpi);
  }
  ~ScreenDpi() {
    if (before_ && before_->Dword())
      RegAddDword(kDesktopKey, "LogPixels", *before_->Dword());
    else if (before_)
      RegAddString(kDesktopKey, "LogPixels", before_->data);
    else
      RegDelete(kDesktopKey, "LogPixels");
  }
  bool ok() const { return ok_; }

 private:
  std::optional<RegValue> before_;
  bool ok_ = false;
};

// ---- Collapse and expand, at two screen resolutions ----

// The bar of BarSettings() at one resolution, with its sizes worked out by hand. The toolbar's
// buttons are image + 8 by image + 6 pixels (40 x 38) at any resolution; the title strip is 252
// twips high; the grid holds 7 buttons; the remembered width is 2000 twips.
struct GeometryCase {
  std::uint32_t dpi;
  Rect collapsed;
  Rect expanded;
};

// 96 dpi, 15 twips per pixel. Place: 1500 / 15 = 100.
//   Collapsed: 600 + 80 = 680 twips -> 45 px (45.3); 252 + 570 + 50 = 872 twips -> 58 px (58.1).
//   Expanded: cell 600 x 570 twips; columns = floor(2000 x 1.05 / 600 = 3.5) = 3; rows = 1 +
//   floor(6 / 3) = 3; width = 3 x 600 + 6 x 15 + (3 + 8) x 15 = 2055 twips = 137 px; height =
//   3 x 570 + 4 x 15 + 252 + 2 x 15 = 2052 twips -> 137 px (136.8).
// 120 dpi, 12 twips per pixel. Place: 1500 / 12 = 125.
//   Collapsed: 480 + 80 = 560 twips -> 47 px (46.7); 252 + 456 + 50 = 758 twips -> 63 px (63.2).
//   Expanded: cell 480 x 456 twips; columns = floor(2100 / 480 = 4.375) = 4; rows = 1 +
//   floor(6 / 4) = 2; width = 4 x 480 + 6 x 12 + 12 x 12 = 2136 twips = 178 px; height =
//   2 x 456 + 4 x 12 + 252 + 2 x 12 = 1236 twips = 103 px.
constexpr GeometryCase k96Dpi{96, {100, 100, 45, 58}, {100, 100, 137, 137}};
constexpr GeometryCase k120Dpi{120, {125, 125, 47, 63}, {125, 125, 178, 103}};

void CollapseAndExpandUnderThePointer(const GeometryCase& c, const std::string& suffix) {
  WindowBar w;
  ASSERT_TRUE(w.Open(BarSettings(), c.collapsed, static_cast<int>(c.dpi)));
  EXPECT_TRUE(w.Looks(true));
  ShotOf(w.bar, "window_collapsed" + suffix);

  // The pointer arrives on the icon: the bar expands on that move. Timer1 is stopped while the
  // bar is collapsed, so no poll could have expanded it; it must also come well inside one poll
  // interval (300 ms).
  Point icon, strip;
  ASSERT_TRUE(w.IconPoint(&icon));
  ASSERT_TRUE(w.Approach(&strip));
  ASSERT_TRUE(SameRect(w.Now().value_or(Rect{}), c.collapsed)) << "the strip alone changed the bar";
  const auto moved = Clock::now();
  ASSERT_TRUE(MovePointer(icon.x, icon.y));
  ASSERT_TRUE(WaitUntil([&] { return !SameRect(w.Now().value_or(c.collapsed), c.collapsed); }, Millis(3000),
                        Millis(1)))
      << "the bar did not change when the pointer reached its icon";
  const auto latency = std::chrono::duration_cast<Millis>(Clock::now() - moved);
  std::printf("[ e2e ] %u dpi: the bar changed %lld ms after the pointer reached its icon\n", c.dpi,
              static_cast<long long>(latency.count()));
  EXPECT_LT(latency.count(), 250);
  ASSERT_TRUE(w.WaitFor(c.expanded, Millis(3000), "expanded"));
  EXPECT_TRUE(w.Looks(false));
  ShotOf(w.bar, "window_expanded" + suffix);

  // The pointer leaves: the next poll collapses the bar.
  ASSERT_TRUE(MovePointer(kAway.x, kAway.y));
  Millis took{0};
  ASSERT_TRUE(w.WaitFor(c.collapsed, Millis(1000), "collapsed after the pointer left", &took));
  std::printf("[ e2e ] %u dpi: collapsed %lld ms after the pointer left\n", c.dpi,
              static_cast<long long>(took.count()));
  EXPECT_TRUE(w.Looks(true));

  // A touch of 30 ms, a tenth of the poll interval, is enough: the move itself expands the bar,
  // which stays expanded until the poll that follows finds the pointer gone. A bar that looked
  // for the pointer only at its polls would see a touch only when a poll fell into it or into the
  // 100 ms after it (Wine answers GetCursorPos from the last position it saw for that long): in
  // about four of ten touches, so in five touches in a row about once in a hundred times.
  for (int touch = 1; touch <= 5; ++touch) {
    ASSERT_TRUE(XdotoolSteps({"mousemove", std::to_string(strip.x), std::to_string(strip.y), "sleep", "0.15",
                              "mousemove", std::to_string(icon.x), std::to_string(icon.y), "sleep", "0.03",
                              "mousemove", std::to_string(kAway.x), std::to_string(kAway.y)}));
    EXPECT_TRUE(w.WaitFor(c.expanded, Millis(2000), "expanded by touch " + std::to_string(touch) + " of its icon"));
    ASSERT_TRUE(w.WaitFor(c.collapsed, Millis(2000), "collapsed after touch " + std::to_string(touch)));
  }
  ASSERT_TRUE(w.bar.Close());
}

TEST(Window, CollapsesToATileAndExpandsOnTheMoveOntoItsIcon) {
  CollapseAndExpandUnderThePointer(k96Dpi, "");
}

TEST(Window, CollapsesAndExpandsToTheSizesOf120DotsPerInch) {
  ScreenDpi dpi(120);
  ASSERT_TRUE(dpi.ok()) << "cannot set LogPixels";
  CollapseAndExpandUnderThePointer(k120Dpi, "_120dpi");
}

// ---- Title strip ----

TEST(Window, ARightClickOnTheStripOpensTheBarMenuWhoseEndSavesAndEnds) {
  WindowBar w;
  // No "Sound" key: only a save at the end writes it.
  ASSERT_TRUE(w.Open(BarSettings(), k96Dpi.collapsed));
  std::optional<IniDocument> written = w.bar.ReadSettings();
  ASSERT_TRUE(written.has_value());
  ASSERT_EQ(written->Get("main", "Sound"), std::nullopt);
  PopupMenu menu;
  ASSERT_TRUE(w.OpenBarMenu(&menu));  // "Add", "Tray", "Setting", "End"
  ShotOf("window_bar_menu", Rect{menu.rect.x - 40, menu.rect.y - 30, menu.rect.width + 80, menu.rect.height + 60});
  ASSERT_TRUE(ChooseMenuItem(menu, 4));
  ASSERT_TRUE(w.bar.WaitForExit());
  std::optional<IniDocument> saved = w.bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "Sound"), "1");
  EXPECT_EQ(saved->Get("main", "top"), "1500");
  EXPECT_EQ(saved->Get("main", "left"), "1500");
  EXPECT_EQ(saved->Get("main", "Width"), "2000");
}

TEST(Window, ADragOnTheStripMovesTheBarHomeAndTheNextStartOpensItThere) {
  WindowBar w;
  ASSERT_TRUE(w.Open(BarSettings(), k96Dpi.collapsed));
  ASSERT_TRUE(w.bar.Background().has_value());
  ASSERT_EQ(w.bar.Background()->width, 1024);
  ASSERT_EQ(w.bar.Background()->height, 768);

  // The corner follows the pointer 100 twips above and left of it: released at (960, 300), the
  // bar stands at (960 x 15 - 100, 300 x 15 - 100) = (14300, 4400) twips = (953, 293) pixels.
  Point strip;
  ASSERT_TRUE(w.StripPoint(&strip));
  ASSERT_TRUE(WindowBar::Drag(strip, Point{960, 300}));
  const Rect home{953, 293, 45, 58};
  ASSERT_TRUE(w.WaitFor(home, Millis(3000), "dragged"));

  // The release made that place the home: the grid, 2055 twips wide, would cross the screen's
  // right edge, so it expands moved left to 1024 x 15 - 2055 = 13305 twips = 887 pixels, and the
  // collapse brings it back home.
  Point icon;
  ASSERT_TRUE(w.IconPoint(&icon));
  ASSERT_TRUE(w.MoveOnto(icon));
  ASSERT_TRUE(w.WaitFor(Rect{887, 293, 137, 137}, Millis(3000), "expanded against the right edge"));
  ASSERT_TRUE(MovePointer(kAway.x, kAway.y));
  ASSERT_TRUE(w.WaitFor(home, Millis(2000), "collapsed at home"));

  ASSERT_TRUE(w.bar.Close());
  std::optional<IniDocument> saved = w.bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "top"), "4395");    // 293 x 15
  EXPECT_EQ(saved->Get("main", "left"), "14295");  // 953 x 15
  ASSERT_TRUE(w.Restart(home));
  ASSERT_TRUE(w.bar.Close());
}

// ---- Resizing ----

TEST(Window, WideningTheExpandedBarGivesMoreColumnsAtTheNextExpansion) {
  WindowBar w;
  ASSERT_TRUE(w.Open(BarSettings(), k96Dpi.collapsed));
  Point icon;
  ASSERT_TRUE(w.IconPoint(&icon));
  ASSERT_TRUE(w.MoveOnto(icon));
  ASSERT_TRUE(w.WaitFor(k96Dpi.expanded, Millis(3000), "expanded"));

  // The right frame edge dragged 70 pixels to the right: 137 + 70 = 207 pixels = 3105 twips. The
  // grid keeps its three rows until the next expansion.
  const Rect& e = k96Dpi.expanded;
  const int edge_x = e.Right() - 2, edge_y = e.y + e.height / 2;
  ASSERT_TRUE(WindowBar::Drag(Point{edge_x, edge_y}, Point{edge_x + 70, edge_y}));
  ASSERT_TRUE(w.WaitFor(Rect{100, 100, 207, 137}, Millis(3000), "widened by its frame"));

  // Collapsed and expanded again: columns = floor(3105 x 1.05 / 600 = 5.43) = 5; rows = 1 +
  // floor(6 / 5) = 2; width = 5 x 600 + 90 + 13 x 15 = 3285 twips = 219 px; height = 2 x 570 +
  // 60 + 252 + 30 = 1482 twips -> 99 px (98.8).
  ASSERT_TRUE(MovePointer(kAway.x, kAway.y));
  ASSERT_TRUE(w.WaitFor(k96Dpi.collapsed, Millis(2000), "collapsed"));
  ASSERT_TRUE(w.MoveOnto(icon));
  ASSERT_TRUE(w.WaitFor(Rect{100, 100, 219, 99}, Millis(3000), "expanded into five columns"));
  ASSERT_TRUE(MovePointer(kAway.x, kAway.y));
  ASSERT_TRUE(w.WaitFor(k96Dpi.collapsed, Millis(2000), "collapsed"));
  ASSERT_TRUE(w.bar.Close());
  std::optional<IniDocument> saved = w.bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "Width"), "3285");
}

// ---- Tray mode ----

TEST(Window, TheTrayHidesTheBarBehindAnIconThatShowsItAgainOrEndsIt) {
  WindowBar w;
  ASSERT_TRUE(w.Open(BarSettings(), k96Dpi.collapsed));
  ToolbarLayout before;
  ASSERT_TRUE(ProbeToolbarLayout(&before, kButtons));
  const int frame = before.client.x - before.window.x;
  ASSERT_GT(frame, 0) << before.raw;

  // "Tray": the bar goes, the icon comes.
  PopupMenu menu;
  ASSERT_TRUE(w.OpenBarMenu(&menu));
  ASSERT_TRUE(ChooseMenuItem(menu, 2));
  ASSERT_TRUE(w.WaitHidden());
  Point icon;
  ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(FindTrayIcon(&icon)); }, Millis(15000)))
      << FindTrayIcon(&icon).message();
  ShotOf("window_tray", Rect{0, 0, 240, 200});
  ASSERT_LE(icon.y, 50) << "the tray stands lower than the pop-up placement below assumes";

  // The icon's menu ("Show", "End"), opened by a right button in the same breath as the pointer's
  // arrival, before the bar that the arrival pops up can cover the icon. "Show" puts the bar back
  // where it was, with its frame.
  auto icon_menu = [&](PopupMenu* m) {
    if (!XdotoolSteps({"mousemove", std::to_string(icon.x), std::to_string(icon.y), "click", "3"}))
      return testing::AssertionFailure() << "xdotool failed";
    return w.WaitForMenu(icon, 2, m);
  };
  ASSERT_TRUE(icon_menu(&menu));
  ShotOf("window_tray_menu", Rect{0, 0, 240, 200});
  ASSERT_TRUE(ChooseMenuItem(menu, 1));
  ASSERT_TRUE(w.WaitFor(k96Dpi.collapsed, Millis(5000), "shown again at its place"));
  ToolbarLayout shown;
  ASSERT_TRUE(ProbeToolbarLayout(&shown, kButtons));
  EXPECT_EQ(shown.client.x - shown.window.x, frame) << shown.raw;
  EXPECT_EQ(shown.window.Right() - shown.client.Right(), frame) << shown.raw;
  EXPECT_EQ(shown.window.Bottom() - shown.client.Bottom(), frame) << shown.raw;
  EXPECT_TRUE(WaitUntil([] { return !TrayShown(); }, Millis(5000))) << "the icon stayed after \"Show\"";

  // Moved to (293, 393) and into the tray again: that place is the one to return to.
  Point strip;
  ASSERT_TRUE(w.StripPoint(&strip));
  ASSERT_TRUE(WindowBar::Drag(strip, Point{300, 400}));
  ASSERT_TRUE(w.WaitFor(Rect{293, 393, 45, 58}, Millis(3000), "dragged"));
  ASSERT_TRUE(w.OpenBarMenu(&menu));
  ASSERT_TRUE(ChooseMenuItem(menu, 2));
  ASSERT_TRUE(w.WaitHidden());
  Point again;
  ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(FindTrayIcon(&again)); }, Millis(15000)));
  ASSERT_EQ(again.x, icon.x);
  ASSERT_EQ(again.y, icon.y);
  const std::optional<Image> tray_screen = CaptureScreen();
  ASSERT_TRUE(tray_screen.has_value());

  // The pointer over the icon pops the bar up, always on top. Above the pointer there is no room
  // (y x 15 - 870 + 0.2 x 570 < 0 for y <= 50), so it hangs below: left = x x 15 - 0.3 x 600 =
  // (x - 12) x 15, top = y x 15 - 0.4 x 570 = (y - 15.2) x 15, i.e. (x - 12, y - 15) pixels, and
  // the pointer lies inside it.
  ASSERT_TRUE(MovePointer(icon.x, icon.y));
  const Rect popped{icon.x - 12, icon.y - 15, 45, 58};
  ASSERT_TRUE(w.WaitFor(popped, Millis(5000), "popped up from the icon"));
  EXPECT_TRUE(popped.Contains(icon.x, icon.y));
  ToolbarLayout up;
  ASSERT_TRUE(ProbeToolbarLayout(&up, kButtons));
  EXPECT_TRUE(*up.exstyle & kWsExTopmost) << up.raw;
  ShotOf("window_tray_popup", Rect{0, 0, 240, 200});

  // Expanded there and left, the bar hides again: the poll hides it instead of collapsing it.
  Point bar_icon;
  ASSERT_TRUE(w.IconPoint(*tray_screen, &bar_icon));
  ASSERT_TRUE(w.MoveOnto(bar_icon));
  ASSERT_TRUE(w.WaitFor(Rect{popped.x, popped.y, 137, 137}, Millis(3000), "expanded over the tray"));
  ASSERT_TRUE(MovePointer(kAway.x, kAway.y));
  ASSERT_TRUE(w.WaitHidden());

  // "End" from the icon's menu: the bar saves the place it went to the tray from, 293 x 15 and
  // 393 x 15 twips, not the place it popped up at.
  ASSERT_TRUE(icon_menu(&menu));
  ASSERT_TRUE(ChooseMenuItem(menu, 2));
  ASSERT_TRUE(w.bar.WaitForExit());
  std::optional<IniDocument> saved = w.bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "top"), "5895");
  EXPECT_EQ(saved->Get("main", "left"), "4395");
}

}  // namespace
}  // namespace pelmora::e2e
