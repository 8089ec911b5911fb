// The return key: a key combination that, from any program, does what the bar's first button
// ("Return Dfault") does. Portable: the key is kept as the hotkey control's 16-bit word, which is
// also how the settings file's "ReturnKey" stores it (in decimal).
//
// The word's low byte is the virtual-key code, its high byte the modifiers: kHotkeyShift 1,
// kHotkeyControl 2, kHotkeyAlt 4, kHotkeyExtended 8 (the control marks keys of the extended
// keyboard, such as the Home key beside Enter; the key's meaning is the same). 0 means no key.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmora {

inline constexpr std::uint16_t kHotkeyShift = 0x01;
inline constexpr std::uint16_t kHotkeyControl = 0x02;
inline constexpr std::uint16_t kHotkeyAlt = 0x04;
inline constexpr std::uint16_t kHotkeyExtended = 0x08;

// Ctrl+Alt+Shift+Home.
inline constexpr std::uint16_t kDefaultReturnKey = 0x0724;

// The key the stored text names. "no ent" (absent), a text that is not plain decimal digits, or a
// number that is no key (above 65535, modifiers beyond the four flags, or modifiers without a key)
// give the default; "0" gives 0, no key at all.
std::uint16_t ReturnKeyFromText(std::string_view stored);

// The decimal text "ReturnKey" stores.
std::string ReturnKeyText(std::uint16_t key);

// RegisterHotKey's modifiers for the key: MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4 (the extended
// flag has no modifier).
unsigned ReturnKeyModifiers(std::uint16_t key);

// The virtual-key code RegisterHotKey takes (the low byte).
inline unsigned ReturnKeyVirtualKey(std::uint16_t key) { return key & 0xFFu; }

// The key as a user reads it: "Ctrl+Alt+Shift+Home", "Ctrl+F12", "Alt+A"; "None" for 0. Keys
// without a common name read "Key 0xB7" (their virtual-key code).
std::string ReturnKeyName(std::uint16_t key);

// The word the hotkey control is given: the key with the extended flag set for the keys that sit on
// the extended keyboard (Home, End, Insert, Delete, Page Up and Down, the arrows, Num /), so that
// the control names them as their own keys rather than as keys of the number pad ("Num 7" for
// Home, as Windows' control does without the flag; Wine's control names the number-pad key
// whatever the flag says).
std::uint16_t ReturnKeyForControl(std::uint16_t key);

// The key the control's word chooses: without the extended flag, which RegisterHotKey has no use
// for (so an unchanged default stores as the default); modifiers without a key are no key (0).
std::uint16_t ReturnKeyFromControl(std::uint16_t word);

}  // namespace pelmora
