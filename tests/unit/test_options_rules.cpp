// The options dialog's values and the Run key value that starts the bar at logon.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "options/options_rules.h"
#include "options/startup_rules.h"
#include "support/code_pages.h"

namespace pelmora {
namespace {

struct OpeningCase {
  const char* icon_size;
  const char* zorder;
  const char* sound;
  int slider;
  bool on_top;
  bool sound_checked;
};

TEST(OptionsOpening, ShowsTheStoredValues) {
  const OpeningCase cases[] = {
      // Absent keys: the slider at 32, both boxes unchecked.
      {"no ent", "no ent", "no ent", 32, false, false},
      // Below 12 gives 32; 12 and 80 are the slider's ends; above 80 shows at 80.
      {"11.9", "0", "0", 32, false, false},
      {"12", "0", "1", 12, false, true},
      {"47.5", "0", "1", 48, false, true},
      {"80", "0", "1", 80, false, true},
      {"81", "0", "1", 80, false, true},
      {"1e30", "0", "1", 80, false, true},
      {"-40", "0", "1", 32, false, true},
      // "Zorder" -1 is checked; 0 is not; its square decides (1 as well), 2 is no state of a box.
      {"32", "-1", "1", 32, true, true},
      {"32", "1", "1", 32, true, true},
      {"32", "2", "1", 32, false, true},
      {"32", "-0.3", "1", 32, false, true},
      // "Sound": any number that rounds to something else than 0 plays the cues; one too large to
      // round as well (the bar plays its cues then).
      {"32", "0", "0.4", 32, false, false},
      {"32", "0", "2", 32, false, true},
      {"32", "0", "1e999", 32, false, true},
      {"32", "0", "abc", 32, false, false},
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(std::string(c.icon_size) + " / " + c.zorder + " / " + c.sound);
    const OptionChoices opening = OptionsOpening(c.icon_size, c.zorder, c.sound, "no ent", false);
    EXPECT_EQ(opening.icon_size, c.slider);
    EXPECT_EQ(opening.always_on_top, c.on_top);
    EXPECT_EQ(opening.sound, c.sound_checked);
    EXPECT_FALSE(opening.start_with_windows);
    EXPECT_EQ(opening.return_key, kDefaultReturnKey);
  }
  EXPECT_TRUE(OptionsOpening("32", "0", "1", "no ent", true).start_with_windows);
}

TEST(OptionsOpening, ShowsTheStoredReturnKeyAndOkStoresTheChosenOne) {
  // Absent: Ctrl+Alt+Shift+Home; "0": no key; a key stored before opens as it was.
  EXPECT_EQ(OptionsOpening("32", "0", "1", "no ent", false).return_key, 0x0724);
  EXPECT_EQ(OptionsOpening("32", "0", "1", "0", false).return_key, 0);
  EXPECT_EQ(OptionsOpening("32", "0", "1", "1602", false).return_key, 0x0642);  // Ctrl+Alt+B
  EXPECT_EQ(OptionsOpening("32", "0", "1", "garbage", false).return_key, kDefaultReturnKey);

  OptionChoices chosen;
  EXPECT_EQ(OptionsToStore(chosen).ReturnKey, "1828");  // untouched: the default, written out
  chosen.return_key = 0x0642;
  EXPECT_EQ(OptionsToStore(chosen).ReturnKey, "1602");
  chosen.return_key = 0;
  EXPECT_EQ(OptionsToStore(chosen).ReturnKey, "0");
}

TEST(OptionsToStore, WritesTheControlsValues) {
  OptionChoices on;
  on.always_on_top = true;
  on.sound = true;
  on.icon_size = 48;
  const OptionSettings stored_on = OptionsToStore(on);
  EXPECT_EQ(stored_on.IconSize, "48");
  EXPECT_EQ(stored_on.Zorder, "-1");
  EXPECT_EQ(stored_on.Sound, "1");
  EXPECT_EQ(stored_on.SoundOn, 1);

  OptionChoices off;
  off.icon_size = 12;
  const OptionSettings stored_off = OptionsToStore(off);
  EXPECT_EQ(stored_off.IconSize, "12");
  EXPECT_EQ(stored_off.Zorder, "0");
  EXPECT_EQ(stored_off.Sound, "0");
  EXPECT_EQ(stored_off.SoundOn, 0);
}

TEST(OptionsPageArea, FillsTheWidthAndTheSpaceBelowAndKeepsTheMinimumHeight) {
  // The page's top lies below the return key's rows, 720 twips lower than the first design's 1080;
  // the dialog is as much higher, so the page keeps its 4920 x 3085.
  ASSERT_EQ(kOptionsPageTop, 1800);
  PageArea design = OptionsPageArea(5100, 5205);
  EXPECT_EQ(design.width, 4920);
  EXPECT_EQ(design.height, 3085);
  EXPECT_EQ(design.dialog_height, 5205);
  // The lowest dialog leaves the page 0 high and the controls above it whole: its top and the
  // bottom margin of 320, 2120 twips. Lower snaps back to that.
  EXPECT_EQ(kOptionsMinHeight, 2120);
  for (double lower : {0.0, 900.0, 1400.0, 2119.0}) {
    SCOPED_TRACE(lower);
    const PageArea low = OptionsPageArea(5100, lower);
    EXPECT_EQ(low.dialog_height, 2120);
    EXPECT_EQ(low.height, 0);
  }
  EXPECT_EQ(OptionsPageArea(5100, 2120).height, 0);
  EXPECT_EQ(OptionsPageArea(5100, 2220).height, 100);
  // A dialog narrower than the margin gives an empty page, never a negative width.
  EXPECT_EQ(OptionsPageArea(100, 5205).width, 0);
}

TEST(StartupRunValue, QuotesTheFullPathOfTheExecutable) {
  struct Case {
    const char* path;
    const char* arguments;
    const char* name;
    const char* command;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Pelmora\\pelmora.exe", "", "pelmora", "\"C:\\Program Files\\Pelmora\\pelmora.exe\" "},
      {"C:\\pelmora.exe", "", "pelmora", "\"C:\\pelmora.exe\" "},
      {"D:\\Tools\\bar.v2.exe", "/tray -x", "bar.v2", "\"D:\\Tools\\bar.v2.exe\" /tray -x"},
      {"E:\\Tools\\launcher", "", "launcher", "\"E:\\Tools\\launcher\" "},
  };
  const auto western = test::CodePage1252();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(StartupValueName(c.path, *western), c.name);
    EXPECT_EQ(StartupCommand(c.path, c.arguments), c.command);
  }
}

TEST(StartupRunValue, NameOfAProgramInAJapaneseFolder) {
  // "ソ" is 83 5C in code page 932: its trail byte is a backslash and must not end the folder.
  const std::string folder = "C:\\\x83\x5C\x83t\x83g";
  const std::string name = "\x83\x5C\x83t\x83g";  // the executable named like its folder
  EXPECT_EQ(StartupValueName(folder + "\\" + name + ".exe", *test::CodePage932()), name);
  EXPECT_EQ(StartupValueName("C:\\Tools\\\x83\x5C.exe", *test::CodePage932()), "\x83\x5C");
}

TEST(StartupRegistered, FindsTheBaseNameInTheStoredValue) {
  struct Case {
    std::optional<std::string> value;
    const char* name;
    bool registered;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\Pelmora\\pelmora.exe\" ", "pelmora", true},
      // Written without quotation marks and extension by an older bar: still counts.
      {"C:\\Tools\\pelmora ", "pelmora", true},
      // Another folder's copy, or a value edited by hand.
      {"D:\\Other\\pelmora.exe /x", "pelmora", true},
      // The case differs: not this program.
      {"C:\\Tools\\PELMORA.EXE ", "pelmora", false},
      // No value, or a value that cannot be read: not registered, whatever the base name.
      {std::nullopt, "pelmora", false},
      {std::nullopt, "err", false},
      {std::nullopt, "e", false},
      {"", "pelmora", false},
      // A value that really holds "err" names a program called "err".
      {"C:\\err.exe", "err", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.value.value_or("(none)"));
    EXPECT_EQ(StartupValueNamesProgram(c.value, c.name), c.registered);
  }
}

}  // namespace
}  // namespace pelmora
