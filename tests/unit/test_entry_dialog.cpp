// The entry dialogs' rules: the texts shown on opening, the numbers read from the combo texts, the
// checks of "OK", "Test"'s refusal, the fields "OK" stores, and where the dialog opens.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/entry_dialog_rules.h"
#include "entries/launch_entry.h"
#include "storage/ini_document.h"
#include "storage/settings_store.h"

namespace pelmora {
namespace {

// Builds a dialog state with only the three combo texts set; every other field keeps its default
// value.
EntryDialogState Texts(const char* resolution, const char* color, const char* refresh) {
  EntryDialogState s;
  s.resolution = resolution;
  s.color = color;
  s.refresh = refresh;
  return s;
}

// Compares field by field, so a failing case names the field that differs.
void ExpectSameValues(const EntryDialogValues& got, const EntryDialogValues& want) {
  EXPECT_EQ(got.ResX, want.ResX);
  EXPECT_EQ(got.ResY, want.ResY);
  EXPECT_EQ(got.ColorD, want.ColorD);
  EXPECT_EQ(got.Refr, want.Refr);
  EXPECT_EQ(got.ScreenSaver, want.ScreenSaver);
  EXPECT_EQ(got.CDdata, want.CDdata);
  EXPECT_EQ(got.CDaudio, want.CDaudio);
  EXPECT_EQ(got.Smd, want.Smd);
  EXPECT_EQ(got.ReturnHome, want.ReturnHome);
  EXPECT_EQ(got.WaitFor, want.WaitFor);
  EXPECT_EQ(got.StartIn, want.StartIn);
}

void ExpectSameState(const EntryDialogState& got, const EntryDialogState& want) {
  EXPECT_EQ(got.resolution, want.resolution);
  EXPECT_EQ(got.color, want.color);
  EXPECT_EQ(got.refresh, want.refresh);
  EXPECT_EQ(got.screen_saver, want.screen_saver);
  EXPECT_EQ(got.cd_data, want.cd_data);
  EXPECT_EQ(got.cd_audio, want.cd_audio);
  EXPECT_EQ(got.show_mode, want.show_mode);
  EXPECT_EQ(got.return_home, want.return_home);
  EXPECT_EQ(got.wait_for, want.wait_for);
  EXPECT_EQ(got.start_in, want.start_in);
}

TEST(EntryDialogRules, NumbersOfTheComboTexts) {
  struct Case {
    const char* resolution;
    const char* color;
    double width;
    std::optional<double> height;
    double depth;
  };
  // The resolution text is split at its first "*": the number before it is the width and the piece
  // after it, up to any second "*", is the height. With no "*" there is no height. A number, with
  // its sign and fraction, is read from the start of a piece once its blanks are dropped and stops
  // at the first other character. So " 8Bit" reads 8, "2 4" reads 24, "1024x768" reads width 1024,
  // and text without a leading number reads 0.
  const Case cases[] = {
      {"1024*768", " 8Bit", 1024, 768, 8},
      {"  640*480", "16BIT", 640, 480, 16},  // the list's own texts, with their leading blanks
      {"1280*1024", "BIT16", 1280, 1024, 0},
      {"1024x768", "32Bit", 1024, std::nullopt, 32},  // no "*": no height at all
      {"1 024 * 7 68", "2 4", 1024, 768, 24},        // blanks anywhere are ignored
      {"800*600*32", "", 800, 600, 0},               // the third piece is not read
      {"*600", "4.5bit", 0, 600, 4.5},
      {"1024*", "-8", 1024, 0, -8},  // an empty second piece is there, and reads 0
      {"", "x", 0, std::nullopt, 0},
      {"Resolution", "Color", 0, std::nullopt, 0},  // the design texts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.resolution) + " / " + c.color);
    // The refresh text is fixed at "59.5" to show that it is read whole, fraction included.
    const ComboNumbers n = ReadComboNumbers(Texts(c.resolution, c.color, "59.5"));
    EXPECT_EQ(n.width, c.width);
    EXPECT_EQ(n.height, c.height);
    EXPECT_EQ(n.color, c.depth);
    EXPECT_EQ(n.refresh, 59.5);
  }
}

TEST(EntryDialogRules, CheckEntryValuesGivesEachFailedCheckInItsOrder) {
  const std::string color = "Check Color Depth!";
  const std::string refresh = "Check Refresh!";
  const std::string resolution = "Check Resolution!";
  struct Case {
    const char* res;
    const char* col;
    const char* ref;
    std::vector<std::string> on_nt;
    std::vector<std::string> on_95;
  };
  // Messages come in the order colour, refresh, resolution, and only for checks that fail. The
  // lower bounds are depth 4, refresh 50, width 320 and height 240, and each passes when the value
  // equals it. With false as the second argument, the refresh check is left out.
  const Case cases[] = {
      {"1024*768", "16BIT", "60", {}, {}},
      {"100*100", "2", "60", {color, resolution}, {color, resolution}},
      {"1024*768", "16BIT", "45", {refresh}, {}},  // the 95 family does not test the rate
      {"320*240", "4BIT", "50", {}, {}},           // every lower bound passes
      {"319*240", "3.9", "49.9", {color, refresh, resolution}, {color, resolution}},
      {"320*239", "8", "60", {resolution}, {resolution}},
      {"1024x768", "16BIT", "60", {resolution}, {resolution}},  // a missing height counts as 0
      {"0*0", "0BIT", "0", {color, refresh, resolution}, {color, resolution}},  // an entry never set up
      {"Resolution", "Color", "Refresh", {color, refresh, resolution}, {color, resolution}},
      {"1e999*99999999999", "1e999", "99999999999", {}, {}},  // the checks have no upper bounds
      {"-1e999*768", "-1e999", "-1", {color, refresh, resolution}, {color, resolution}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.res) + " / " + c.col + " / " + c.ref);
    EXPECT_EQ(CheckEntryValues(Texts(c.res, c.col, c.ref), true), c.on_nt);
    EXPECT_EQ(CheckEntryValues(Texts(c.res, c.col, c.ref), false), c.on_95);
  }
}

TEST(EntryDialogRules, TestBeepsUnlessAllFourNumbersAreThere) {
  struct Case {
    const char* res;
    const char* col;
    const char* ref;
    std::optional<TestMode> mode;
  };
  // A mode comes back only when width, height, depth and refresh are all read, none is 0 before
  // rounding, and each fits 32 bits after rounding halves to even. A width of 0.4 passes as
  // non-zero and then rounds to 0, while "BIT16" reads depth 0 and gives nothing.
  const Case cases[] = {
      {"1024*768", "16BIT", "60", TestMode{1024, 768, 60, 16}},
      {" 1024*768", " 8Bit", "59.5", TestMode{1024, 768, 60, 8}},  // rounded halves to even
      {"800*600", "32Bit", "60.5", TestMode{800, 600, 60, 32}},
      {"320*240", "-4", "1", TestMode{320, 240, 1, -4}},  // not 0: the display routine decides
      {"0.4*600", "16", "60", TestMode{0, 600, 60, 16}},  // 0.4 is not 0, though it rounds to it
      {"1024x768", "16BIT", "60", std::nullopt},            // no height
      {"1024*", "16BIT", "60", std::nullopt},
      {"0*768", "16BIT", "60", std::nullopt},
      {"1024*768", "BIT16", "60", std::nullopt},
      {"1024*768", "16BIT", "0", std::nullopt},  // the 95 family's rate in use of 0: always a beep
      {"1024*768", "16BIT", "Refresh", std::nullopt},
      {"3000000000*768", "16BIT", "60", std::nullopt},  // beyond 32 bits
      {"1024*768", "1e999", "60", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.res) + " / " + c.col + " / " + c.ref);
    EXPECT_EQ(ModeToTest(Texts(c.res, c.col, c.ref)), c.mode);
  }
}

// The mode in use is shown as "W*H", then the bits followed by "BIT", then the rate. The saver
// text is read as a 16-bit number rounded half to even, and any non-zero value shows as checked: "
// 1 " and -32768 check it, while "0.5" rounds to 0, 70000 does not fit and "err" reads no number.
// In these cases an empty autorun text leaves CD data unchecked and each non-empty one checks it.
TEST(EntryDialogRules, NewEntryDialogShowsTheModeInUseTheRegistrySwitchesAndTheEntrysFolder) {
  struct Case {
    const char* what;
    long width, height, bits, hz;
    const char* saver;
    const char* cd;
    const char* start_in;  // the folder the new entry was given
    EntryDialogState shown;
  };
  // Every new entry returns when closed, and waits for no other program.
  const Case cases[] = {
      {"1024x768x16 at 60 Hz", 1024, 768, 16, 60, "1", "", "C:\\WINDOWS",
       {"1024*768", "16BIT", "60", 1, 0, 0, 1, 1, "", "C:\\WINDOWS"}},
      {"refresh 0, both reads failed", 1280, 1024, 32, 0, "err", "err", "C:\\Games\\Long Name",
       {"1280*1024", "32BIT", "0", 0, 1, 0, 1, 1, "", "C:\\Games\\Long Name"}},
      {"saver off, autorun the number 1", 800, 600, 8, 75, "0", "\x01", "D:\\",
       {"800*600", "8BIT", "75", 0, 1, 0, 1, 1, "", "D:\\"}},
      {"saver text with blanks", 640, 480, 4, 60, " 1 ", "1", "", {"640*480", "4BIT", "60", 1, 1, 0, 1, 1, "", ""}},
      {"saver 0.5 rounds to 0", 640, 480, 4, 60, "0.5", "", "C:", {"640*480", "4BIT", "60", 0, 0, 0, 1, 1, "", "C:"}},
      {"saver 2 is on", 640, 480, 4, 60, "2", "", "C:", {"640*480", "4BIT", "60", 1, 0, 0, 1, 1, "", "C:"}},
      {"saver beyond 16 bits", 640, 480, 4, 60, "70000", "", "C:", {"640*480", "4BIT", "60", 0, 0, 0, 1, 1, "", "C:"}},
      {"saver -32768 fits", 640, 480, 4, 60, "-32768", "", "C:", {"640*480", "4BIT", "60", 1, 0, 0, 1, 1, "", "C:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameState(NewEntryDialogOpening(c.width, c.height, c.bits, c.hz, c.saver, c.cd, c.start_in), c.shown);
  }
}

TEST(EntryDialogRules, CustomizeDialogShowsTheEntryAndOkStoresItBackUnchanged) {
  struct Case {
    const char* what;
    EntryDialogValues entry;
    EntryDialogState shown;
    EntryDialogValues stored_back;
  };
  // Switches other than 0 show as 1 and are stored back as 1. A show mode of 0 stays 0, while one
  // beyond 3 or below 0 shows and stores as 1. Numbers are shown as they are, even at the 32-bit
  // limits, and are read back from those texts unchanged.
  const Case cases[] = {
      {"800x600x16 at 75 Hz", {800, 600, 16, 75, 1, 0, 0, 2}, {"800*600", "16BIT", "75", 1, 0, 0, 2},
       {800, 600, 16, 75, 1, 0, 0, 2}},
      {"never set up: show mode 0 selects none and stays 0", {}, {"0*0", "0BIT", "0", 0, 0, 0, 0}, {}},
      {"every switch on, maximised", {1280, 1024, 32, 60, 1, 1, 1, 3}, {"1280*1024", "32BIT", "60", 1, 1, 1, 3},
       {1280, 1024, 32, 60, 1, 1, 1, 3}},
      {"switches other than 1 and a show mode beyond 3, from an edited file",
       {-5, 2147483647, -2147483647 - 1, 0, 2, -1, 7, 7},
       {"-5*2147483647", "-2147483648BIT", "0", 1, 1, 1, 1},
       {-5, 2147483647, -2147483647 - 1, 0, 1, 1, 1, 1}},
      {"negative show mode", {640, 480, 8, 60, 0, 0, 0, -1}, {"640*480", "8BIT", "60", 0, 0, 0, 1},
       {640, 480, 8, 60, 0, 0, 0, 1}},
      {"returns when closed, waits for a program, starts in its folder",
       {1024, 768, 16, 60, 0, 1, 0, 1, 1, "game.exe", "C:\\Games\\Long Name"},
       {"1024*768", "16BIT", "60", 0, 1, 0, 1, 1, "game.exe", "C:\\Games\\Long Name"},
       {1024, 768, 16, 60, 0, 1, 0, 1, 1, "game.exe", "C:\\Games\\Long Name"}},
      {"a return switch other than 1, from an edited file", {640, 480, 8, 60, 0, 0, 0, 1, -7, "", "D:\\"},
       {"640*480", "8BIT", "60", 0, 0, 0, 1, 1, "", "D:\\"}, {640, 480, 8, 60, 0, 0, 0, 1, 1, "", "D:\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EntryDialogState shown = CustomizeDialogOpening(c.entry);
    ExpectSameState(shown, c.shown);
    // The entry itself is passed as the previous values, which StoredValues keeps for any number
    // that does not fit.
    ExpectSameValues(StoredValues(shown, c.entry), c.stored_back);
  }
}

TEST(EntryDialogRules, StoredValuesRoundHalvesToEvenAndKeepWhatDoesNotFit) {
  const EntryDialogValues previous{1111, 2222, 3333, 4444, 0, 0, 0, 0};
  struct Case {
    const char* what;
    EntryDialogState state;
    EntryDialogValues stored;
  };
  // Halves round to even: 1023.5 -> 1024, 766.5 -> 766, 15.5 -> 16 and 61.5 -> 62. A number that
  // does not fit 32 bits after rounding keeps the previous value, so 2147483647.5 rounds to
  // 2147483648 and the old width 1111 stays, and 1e999 keeps depth 3333. By contrast,
  // -2147483648.5 rounds to the even -2147483648, which fits.
  const Case cases[] = {
      {"plain", {"1024*768", "16BIT", "60", 1, 0, 0, 1}, {1024, 768, 16, 60, 1, 0, 0, 1}},
      {"59.5 stored as 60", {"640*480", "8Bit", "59.5", 0, 1, 0, 2}, {640, 480, 8, 60, 0, 1, 0, 2}},
      {"60.5 also as 60", {"640*480", "8Bit", "60.5", 0, 0, 1, 3}, {640, 480, 8, 60, 0, 0, 1, 3}},
      {"halves of the resolution", {"1023.5*766.5", "15.5", "61.5", 0, 0, 0, 0}, {1024, 766, 16, 62, 0, 0, 0, 0}},
      {"320*240 is stored as typed", {"320*240", "4", "50", 0, 0, 0, 1}, {320, 240, 4, 50, 0, 0, 0, 1}},
      {"width beyond 32 bits keeps the old width", {"99999999999*768", "16", "60", 0, 0, 0, 1},
       {1111, 768, 16, 60, 0, 0, 0, 1}},
      {"2147483647.5 rounds beyond 32 bits", {"2147483647.5*2147483647.4", "1e999", "-2147483648.5", 0, 0, 0, 1},
       {1111, 2147483647, 3333, -2147483648, 0, 0, 0, 1}},
      {"refresh beyond 32 bits", {"640*480", "8", "-3000000000", 0, 0, 0, 1}, {640, 480, 8, 4444, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameValues(StoredValues(c.state, previous), c.stored);
  }
}

TEST(EntryDialogRules, StoredValuesTakeTheReturnSwitchAndTheTextBoxesCleaned) {
  const EntryDialogValues previous{1024, 768, 16, 60, 0, 0, 0, 1, 0, "old.exe", "C:\\Old"};
  struct Case {
    const char* what;
    int return_home;
    const char* wait_for;
    const char* start_in;
    std::int16_t stored_return;
    const char* stored_wait_for;
    const char* stored_start_in;
  };
  // Each text is cut at its first line break, then loses outer blanks (space, tab, vertical tab)
  // and one pair of matching outer quotes, repeated while either applies. So " \" 'game.exe' \" "
  // loses its blanks, then the double quotes, then the inner blanks, then the single quotes.
  // Unmatched quotes and quotes inside the text stay, and any non-zero return switch stores 1.
  const Case cases[] = {
      {"as typed", 1, "game.exe", "C:\\Games\\Quake", 1, "game.exe", "C:\\Games\\Quake"},
      {"unchecked, both boxes emptied", 0, "", "", 0, "", ""},
      {"only blanks are nothing", 0, " \t ", "\v", 0, "", ""},
      {"blanks around the text go, blanks inside stay", 1, "  my game.exe\t", " C:\\Program Files\\A B ", 1,
       "my game.exe", "C:\\Program Files\\A B"},
      {"a quoted path loses its quotes", 1, "'game.exe'", "\"C:\\Program Files\\Game\"", 1, "game.exe",
       "C:\\Program Files\\Game"},
      {"quotes and blanks nested", 1, " \" 'game.exe' \" ", "\"\"", 1, "game.exe", ""},
      {"quotes that do not match stay", 1, "\"game.exe'", "\"C:\\Games", 1, "\"game.exe'", "\"C:\\Games"},
      {"a quote inside stays", 1, "it's.exe", "C:\\\"x\"\\y", 1, "it's.exe", "C:\\\"x\"\\y"},
      {"a second line is cut off", 1, "game.exe\r\n[main]", " C:\\Games \nentry=99", 1, "game.exe", "C:\\Games"},
      {"a text that starts with a line break is nothing", 1, "\r\ngame.exe", "\nC:\\", 1, "", ""},
      {"a check value other than 1 stores 1", -3, "a.exe", "C:\\", 1, "a.exe", "C:\\"},
      {"Japanese names keep their double-byte characters", 1, " \x83\x51\x81\x5B\x83\x80.exe ",
       "C:\\\x83\x51\x81\x5B\x83\x80\\", 1, "\x83\x51\x81\x5B\x83\x80.exe", "C:\\\x83\x51\x81\x5B\x83\x80\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryDialogState state = Texts("800*600", "32BIT", "75");
    state.show_mode = 3;
    state.return_home = c.return_home;
    state.wait_for = c.wait_for;
    state.start_in = c.start_in;
    const EntryDialogValues stored = StoredValues(state, previous);
    // The numbers come from the fixed combo texts, the three switches stay 0 and the show mode is
    // the 3 set above.
    ExpectSameValues(stored, {800, 600, 32, 75, 0, 0, 0, 3, c.stored_return, c.stored_wait_for, c.stored_start_in});
  }
}

// The dialogs' values of an entry and back: an unset text shows as the empty one, an empty or blank
// text stores unset, and the fields the dialogs do not show stay as they were.
TEST(EntryDialogRules, DialogValuesOfAnEntryAndStoredIntoIt) {
  LaunchEntry entry;
  entry.Srcpath = "C:\\Games\\launcher.exe";
  entry.Section = "launcher.exe";
  entry.ButtonNum = 4;
  entry.CommandLine = "no ent";
  entry.ResX = 800;
  entry.ReturnHome = 1;
  entry.WaitFor = "game.exe";
  entry.StartIn = "C:\\Games";
  // Numbers and texts are copied into the dialog's values. Unset texts, as in an entry read from a
  // file without the three keys, show as empty, and its return switch shows as 0.
  EntryDialogValues values = DialogValuesOf(entry);
  EXPECT_EQ(values.ResX, 800);
  EXPECT_EQ(values.ReturnHome, 1);
  EXPECT_EQ(values.WaitFor, "game.exe");
  EXPECT_EQ(values.StartIn, "C:\\Games");

  LaunchEntry never_set;  // a file written before the three keys existed
  values = DialogValuesOf(never_set);
  EXPECT_EQ(values.ReturnHome, 0);
  EXPECT_EQ(values.WaitFor, "");
  EXPECT_EQ(values.StartIn, "");

  struct Case {
    const char* what;
    std::int16_t return_home;
    const char* wait_for;
    const char* start_in;
    OptText stored_wait_for;
    OptText stored_start_in;
  };
  // StoreDialogValues trims each text and stores an empty or blank one as unset. Srcpath, Section,
  // ButtonNum and CommandLine, which the dialog does not show, are checked to stay as the entry
  // had them.
  const Case cases[] = {
      {"both set", 1, "other.exe", "D:\\Other", "other.exe", "D:\\Other"},
      {"both emptied: unset", 0, "", "", std::nullopt, std::nullopt},
      {"blanks only: unset", 1, "  ", "\t", std::nullopt, std::nullopt},
      {"blanks around: trimmed", 0, " other.exe ", "\tD:\\Other  ", "other.exe", "D:\\Other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a copy of the same entry, so earlier cases leave no trace.
    LaunchEntry stored = entry;
    EntryDialogValues v = DialogValuesOf(entry);
    v.ResX = 1024;
    v.Smd = 3;
    v.ReturnHome = c.return_home;
    v.WaitFor = c.wait_for;
    v.StartIn = c.start_in;
    StoreDialogValues(v, stored);
    EXPECT_EQ(stored.ResX, 1024);
    EXPECT_EQ(stored.Smd, 3);
    EXPECT_EQ(stored.ReturnHome, c.return_home);
    EXPECT_EQ(stored.WaitFor, c.stored_wait_for);
    EXPECT_EQ(stored.StartIn, c.stored_start_in);
    EXPECT_EQ(stored.Srcpath, entry.Srcpath);
    EXPECT_EQ(stored.Section, entry.Section);
    EXPECT_EQ(stored.ButtonNum, entry.ButtonNum);
    EXPECT_EQ(stored.CommandLine, entry.CommandLine);
  }
}

// What "OK" stores is what the next start reads from the settings file: the file trims blanks
// and drops one pair of quotes when it reads a value, so the dialog must already have done so.
TEST(EntryDialogRules, TextsOkStoresReadBackFromTheSettingsFileUnchanged) {
  // The typed texts have outer blanks, quotes, nested quotes, and a line break followed by what
  // would read as a new section and key. After cleaning, each must give a value that reading back
  // from the file leaves unchanged.
  const char* const typed[] = {"game.exe", " game.exe ", "\"C:\\Program Files\\Game\"", "' \"x\" '",
                               "\"a'", "  \t", "C:\\x\r\n[other]\r\nResX=1", "it's", "\"\"\"q\"\"\""};
  for (const char* text : typed) {
    SCOPED_TRACE(text);
    EntryDialogState state = Texts("800*600", "32BIT", "75");
    state.wait_for = text;
    state.start_in = text;
    LaunchEntry entry;
    entry.Section = "e";
    // The default previous values are enough here, since only the two texts are compared.
    StoreDialogValues(StoredValues(state, {}), entry);

    EntryTable table;
    table.Append(LaunchEntry{});
    table.Append(entry);
    IniDocument doc;
    // The table is written into an empty document with a default window state; the serialized text
    // is then parsed anew and the entry is read from its section "e".
    StoreSettings(doc, table, BarWindowState{});
    LaunchEntry read;
    ReadEntryFromSection(IniDocument::Parse(doc.Serialize()), "e", read);
    EXPECT_EQ(read.WaitFor, entry.WaitFor);
    EXPECT_EQ(read.StartIn, entry.StartIn);
  }
}

TEST(EntryDialogRules, DialogOpensCentredOverItsOwnerAndWholeOnTheScreen) {
  // Rectangles are left, top, right, bottom in pixels.
  const DialogPixelRect screen{0, 0, 1024, 738};  // a work area above a 30-pixel task bar
  const DialogPixelRect left_screen{-1280, 0, 0, 1024};
  struct Case {
    const char* what;
    DialogPixelRect owner;
    int width, height;
    DialogPixelRect area;
    DialogPixelPoint at;
  };
  // The dialog is centred on its owner with integer halving, then moved so it lies whole inside
  // the area; when it is larger than the area, its top left goes to the area's top left. For the
  // bottom right case, x = 940 + (84 - 331) / 2 = 817, which is past 1024 - 331 = 693, so x is
  // 693. Likewise y = 700 + (60 - 160) / 2 = 650, which is past 738 - 160 = 578, so y is 578.
  const Case cases[] = {
      {"centred", {300, 200, 700, 500}, 331, 160, screen, {334, 270}},  // 300+(400-331)/2, 200+(300-160)/2
      {"owner smaller than the dialog", {400, 300, 484, 360}, 331, 160, screen, {277, 250}},  // 400+(84-331)/2
      {"bar at the top left corner", {0, 0, 84, 60}, 331, 160, screen, {0, 0}},
      {"bar at the bottom right corner", {940, 700, 1024, 760}, 331, 160, screen, {693, 578}},
      {"dialog larger than the screen keeps its caption", {0, 0, 1024, 768}, 1200, 900, screen, {0, 0}},
      {"a screen left of the primary one", {-1280, 0, -1196, 60}, 331, 160, left_screen, {-1280, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CenteredOver(c.owner, c.width, c.height, c.area), c.at);
  }
}

}  // namespace
}  // namespace pelmora
