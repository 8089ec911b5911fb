// The entry dialogs in-process under Wine: their windows and controls at their places, the
// keyboard, the opening values from the display and the registry, the return switch and the two
// text boxes, "OK" with its check messages, "Test", and closing without "OK".
//
// ShowEntryDialog runs its own modal loop, so each test drives the open dialog from inside that
// loop: a hidden window's timer runs the test's steps one at a time, and each step acts through
// messages (texts, clicks, keys) or waits for what it needs (the dialog, a message box).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/entry_dialog_win.h"
#include "resources/resource_ids.h"
#include "support/modal_driver.h"
#include "support/system_guards.h"

namespace pelmora {
namespace {

using test::CurrentMode;
using test::DisplayModeGuard;
using test::RegistryKeyGuard;
using test::RegistryValueGuard;

// ---------------------------------------------------------------------------------------------
// Driving the modal dialog

using Step = test::ModalDriver::Step;
// The "Test" test posts this message to the driver's window right after its click, and the
// on_probe callback given to Run then sees the display as it is once the click's message has been
// handled.
constexpr UINT kProbe = test::ModalDriver::kProbe;

// The steps of one call must be done, and its windows closed, within 1500 ticks of 10 ms.
struct Driver : test::ModalDriver {
  // Every test's Run builds one of these, so each call of ShowEntryDialog gets the same limit of
  // 1500 ticks.
  explicit Driver(std::vector<Step> steps) : test::ModalDriver(std::move(steps), 1500) {}
};

using test::ClassOf;
using test::TextOf;

// The visible message box that the dialog owns, or nullptr.
HWND FindMessageBox(HWND dialog) {
  // The callback below is a captureless lambda, so it can serve as the enumeration procedure; its
  // state travels through the LPARAM as a pointer to this struct.
  struct Search {
    HWND owner;
    HWND found;
  } search{dialog, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        // "#32770" is the dialog class that message boxes use, and requiring `owner` to be the
        // entry dialog keeps other windows of that class out. Returning FALSE stops the
        // enumeration at the first match.
        if (ClassOf(w) == "#32770" && ::IsWindowVisible(w) && ::GetWindow(w, GW_OWNER) == s->owner) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  // Stays nullptr when no window of the thread matched, which makes AnswerMessageBox and
  // BackInTheDialog wait another tick.
  return search.found;
}

// What a message box showed: its message text and how many visible buttons it had.
struct MessageBoxSeen {
  std::string text;
  int buttons = 0;
};

// Looks at every child of the box: each visible button adds one to the count, and each static with
// text overwrites `text`, so the last such static enumerated wins.
MessageBoxSeen ReadMessageBox(HWND box) {
  MessageBoxSeen seen;
  ::EnumChildWindows(
      box,
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<MessageBoxSeen*>(lp);
        const std::string cls = ClassOf(w);
        // Class names are compared without regard to case.
        if (::lstrcmpiA(cls.c_str(), "Button") == 0 && ::IsWindowVisible(w)) ++s->buttons;
        if (::lstrcmpiA(cls.c_str(), "Static") == 0 && !TextOf(w).empty()) s->text = TextOf(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  return seen;
}

// The dialog's control that has the focus (a combo box's, when its text field has it), as its id.
int FocusedControl(HWND dialog) {
  // GetFocus only reports a window of this thread's queue, which is where the dialog runs.
  HWND w = ::GetFocus();
  while (w && ::GetParent(w) != dialog) w = ::GetParent(w);
  // When the focus lies outside the dialog, the climb ends at nullptr and 0 is returned.
  return w ? ::GetDlgCtrlID(w) : 0;
}

// Steps. `dialog` is filled by Opened() and read by the steps after it.
Step Opened(HWND& dialog, std::string caption) {
  // `dialog` is captured by reference so the steps built after this one read the handle it finds;
  // `caption` is copied because the argument dies before the step runs.
  return [&dialog, caption] {
    dialog = ::FindWindowA(kEntryDialogClass, caption.c_str());
    // Returns false, and so waits, until the dialog is both shown and enabled, the point at which
    // it can take input.
    return dialog && ::IsWindowVisible(dialog) && ::IsWindowEnabled(dialog);
  };
}
// Wraps an action into a step that does its work on the first run and never waits.
Step Do(std::function<void()> action) {
  return [action] {
    action();
    return true;
  };
}
// Sent at once through SetWindowTextA; on a combo box this sets the text of its text field, which
// is what ReadDialog later reads back.
Step SetText(HWND& dialog, EntryDialogControl id, std::string text) {
  return Do([&dialog, id, text] { ::SetWindowTextA(::GetDlgItem(dialog, id), text.c_str()); });
}
// Posted rather than sent, so the step returns at once and the dialog's own loop handles the click
// later, as it would a user's; a handler that opens a message box then does not run inside the
// step.
Step Click(HWND& dialog, EntryDialogControl id) {
  return Do([&dialog, id] { ::PostMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); });
}
// The lParam of 1 is a repeat count of one. The key goes to the focused window, and to the dialog
// only when nothing has the focus.
Step Key(HWND& dialog, WPARAM key) {
  return Do([&dialog, key] {
    const HWND focus = ::GetFocus();
    ::PostMessageA(focus ? focus : dialog, WM_KEYDOWN, key, 1);
  });
}
// Waits for the dialog's message box, notes what it says and presses its OK button.
Step AnswerMessageBox(HWND& dialog, std::vector<MessageBoxSeen>& seen) {
  // Waits while no box is open. It records the box before pressing OK, because once OK is handled
  // the box is gone.
  return [&dialog, &seen] {
    const HWND box = FindMessageBox(dialog);
    if (!box) return false;
    seen.push_back(ReadMessageBox(box));
    ::PostMessageA(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    return true;
  };
}
// Waits until no message box is open and the dialog takes input again.
Step BackInTheDialog(HWND& dialog, bool& still_open) {
  // Waits while a box is still found or the dialog is still disabled by one; only then is it noted
  // whether the dialog stayed open.
  return [&dialog, &still_open] {
    if (FindMessageBox(dialog) || !::IsWindowEnabled(dialog)) return false;
    still_open = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    return true;
  };
}

// What the dialog shows.
struct Shown {
  // Texts of the three combo boxes' text fields.
  std::string resolution, color, refresh;
  bool screen_saver = false, cd_data = false, cd_audio = false;
  // 0 when no option of the group is checked, else 1, 2 or 3 for the first, second or third; -1
  // means the dialog was never read.
  int show_mode = -1;
  bool refresh_enabled = false, cd_audio_enabled = false;
  bool return_home = false;
  std::string wait_for, start_in;
};
Shown ReadDialog(HWND dialog) {
  // True only for BST_CHECKED, so an indeterminate box counts as unchecked.
  const auto checked = [dialog](EntryDialogControl id) {
    return ::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  };
  Shown s;
  s.resolution = TextOf(::GetDlgItem(dialog, kRescombo));
  s.color = TextOf(::GetDlgItem(dialog, kColcombo));
  s.refresh = TextOf(::GetDlgItem(dialog, kRefcombo));
  s.screen_saver = checked(kScrcheck);
  s.cd_data = checked(kCDDcheck);
  s.cd_audio = checked(kCDAcheck);
  // The first checked option wins; a group with none checked gives 0.
  s.show_mode = checked(kSwmod1) ? 1 : checked(kSwmod2) ? 2 : checked(kSwmod3) ? 3 : 0;
  s.refresh_enabled = ::IsWindowEnabled(::GetDlgItem(dialog, kRefcombo)) != FALSE;
  s.cd_audio_enabled = ::IsWindowEnabled(::GetDlgItem(dialog, kCDAcheck)) != FALSE;
  s.return_home = checked(kReturnHome);
  s.wait_for = TextOf(::GetDlgItem(dialog, kWaitFor));
  s.start_in = TextOf(::GetDlgItem(dialog, kStartIn));
  return s;
}
// Reads the dialog into `shown` when the step runs, not when it is built, so it sees the values as
// the dialog opened them.
Step Read(HWND& dialog, Shown& shown) {
  return Do([&dialog, &shown] { shown = ReadDialog(dialog); });
}

// ASSERT_TRUE returns from this helper only: with no value, the field checks are skipped but the
// calling test goes on.
void ExpectValues(const std::optional<EntryDialogValues>& got, const EntryDialogValues& want) {
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->ResX, want.ResX);
  EXPECT_EQ(got->ResY, want.ResY);
  EXPECT_EQ(got->ColorD, want.ColorD);
  EXPECT_EQ(got->Refr, want.Refr);
  EXPECT_EQ(got->ScreenSaver, want.ScreenSaver);
  EXPECT_EQ(got->CDdata, want.CDdata);
  EXPECT_EQ(got->CDaudio, want.CDaudio);
  EXPECT_EQ(got->Smd, want.Smd);
  EXPECT_EQ(got->ReturnHome, want.ReturnHome);
  EXPECT_EQ(got->WaitFor, want.WaitFor);
  EXPECT_EQ(got->StartIn, want.StartIn);
}

// ---------------------------------------------------------------------------------------------
// The fixture: a bar-like owner window and the program's icon

LRESULT CALLBACK OwnerProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ::DefWindowProcA(w, m, wp, lp); }

class EntryDialogTest : public ::testing::Test {
 protected:
  // The places and client sizes expected below are pixels worked out from twips at 96 dots per
  // inch, so any other setting fails every test here at once.
  void SetUp() override {
    {
      const HDC screen = ::GetDC(nullptr);
      const int dpi_x = ::GetDeviceCaps(screen, LOGPIXELSX);
      const int dpi_y = ::GetDeviceCaps(screen, LOGPIXELSY);
      ::ReleaseDC(nullptr, screen);
      ASSERT_EQ(dpi_x, 96) << "the places below are worked out for 96 dots per inch (15 twips a pixel)";
      ASSERT_EQ(dpi_y, 96);
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "PelmoraTestBar";
    ::RegisterClassA(&wc);
    // A visible popup covering kOwner, 400 x 300 pixels, stands in for the owner whose centre the
    // dialog must share and whose input it must disable.
    owner_ = ::CreateWindowExA(WS_EX_TOOLWINDOW, wc.lpszClassName, "bar", WS_POPUP | WS_VISIBLE, kOwner.left,
                               kOwner.top, kOwner.right - kOwner.left, kOwner.bottom - kOwner.top, nullptr, nullptr,
                               wc.hInstance, nullptr);
    ASSERT_NE(owner_, nullptr);
    // LR_SHARED leaves the icon to the system, so TearDown does not destroy it; the tests compare
    // the dialog's big icon with this same handle.
    icon_ = static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_PELMORA), IMAGE_ICON,
                                            32, 32, LR_SHARED));
    ASSERT_NE(icon_, nullptr);
  }
  // Only the owner is destroyed; each test creates it anew in SetUp.
  void TearDown() override { ::DestroyWindow(owner_); }

  // No caption is set here; the tests expect the window caption "NewSetting" for this kind.
  EntryDialogRequest NewSetting(bool nt_family = true, const std::string& start_in = "") const {
    EntryDialogRequest r;
    r.kind = EntryDialogKind::kNewSetting;
    r.owner = owner_;
    r.icon = icon_;
    r.nt_family = nt_family;
    r.entry.StartIn = start_in;  // the folder the new entry was given
    return r;
  }
  // Every Customize dialog in these tests opens with the caption "Customize notepad.exe".
  EntryDialogRequest Customize(const EntryDialogValues& entry, bool nt_family = true) const {
    EntryDialogRequest r;
    r.kind = EntryDialogKind::kCustomize;
    r.owner = owner_;
    r.icon = icon_;
    r.nt_family = nt_family;
    r.caption = "Customize notepad.exe";
    r.entry = entry;
    return r;
  }

  // Shows the dialog while the driver runs the steps; every step must have run.
  std::optional<EntryDialogValues> Run(const EntryDialogRequest& request, std::vector<Step> steps,
                                       std::function<void()> on_probe = {}) {
    // The driver is built before ShowEntryDialog, so its window is in place when the dialog's
    // modal loop begins.
    Driver driver(std::move(steps));
    driver.on_probe = std::move(on_probe);
    // Steps that post kProbe read the driver's window from here; it is valid only during this
    // call.
    probe_window_ = driver.window();
    // Returns only after the dialog has closed. In these tests an empty result means it closed
    // without "OK".
    const std::optional<EntryDialogValues> result = ShowEntryDialog(request);
    EXPECT_TRUE(driver.finished()) << "the steps stopped at step " << driver.stopped_at();
    EXPECT_FALSE(driver.timed_out()) << "the dialog was still open when the time was up";
    // Cleared because the driver, and so its window, is destroyed when Run returns.
    probe_window_ = nullptr;
    return result;
  }

  // A 400 x 300 window; (200 + 600) / 2 = 400 and (150 + 450) / 2 = 300.
  static constexpr RECT kOwner{200, 150, 600, 450};  // centre 400, 300
  HWND owner_ = nullptr;
  HICON icon_ = nullptr;
  HWND probe_window_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The windows and their controls

struct PixelPlace {
  int left, top, width, height;
  // The defaulted comparison lets EXPECT_EQ compare places, and operator<< below lets gtest print
  // a place that differs.
  friend bool operator==(const PixelPlace&, const PixelPlace&) = default;
};
std::ostream& operator<<(std::ostream& o, const PixelPlace& p) {
  return o << p.left << "," << p.top << " " << p.width << "x" << p.height;
}

// One snapshot of the dialog's window, taken by ReadWindow while it is open; the maps are keyed by
// control id.
struct WindowSeen {
  std::string caption;
  PixelPlace client{};
  RECT outer{};
  LONG style = 0;
  LONG ex_style = 0;
  HICON icon = nullptr;
  bool owner_enabled = true;
  std::map<int, PixelPlace> places;
  std::map<int, std::string> texts;
  std::map<int, std::vector<std::string>> lists;  // the combo boxes' lists
};

// GetWindowRect gives screen coordinates; mapping its two corners as two POINTs to the dialog
// turns them into client coordinates.
PixelPlace PlaceInClient(HWND dialog, HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

Step ReadWindow(HWND& dialog, HWND owner, WindowSeen& seen) {
  return Do([&dialog, owner, &seen] {
    seen.caption = TextOf(dialog);
    RECT client{};
    ::GetClientRect(dialog, &client);
    // A client rectangle always begins at 0, 0, so only its width and height carry information.
    seen.client = {0, 0, client.right, client.bottom};
    ::GetWindowRect(dialog, &seen.outer);
    seen.style = ::GetWindowLongA(dialog, GWL_STYLE);
    seen.ex_style = ::GetWindowLongA(dialog, GWL_EXSTYLE);
    seen.icon = reinterpret_cast<HICON>(::SendMessageA(dialog, WM_GETICON, ICON_BIG, 0));
    seen.owner_enabled = ::IsWindowEnabled(owner) != FALSE;
    // Walks only the dialog's direct children, so the combo boxes' inner fields are not listed;
    // two children with one id would leave only the later one in the maps.
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      seen.places[::GetDlgCtrlID(c)] = PlaceInClient(dialog, c);
      seen.texts[::GetDlgCtrlID(c)] = TextOf(c);
    }
    for (const int id : {kRescombo, kColcombo, kRefcombo}) {
      const HWND combo = ::GetDlgItem(dialog, id);
      // Every item of each combo box's list is read, in list order, into `lists`.
      const LRESULT n = ::SendMessageA(combo, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < n; ++i) {
        // Zeroed and 64 bytes long, which is far more than any item expected below needs.
        char item[64] = {};
        ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        seen.lists[id].push_back(item);
      }
    }
  });
}

// Presses Tab `presses` times, noting the focused control before each press and after the last.
Step WalkTabOrder(HWND& dialog, std::vector<int>& order, int presses) {
  // Records the focus before each press and once more after the last, so `presses` presses give
  // presses + 1 ids. With 11 presses, full_order's 12 ids start and end on kRescombo, showing that
  // the order wraps around.
  return [&dialog, &order, presses] {
    order.push_back(FocusedControl(dialog));
    if (static_cast<int>(order.size()) > presses) return true;
    ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    return false;
  };
}

// One dialog to open with its expected caption, client size, frame, control places and Tab order.
struct LayoutCase {
  const char* what;
  bool customize;
  std::int16_t show_mode;  // the entry's, for the Customise dialog
  bool nt_family;
  const char* caption;
  PixelPlace client;
  bool sizable;
  std::map<int, PixelPlace> places;
  std::vector<int> tab_order;
};

// Places at 96 dots per inch: twips / 15, rounded to the nearest pixel.
const std::map<int, PixelPlace> kNset95Places = {
    {kLabel1_2, {0, 0, 65, 17}},      // 0, 0, 975 x 255
    {kRescombo, {0, 16, 113, 18}},    // 0, 240, 1695 x 264 (17.6)
    {kLabel1_4, {0, 40, 65, 17}},     // 0, 600, 972 (64.8) x 252 (16.8)
    {kColcombo, {0, 56, 113, 18}},    // 0, 840
    {kLabel1_1, {0, 80, 65, 17}},     // 0, 1200
    {kRefcombo, {0, 96, 113, 18}},    // 0, 1440
    {kScrcheck, {120, 8, 97, 25}},    // 1800, 120, 1452 (96.8) x 372 (24.8)
    {kCDDcheck, {120, 32, 105, 25}},  // 1800, 480, 1572 (104.8)
    {kCDAcheck, {120, 56, 105, 25}},  // 1800, 840, 1572
    {kCommand3, {128, 96, 65, 25}},   // 1920, 1440, 972
    {kFrame1, {224, 0, 89, 89}},      // 3360, 0, 1335 (89) x 1332 (88.8)
    {kSwmod1, {232, 16, 73, 17}},     // frame + 120, 240: 3480, 240, 1095 x 252
    {kSwmod2, {232, 40, 73, 17}},     // 3480, 600
    {kSwmod3, {232, 64, 76, 17}},     // 3480, 960, 1140
    {kCommand1, {248, 96, 65, 25}},   // 3720, 1440, 972 x 375
    {kReturnHome, {0, 124, 160, 25}},     // 0, 1860, 2400 x 372
    {kLabelWaitFor, {0, 159, 61, 17}},    // 0, 2385, 915 x 252
    {kWaitFor, {65, 156, 248, 18}},       // 975, 2340, 3720 x 264: to the frame's right edge
    {kLabelStartIn, {0, 183, 61, 17}},    // 0, 2745
    {kStartIn, {65, 180, 248, 18}},       // 975, 2700
};
// The Customize dialog's places: those of the NewSetting dialog, with the right-hand controls
// moved and widened as listed.
std::map<int, PixelPlace> FormCustomPlaces() {
  std::map<int, PixelPlace> p = kNset95Places;
  p[kCDDcheck] = {120, 32, 113, 25};  // 1692 (112.8)
  p[kCDAcheck] = {120, 56, 121, 25};  // 1812 (120.8)
  p[kCommand3] = {120, 96, 57, 25};   // 1800, 1440, 852 (56.8)
  p[kFrame1] = {232, 0, 89, 89};      // 3480
  p[kSwmod1] = {240, 16, 73, 17};     // 3600
  p[kSwmod2] = {240, 40, 73, 17};
  p[kSwmod3] = {240, 64, 76, 17};
  p[kCommand1] = {264, 96, 57, 25};  // 3960, 1440, 852 x 375
  p[kWaitFor] = {65, 156, 256, 18};  // 3840: to the frame's right edge
  p[kStartIn] = {65, 180, 256, 18};
  return p;
}

TEST_F(EntryDialogTest, EachDialogHasItsWindowAndItsControlsAtTheirPlacesInTabOrder) {
  // The rows below the display mode come after "OK".
  const std::vector<int> full_order = {kRescombo, kColcombo, kRefcombo,   kScrcheck, kCDDcheck, kCommand3,
                                       kSwmod1,   kCommand1, kReturnHome, kWaitFor,  kStartIn,  kRescombo};
  // Client sizes are twips / 15: 4785 / 15 = 319 by 3060 / 15 = 204 for NewSetting, and 4875 / 15
  // = 325 by 3045 / 15 = 203 for Customize.
  const LayoutCase cases[] = {
      // 4785 x 3060 twips
      {"NewSetting", false, 0, true, "NewSetting", {0, 0, 319, 204}, false, kNset95Places, full_order},
      // 4875 x 3045 twips
      {"Customize, no show mode", true, 0, true, "Customize notepad.exe", {0, 0, 325, 203}, true, FormCustomPlaces(),
       full_order},
      {"Customize, maximised, 95 family", true, 3, false, "Customize notepad.exe", {0, 0, 325, 203}, true,
       FormCustomPlaces(),
       // the disabled Refcombo is passed over; the group is reached at its selected option
       {kRescombo, kColcombo, kScrcheck, kCDDcheck, kCommand3, kSwmod3, kCommand1, kReturnHome, kWaitFor, kStartIn,
        kRescombo}},
  };
  const std::map<int, std::string> texts = {
      {kLabel1_2, "Resolution"}, {kLabel1_4, "Color"},       {kLabel1_1, "RefreshRate"},
      {kScrcheck, "ScreenSarver"}, {kCDDcheck, "CD AutoRun"}, {kCDAcheck, "CD Audio AutoRun"},
      {kCommand3, "Test"},       {kFrame1, "ShowMode"},      {kSwmod1, "Default"},
      {kSwmod2, "Minimize"},     {kSwmod3, "Maximize"},      {kCommand1, "OK"},
      {kReturnHome, "Return when closed"}, {kLabelWaitFor, "Wait for"}, {kLabelStartIn, "Start in"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    HWND dialog = nullptr;
    WindowSeen seen;
    std::vector<int> tab_order;
    // 1024 x 768, 16 bits, 60 Hz, with the three switches off; the eighth value is the show mode,
    // which is 3 (maximised) in the third case.
    EntryDialogValues entry{1024, 768, 16, 60, 0, 0, 0, c.show_mode};
    const auto result = Run(c.customize ? Customize(entry, c.nt_family) : NewSetting(c.nt_family),
                            {Opened(dialog, c.caption), ReadWindow(dialog, owner_, seen),
                             WalkTabOrder(dialog, tab_order, static_cast<int>(c.tab_order.size()) - 1),
                             Do([&dialog] { ::PostMessageA(dialog, WM_CLOSE, 0, 0); })});
    // A WM_CLOSE ends the dialog without storing anything.
    EXPECT_FALSE(result.has_value());

    EXPECT_EQ(seen.caption, c.caption);
    EXPECT_EQ(seen.client, c.client);
    // Only the Customize dialog can be resized, minimised and maximised; the NewSetting dialog has
    // none of the three.
    EXPECT_EQ((seen.style & WS_THICKFRAME) != 0, c.sizable);
    EXPECT_EQ((seen.style & WS_MINIMIZEBOX) != 0, c.sizable);
    EXPECT_EQ((seen.style & WS_MAXIMIZEBOX) != 0, c.sizable);
    EXPECT_TRUE(seen.style & WS_SYSMENU);  // the close box
    EXPECT_TRUE(seen.ex_style & WS_EX_TOPMOST);
    EXPECT_EQ(seen.icon, icon_);
    // Read by ReadWindow while the dialog was still open; the next line checks the owner after
    // ShowEntryDialog has returned.
    EXPECT_FALSE(seen.owner_enabled) << "the bar takes no input while the dialog is open";
    EXPECT_TRUE(::IsWindowEnabled(owner_)) << "and takes it again when it has closed";
    // Centred over the owner: the centres agree to within the half pixel of an odd difference.
    EXPECT_NEAR((seen.outer.left + seen.outer.right) / 2.0, 400, 0.5);
    EXPECT_NEAR((seen.outer.top + seen.outer.bottom) / 2.0, 300, 0.5);

    // Together with the loop below, this means the dialog has exactly the expected controls and no
    // others.
    EXPECT_EQ(seen.places.size(), c.places.size());
    for (const auto& [id, place] : c.places) {
      SCOPED_TRACE(id);
      EXPECT_EQ(seen.places[id], place);
    }
    // The rows below the display mode lie whole inside the window and touch no other control.
    for (const int id : {kReturnHome, kLabelWaitFor, kWaitFor, kLabelStartIn, kStartIn}) {
      SCOPED_TRACE(id);
      const PixelPlace& p = seen.places[id];
      EXPECT_GE(p.left, 0);
      EXPECT_LE(p.left + p.width, seen.client.width);
      EXPECT_LE(p.top + p.height, seen.client.height);
      for (const auto& [other, q] : seen.places) {
        if (other == id) continue;
        // Two rectangles are apart when one lies wholly to the left of or above the other; edges
        // that merely touch count as apart.
        const bool apart = p.left + p.width <= q.left || q.left + q.width <= p.left || p.top + p.height <= q.top ||
                           q.top + q.height <= p.top;
        EXPECT_TRUE(apart) << "overlaps control " << other;
      }
    }
    for (const auto& [id, text] : texts) EXPECT_EQ(seen.texts[id], text) << id;
    // The leading blanks are part of the list items, so each one is compared exactly as the dialog
    // holds it.
    EXPECT_EQ(seen.lists[kRescombo], (std::vector<std::string>{"  640*480", "  800*600", " 1024*768", " 1152*864",
                                                                "1280*1024", "1600*1200"}));
    EXPECT_EQ(seen.lists[kColcombo], (std::vector<std::string>{" 8Bit", "16Bit", "24Bit", "32Bit"}));
    EXPECT_EQ(seen.lists[kRefcombo],
              (std::vector<std::string>{"60", "65", "70", "75", "80", "85", "90", "95", "100"}));
    // The whole order must match, including the return to the first control after the last.
    EXPECT_EQ(tab_order, c.tab_order);
  }
}

// ---------------------------------------------------------------------------------------------
// Opening

// The test display: Wine on Xvfb lists the screen's size in 32, 16 and 8 bits per pixel with a
// refresh rate of 0, and switches the depth but not the size. The scripts' display is 1024 x 768;
// run with PELMORA_SCREEN=1280x1024x24 (and no DISPLAY set) for the 1280 x 1024 screen.
struct ScreenText {
  int width, height;
  const char* resolution;
};
// Only these two screen sizes have an expected resolution text.
constexpr ScreenText kKnownScreens[] = {{1280, 1024, "1280*1024"}, {1024, 768, "1024*768"}};

TEST_F(EntryDialogTest, Nset95ShowsTheDisplayModeInUseAndTheRegistrySwitches) {
  const char* resolution = nullptr;
  // Picks the text whose size matches the screen; the assertion below stops the test when none
  // does.
  for (const ScreenText& s : kKnownScreens)
    if (::GetSystemMetrics(SM_CXSCREEN) == s.width && ::GetSystemMetrics(SM_CYSCREEN) == s.height)
      resolution = s.resolution;
  ASSERT_NE(resolution, nullptr) << "a screen of " << ::GetSystemMetrics(SM_CXSCREEN) << " x "
                                 << ::GetSystemMetrics(SM_CYSCREEN) << " is not among the screens this test knows";

  DisplayModeGuard display;
  const char* desktop = "Control Panel\\Desktop";
  const char* cdrom = "SYSTEM\\CurrentControlSet\\Services\\Cdrom";
  RegistryValueGuard saver(HKEY_CURRENT_USER, desktop, "ScreenSaveActive");
  RegistryKeyGuard cdrom_key(HKEY_LOCAL_MACHINE, cdrom);
  RegistryValueGuard autorun(HKEY_LOCAL_MACHINE, cdrom, "Autorun");

  struct Case {
    const char* what;
    DWORD depth;
    const char* saver;  // nullptr: no value
    std::optional<DWORD> autorun;
    bool nt_family;
    Shown shown;
  };
  // Field order follows Shown: resolution, colour, refresh, saver, CD data, CD audio, show mode,
  // refresh enabled, CD audio enabled. The rate is "0" because the display reports 0, a new entry
  // opens on Default (1), and CD data is ticked for an Autorun of 1 or no value, but not for 0.
  const Case cases[] = {
      {"32 bits, saver on, autorun 0", 32, "1", 0, true,
       {resolution, "32BIT", "0", true, false, false, 1, true, false}},
      {"16 bits, saver off, autorun 1", 16, "0", 1, true,
       {resolution, "16BIT", "0", false, true, false, 1, true, false}},
      {"neither value can be read, 95 family", 32, nullptr, std::nullopt, false,
       {resolution, "32BIT", "0", false, true, false, 1, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DEVMODEA mode = display.saved();
    // Only the depth changes; the size stays that of the saved mode, since the display cannot
    // switch sizes.
    mode.dmBitsPerPel = c.depth;
    // Only the three named fields are applied, so the saved mode's rate and other fields are
    // ignored.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    ASSERT_EQ(::ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);

    HKEY key = nullptr;
    // The Desktop key must already exist: it is opened, not created.
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, desktop, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    if (c.saver)
      ::RegSetValueExA(key, "ScreenSaveActive", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.saver),
                       static_cast<DWORD>(strlen(c.saver) + 1));
    else
      ::RegDeleteValueA(key, "ScreenSaveActive");
    ::RegCloseKey(key);
    // The Cdrom key must exist for the test to go on; it is opened for writing only.
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, cdrom, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    if (c.autorun)
      ::RegSetValueExA(key, "Autorun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*c.autorun), sizeof(DWORD));
    else
      ::RegDeleteValueA(key, "Autorun");
    ::RegCloseKey(key);

    HWND dialog = nullptr;
    Shown shown;
    const auto result = Run(NewSetting(c.nt_family), {Opened(dialog, "NewSetting"), Read(dialog, shown),
                                                      Do([&dialog] { ::PostMessageA(dialog, WM_CLOSE, 0, 0); })});
    EXPECT_FALSE(result.has_value()) << "the close box stores nothing";
    EXPECT_EQ(shown.resolution, c.shown.resolution);
    EXPECT_EQ(shown.color, c.shown.color);
    EXPECT_EQ(shown.refresh, c.shown.refresh);
    EXPECT_EQ(shown.screen_saver, c.shown.screen_saver);
    EXPECT_EQ(shown.cd_data, c.shown.cd_data);
    EXPECT_EQ(shown.cd_audio, c.shown.cd_audio);
    EXPECT_EQ(shown.show_mode, c.shown.show_mode);
    EXPECT_EQ(shown.refresh_enabled, c.shown.refresh_enabled);
    EXPECT_EQ(shown.cd_audio_enabled, c.shown.cd_audio_enabled);
  }
}

TEST_F(EntryDialogTest, FormCustomShowsTheEntryAndOkStoresItAgain) {
  struct Case {
    const char* what;
    EntryDialogValues entry;
    bool nt_family;
    Shown shown;
  };
  // The first entry has the saver and CD audio on and no show mode, so no option is checked. In
  // the second, the 95 family disables the rate box, yet it still shows 85 and "OK" stores 85
  // back.
  const Case cases[] = {
      {"800 x 600, 16 bits, 75 Hz, no show mode", {800, 600, 16, 75, 1, 0, 1, 0}, true,
       {"800*600", "16BIT", "75", true, false, true, 0, true, false}},
      {"minimised, 95 family: the rate shown and stored back", {1280, 1024, 32, 85, 0, 1, 0, 2}, false,
       {"1280*1024", "32BIT", "85", false, true, false, 2, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND dialog = nullptr;
    Shown shown;
    // Clicking "OK" with nothing changed must return the entry exactly as it was given.
    const auto result = Run(Customize(c.entry, c.nt_family),
                            {Opened(dialog, "Customize notepad.exe"), Read(dialog, shown), Click(dialog, kCommand1)});
    EXPECT_EQ(shown.resolution, c.shown.resolution);
    EXPECT_EQ(shown.color, c.shown.color);
    EXPECT_EQ(shown.refresh, c.shown.refresh);
    EXPECT_EQ(shown.screen_saver, c.shown.screen_saver);
    EXPECT_EQ(shown.cd_data, c.shown.cd_data);
    EXPECT_EQ(shown.cd_audio, c.shown.cd_audio);
    EXPECT_EQ(shown.show_mode, c.shown.show_mode);
    EXPECT_EQ(shown.refresh_enabled, c.shown.refresh_enabled);
    ExpectValues(result, c.entry);
  }
}

// The return switch and the two text boxes: what each dialog shows on opening, and what "OK"
// returns after the user changed them (the texts trimmed of blanks and of a pair of quotes) or
// left them alone; closing without "OK" returns nothing, whatever was typed.
TEST_F(EntryDialogTest, TheEndOfALaunchIsShownAndOkReturnsItAsEdited) {
  struct Case {
    const char* what;
    EntryDialogRequest request;
    bool shown_return;
    const char* shown_wait_for;
    const char* shown_start_in;
    bool toggle_return;                     // click the check box
    std::optional<std::string> wait_for;    // typed into the box, when set
    std::optional<std::string> start_in;
    bool close_box;                         // close without "OK"
    std::optional<EntryDialogValues> returned;  // display values from the combo texts set below
  };
  // The last three values are the return switch, the program to wait for and the start folder.
  const EntryDialogValues set_up{1024, 768, 16, 60, 0, 1, 0, 1, 1, "game.exe", "C:\\Program Files\\Game"};
  // Only eight values are given, so the return switch and both texts keep their defaults: off and
  // empty, as the dialog then shows them.
  const EntryDialogValues unset{1024, 768, 16, 60, 0, 0, 0, 2};
  // A new entry opens with the return switch on and the folder it was given. "  launched.exe\t"
  // comes back as "launched.exe", and a quoted folder comes back without its quotes.
  const Case cases[] = {
      {"NewSetting as it opens", NewSetting(true, "C:\\Games\\Long Name"), true, "", "C:\\Games\\Long Name", false,
       std::nullopt, std::nullopt, false,
       EntryDialogValues{1024, 768, 16, 60, 0, 0, 0, 1, 1, "", "C:\\Games\\Long Name"}},
      {"NewSetting: no return, a program to wait for, no folder", NewSetting(true, "C:\\Games"), true, "",
       "C:\\Games", true, "  launched.exe\t", "", false, EntryDialogValues{1024, 768, 16, 60, 0, 0, 0, 1, 0,
                                                                           "launched.exe", ""}},
      {"Customize an entry with all three set", Customize(set_up), true, "game.exe", "C:\\Program Files\\Game",
       false, std::nullopt, std::nullopt, false, set_up},
      {"Customize: each of the three changed", Customize(set_up), true, "game.exe", "C:\\Program Files\\Game", true,
       "other.exe", "\"D:\\Other Folder\"", false,
       EntryDialogValues{1024, 768, 16, 60, 0, 1, 0, 1, 0, "other.exe", "D:\\Other Folder"}},
      {"Customize an entry from an older file: all three off", Customize(unset), false, "", "", true, "g.exe",
       "E:\\", false, EntryDialogValues{1024, 768, 16, 60, 0, 0, 0, 2, 1, "g.exe", "E:\\"}},
      {"Customize, changed, then the close box", Customize(set_up), true, "game.exe", "C:\\Program Files\\Game",
       true, "other.exe", "D:\\", true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND dialog = nullptr;
    Shown shown;
    // The NewSetting request sets no caption, so the caption to wait for is supplied here.
    const std::string caption = c.request.kind == EntryDialogKind::kNewSetting ? "NewSetting" : c.request.caption;
    // The display mode of `returned`, whatever the display has (its refresh rate of 0 fails a check).
    std::vector<Step> steps = {Opened(dialog, caption), Read(dialog, shown), SetText(dialog, kRescombo, "1024*768"),
                               SetText(dialog, kColcombo, "16BIT"), SetText(dialog, kRefcombo, "60")};
    // The New-entry dialog's two switches come from the registry: set here, so the result is known.
    if (c.request.kind == EntryDialogKind::kNewSetting)
      steps.push_back(Do([&dialog] {
        // Both boxes are set directly rather than clicked, so they end unchecked whatever the
        // registry made them.
        for (const int id : {kScrcheck, kCDDcheck})
          ::SendMessageA(::GetDlgItem(dialog, id), BM_SETCHECK, BST_UNCHECKED, 0);
      }));
    // A single click flips the switch: on becomes off for a new entry or set_up, and off becomes
    // on for `unset`.
    if (c.toggle_return) steps.push_back(Click(dialog, kReturnHome));
    if (c.wait_for) steps.push_back(SetText(dialog, kWaitFor, *c.wait_for));
    if (c.start_in) steps.push_back(SetText(dialog, kStartIn, *c.start_in));
    // SC_CLOSE acts as the close box; every other case ends with "OK".
    steps.push_back(c.close_box ? Do([&dialog] { ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); })
                                : Click(dialog, kCommand1));
    const auto result = Run(c.request, steps);

    EXPECT_EQ(shown.return_home, c.shown_return);
    EXPECT_EQ(shown.wait_for, c.shown_wait_for);
    EXPECT_EQ(shown.start_in, c.shown_start_in);
    // When no result is expected, the dialog must have returned nothing even though values were
    // typed.
    if (c.returned)
      ExpectValues(result, *c.returned);
    else
      EXPECT_FALSE(result.has_value());
  }
}

// ---------------------------------------------------------------------------------------------
// "OK"

TEST_F(EntryDialogTest, OkShowsEachFailedCheckAndStoresNothingUntilCorrected) {
  struct Case {
    const char* what;
    EntryDialogValues entry;
    bool nt_family;
    const char* colour;  // typed before the first "OK"
    std::vector<std::string> messages;
  };
  // An entry left at all zeros fails the colour, rate and resolution checks, in that order; the
  // rate is checked only for the NT family. "2" fails only the colour.
  const Case cases[] = {
      {"a bad colour text", {1024, 768, 16, 60, 0, 0, 0, 2}, true, "2", {"Check Color Depth!"}},
      {"an entry never set up, NT family", {}, true, "0BIT",
       {"Check Color Depth!", "Check Refresh!", "Check Resolution!"}},
      {"an entry never set up, 95 family", {}, false, "0BIT", {"Check Color Depth!", "Check Resolution!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND dialog = nullptr;
    std::vector<MessageBoxSeen> boxes;
    bool still_open = false;
    std::vector<Step> steps = {Opened(dialog, "Customize notepad.exe"), SetText(dialog, kColcombo, c.colour),
                               Click(dialog, kCommand1)};
    // One answering step for each expected message: if fewer boxes open, a step waits until the
    // time runs out and Run reports where it stopped.
    for (size_t i = 0; i < c.messages.size(); ++i) steps.push_back(AnswerMessageBox(dialog, boxes));
    steps.push_back(BackInTheDialog(dialog, still_open));
    // Corrected: 1024*768, 24 bits, 59.5 Hz (stored as 60), maximised, saver on.
    for (Step s : {SetText(dialog, kRescombo, " 1024*768"), SetText(dialog, kColcombo, "24Bit"),
                   SetText(dialog, kRefcombo, "59.5"), Click(dialog, kSwmod3), Click(dialog, kScrcheck),
                   Click(dialog, kCommand1)})
      steps.push_back(s);
    // After the corrections, a second "OK" must pass every check and close the dialog.
    const auto result = Run(Customize(c.entry, c.nt_family), steps);

    std::vector<std::string> texts;
    for (const MessageBoxSeen& b : boxes) {
      texts.push_back(b.text);
      // Each message box must have a single visible button, its OK.
      EXPECT_EQ(b.buttons, 1) << "a message box with an OK button only";
    }
    EXPECT_EQ(texts, c.messages);
    EXPECT_TRUE(still_open) << "the dialog stays open for correction";
    // 24 bits from "24Bit", the rate 59.5 stored as 60, the saver clicked on, and option 3 for
    // maximised; both CD values stay 0 as each case's entry has them.
    ExpectValues(result, {1024, 768, 24, 60, 1, 0, 0, 3});
  }
}

TEST_F(EntryDialogTest, EnterIsOkAndTheCloseBoxAndEscapeStoreNothing) {
  struct Case {
    const char* what;
    // A factory rather than a step, so that the step it makes holds a reference to this loop's
    // `dialog`, which Opened fills in.
    std::function<Step(HWND&)> close;
    bool stored;
  };
  const Case cases[] = {
      {"Enter in a combo box", [](HWND& d) { return Key(d, VK_RETURN); }, true},
      {"the close box", [](HWND& d) { return Do([&d] { ::PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }); }, false},
      {"Escape", [](HWND& d) { return Key(d, VK_ESCAPE); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND dialog = nullptr;
    // After the focus is set on the resolution combo box, Key posts to whichever window inside it
    // holds the focus.
    const auto result = Run(NewSetting(), {Opened(dialog, "NewSetting"), SetText(dialog, kRescombo, "800*600"),
                                           SetText(dialog, kColcombo, "16BIT"), SetText(dialog, kRefcombo, "75"),
                                           Click(dialog, kSwmod2),
                                           Do([&dialog] { ::SetFocus(::GetDlgItem(dialog, kRescombo)); }),
                                           c.close(dialog)});
    // Each way out must destroy the window itself, not only hide it.
    EXPECT_FALSE(::IsWindow(dialog)) << "the dialog's window is gone";
    EXPECT_TRUE(::IsWindowEnabled(owner_));
    if (c.stored) {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(result->ResX, 800);
      EXPECT_EQ(result->ResY, 600);
      EXPECT_EQ(result->ColorD, 16);
      EXPECT_EQ(result->Refr, 75);
      // Smd is 2 because the second option (Minimize) was clicked.
      EXPECT_EQ(result->Smd, 2);
    } else {
      EXPECT_FALSE(result.has_value());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// "Test"

TEST_F(EntryDialogTest, TestTriesTheModeOrBeepsWhenItIsIncomplete) {
  DisplayModeGuard display;
  // The screen's own size in the combo box's text form, for example "1024*768".
  const std::string screen =
      std::to_string(::GetSystemMetrics(SM_CXSCREEN)) + "*" + std::to_string(::GetSystemMetrics(SM_CYSCREEN));
  // Start at 32 bits, whatever an interrupted run may have left.
  DEVMODEA start = display.saved();
  start.dmBitsPerPel = 32;
  start.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  // Each case expects the display at 32 bits before its click, so this is asserted rather than
  // assumed.
  ASSERT_EQ(::ChangeDisplaySettingsA(&start, 0), DISP_CHANGE_SUCCESSFUL);
  struct Case {
    const char* what;
    std::string resolution;
    DWORD seen_depth;  // the depth in use when the message posted after the click runs
  };
  // `seen_depth` is 16 when the mode is tried and 32 when "Test" only beeps.
  const Case cases[] = {
      // Refresh 1 is not 0, and below 10 it keeps the rate in use (0 on this display).
      {"the screen's size at 16 bits", screen, 16},
      {"no height: a beep, the display stays", "1024x768", 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND dialog = nullptr;
    std::optional<DWORD> seen;
    const auto result = Run(NewSetting(),
                            {Opened(dialog, "NewSetting"), SetText(dialog, kRescombo, c.resolution),
                             SetText(dialog, kColcombo, "16"), SetText(dialog, kRefcombo, "1"),
                             Do([&] {
                               ::PostMessageA(::GetDlgItem(dialog, kCommand3), BM_CLICK, 0, 0);
                               ::PostMessageA(probe_window_, kProbe, 0, 0);
                             }),
                             [&] { return seen.has_value(); },
                             [&] { return ::IsWindowEnabled(dialog) && CurrentMode().dmBitsPerPel == 32; },
                             Do([&dialog] { ::PostMessageA(dialog, WM_CLOSE, 0, 0); })},
                            [&] { seen = CurrentMode().dmBitsPerPel; });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(seen, c.seen_depth);
    // Checked after each case, so the next case starts at 32 bits too.
    EXPECT_EQ(CurrentMode().dmBitsPerPel, 32u) << "the display is back in its mode";
  }
}

}  // namespace
}  // namespace pelmora
