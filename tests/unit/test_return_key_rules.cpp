// The return key: how "ReturnKey" is read and written, the modifiers RegisterHotKey is given, the
// name a user reads, and the word the hotkey control is given and gives back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "options/return_key_rules.h"

namespace pelmora {
namespace {

TEST(ReturnKeyFromText, ReadsTheStoredKeyAndFallsBackToTheDefault) {
  struct Case {
    const char* stored;
    std::uint16_t key;
  };
  const Case cases[] = {
      // Absent, or written as the default: Ctrl+Alt+Shift+Home.
      {"no ent", kDefaultReturnKey},
      {"1828", 0x0724},
      // "0": the user chose no key.
      {"0", 0},
      {"00", 0},
      // Keys as the control gives them: Ctrl+Alt+B, Ctrl+F12, Pause alone, Home with the extended
      // flag, every flag at once.
      {"1602", 0x0642},
      {"635", 0x027B},
      {"19", 0x0013},
      {"3876", 0x0F24},
      {"4095", 0x0FFF},
      // A value edited by hand with blanks around it.
      {" 1602\t", 0x0642},
      // Not plain decimal digits: the default.
      {"", kDefaultReturnKey},
      {"garbage", kDefaultReturnKey},
      {"0x0724", kDefaultReturnKey},
      {"-1", kDefaultReturnKey},
      {"+1602", kDefaultReturnKey},
      {"1602.0", kDefaultReturnKey},
      {"16 02", kDefaultReturnKey},
      {"1e3", kDefaultReturnKey},
      // Out of range: above 16 bits (also far above, without overflowing), modifiers beyond the four
      // flags, modifiers without a key.
      {"65536", kDefaultReturnKey},
      {"99999999999999999999999", kDefaultReturnKey},
      {"4096", kDefaultReturnKey},   // 0x1000: a fifth flag
      {"65535", kDefaultReturnKey},  // 0xFFFF
      {"1792", kDefaultReturnKey},   // 0x0700: Ctrl+Alt+Shift and no key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.stored + "\"");
    EXPECT_EQ(ReturnKeyFromText(c.stored), c.key);
  }
}

TEST(ReturnKeyText, ReadsBackAsTheSameKey) {
  for (std::uint16_t key : {std::uint16_t{0}, kDefaultReturnKey, std::uint16_t{0x0642}, std::uint16_t{0x0F24},
                            std::uint16_t{0x0013}}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(ReturnKeyFromText(ReturnKeyText(key)), key);
  }
  EXPECT_EQ(ReturnKeyText(kDefaultReturnKey), "1828");
  EXPECT_EQ(ReturnKeyText(0), "0");
}

TEST(ReturnKeyModifiers, MapsTheControlsFlagsToRegisterHotKeys) {
  // The control: Shift 1, Ctrl 2, Alt 4, extended 8. RegisterHotKey: Alt 1, Ctrl 2, Shift 4.
  struct Case {
    std::uint16_t key;
    unsigned modifiers;
  };
  const Case cases[] = {
      {0x0024, 0},      {0x0124, 4},     {0x0224, 2},     {0x0424, 1}, {0x0324, 6},
      {0x0524, 5},      {0x0624, 3},     {0x0724, 7},     {0x0824, 0},  // extended only: no modifier
      {0x0F24, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ReturnKeyModifiers(c.key), c.modifiers);
    EXPECT_EQ(ReturnKeyVirtualKey(c.key), 0x24u);
  }
}

TEST(ReturnKeyName, NamesTheModifiersAndTheKey) {
  struct Case {
    std::uint16_t key;
    const char* name;
  };
  const Case cases[] = {
      {kDefaultReturnKey, "Ctrl+Alt+Shift+Home"},
      {0x0F24, "Ctrl+Alt+Shift+Home"},  // the extended flag changes no name
      {0x0642, "Ctrl+Alt+B"},
      {0x0435, "Alt+5"},
      {0x027B, "Ctrl+F12"},
      {0x0670, "Ctrl+Alt+F1"},
      {0x0687, "Ctrl+Alt+F24"},
      {0x0013, "Pause"},
      {0x0123, "Shift+End"},
      {0x062D, "Ctrl+Alt+Insert"},
      {0x062E, "Ctrl+Alt+Delete"},
      {0x0621, "Ctrl+Alt+PageUp"},
      {0x0622, "Ctrl+Alt+PageDown"},
      {0x0625, "Ctrl+Alt+Left"},
      {0x0626, "Ctrl+Alt+Up"},
      {0x0627, "Ctrl+Alt+Right"},
      {0x0628, "Ctrl+Alt+Down"},
      {0x0660, "Ctrl+Alt+Num 0"},
      {0x0669, "Ctrl+Alt+Num 9"},
      {0x066F, "Ctrl+Alt+Num /"},
      {0x0620, "Ctrl+Alt+Space"},
      {0x06BF, "Ctrl+Alt+/"},
      {0x06DC, "Ctrl+Alt+\\"},
      // No common name: the code, readable.
      {0x06B7, "Ctrl+Alt+Key 0xB7"},
      {0x0601, "Ctrl+Alt+Key 0x01"},
      // No key.
      {0, "None"},
      {0x0700, "None"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ReturnKeyName(c.key), c.name);
  }
}

TEST(ReturnKeyControlWord, MarksTheExtendedKeysAndStoresWithoutTheMark) {
  struct Case {
    std::uint16_t key;
    std::uint16_t word;  // what the control is given
  };
  const Case cases[] = {
      // Keys that have a twin on the number pad: marked, so that the control names "Home", not
      // "Num 7".
      {0x0724, 0x0F24}, {0x0621, 0x0E21}, {0x0628, 0x0E28}, {0x062D, 0x0E2D},
      {0x062E, 0x0E2E}, {0x066F, 0x0E6F},
      // Others as they are; a marked key stays marked.
      {0x0642, 0x0642}, {0x027B, 0x027B}, {0x0667, 0x0667}, {0x0F24, 0x0F24}, {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ReturnKeyForControl(c.key), c.word);
    // What the control gives back for an unchanged key is the key without the mark.
    EXPECT_EQ(ReturnKeyFromControl(c.word), c.key & 0xF7FF);
  }
  // The default through the control and back is the default, stored as "1828".
  EXPECT_EQ(ReturnKeyText(ReturnKeyFromControl(ReturnKeyForControl(kDefaultReturnKey))), "1828");
  // Modifiers without a key (the control cleared, or only modifiers held): no key.
  EXPECT_EQ(ReturnKeyFromControl(0x0600), 0);
  EXPECT_EQ(ReturnKeyFromControl(0x0800), 0);
}

}  // namespace
}  // namespace pelmora
