// The return key as a system-wide hotkey: while it is registered, pressing it in any program sends
// WM_HOTKEY (wParam ReturnKey::kHotkeyId) to the owner window, which then does what the bar's
// "Return Dfault" button does. Another program may hold the same keys already; the registration
// then fails and the bar runs without the key (ReportReturnKeyTaken says so once).
#pragma once
#include <windows.h>

#include <cstdint>

namespace pelmora {

class ReturnKey {
 public:
  static constexpr int kHotkeyId = 1;

  ReturnKey() = default;
  ReturnKey(const ReturnKey&) = delete;
  ReturnKey& operator=(const ReturnKey&) = delete;
  ~ReturnKey();

  // Registers `key` (the hotkey control's word) for `owner`, which must belong to the calling
  // thread; an earlier registration is given up first. Key 0 registers nothing and counts as
  // active. False when the system refused the keys: GetLastError then tells why
  // (ERROR_HOTKEY_ALREADY_REGISTERED when another program holds them), and the key is not active.
  bool Register(HWND owner, std::uint16_t key);
  // Gives the keys up; afterwards nothing is asked for (key 0) and nothing is active.
  void Unregister();

  // Whether the key last asked for is in force (always so for key 0).
  bool active() const { return active_; }
  // The key last asked for, whether or not it is in force.
  std::uint16_t key() const { return key_; }

 private:
  HWND owner_ = nullptr;  // set while a registration is held
  std::uint16_t key_ = 0;
  bool active_ = false;
};

// Tells the user, in a message box owned by `owner`, that `key` is held by another program and the
// bar runs without it.
void ReportReturnKeyTaken(HWND owner, std::uint16_t key);

}  // namespace pelmora
