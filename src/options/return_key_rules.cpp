/*
 * Converts the return key between the decimal text the settings file stores, the hotkey control's
 * word, RegisterHotKey's modifiers and virtual key, and a readable name. ReturnKeyFromText checks
 * stored text. ReturnKeyForControl and ReturnKeyFromControl add and strip the extended flag around
 * the control. ReturnKeyName joins the modifier prefixes to VirtualKeyName's name for the low
 * byte.
 */
#include "options/return_key_rules.h"

#include <array>
#include <utility>

namespace pelmora {
namespace {

// The high byte may hold only these four flags, 0x0F in all, and ReturnKeyFromText rejects any
// other bit.
constexpr std::uint16_t kAllModifiers = kHotkeyShift | kHotkeyControl | kHotkeyAlt | kHotkeyExtended;

constexpr unsigned Modifiers(std::uint16_t key) { return key >> 8; }

// Names of the keys that are not a letter, a digit, a number-pad digit or a function key. The
// punctuation keys are named as the US keyboard labels them.
constexpr std::array<std::pair<unsigned, const char*>, 41> kKeyNames{{
    {0x03, "Break"},      {0x08, "Backspace"}, {0x09, "Tab"},        {0x0C, "Clear"},
    {0x0D, "Enter"},      {0x13, "Pause"},     {0x14, "CapsLock"},   {0x1B, "Esc"},
    {0x20, "Space"},      {0x21, "PageUp"},    {0x22, "PageDown"},   {0x23, "End"},
    {0x24, "Home"},       {0x25, "Left"},      {0x26, "Up"},         {0x27, "Right"},
    {0x28, "Down"},       {0x2C, "PrintScreen"}, {0x2D, "Insert"},   {0x2E, "Delete"},
    {0x2F, "Help"},       {0x5D, "Menu"},      {0x6A, "Num *"},      {0x6B, "Num +"},
    {0x6C, "Num Enter"},  {0x6D, "Num -"},     {0x6E, "Num ."},      {0x6F, "Num /"},
    {0x90, "NumLock"},    {0x91, "ScrollLock"}, {0xBA, ";"},         {0xBB, "="},
    {0xBC, ","},          {0xBD, "-"},         {0xBE, "."},          {0xBF, "/"},
    {0xC0, "`"},          {0xDB, "["},         {0xDC, "\\"},         {0xDD, "]"},
    {0xDE, "'"},
}};

// Letters and digits name themselves, 0x60 to 0x69 read "Num 0" to "Num 9", 0x70 to 0x87 read F1
// to F24, and the rest come from the table. Callers pass only the low byte, so vk >> 4 always
// indexes one of the 16 hex digits.
std::string VirtualKeyName(unsigned vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
  if (vk >= 0x60 && vk <= 0x69) return "Num " + std::to_string(vk - 0x60);
  if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x70 + 1);
  for (const auto& [code, name] : kKeyNames)
    if (code == vk) return name;
  constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("Key 0x") + kHex[vk >> 4] + kHex[vk & 0xF];
}

// The keys that the extended part of the keyboard holds beside their twins on the number pad.
constexpr bool OnExtendedKeyboard(unsigned vk) {
  return (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E || vk == 0x6F;
}

}  // namespace

std::uint16_t ReturnKeyFromText(std::string_view stored) {
  // The settings file's reader has trimmed the blanks already; a value edited by hand may not be.
  while (!stored.empty() && (stored.front() == ' ' || stored.front() == '\t')) stored.remove_prefix(1);
  while (!stored.empty() && (stored.back() == ' ' || stored.back() == '\t')) stored.remove_suffix(1);
  if (stored.empty()) return kDefaultReturnKey;
  unsigned long value = 0;
  // The check after each digit keeps value at most 655359, so it cannot overflow. "65536", a sign
  // or an inner blank gives the default.
  for (const char c : stored) {
    if (c < '0' || c > '9') return kDefaultReturnKey;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 0xFFFF) return kDefaultReturnKey;
  }
  const auto key = static_cast<std::uint16_t>(value);
  // Any all-zero number, such as "0" or "000", means no key and skips the checks below.
  if (key == 0) return 0;
  // "256" is Shift with no virtual key, so it gives the default. "1828" is 0x0724,
  // Ctrl+Alt+Shift+Home, and passes. A stored extended flag is accepted.
  if ((Modifiers(key) & ~kAllModifiers) != 0 || ReturnKeyVirtualKey(key) == 0) return kDefaultReturnKey;
  return key;
}

std::string ReturnKeyText(std::uint16_t key) { return std::to_string(key); }

unsigned ReturnKeyModifiers(std::uint16_t key) {
  // The hotkey word's Shift and Alt bits are swapped in RegisterHotKey's values, so Shift+F1
  // (flags 1) gives 4.
  constexpr unsigned kModAlt = 1, kModControl = 2, kModShift = 4;
  const unsigned flags = Modifiers(key);
  unsigned modifiers = 0;
  if (flags & kHotkeyAlt) modifiers |= kModAlt;
  if (flags & kHotkeyControl) modifiers |= kModControl;
  if (flags & kHotkeyShift) modifiers |= kModShift;
  return modifiers;
}

std::string ReturnKeyName(std::uint16_t key) {
  if (ReturnKeyVirtualKey(key) == 0) return "None";
  const unsigned flags = Modifiers(key);
  std::string name;
  if (flags & kHotkeyControl) name += "Ctrl+";
  if (flags & kHotkeyAlt) name += "Alt+";
  if (flags & kHotkeyShift) name += "Shift+";
  return name + VirtualKeyName(ReturnKeyVirtualKey(key));
}

std::uint16_t ReturnKeyForControl(std::uint16_t key) {
  // The default 0x0724 (Home) becomes 0x0F24. Keys off the extended keyboard, and 0, pass
  // unchanged.
  if (!OnExtendedKeyboard(ReturnKeyVirtualKey(key))) return key;
  return static_cast<std::uint16_t>(key | (kHotkeyExtended << 8));
}

std::uint16_t ReturnKeyFromControl(std::uint16_t word) {
  if (ReturnKeyVirtualKey(word) == 0) return 0;
  // Clears 0x0800, so 0x0F24 from the control stores as 0x0724.
  return static_cast<std::uint16_t>(word & ~(kHotkeyExtended << 8));
}

}  // namespace pelmora
