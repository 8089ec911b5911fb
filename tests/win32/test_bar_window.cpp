// The bar's window behaviour in-process under Wine: the collapsed tile and the expanded grid after
// each trigger (Timer1's ticks, the pointer over the toolbar or over the bar's own surface, the
// "Setting" command), the shift that keeps the grid on the desktop, the three popup menus and
// their commands, the notification area, the right click on the toolbar, the drag on the title
// strip and the resize rule.
//
// Every size below is worked out by hand for a screen of 96 dots per inch (15 twips per pixel),
// Xvfb's 1024 x 768 screen and the six-button bar of SixButtons(): 32-pixel images, so a button
// is 40 x 38 pixels (600 x 570 twips), and a remembered width of 2500 twips.
//   Expanded: columns = whole(2500 x 1.05 / 600) = whole(4.375) = 4, rows = 1 + whole(5 / 4) = 2;
//     width = 4 x 600 + 6 x 15 + (4 + 8) x 15 = 2670 twips = 178 px;
//     height = 2 x 570 + 4 x 15 + 252 + 2 x 15 = 1482 twips = 98.8 px, 99 px.
//   Collapsed: 600 + 80 = 680 twips = 45.3 px, 45 px wide; 252 + 570 + 50 = 872 twips = 58.1 px,
//     58 px high.
//   Start-up: one row of all buttons and the hidden button: 492 + 6 x 600 = 4092 twips = 272.8 px,
//     273 px wide; the design height 900 twips = 60 px.
//
// The BarStates tests run twice: here, on the NT family where the bar is layered, and in a child
// copy of this program that Wine presents as Windows 98, where the transparency gate is off. The
// sizes and the stacking must be the same in both; only the alpha differs.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bar/form_main_win.h"
#include "options/options_dialog_win.h"
#include "platform/handles_win.h"
#include "platform/program_folder_win.h"
#include "storage/ini_document.h"
#include "storage/settings_file_win.h"
#include "support/files.h"
#include "support/modal_driver.h"
#include "support/windows_version_child.h"
#include "window/collapse_win.h"
#include "window/menus_win.h"
#include "window/title_strip_win.h"

namespace pelmora {
namespace {

constexpr const char* kGateOffChild = "PELMORA_TEST_GATE_OFF_CHILD";
bool GateOff() { return test::InWindowsVersionChild(kGateOffChild); }

// Where the pointer rests while a test does not need it: far from every bar the tests place.
constexpr POINT kPointerAway{1010, 10};

// Dispatches this thread's messages until `done` holds or `limit_ms` has passed, and counts the
// ticks of Timer1 it dispatched to `bar`. True when `done` held.
class Pump {
 public:
  explicit Pump(HWND bar) : bar_(bar) {}
  bool Until(const std::function<bool()>& done, DWORD limit_ms = 5000) {
    const ULONGLONG end = ::GetTickCount64() + limit_ms;
    while (!done()) {
      const ULONGLONG now = ::GetTickCount64();
      if (now >= end) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
      MSG msg;
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;  // left by a bar that ended; no loop is waiting for it
        if (msg.message == WM_TIMER && msg.hwnd == bar_ && msg.wParam == kTimer1) ++timer1_ticks;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
        if (done()) return true;
      }
    }
    return true;
  }
  // Waits for `n` more ticks of Timer1.
  bool Ticks(int n, DWORD limit_ms = 5000) {
    const int want = timer1_ticks + n;
    return Until([&] { return timer1_ticks >= want; }, limit_ms);
  }
  int timer1_ticks = 0;

 private:
  HWND bar_;
};

// Whether Timer1 runs: KillTimer tells whether it existed, and a running one is started again at
// once with its 300 ms.
bool Timer1Running(HWND bar) {
  if (!::KillTimer(bar, kTimer1)) return false;
  ::SetTimer(bar, kTimer1, 300, nullptr);
  return true;
}

bool Topmost(HWND w) { return (::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

RECT WindowRect(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r;
}

// Whether the shell holds the bar's icon: changing nothing of an icon succeeds only for one that
// is there.
bool TrayIconShown(HWND bar) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = bar;
  data.uID = 1;
  return ::Shell_NotifyIconA(NIM_MODIFY, &data) != FALSE;
}

std::string MenuText(HMENU menu, int position) {
  char text[64] = {};
  ::GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

bool TrayItemChecked(FormMain& bar) {
  return (::GetMenuState(bar.Menus().Handle(BarMenu::kOpt), 1, MF_BYPOSITION) & MF_CHECKED) != 0;
}

// What a state shows: the window's size in pixels, the stacking, the alpha where the bar is
// layered, and whether Timer1 runs.
struct Look {
  int width;
  int height;
  bool topmost;
  BYTE alpha;
  bool timer1;
};
constexpr Look kCollapsed{45, 58, true, 128, false};
constexpr Look kExpanded{178, 99, false, 255, true};

void ExpectLook(FormMain& bar, const Look& want) {
  const HWND w = bar.hwnd();
  const RECT r = WindowRect(w);
  EXPECT_EQ(r.right - r.left, want.width);
  EXPECT_EQ(r.bottom - r.top, want.height);
  EXPECT_EQ(Topmost(w), want.topmost);
  EXPECT_EQ(Timer1Running(w), want.timer1);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  const bool layered = (::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  const bool has_attributes = ::GetLayeredWindowAttributes(w, &key, &alpha, &flags) != FALSE;
  if (GateOff()) {
    EXPECT_FALSE(layered);
    EXPECT_FALSE(has_attributes);
    return;
  }
  ASSERT_TRUE(layered);
  ASSERT_TRUE(has_attributes);
  EXPECT_EQ(alpha, want.alpha);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA));
  EXPECT_EQ(key, bar.BackColor());
}

void ExpectCorner(HWND w, int left, int top) {
  const RECT r = WindowRect(w);
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
}

// A bar of six buttons (the fixed first one and five entries) with 32-pixel images and a
// remembered width of 2500 twips, at (left, top) twips.
std::string SixButtons(int left = 4500, int top = 3000, const std::string& extra_main = "") {
  std::string ini = "[main]\r\nentry=6\r\nIconSize=32\r\nWidth=2500\r\nleft=" + std::to_string(left) +
                    "\r\ntop=" + std::to_string(top) + "\r\n" + extra_main;
  for (int i = 2; i <= 6; ++i) ini += std::to_string(i) + "=e" + std::to_string(i) + "\r\n";
  for (int i = 2; i <= 6; ++i) ini += "[e" + std::to_string(i) + "]\r\nSrcpath=C:\\windows\\notepad.exe\r\n";
  return ini;
}

// Each test starts a bar from a settings file it writes, shown without activation, and removes
// what the bar wrote.
class BarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ProgramFolder();
    RemoveWhatTheBarWrites();
    ::SetCursorPos(kPointerAway.x, kPointerAway.y);
    const WindowDc screen(nullptr);
    ASSERT_EQ(::GetDeviceCaps(screen.get(), LOGPIXELSX), 96) << "the sizes are worked out for 96 dpi";
    ASSERT_EQ(::GetDeviceCaps(screen.get(), LOGPIXELSY), 96);
    ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1024);
    ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 768);
  }
  void TearDown() override {
    form_.reset();
    DropQuit();
    RemoveWhatTheBarWrites();
  }
  void RemoveWhatTheBarWrites() {
    ::DeleteFileA(IniPath().c_str());
    for (const char* cue : {"\\PMR101.wav", "\\PMR102.wav", "\\PMR103.wav"}) ::DeleteFileA((folder_ + cue).c_str());
  }
  // A bar that ends posts the end of the message loop; these tests run no loop that waits for it.
  static void DropQuit() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  FormMain& Start(const std::string& ini) {
    test::PutFile(IniPath(), ini);
    form_ = FormMain::Create(::GetModuleHandleA(nullptr));
    if (!form_) throw std::runtime_error("FormMain::Create failed");
    form_->Show(SW_SHOWNOACTIVATE);
    pump_ = std::make_unique<Pump>(form_->hwnd());
    return *form_;
  }
  // One tick of Timer1 as its window receives it.
  void Tick(FormMain& bar) { ::SendMessageA(bar.hwnd(), WM_TIMER, kTimer1, 0); }
  // The pointer moves over the toolbar's first button.
  void PointerOverToolbar(FormMain& bar) { ::SendMessageA(bar.tl1().Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(20, 19)); }
  // Collapsed by a tick with the pointer away.
  void Collapse(FormMain& bar) {
    ::SetCursorPos(kPointerAway.x, kPointerAway.y);
    Tick(bar);
    EXPECT_FALSE(bar.BarExpanded());
    EXPECT_FALSE(Timer1Running(bar.hwnd()));
  }
  FormMain& StartCollapsed(const std::string& ini) {
    FormMain& bar = Start(ini);
    Collapse(bar);
    return bar;
  }
  FormMain& StartExpanded(const std::string& ini) {
    FormMain& bar = StartCollapsed(ini);
    PointerOverToolbar(bar);
    EXPECT_TRUE(bar.BarExpanded());
    return bar;
  }
  std::string Saved(const std::string& key) {
    return IniDocument::Parse(test::FileBytes(IniPath()).value_or("")).Get("main", key).value_or("(none)");
  }

  std::string folder_;
  std::unique_ptr<FormMain> form_;
  std::unique_ptr<Pump> pump_;
};

// ---------------------------------------------------------------------------------------------
// The two states after each trigger (run with and without the transparency gate)

class BarStates : public BarTest {};

TEST_F(BarStates, StartUpThenTheFirstTickWithThePointerAwayCollapses) {
  FormMain& bar = Start(SixButtons());
  // As start-up leaves it: one row of all buttons, half transparent, stacked as "Zorder" (absent: 0).
  ExpectLook(bar, {273, 60, false, 128, true});
  ExpectCorner(bar.hwnd(), 300, 200);
  EXPECT_EQ(bar.Label1Caption(), "   Pelmora");

  ASSERT_TRUE(pump_->Ticks(1));
  ExpectLook(bar, kCollapsed);
  ExpectCorner(bar.hwnd(), 300, 200);
  EXPECT_FALSE(bar.BarExpanded());
  EXPECT_EQ(bar.Label1Caption(), "   P.M.R");
  EXPECT_EQ(bar.BarWidth(), "2500");  // the collapsed size is not remembered
}

TEST_F(BarStates, ThePointerOverTheToolbarExpandsAndTicksKeepOrCollapse) {
  FormMain& bar = StartCollapsed(SixButtons());
  ExpectLook(bar, kCollapsed);

  PointerOverToolbar(bar);
  EXPECT_TRUE(bar.BarExpanded());
  ExpectLook(bar, kExpanded);
  ExpectCorner(bar.hwnd(), 300, 200);  // the grid grows right and down from the corner
  EXPECT_EQ(bar.BarWidth(), "2670");
  EXPECT_EQ(bar.Label1Caption(), "   Pelmora");

  // The pointer 10 px left of the bar is inside the keep-open zone: ticks change nothing.
  ::SetCursorPos(290, 250);
  ASSERT_TRUE(pump_->Ticks(2));
  EXPECT_TRUE(bar.BarExpanded());
  ExpectLook(bar, kExpanded);

  // 11 px left is outside: the next tick collapses the bar and stops Timer1.
  ::SetCursorPos(289, 250);
  ASSERT_TRUE(pump_->Ticks(1));
  EXPECT_FALSE(bar.BarExpanded());
  ExpectLook(bar, kCollapsed);
  ExpectCorner(bar.hwnd(), 300, 200);

  // Expanding again reads the width the last expansion remembered: the same grid.
  PointerOverToolbar(bar);
  ExpectLook(bar, kExpanded);
}

TEST_F(BarStates, EveryPointerMoveOverTheToolbarLeavesTheTopmostBandButExpandsOnlyOnce) {
  FormMain& bar = StartExpanded(SixButtons());
  // Sized by hand while expanded: a second expansion would fit the grid again.
  ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, 300, 99, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(bar.hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_TRUE(Topmost(bar.hwnd()));
  PointerOverToolbar(bar);
  EXPECT_FALSE(Topmost(bar.hwnd()));
  EXPECT_EQ(WindowRect(bar.hwnd()).right - WindowRect(bar.hwnd()).left, 300);
}

// The expanded bar stands at (300, 200) px, 178 x 99 px: its pixel rectangle is (300, 200) to
// (478, 299). The keep-open zone reaches 10 px left, 15 right, 15 above and 12 below it.
TEST_F(BarStates, KeepOpenZoneEdges) {
  struct Case {
    POINT pointer;
    bool stays_open;
  };
  const Case cases[] = {
      {{290, 250}, true}, {{289, 250}, false},  // left
      {{493, 250}, true}, {{494, 250}, false},  // right
      {{389, 185}, true}, {{389, 184}, false},  // above
      {{389, 311}, true}, {{389, 312}, false},  // below
  };
  FormMain& bar = StartExpanded(SixButtons());
  ExpectCorner(bar.hwnd(), 300, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer at " << c.pointer.x << ", " << c.pointer.y);
    if (!bar.BarExpanded()) PointerOverToolbar(bar);
    ASSERT_TRUE(bar.BarExpanded());
    ::SetCursorPos(c.pointer.x, c.pointer.y);
    Tick(bar);
    EXPECT_EQ(bar.BarExpanded(), c.stays_open);
    ExpectLook(bar, c.stays_open ? kExpanded : kCollapsed);
  }
}

TEST_F(BarStates, ThePointerOverTheBarsOwnSurfaceCollapsesAtOnce) {
  FormMain& bar = StartExpanded(SixButtons());
  // The surface below the toolbar's two rows, in the bar's client coordinates.
  RECT toolbar = WindowRect(bar.tl1().Handle());
  ::MapWindowPoints(nullptr, bar.hwnd(), reinterpret_cast<POINT*>(&toolbar), 2);
  RECT client{};
  ::GetClientRect(bar.hwnd(), &client);
  ASSERT_LT(toolbar.bottom, client.bottom) << "no surface of the bar's own below the toolbar";

  // Over the title strip the pointer changes nothing.
  ::SendMessageA(bar.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 5));
  EXPECT_TRUE(bar.BarExpanded());
  ExpectLook(bar, kExpanded);

  ::SendMessageA(bar.hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, toolbar.bottom));
  EXPECT_FALSE(bar.BarExpanded());
  ExpectLook(bar, kCollapsed);
  ExpectCorner(bar.hwnd(), 300, 200);
}

// "Setting" collapses the bar whatever BarExpanded says and leaves BarExpanded and Timer1 as they
// were; the stacking then follows the stored "Zorder": -1 topmost, 0 (or none) not.
TEST_F(BarStates, SettingCollapsesAndStacksAsZorderSays) {
  struct Case {
    const char* zorder_line;
    bool expanded_before;
    bool topmost_after;
  };
  const Case cases[] = {
      {"Zorder=-1\r\n", true, true},  {"Zorder=0\r\n", true, false}, {"", true, false},
      {"Zorder=-1\r\n", false, true}, {"Zorder=0\r\n", false, false},
  };
  FormMain& bar = Start(SixButtons());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.zorder_line << "] expanded " << c.expanded_before);
    // The command reads "Zorder" from the settings file each time.
    test::PutFile(IniPath(), SixButtons(4500, 3000, c.zorder_line));
    Collapse(bar);
    if (c.expanded_before) PointerOverToolbar(bar);
    ASSERT_EQ(bar.BarExpanded(), c.expanded_before);
    // In the keep-open zone of both sizes, so that a tick while pending events run changes nothing.
    ::SetCursorPos(295, 230);
    // The options dialog opens first; "Cancel" closes it without storing anything.
    test::ModalDriver driver({[] {
      const HWND dialog = test::ThreadWindowOfClass(kOptionsDialogClass);
      if (!dialog || !::IsWindowVisible(dialog)) return false;
      ::PostMessageA(::GetDlgItem(dialog, kOptCommand2), BM_CLICK, 0, 0);
      return true;
    }});
    RunCommand(bar, kCmdSetting);
    EXPECT_TRUE(driver.finished() && !driver.timed_out()) << "the options dialog did not open and close";
    EXPECT_EQ(bar.BarExpanded(), c.expanded_before);
    ExpectLook(bar, {45, 58, c.topmost_after, 128, c.expanded_before});
    ExpectCorner(bar.hwnd(), 300, 200);
  }
}

// A grid that would cross the screen's right (1024 px) or bottom (768 px) edge is moved to end on
// it; the next collapse brings the bar back home.
TEST_F(BarStates, ExpandShiftKeepsTheGridOnTheScreenAndCollapseGoesHome) {
  struct Case {
    POINT home;      // pixels
    POINT expanded;  // where the 178 x 99 px grid stands
    bool shifted;
  };
  const Case cases[] = {
      {{924, 708}, {846, 669}, true},  // right: 1024 - 178 = 846; bottom: 768 - 99 = 669
      {{924, 100}, {846, 100}, true},
      {{100, 708}, {100, 669}, true},
      {{846, 669}, {846, 669}, false},  // ends exactly on both edges
  };
  FormMain& bar = StartCollapsed(SixButtons());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "home " << c.home.x << ", " << c.home.y);
    // A new home, as start-up makes one from the stored "left" and "top".
    ::SetWindowPos(bar.hwnd(), nullptr, c.home.x, c.home.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    bar.State().HomeLeft = c.home.x * 15;
    bar.State().HomeTop = c.home.y * 15;

    PointerOverToolbar(bar);
    ExpectLook(bar, kExpanded);
    ExpectCorner(bar.hwnd(), c.expanded.x, c.expanded.y);
    EXPECT_EQ(bar.State().ShiftedForExpand, c.shifted);
    EXPECT_EQ(bar.HomeLeft(), c.home.x * 15);
    EXPECT_EQ(bar.HomeTop(), c.home.y * 15);

    Collapse(bar);
    ExpectLook(bar, kCollapsed);
    ExpectCorner(bar.hwnd(), c.home.x, c.home.y);
    EXPECT_FALSE(bar.State().ShiftedForExpand);
    EXPECT_EQ(bar.HomeLeft(), c.home.x * 15);
    EXPECT_EQ(bar.HomeTop(), c.home.y * 15);
  }
}

TEST_F(BarStates, TheTransparencyGateFollowsTheSystem) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(::GetVersionExA(&info));
  if (GateOff()) {
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    EXPECT_EQ(info.dwMajorVersion, 4u);
  } else {
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_GE(info.dwMajorVersion, 5u);
  }
  FormMain& bar = Start(SixButtons());
  EXPECT_EQ(bar.TransparencyGate(), !GateOff());
}

TEST(TransparencyGateOff, TheSameStepsWithoutAlphaUnderWindows98) {
  if (GateOff()) GTEST_SKIP() << "runs in the parent";
  EXPECT_EQ(test::RunSelfAsWindowsVersion("win98", kGateOffChild, "BarStates.*"), 0)
      << "the Windows 98 run failed; its output is above";
}

// ---------------------------------------------------------------------------------------------
// The menus and their commands

class BarMenusTest : public BarTest {};

TEST_F(BarMenusTest, TheThreeMenusHoldTheirItemsInOrder) {
  struct Case {
    BarMenu menu;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {BarMenu::kOpt, {"Add", "Tray", "Setting", "End"}},
      {BarMenu::kBtnmenu, {"Customize", "DEL"}},
      {BarMenu::kIntray, {"Show", "End"}},
  };
  FormMain& bar = Start(SixButtons());
  for (const Case& c : cases) {
    const HMENU menu = bar.Menus().Handle(c.menu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(::GetMenuItemCount(menu), static_cast<int>(c.items.size()));
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(MenuText(menu, static_cast<int>(i)), c.items[i]);
  }
  EXPECT_FALSE(TrayItemChecked(bar));
}

// Into the notification area and back: the place it left from, and the stacking of "Zorder"
// (applied on the way back whatever the stacking was).
TEST_F(BarMenusTest, TrayToggleHidesAndComesBackWithTheStoredZorder) {
  struct Case {
    const char* zorder_line;
    bool expanded;  // expanded: not topmost before; collapsed: topmost before
    bool topmost_after;
  };
  const Case cases[] = {{"Zorder=0\r\n", false, false}, {"Zorder=-1\r\n", true, true}};
  FormMain& bar = Start(SixButtons());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zorder_line);
    test::PutFile(IniPath(), SixButtons(4500, 3000, c.zorder_line));  // read on the way back
    Collapse(bar);
    if (c.expanded) PointerOverToolbar(bar);
    ASSERT_NE(Topmost(bar.hwnd()), c.topmost_after);
    const Look before = c.expanded ? kExpanded : kCollapsed;

    RunCommand(bar, kCmdTray);
    EXPECT_FALSE(::IsWindowVisible(bar.hwnd()));
    EXPECT_TRUE(bar.Tray1().intray());
    EXPECT_TRUE(TrayIconShown(bar.hwnd()));
    EXPECT_TRUE(TrayItemChecked(bar));
    EXPECT_EQ(bar.State().TrayReturnLeft, 4500);
    EXPECT_EQ(bar.State().TrayReturnTop, 3000);

    // Moved meanwhile, as a pop-up from the icon moves it (hidden again: the way back must show it).
    ::SetWindowPos(bar.hwnd(), nullptr, 600, 450, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RunCommand(bar, kCmdTray);
    EXPECT_TRUE(::IsWindowVisible(bar.hwnd()));
    EXPECT_FALSE(bar.Tray1().intray());
    EXPECT_FALSE(TrayIconShown(bar.hwnd()));
    EXPECT_FALSE(TrayItemChecked(bar));
    ExpectCorner(bar.hwnd(), 300, 200);
    EXPECT_EQ(Topmost(bar.hwnd()), c.topmost_after);
    // The bar keeps its state and size across the notification area.
    EXPECT_EQ(bar.BarExpanded(), c.expanded);
    const RECT r = WindowRect(bar.hwnd());
    EXPECT_EQ(r.right - r.left, before.width);
    EXPECT_EQ(r.bottom - r.top, before.height);
  }
}

TEST_F(BarMenusTest, ShowRestoresThePlaceButNotTheStacking) {
  FormMain& bar = StartCollapsed(SixButtons(4500, 3000, "Zorder=0\r\n"));
  ASSERT_TRUE(Topmost(bar.hwnd()));  // collapsed; "Zorder" would take it out of the topmost band
  RunCommand(bar, kCmdTray);
  ::SetWindowPos(bar.hwnd(), nullptr, 600, 450, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  RunCommand(bar, kCmdShow);
  EXPECT_TRUE(::IsWindowVisible(bar.hwnd()));
  ExpectCorner(bar.hwnd(), 300, 200);
  EXPECT_TRUE(Topmost(bar.hwnd()));
  EXPECT_FALSE(bar.Tray1().intray());
  EXPECT_FALSE(TrayIconShown(bar.hwnd()));
  EXPECT_FALSE(TrayItemChecked(bar));
  // The next toggle goes into the notification area again.
  RunCommand(bar, kCmdTray);
  EXPECT_TRUE(bar.Tray1().intray());
  EXPECT_TRUE(TrayItemChecked(bar));
  EXPECT_FALSE(::IsWindowVisible(bar.hwnd()));
}

// "End" saves and ends. From the bar menu of a bar popped up from the notification area it saves
// the popped-up place; from the icon's menu it first goes back to the place the bar left from.
TEST_F(BarMenusTest, EndSavesTheSettingsAndEnds) {
  struct Case {
    const char* name;
    bool in_tray;
    BarCommand command;
    const char* left;
    const char* top;
  };
  const Case cases[] = {
      {"bar menu", false, kCmdEnd, "4500", "3000"},
      {"bar menu, popped up", true, kCmdEnd, "9000", "6750"},
      {"icon menu", true, kCmdTrayEnd, "4500", "3000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormMain& bar = StartCollapsed(SixButtons());
    const HWND window = bar.hwnd();
    if (c.in_tray) {
      RunCommand(bar, kCmdTray);
      // Popped up at (600, 450) px (left hidden: only the place is saved).
      ::SetWindowPos(window, nullptr, 600, 450, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::DeleteFileA(IniPath().c_str());
    RunCommand(bar, c.command);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(bar.hwnd(), nullptr);
    EXPECT_FALSE(bar.Tray1().intray());
    ASSERT_TRUE(FileExists(IniPath()));
    EXPECT_EQ(Saved("left"), c.left);
    EXPECT_EQ(Saved("top"), c.top);
    EXPECT_EQ(Saved("entry"), "6");
    form_.reset();
    DropQuit();
  }
}

// ---------------------------------------------------------------------------------------------
// The right click on the toolbar

// Which popup menu opened while a message was being handled. A thread timer, dispatched by the
// menu's own modal loop, asks the open menu window for its menu and closes it, so the handler
// returns as if the user had left the menu without a choice.
HMENU g_opened_menu = nullptr;
void CALLBACK CloseOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
  const HWND popup = ::FindWindowA(MAKEINTATOM(0x8000), nullptr);  // the menu window class, #32768
  if (!popup || !::IsWindowVisible(popup)) return;
  g_opened_menu = reinterpret_cast<HMENU>(::SendMessageA(popup, MN_GETHMENU, 0, 0));
  ::EndMenu();
}
HMENU MenuOpenedBy(HWND target, UINT message, WPARAM wp, LPARAM lp) {
  g_opened_menu = nullptr;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, CloseOpenMenu);
  ::SendMessageA(target, message, wp, lp);
  ::KillTimer(nullptr, timer);
  return g_opened_menu;
}

// The expanded bar's toolbar holds 4 columns of 40 x 38 px buttons in 2 rows: buttons 1 to 4,
// then 5 and 6. Button n of a row r (from 0) and column c (from 1) is r x 4 + c.
TEST_F(BarMenusTest, RightClickOnTheToolbarFindsTheButtonAndOpensItsMenu) {
  struct Case {
    POINT at;  // toolbar client pixels
    int index;
    BarMenu menu;
    bool opens;
  };
  const Case cases[] = {
      {{20, 19}, 1, BarMenu::kOpt, true},       // button 1
      {{100, 19}, 3, BarMenu::kBtnmenu, true},  // a middle button
      {{79, 37}, 2, BarMenu::kBtnmenu, true},   // the last pixel of button 2
      {{60, 57}, 6, BarMenu::kBtnmenu, true},   // the last button, row 2
      {{100, 57}, 7, BarMenu::kOpt, false},     // beyond the last: no menu
      {{140, 57}, 8, BarMenu::kOpt, false},
  };
  FormMain& bar = StartExpanded(SixButtons());
  ASSERT_EQ(bar.tl1().Count(), 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at.x << ", " << c.at.y);
    bar.State().MenuButtonIndex = 0;
    const HMENU opened =
        MenuOpenedBy(bar.tl1().Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(c.at.x, c.at.y));
    ::SendMessageA(bar.tl1().Handle(), WM_RBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(bar.State().MenuButtonIndex, c.index);
    EXPECT_EQ(opened, c.opens ? bar.Menus().Handle(c.menu) : nullptr);
    EXPECT_TRUE(::IsWindow(bar.hwnd()));
  }
  // The middle mouse button neither opens a menu nor counts.
  bar.State().MenuButtonIndex = 0;
  EXPECT_EQ(MenuOpenedBy(bar.tl1().Handle(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(100, 19)), nullptr);
  ::SendMessageA(bar.tl1().Handle(), WM_MBUTTONUP, 0, MAKELPARAM(100, 19));
  EXPECT_EQ(bar.State().MenuButtonIndex, 0);
}

TEST_F(BarMenusTest, RightClickOnTheTitleStripOpensTheBarMenu) {
  FormMain& bar = StartCollapsed(SixButtons());
  EXPECT_EQ(MenuOpenedBy(bar.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 5)), bar.Menus().Handle(BarMenu::kOpt));
  EXPECT_EQ(MenuOpenedBy(bar.hwnd(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(10, 5)), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The drag on the title strip

class TitleStripTest : public BarTest {
 protected:
  // The steps of a drag: the left button down on the strip at a client point; a move of the real
  // pointer to a screen point, reported with the buttons held; the left button up.
  static void LeftDown(HWND bar, POINT on_strip) {
    ::SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(on_strip.x, on_strip.y));
  }
  static void MoveTo(HWND bar, POINT pointer, WPARAM buttons = MK_LBUTTON) {
    ::SetCursorPos(pointer.x, pointer.y);
    POINT client = pointer;
    ::ScreenToClient(bar, &client);
    ::SendMessageA(bar, WM_MOUSEMOVE, buttons, MAKELPARAM(client.x, client.y));
  }
  static void LeftUp(HWND bar) { ::SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(10, 5)); }
};

// The corner lands 100 twips above and left of the pointer: (x x 15 - 100) / 15 = x - 6.7, so
// 7 px above and left. Wherever the drag starts on the strip, the jump is the same.
TEST_F(TitleStripTest, TheBarFollowsThePointerAndTheReleaseMakesItHome) {
  FormMain& bar = StartCollapsed(SixButtons());
  const HWND w = bar.hwnd();
  for (const POINT start : {POINT{5, 5}, POINT{35, 10}}) {
    SCOPED_TRACE(testing::Message() << "from " << start.x << ", " << start.y);
    const double home_left = bar.HomeLeft();
    const double home_top = bar.HomeTop();
    LeftDown(w, start);
    MoveTo(w, {500, 400});
    ExpectCorner(w, 493, 393);
    MoveTo(w, {620, 310});
    ExpectCorner(w, 613, 303);
    EXPECT_EQ(bar.HomeLeft(), home_left);  // home changes on the release only
    EXPECT_EQ(bar.HomeTop(), home_top);
    LeftUp(w);
    EXPECT_EQ(bar.HomeLeft(), 613 * 15);
    EXPECT_EQ(bar.HomeTop(), 303 * 15);
    EXPECT_EQ(::GetCapture(), nullptr);  // the strip lets the pointer go
  }
}

TEST_F(TitleStripTest, MovesWithOtherButtonsDoNotDrag) {
  FormMain& bar = StartCollapsed(SixButtons());
  const HWND w = bar.hwnd();
  for (const WPARAM buttons : {WPARAM{MK_LBUTTON | MK_RBUTTON}, WPARAM{MK_RBUTTON}, WPARAM{MK_LBUTTON | MK_MBUTTON}}) {
    SCOPED_TRACE(buttons);
    LeftDown(w, {10, 5});
    MoveTo(w, {500, 400}, buttons);
    ExpectCorner(w, 300, 200);
    LeftUp(w);
  }
  EXPECT_EQ(bar.HomeLeft(), 4500);
  EXPECT_EQ(bar.HomeTop(), 3000);
}

TEST_F(TitleStripTest, ADragInTheNotificationAreaKeepsTheHomePosition) {
  FormMain& bar = StartCollapsed(SixButtons());
  const HWND w = bar.hwnd();
  // A double click on the strip sends the bar to the notification area, as "Tray" does. The bar
  // then stays hidden: whether it shows does not matter to the rule.
  ::SendMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 5));
  ASSERT_TRUE(bar.Tray1().intray());
  EXPECT_TRUE(TrayItemChecked(bar));
  LeftDown(w, {10, 5});
  MoveTo(w, {500, 400});
  ExpectCorner(w, 493, 393);
  LeftUp(w);
  EXPECT_EQ(bar.HomeLeft(), 4500);
  EXPECT_EQ(bar.HomeTop(), 3000);
}

// ---------------------------------------------------------------------------------------------
// The resize rule

// The strip's text switches at 1000 twips: 66 px are 990 twips, 67 px 1005. A width or height
// below 500 twips is raised to 34 px (510 twips, the first whole pixel from 500).
TEST_F(TitleStripTest, ResizeRuleOnTheCollapsedBar) {
  struct Case {
    SIZE set;
    SIZE after;
    const char* caption;
  };
  const Case cases[] = {
      {{66, 60}, {66, 60}, "   P.M.R"},   {{67, 60}, {67, 60}, "   Pelmora"},
      {{27, 60}, {34, 60}, "   P.M.R"},   {{67, 27}, {67, 34}, "   Pelmora"},
      {{27, 20}, {34, 34}, "   P.M.R"},   {{200, 80}, {200, 80}, "   Pelmora"},
  };
  FormMain& bar = StartCollapsed(SixButtons());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.set.cx << " x " << c.set.cy);
    ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, c.set.cx, c.set.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT r = WindowRect(bar.hwnd());
    EXPECT_EQ(r.right - r.left, c.after.cx);
    EXPECT_EQ(r.bottom - r.top, c.after.cy);
    EXPECT_EQ(bar.Label1Caption(), c.caption);
    EXPECT_EQ(bar.BarWidth(), "2500");  // collapsed: never remembered
  }
}

// While expanded, the width is remembered at once; the grid follows it at the next expansion.
// 300 px are 4500 twips: whole(4500 x 1.05 / 600) = 7 columns, cut to the 6 buttons, one row:
// 6 x 600 + 90 + 14 x 15 = 3900 twips = 260 px wide, 570 + 60 + 252 + 30 = 912 twips = 61 px high.
TEST_F(TitleStripTest, ResizeRuleRemembersTheExpandedWidth) {
  FormMain& bar = StartExpanded(SixButtons());
  ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, 300, 99, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(bar.BarWidth(), "4500");
  EXPECT_EQ(WindowRect(bar.hwnd()).right - WindowRect(bar.hwnd()).left, 300);  // not fitted at once

  Tick(bar);  // the pointer is away: collapsed
  EXPECT_EQ(bar.BarWidth(), "4500");
  PointerOverToolbar(bar);
  const RECT r = WindowRect(bar.hwnd());
  EXPECT_EQ(r.right - r.left, 260);
  EXPECT_EQ(r.bottom - r.top, 61);
  EXPECT_EQ(bar.BarWidth(), "3900");

  // Too narrow while expanded: raised to 34 px, and that is what is remembered.
  ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, 27, 61, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WindowRect(bar.hwnd()).right - WindowRect(bar.hwnd()).left, 34);
  EXPECT_EQ(bar.BarWidth(), "510");
  EXPECT_EQ(bar.Label1Caption(), "   P.M.R");
}

}  // namespace
}  // namespace pelmora
