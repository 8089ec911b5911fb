#include "bar/return_key_win.h"

#include <string>

#include "options/return_key_rules.h"

namespace pelmora {

ReturnKey::~ReturnKey() { Unregister(); }

bool ReturnKey::Register(HWND owner, std::uint16_t key) {
  Unregister();
  key_ = key;
  if (ReturnKeyVirtualKey(key) == 0) {
    active_ = true;  // no key asked for: nothing to hold
    return true;
  }
  // Held down, the keys repeat; one press is one return (MOD_NOREPEAT does not take part in
  // deciding whether another program holds the same keys).
  if (!::RegisterHotKey(owner, kHotkeyId, ReturnKeyModifiers(key) | MOD_NOREPEAT, ReturnKeyVirtualKey(key))) {
    active_ = false;  // the caller reads GetLastError: nothing here may reset it
    return false;
  }
  owner_ = owner;
  active_ = true;
  return true;
}

void ReturnKey::Unregister() {
  // The owner may have gone already, which took its hotkeys with it; the failure then is harmless.
  if (owner_) static_cast<void>(::UnregisterHotKey(owner_, kHotkeyId));
  owner_ = nullptr;
  key_ = 0;
  active_ = false;
}

void ReportReturnKeyTaken(HWND owner, std::uint16_t key) {
  const std::string text = "The key " + ReturnKeyName(key) +
                           " that brings the desktop back to its own display mode is held by another program.\n"
                           "The bar runs without it. Choose another key under Setting.";
  static_cast<void>(::MessageBoxA(owner, text.c_str(), "Pelmora", MB_OK | MB_ICONWARNING));
}

}  // namespace pelmora
