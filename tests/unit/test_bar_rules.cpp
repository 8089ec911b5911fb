/*
 * Checks the bar's rules with fixed inputs: the title gradient colour, the image size read from an
 * icon-size text, where the window starts, the 12-character button label and the section name for
 * a new entry. Character counts and name comparisons go through a CodePage, so the label and name
 * cases run under both the Western and the Japanese test code pages. Each new section name is also
 * written into an IniDocument, serialized, parsed again and read back under itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bar/bar_rules.h"
#include "storage/ini_document.h"
#include "support/code_pages.h"

namespace pelmora {
namespace {

TEST(BarRules, TitleGradientColours) {
  EXPECT_EQ(TitleGradientColor(0), (Rgb8{200, 255, 240}));
  // Each channel moves in equal steps and is rounded. At 128, r = 200 + 0.2 * 128 = 225.6 -> 226,
  // g = 255 - 0.3 * 128 = 216.6 -> 217 and b = 240 - 0.3 * 128 = 201.6 -> 202.
  EXPECT_EQ(TitleGradientColor(128), (Rgb8{226, 217, 202}));
  // At 255 two halves fall to the even side: g = 255 - 76.5 = 178.5 -> 178 and b = 240 - 76.5 =
  // 163.5 -> 164.
  EXPECT_EQ(TitleGradientColor(255), (Rgb8{251, 178, 164}));
  // Halves go to the even neighbour: 200 + 0.2 * 2.5 is never asked, but 255 - 0.3 * 5 = 253.5.
  EXPECT_EQ(TitleGradientColor(5).g, 254);
  EXPECT_EQ(TitleGradientColor(15).g, 250);  // 250.5 -> 250
}

TEST(BarRules, ImageSizes) {
  struct Case {
    const char* icon_size;
    int at_start;
    int in_build;
  };
  // Text that reads as no number gives 32 at both times. At startup a size below 12 also gives 32.
  // In the toolbar, sizes are held between 8 and kMaxImageSize, so 0, -5 and 7.5 all give 8.
  // Halves round to even, so 12.5 gives 12.
  for (const Case c : {Case{"no ent", 32, 32}, Case{"", 32, 32}, Case{"abc", 32, 32}, Case{"0", 32, 8},
                       Case{"4", 32, 8}, Case{"8", 32, 8},
                       Case{"11", 32, 11}, Case{"12", 12, 12}, Case{"48", 48, 48}, Case{"7.5", 32, 8},
                       Case{"12.5", 12, 12}, Case{"80", 80, 80}, Case{"99999", kMaxImageSize, kMaxImageSize},
                       Case{"-5", 32, 8}}) {
    SCOPED_TRACE(c.icon_size);
    EXPECT_EQ(StartupImageSize(c.icon_size), c.at_start);
    EXPECT_EQ(ToolbarImageSize(c.icon_size), c.in_build);
  }
}

TEST(BarRules, StartPosition) {
  // screen 11520 x 8640 twips (768 x 576 pixels at 15), window 1000 x 900
  struct Case {
    double top, left, want_top, want_left;
  };
  // A value past the screen's far edge is pulled back so the window fits: top 8641 becomes 8640 -
  // 900 = 7740, and left 11521 becomes 11520 - 1000 = 10520. A value exactly at the edge is kept,
  // negative values are kept, and infinite values fall back to 0.
  for (const Case c : {Case{0, 0, 0, 0}, Case{8641, 0, 7740, 0}, Case{8640, 11520, 8640, 11520},
                       Case{100, 11521, 100, 10520}, Case{-300, -20, -300, -20}, Case{8000, 100, 8000, 100},
                       Case{HUGE_VAL, -HUGE_VAL, 0, 0}}) {
    // After the stored top and left come the screen height, screen width, window height and window
    // width, all in twips.
    const StartPosition p = PlaceAtStart(c.top, c.left, 8640, 11520, 900, 1000);
    EXPECT_EQ(p.top, c.want_top) << c.top;
    EXPECT_EQ(p.left, c.want_left) << c.left;
  }
}

TEST(BarRules, ButtonLabelCountsCharactersOfTheCodePage) {
  struct Case {
    std::shared_ptr<const CodePage> code_page;
    std::string listed;
    std::string label;
  };
  const auto western = test::CodePage1252();
  const auto japanese = test::CodePage932();
  // ゾンビ 83 5D 83 93 83 72, ゲ 83 51, ー 81 5B, ム 83 80, ラ 83 89, チ 83 60, ャ 83 83, ｱ B1
  const std::string zombie = "\x83\x5D\x83\x93\x83\x72";
  const std::string game = "\x83\x51\x81\x5B\x83\x80";
  const Case cases[] = {
      {western, "VeryLongProgramName.exe", "VeryLongProg"},
      {western, "notepad.exe", "notepad.exe"},
      {western, "", ""},
      {western, "\xC4rger\xFC" "ber-Spiel.exe", "\xC4rger\xFC" "ber-Sp"},
      {japanese, "VeryLongProgramName.exe", "VeryLongProg"},
      {japanese, zombie + ".exe", zombie + ".exe"},                       // 7 characters, 10 bytes
      {japanese, zombie + game + "\x83\x89\x83\x93\x83\x60\x83\x83.exe",  // 10 double-byte characters first
       zombie + game + "\x83\x89\x83\x93\x83\x60\x83\x83.e"},
      {japanese, "ab" + zombie + zombie + zombie + zombie + ".exe", "ab" + zombie + zombie + zombie + "\x83\x5D"},
      {japanese, "\xB1\xB1\xB1" + game + game + game, "\xB1\xB1\xB1" + game + game + game},  // half-width kana: one byte
  };
  for (const Case& c : cases) {
    const std::string label = ButtonLabel(c.listed, *c.code_page);
    EXPECT_EQ(label, c.label) << c.listed;
    // Each label must hold min(12, characters of the listed name) characters of its code page. For
    // example, "ab" plus four three-character runs keeps 2 + 9 + 1 = 12 characters, ending on one
    // whole double-byte character.
    EXPECT_EQ(c.code_page->CountChars(label), std::min<size_t>(12, c.code_page->CountChars(c.listed))) << c.listed;
  }
}

TEST(BarRules, NewSectionNamesAreUniqueNonEmptyAndReadBackAsThemselves) {
  const auto western = test::CodePage1252();
  const auto japanese = test::CodePage932();
  struct Case {
    std::shared_ptr<const CodePage> code_page;
    std::string label, path;
    std::vector<std::string> taken;
    std::string expected;
  };
  const std::string zombie = "\x83\x5D\x83\x93\x83\x72";  // ゾンビ: its last byte is "]" in Western text
  // A blank label falls back to the path's file name cut to 12 characters, and an empty file name
  // falls back to "entry". A taken name, compared with the code page's case folding, gets " (2)",
  // " (3)" and so on; "main" gets " (2)" even though it is not in the taken list. A "]" that is a
  // whole character turns into "_", and outer blanks are trimmed.
  const Case cases[] = {
      {western, "notepad.exe", "C:\\WINDOWS\\notepad.exe", {}, "notepad.exe"},
      {western, "VeryLongProg", "C:\\a\\VeryLongProgramName2.exe", {"VeryLongProg"}, "VeryLongProg (2)"},
      {western, "VeryLongProg", "C:\\a\\VeryLongProgramName3.exe", {"verylongprog", "VeryLongProg (2)"},
       "VeryLongProg (3)"},
      {western, "", "C:\\games\\gone.exe", {}, "gone.exe"},                       // no such file
      {western, "", "C:\\games\\AVeryLongMissingName.exe", {}, "AVeryLongMis"},
      {western, "", "", {}, "entry"},
      {western, "", "C:\\games\\", {"entry"}, "entry (2)"},
      {western, "Game [v1].ex", "C:\\Game [v1].exe", {}, "Game [v1_.ex"},
      {western, " spaced\t", "C:\\x\\ spaced.exe", {}, "spaced"},
      {western, "main", "C:\\main", {}, "main (2)"},
      {western, "no ent", "C:\\no ent", {"no ent"}, "no ent (2)"},
      {japanese, zombie + ".exe", "C:\\" + zombie + ".exe", {}, zombie + ".exe"},  // its "]" is half a character
      {japanese, "", "C:\\\x95\x5C\\" + zombie, {}, zombie},                       // 表\ゾンビ: the "\" of 表 is no separator
      {japanese, "\x82\x60", "C:\\\x82\x60", {"\x82\x81"}, "\x82\x60 (2)"},          // Ａ is taken as ａ
  };
  for (const Case& c : cases) {
    const std::string name = NewSectionName(c.label, c.path, c.taken, *c.code_page);
    EXPECT_EQ(name, c.expected) << c.label << " | " << c.path;
    // Written as a section and read back: the keys are found under the name.
    IniDocument doc = IniDocument::Parse("", c.code_page);
    doc.Set(name, "Srcpath", c.path);
    EXPECT_EQ(ReadIni(IniDocument::Parse(doc.Serialize(), c.code_page), name, "Srcpath"), c.path) << name;
  }
}

}  // namespace
}  // namespace pelmora
