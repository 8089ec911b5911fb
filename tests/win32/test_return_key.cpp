// The return key as a system-wide hotkey under Wine: registered for a window, refused while another
// window holds the same keys (ERROR_HOTKEY_ALREADY_REGISTERED), given up so another can take it,
// key 0 holding nothing; the key typed arrives as WM_HOTKEY; and the message that tells the user
// another program holds it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bar/return_key_win.h"
#include "options/return_key_rules.h"
#include "support/modal_driver.h"

namespace pelmora {
namespace {

using test::ClassOf;
using test::TextOf;

// A top-level window that counts the WM_HOTKEY messages it receives.
class HotkeyWindow {
 public:
  HotkeyWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "PelmoraReturnKeyTest";
    ::RegisterClassA(&wc);
    hwnd_ = ::CreateWindowExA(0, wc.lpszClassName, "return key test", WS_OVERLAPPEDWINDOW, 100, 100, 200, 100,
                              nullptr, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~HotkeyWindow() { ::DestroyWindow(hwnd_); }
  HotkeyWindow(const HotkeyWindow&) = delete;
  HotkeyWindow& operator=(const HotkeyWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  int hotkeys() const { return hotkeys_; }
  WPARAM last_id() const { return last_id_; }
  LPARAM last_keys() const { return last_keys_; }

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<HotkeyWindow*>(::GetWindowLongPtrA(w, GWLP_USERDATA));
    if (self && m == WM_HOTKEY) {
      ++self->hotkeys_;
      self->last_id_ = wp;
      self->last_keys_ = lp;
      return 0;
    }
    return ::DefWindowProcA(w, m, wp, lp);
  }

  HWND hwnd_ = nullptr;
  int hotkeys_ = 0;
  WPARAM last_id_ = 0;
  LPARAM last_keys_ = 0;
};

void PumpFor(DWORD ms) {
  const DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  } while (::GetTickCount() - start < ms);
}

// Whether a plain registration (as another program would make it, without MOD_NOREPEAT) of the
// default keys succeeds for `w`; it is given up again at once.
bool DefaultKeysFree(HWND w) {
  constexpr int kOtherId = 77;
  if (!::RegisterHotKey(w, kOtherId, ReturnKeyModifiers(kDefaultReturnKey), ReturnKeyVirtualKey(kDefaultReturnKey)))
    return false;
  ::UnregisterHotKey(w, kOtherId);
  return true;
}

TEST(ReturnKey, TheKeysGoToOneWindowAtATime) {
  HotkeyWindow bar, other;
  ReturnKey first;
  EXPECT_FALSE(first.active()) << "nothing asked for yet";
  ASSERT_TRUE(first.Register(bar.hwnd(), kDefaultReturnKey));
  EXPECT_TRUE(first.active());
  EXPECT_EQ(first.key(), kDefaultReturnKey);

  // Another window asking for the same keys is refused, and says why.
  {
    ReturnKey second;
    ::SetLastError(0);
    EXPECT_FALSE(second.Register(other.hwnd(), kDefaultReturnKey));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    EXPECT_FALSE(second.active());
    EXPECT_EQ(second.key(), kDefaultReturnKey) << "the key asked for, to name it to the user";
  }
  // Another program registering without MOD_NOREPEAT is refused too, so the flag does not hide the
  // conflict.
  EXPECT_FALSE(DefaultKeysFree(other.hwnd()));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
  // The refused second one did not take the keys from the first (its end unregistered nothing).
  EXPECT_FALSE(DefaultKeysFree(other.hwnd()));

  // Given up: another window takes them.
  first.Unregister();
  EXPECT_FALSE(first.active());
  EXPECT_EQ(first.key(), 0);
  ReturnKey third;
  EXPECT_TRUE(third.Register(other.hwnd(), kDefaultReturnKey));
  EXPECT_TRUE(third.active());
  // ...and while that one holds them, the first cannot have them back.
  EXPECT_FALSE(first.Register(bar.hwnd(), kDefaultReturnKey));
  EXPECT_FALSE(first.active());
}

TEST(ReturnKey, AKeyHeldByAnotherProgramFirstIsNotActive) {
  HotkeyWindow bar, other;
  constexpr int kOtherId = 9;
  ASSERT_TRUE(::RegisterHotKey(other.hwnd(), kOtherId, ReturnKeyModifiers(kDefaultReturnKey),
                               ReturnKeyVirtualKey(kDefaultReturnKey)));
  ReturnKey key;
  ::SetLastError(0);
  EXPECT_FALSE(key.Register(bar.hwnd(), kDefaultReturnKey));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
  EXPECT_FALSE(key.active());
  // Another key (the user's choice after the report) is free.
  EXPECT_TRUE(key.Register(bar.hwnd(), 0x0642));  // Ctrl+Alt+B
  EXPECT_TRUE(key.active());
  EXPECT_EQ(key.key(), 0x0642);
  ::UnregisterHotKey(other.hwnd(), kOtherId);
}

TEST(ReturnKey, ANewKeyGivesTheOldOneUpAndKeyZeroHoldsNothing) {
  HotkeyWindow bar, other;
  ReturnKey key;
  ASSERT_TRUE(key.Register(bar.hwnd(), kDefaultReturnKey));
  EXPECT_FALSE(DefaultKeysFree(other.hwnd()));
  // Registered anew with another key (the options' OK): the old keys are free.
  ASSERT_TRUE(key.Register(bar.hwnd(), 0x0642));
  EXPECT_TRUE(DefaultKeysFree(other.hwnd()));
  EXPECT_FALSE(::RegisterHotKey(other.hwnd(), 5, ReturnKeyModifiers(0x0642), 'B'));
  // Key 0: nothing registered, which counts as active.
  ASSERT_TRUE(key.Register(bar.hwnd(), 0));
  EXPECT_TRUE(key.active());
  EXPECT_EQ(key.key(), 0);
  ASSERT_TRUE(::RegisterHotKey(other.hwnd(), 5, ReturnKeyModifiers(0x0642), 'B')) << "Ctrl+Alt+B was kept";
  ::UnregisterHotKey(other.hwnd(), 5);
  // Registered again after 0, then ended with its object: the keys are free.
  {
    ReturnKey scoped;
    ASSERT_TRUE(scoped.Register(bar.hwnd(), kDefaultReturnKey));
    EXPECT_FALSE(DefaultKeysFree(other.hwnd()));
  }
  EXPECT_TRUE(DefaultKeysFree(other.hwnd()));
}

TEST(ReturnKey, TheTypedKeysArriveAsWmHotkey) {
  HotkeyWindow bar;
  ReturnKey key;
  ASSERT_TRUE(key.Register(bar.hwnd(), kDefaultReturnKey));
  ::ShowWindow(bar.hwnd(), SW_SHOW);
  ::SetForegroundWindow(bar.hwnd());
  PumpFor(100);

  // Ctrl, Alt and Shift held, Home pressed (the navigation key: extended) and released, all let go.
  std::vector<INPUT> inputs;
  auto key_event = [&inputs](WORD vk, bool up, bool extended) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    inputs.push_back(in);
  };
  for (WORD vk : {VK_CONTROL, VK_MENU, VK_SHIFT}) key_event(vk, false, false);
  key_event(VK_HOME, false, true);
  key_event(VK_HOME, true, true);
  for (WORD vk : {VK_SHIFT, VK_MENU, VK_CONTROL}) key_event(vk, true, false);
  ASSERT_EQ(::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  for (int i = 0; i < 100 && bar.hotkeys() == 0; ++i) PumpFor(20);

  ASSERT_EQ(bar.hotkeys(), 1);
  EXPECT_EQ(bar.last_id(), static_cast<WPARAM>(ReturnKey::kHotkeyId));
  // lParam: the modifiers (MOD_ALT | MOD_CONTROL | MOD_SHIFT) low, the key high.
  EXPECT_EQ(LOWORD(bar.last_keys()), MOD_ALT | MOD_CONTROL | MOD_SHIFT);
  EXPECT_EQ(HIWORD(bar.last_keys()), VK_HOME);

  // Given up: the same keys bring nothing.
  key.Unregister();
  ASSERT_EQ(::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
  PumpFor(300);
  EXPECT_EQ(bar.hotkeys(), 1);
}

// The icon a message box shows: that of its static control in icon style.
HICON MessageBoxIcon(HWND box) {
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) != "Static" && ClassOf(child) != "STATIC") continue;
    if ((::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      return reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
  }
  return nullptr;
}

TEST(ReportReturnKeyTaken, NamesTheKeyInAWarningOwnedByTheBar) {
  HotkeyWindow bar;
  ::ShowWindow(bar.hwnd(), SW_SHOW);
  HWND box = nullptr;
  std::string caption, text;
  HWND owner = nullptr;
  HICON icon = nullptr;
  test::ModalDriver driver({
      [&] {
        box = test::ThreadWindowOfClass("#32770");
        return box != nullptr && ::IsWindowVisible(box);
      },
      [&] {
        caption = TextOf(box);
        text = TextOf(::GetDlgItem(box, 0xFFFF));  // the message box's text
        owner = ::GetWindow(box, GW_OWNER);
        icon = MessageBoxIcon(box);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
        return true;
      },
  });
  ReportReturnKeyTaken(bar.hwnd(), kDefaultReturnKey);
  EXPECT_TRUE(driver.finished()) << "the steps stopped at step " << driver.stopped_at();
  EXPECT_FALSE(driver.timed_out());
  EXPECT_EQ(caption, "Pelmora");
  EXPECT_EQ(text,
            "The key Ctrl+Alt+Shift+Home that brings the desktop back to its own display mode is held by another "
            "program.\nThe bar runs without it. Choose another key under Setting.");
  EXPECT_EQ(owner, bar.hwnd());
  EXPECT_EQ(icon, ::LoadIconA(nullptr, IDI_WARNING));
}

}  // namespace
}  // namespace pelmora
