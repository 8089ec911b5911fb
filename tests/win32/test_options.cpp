// The options dialog in-process under Wine, opened by the bar's "Setting" command: what it shows
// for the stored values, what "OK" stores (settings file, Run key, stacking, the toolbar rebuilt at
// the new image size, the return key), that "Cancel", Enter and Escape store nothing, and its
// layout rule. Opened on its own: the state below the return key when the key is not in force.
//
// Sizes for 96 dots per inch (15 twips a pixel): a 48-pixel image makes a button 56 pixels wide,
// 32 pixels make it 40.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bar/form_main_win.h"
#include "options/options_dialog_win.h"
#include "options/startup_rules.h"
#include "platform/program_folder_win.h"
#include "storage/ini_document.h"
#include "storage/registry_win.h"
#include "storage/settings_file_win.h"
#include "support/files.h"
#include "support/modal_driver.h"
#include "window/title_strip_win.h"

namespace pelmora {
namespace {

using Step = test::ModalDriver::Step;
using test::TextOf;

constexpr const char* kRunValue = "win32_test_options";  // this program's base name

std::string ReadAll(const std::string& path) { return test::FileBytes(path).value_or(""); }
std::string MainKey(const std::string& key) {
  return ReadIni(IniDocument::Parse(ReadAll(IniPath())), "main", key);
}
bool Topmost(HWND w) { return (::GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
bool IsChecked(HWND dialog, int id) {
  return ::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
int SliderPos(HWND dialog) {
  return static_cast<int>(::SendMessageA(::GetDlgItem(dialog, kOptSlider1), TBM_GETPOS, 0, 0));
}
// The hotkey control's word: low byte the key, high byte the modifiers (extended flag included).
std::uint16_t HotkeyWord(HWND dialog) {
  return LOWORD(::SendMessageA(::GetDlgItem(dialog, kOptReturnKey), HKM_GETHOTKEY, 0, 0));
}
SIZE Size(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// What the dialog showed when it opened.
struct Opening {
  std::string caption;
  bool start = false, on_top = false, sound = false;
  int slider = 0;
  std::string icons;
  std::uint16_t return_key = 0;  // the hotkey control's word
  std::string state;             // the text below the return key
  bool state_visible = false;
  HWND owner = nullptr;
  bool owner_enabled = true;
};

Step DialogOpened(HWND& dialog) {
  return [&dialog] {
    dialog = test::ThreadWindowOfClass(kOptionsDialogClass);
    return dialog && ::IsWindowVisible(dialog) && ::IsWindowEnabled(dialog);
  };
}
Step Read(HWND& dialog, Opening& seen) {
  return [&dialog, &seen] {
    seen.caption = TextOf(dialog);
    seen.start = IsChecked(dialog, kOptCheckStart);
    seen.on_top = IsChecked(dialog, kOptZordercheck);
    seen.sound = IsChecked(dialog, kOptSound);
    seen.slider = SliderPos(dialog);
    seen.icons = TextOf(::GetDlgItem(dialog, kOptIcons));
    seen.return_key = HotkeyWord(dialog);
    seen.state = TextOf(::GetDlgItem(dialog, kOptReturnKeyState));
    seen.state_visible = ::IsWindowVisible(::GetDlgItem(dialog, kOptReturnKeyState)) != FALSE;
    seen.owner = ::GetWindow(dialog, GW_OWNER);
    seen.owner_enabled = seen.owner && ::IsWindowEnabled(seen.owner);
    return true;
  };
}
// Sets the controls as a user would leave them: the boxes, and the slider moved (its notification
// updates the label beside it).
Step Choose(HWND& dialog, bool start, bool on_top, bool sound, int size) {
  return [&dialog, start, on_top, sound, size] {
    for (auto [id, on] : {std::pair{kOptCheckStart, start}, {kOptZordercheck, on_top}, {kOptSound, sound}})
      ::SendMessageA(::GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    const HWND slider = ::GetDlgItem(dialog, kOptSlider1);
    ::SendMessageA(slider, TBM_SETPOS, TRUE, size);
    ::SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, size), reinterpret_cast<LPARAM>(slider));
    return true;
  };
}
// Sets the hotkey control to `word`, as a user's keys would leave it.
Step ChooseReturnKey(HWND& dialog, std::uint16_t word) {
  return [&dialog, word] {
    ::SendMessageA(::GetDlgItem(dialog, kOptReturnKey), HKM_SETHOTKEY, word, 0);
    return true;
  };
}
Step Press(HWND& dialog, int id) {
  return [&dialog, id] {
    ::PostMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    return true;
  };
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clean();
    ::SetCursorPos(1010, 10);  // away from every bar of these tests
  }
  void TearDown() override {
    bar_.reset();
    Clean();
  }
  static void Clean() {
    ::DeleteFileA(IniPath().c_str());
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kRunKeyPath, kRunValue);
  }
  FormMain& Start(const std::string& ini) {
    test::PutFile(IniPath(), ini);
    bar_ = FormMain::Create(::GetModuleHandleA(nullptr));
    EXPECT_NE(bar_, nullptr);
    bar_->Show(SW_SHOWNOACTIVATE);
    return *bar_;
  }
  // The "Setting" command with the steps run inside its modal loop; every step must run.
  void Setting(std::vector<Step> steps) {
    test::ModalDriver driver(std::move(steps));
    RunCommand(*bar_, kCmdSetting);
    EXPECT_TRUE(driver.finished()) << "the steps stopped at step " << driver.stopped_at();
    EXPECT_FALSE(driver.timed_out()) << "the dialog was still open when the time was up";
    EXPECT_EQ(test::ThreadWindowOfClass(kOptionsDialogClass), nullptr);
  }
  std::unique_ptr<FormMain> bar_;
};

const char* const kTwoEntries =
    "[main]\r\nentry=2\r\n2=notepad.exe\r\nIconSize=48\r\nZorder=-1\r\nSound=0\r\nleft=3000\r\ntop=1500\r\n"
    "[notepad.exe]\r\nSrcpath=C:\\windows\\notepad.exe\r\n";

TEST_F(OptionsTest, OpensWithTheStoredValuesAndCancelStoresNothing) {
  FormMain& bar = Start(kTwoEntries);
  const std::string before = ReadAll(IniPath());
  HWND dialog = nullptr;
  Opening seen;
  Setting({DialogOpened(dialog), Read(dialog, seen), Choose(dialog, true, false, true, 20),
           ChooseReturnKey(dialog, 0x0642), Press(dialog, kOptCommand2)});
  EXPECT_EQ(seen.caption, "Option");
  EXPECT_FALSE(seen.start);
  EXPECT_TRUE(seen.on_top);
  EXPECT_FALSE(seen.sound);
  EXPECT_EQ(seen.slider, 48);
  EXPECT_EQ(seen.icons, "48");
  // No "ReturnKey" stored: Ctrl+Alt+Shift+Home, marked as the Home key of the extended keyboard.
  EXPECT_EQ(seen.return_key, 0x0F24);
  EXPECT_EQ(seen.state, "");
  EXPECT_FALSE(seen.state_visible);
  EXPECT_EQ(seen.owner, bar.hwnd());
  EXPECT_FALSE(seen.owner_enabled) << "the bar must take no input while the dialog is open";

  EXPECT_EQ(ReadAll(IniPath()), before);
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, kRunKeyPath, kRunValue), "err");
  EXPECT_EQ(bar.SoundOn(), 0);
  EXPECT_TRUE(::IsWindowEnabled(bar.hwnd()));
  // The command still collapses the bar and applies the stored "Zorder" (-1: on top).
  EXPECT_FALSE(bar.BarExpanded());
  EXPECT_TRUE(Topmost(bar.hwnd()));
}

TEST_F(OptionsTest, EnterAndEscapeDoNotCloseTheDialog) {
  Start(kTwoEntries);
  const std::string before = ReadAll(IniPath());
  HWND dialog = nullptr;
  bool open_after_keys = false;
  int waited = 0;
  Setting({DialogOpened(dialog),
           [&dialog] {
             const HWND focus = ::GetDlgItem(dialog, kOptZordercheck);
             ::SetFocus(focus);
             for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
               ::PostMessageA(focus, WM_KEYDOWN, key, 1);
               ::PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
             }
             return true;
           },
           // A few ticks later (the keys have been through the dialog's loop) it is still open.
           [&] {
             if (++waited < 10) return false;
             open_after_keys = ::IsWindowVisible(dialog) != FALSE;
             return true;
           },
           Press(dialog, kOptCommand2)});
  EXPECT_TRUE(open_after_keys);
  EXPECT_EQ(ReadAll(IniPath()), before);
}

TEST_F(OptionsTest, OkStoresTheOptionsAndRebuildsTheBarKeepingAnAddedEntry) {
  // Only the fixed entry in the file: before OK, an entry is added in memory.
  FormMain& bar = Start("[main]\r\nentry=1\r\nIconSize=32\r\nZorder=0\r\nSound=1\r\nleft=3000\r\ntop=1500\r\n");
  const int added = bar.AppendEntry("C:\\windows\\notepad.exe");
  ASSERT_EQ(added, 2);
  ASSERT_EQ(bar.ImageList1().ImageWidth(), 32);

  HWND dialog = nullptr;
  Opening seen;
  Setting({DialogOpened(dialog), Read(dialog, seen), Choose(dialog, true, true, false, 48),
           ChooseReturnKey(dialog, 0x0642), Press(dialog, kOptCommand1)});
  EXPECT_FALSE(seen.on_top);
  EXPECT_TRUE(seen.sound);
  EXPECT_EQ(seen.slider, 32);

  EXPECT_EQ(MainKey("IconSize"), "48");
  EXPECT_EQ(MainKey("Zorder"), "-1");
  EXPECT_EQ(MainKey("Sound"), "0");
  EXPECT_EQ(MainKey("ReturnKey"), "1602");  // Ctrl+Alt+B
  EXPECT_EQ(bar.SoundOn(), 0);
  // The added entry was saved before the rebuild and is still on the bar, at the new size.
  EXPECT_EQ(MainKey("entry"), "2");
  EXPECT_EQ(MainKey("2"), "notepad.exe");
  EXPECT_EQ(bar.Entries().Count(), 2);
  EXPECT_EQ(bar.tl1().Count(), 2);
  EXPECT_EQ(bar.ImageList1().ImageWidth(), 48);
  // The command ends with the bar collapsed to one cell of the new size: 56 x 15 + 80 = 920 twips,
  // 61 px (32-pixel images give 45).
  EXPECT_EQ(Size(bar.hwnd()).cx, 61);
  // Always on top, after the collapse as well.
  EXPECT_TRUE(Topmost(bar.hwnd()));
  // Started at logon: this executable's path in quotation marks.
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, kRunKeyPath, kRunValue), "\"" + ProgramPath() + "\" ");

  // Unchecked and OK: the value is removed, "Zorder" is 0 and the bar leaves the top band; the
  // control emptied stores no return key.
  Setting({DialogOpened(dialog), Read(dialog, seen), Choose(dialog, false, false, true, 48),
           ChooseReturnKey(dialog, 0), Press(dialog, kOptCommand1)});
  EXPECT_TRUE(seen.start);
  EXPECT_TRUE(seen.on_top);
  EXPECT_FALSE(seen.sound);
  EXPECT_EQ(seen.slider, 48);
  EXPECT_EQ(seen.return_key, 0x0642);
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, kRunKeyPath, kRunValue), "err");
  EXPECT_EQ(MainKey("Zorder"), "0");
  EXPECT_EQ(MainKey("Sound"), "1");
  EXPECT_EQ(MainKey("ReturnKey"), "0");
  EXPECT_EQ(bar.SoundOn(), 1);
  EXPECT_FALSE(Topmost(bar.hwnd()));
}

TEST_F(OptionsTest, ThePageFillsTheWidthAndTheDialogKeepsItsMinimumHeight) {
  Start(kTwoEntries);
  HWND dialog = nullptr;
  SIZE design{}, page{}, low{}, low_page{};
  RECT client{};
  auto page_size = [&dialog] { return Size(::GetDlgItem(dialog, kOptBrow)); };
  Setting({DialogOpened(dialog),
           [&] {
             design = Size(dialog);
             ::GetClientRect(dialog, &client);
             page = page_size();
             // 40 px = 600 twips, below the 2120-twip minimum.
             ::SetWindowPos(dialog, nullptr, 0, 0, 500, 40, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
             low = Size(dialog);
             low_page = page_size();
             return true;
           },
           Press(dialog, kOptCommand2)});
  // The client area holds the buttons' right edge (5052 twips) and a margin of 120: 5172 twips,
  // 345 px. 4485 + 720 (the return key's rows) = 5205 twips = 347 px high; the page is 180 twips
  // (12 px) narrower than the dialog and 5205 - 1800 - 320 = 3085 twips = 206 px high.
  EXPECT_EQ(client.right, 345);
  EXPECT_EQ(design.cy, 347);
  EXPECT_EQ(page.cx, design.cx - 12);
  EXPECT_EQ(page.cy, 206);
  // 2120 twips = 141 px; the page then has no height; 500 px wide leaves it 488 px.
  EXPECT_EQ(low.cy, 141);
  EXPECT_EQ(low.cx, 500);
  EXPECT_EQ(low_page.cx, 488);
  EXPECT_EQ(low_page.cy, 0);
}

// The return key's label, control and state lie below the options, above the page and inside the
// dialog, on no other control, and follow Cancel and precede the page in the Tab order.
TEST_F(OptionsTest, TheReturnKeyRowsOverlapNothing) {
  Start(kTwoEntries);
  HWND dialog = nullptr;
  RECT client{};
  std::vector<std::pair<int, RECT>> rects;
  int after_cancel = 0, after_state = 0;
  Setting({DialogOpened(dialog),
           [&] {
             ::GetClientRect(dialog, &client);
             for (int id = kOptCheckStart; id <= kOptReturnKeyState; ++id) {
               RECT r{};
               const HWND control = ::GetDlgItem(dialog, id);
               if (!control) continue;
               ::GetWindowRect(control, &r);
               ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
               rects.emplace_back(id, r);
             }
             after_cancel = ::GetDlgCtrlID(::GetNextDlgTabItem(dialog, ::GetDlgItem(dialog, kOptCommand2), FALSE));
             after_state = ::GetDlgCtrlID(::GetWindow(::GetDlgItem(dialog, kOptReturnKeyState), GW_HWNDNEXT));
             return true;
           },
           Press(dialog, kOptCommand2)});
  ASSERT_EQ(rects.size(), static_cast<size_t>(kOptReturnKeyState - kOptCheckStart + 1));
  for (const auto& [id, r] : rects) {
    if (id < kOptLabelReturnKey) continue;
    SCOPED_TRACE(id);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, client.right);
    for (const auto& [other, o] : rects) {
      if (other == id) continue;
      RECT common{};
      EXPECT_FALSE(::IntersectRect(&common, &r, &o)) << "overlaps control " << other;
      // Below every option and button, above the page.
      if (other == kOptBrow) EXPECT_LE(r.bottom, o.top);
      else if (other < kOptBrow) EXPECT_GE(r.top, o.bottom) << "control " << other;
    }
  }
  EXPECT_EQ(after_cancel, kOptReturnKey) << "Tab from Cancel";
  EXPECT_EQ(after_state, kOptBrow) << "the page follows the return key's rows";
}

TEST_F(OptionsTest, TheReturnKeyOpensAsStoredAndOkKeepsIt) {
  struct Case {
    const char* stored;        // "ReturnKey", nullptr for none
    std::uint16_t word;        // what the control shows
    const char* after_ok;      // what OK stores with the control unchanged
  };
  const Case cases[] = {
      {nullptr, 0x0F24, "1828"},     // Ctrl+Alt+Shift+Home
      {"1602", 0x0642, "1602"},      // Ctrl+Alt+B
      {"3876", 0x0F24, "1828"},      // the default with the extended flag, written by hand
      {"0", 0, "0"},                 // no key
      {"garbage", 0x0F24, "1828"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    bar_.reset();
    std::string ini = "[main]\r\nentry=1\r\nIconSize=32\r\nleft=3000\r\ntop=1500\r\n";
    if (c.stored) ini += std::string("ReturnKey=") + c.stored + "\r\n";
    Start(ini);
    HWND dialog = nullptr;
    Opening seen;
    Setting({DialogOpened(dialog), Read(dialog, seen), Press(dialog, kOptCommand1)});
    EXPECT_EQ(seen.return_key, c.word);
    EXPECT_EQ(MainKey("ReturnKey"), c.after_ok);
  }
}

// The dialog opened on its own with a request that says whether the return key is in force.
class OptionsDialogTest : public ::testing::Test {
 protected:
  // Shows the dialog with the steps run inside its loop; gives what it returned.
  std::optional<OptionChoices> Show(const OptionsDialogRequest& request, std::vector<Step> steps) {
    test::ModalDriver driver(std::move(steps));
    std::optional<OptionChoices> result = ShowOptionsDialog(request);
    EXPECT_TRUE(driver.finished()) << "the steps stopped at step " << driver.stopped_at();
    EXPECT_FALSE(driver.timed_out()) << "the dialog was still open when the time was up";
    return result;
  }
};

TEST_F(OptionsDialogTest, SaysWhenTheReturnKeyIsNotActiveUntilAnotherKeyIsChosen) {
  OptionsDialogRequest request;
  request.page_path = OptionsPagePath();
  request.opening.return_key = 0x0642;  // Ctrl+Alt+B, held by another program
  request.return_key_active = false;
  HWND dialog = nullptr;
  Opening seen;
  std::string state_after_typing;
  bool visible_after_typing = true;
  std::uint16_t typed = 0;
  const std::optional<OptionChoices> result = Show(
      request, {DialogOpened(dialog), Read(dialog, seen),
                // "C" typed into the control without Ctrl or Alt held: the control's rules add
                // Ctrl+Alt, and the state goes, since it spoke of the other key.
                [&dialog] {
                  const HWND key = ::GetDlgItem(dialog, kOptReturnKey);
                  ::SetFocus(key);
                  // As the keyboard sends them: the control reads the key from the scan code.
                  const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyA('C', MAPVK_VK_TO_VSC)) << 16;
                  ::PostMessageA(key, WM_KEYDOWN, 'C', scan | 1);
                  ::PostMessageA(key, WM_KEYUP, 'C', scan | static_cast<LPARAM>(0xC0000001));
                  return true;
                },
                [&] {
                  typed = HotkeyWord(dialog);
                  if ((typed & 0xFF) != 'C') return false;  // the keys are not through yet
                  const HWND state = ::GetDlgItem(dialog, kOptReturnKeyState);
                  state_after_typing = TextOf(state);
                  visible_after_typing = ::IsWindowVisible(state) != FALSE;
                  return true;
                },
                Press(dialog, kOptCommand1)});
  EXPECT_EQ(seen.return_key, 0x0642);
  EXPECT_EQ(seen.state, kReturnKeyNotActiveText);
  EXPECT_EQ(seen.state, "Not active: another program holds this key");
  EXPECT_TRUE(seen.state_visible);
  EXPECT_EQ(typed, 0x0643);  // Ctrl+Alt+C
  EXPECT_EQ(state_after_typing, "");
  EXPECT_FALSE(visible_after_typing);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->return_key, 0x0643);
}

TEST_F(OptionsDialogTest, ShowsNoStateWhileTheReturnKeyIsActiveAndCancelGivesNothing) {
  for (const std::uint16_t key : {kDefaultReturnKey, std::uint16_t{0}}) {
    SCOPED_TRACE(key);
    OptionsDialogRequest request;
    request.page_path = OptionsPagePath();
    request.opening.return_key = key;
    HWND dialog = nullptr;
    Opening seen;
    const std::optional<OptionChoices> result =
        Show(request, {DialogOpened(dialog), Read(dialog, seen), ChooseReturnKey(dialog, 0x0642),
                       Press(dialog, kOptCommand2)});
    EXPECT_EQ(seen.return_key, ReturnKeyForControl(key));
    EXPECT_EQ(seen.state, "");
    EXPECT_FALSE(seen.state_visible);
    EXPECT_FALSE(result.has_value());
  }
}

}  // namespace
}  // namespace pelmora
