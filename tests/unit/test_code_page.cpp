// The settings file in the code pages of the systems the bar runs on: Western (1252) and Japanese
// (932, Shift-JIS, where the trail byte of a double-byte character can be "[", "\", "]" or a
// letter), and settings files in UTF-16.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "entries/launch_entry.h"
#include "fixtures/example_entry.h"
#include "storage/code_page.h"
#include "storage/ini_document.h"
#include "storage/settings_store.h"
#include "support/code_pages.h"

namespace pelmora {
namespace {

using namespace std::string_literals;

// Shift-JIS bytes of the names the tests use.
const std::string kZombie = "\x83\x5D\x83\x93\x83\x72.exe";          // ゾンビ.exe: ゾ ends in "]"
const std::string kApp = "\x83\x41\x83\x76\x83\x8A.exe";             // アプリ.exe: ア ends in "A"
const std::string kDiTest = "\x83\x61\x83\x65\x83\x58\x83\x67.exe";  // ヂテスト.exe: ヂ ends in "a"
const std::string kTable = "\x95\x5C";                               // 表: ends in "\"
const std::string kSo = "\x83\x5C";                                  // ソ: ends in "\"
const std::string kLongVowel = "\x81\x5B";                           // ー: ends in "["

std::string Utf16(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

TEST(CodePage, TablesOfTheTestsAreTheRealOnes) {
  const auto japanese = test::CodePage932();
  EXPECT_EQ(japanese->ToUtf16("\x83\x5D"), "\xBE\x30"s);  // U+30BE
  EXPECT_EQ(japanese->FromUtf16("\xBE\x30"s), "\x83\x5D");
  EXPECT_EQ(test::CodePage1252()->ToUtf16("\x80\xC4"), "\xAC\x20\xC4\x00"s);  // € Ä
}

TEST(CodePage, NamesCompareByCharactersNotBytes) {
  const auto western = test::CodePage1252();
  const auto japanese = test::CodePage932();
  struct Case {
    const CodePage* code_page;
    std::string a, b;
    bool equal;
  };
  const Case cases[] = {
      {western.get(), "Main", "mAIN", true},
      {western.get(), "\xC4rger", "\xE4RGER", true},  // Ä ä
      {western.get(), "\x9F", "\xFF", true},          // Ÿ ÿ
      {western.get(), "\x8A\x8C\x8E", "\x9A\x9C\x9E", true},
      {western.get(), "\xD7", "\xF7", false},  // × ÷
      {western.get(), "\xDF", "SS", false},    // ß
      {western.get(), "\x83\x41", "\x83\x61", true},  // two Western characters each: ƒA ƒa
      {japanese.get(), "Main", "mAIN", true},
      {japanese.get(), "\x83\x41", "\x83\x61", false},  // ア ヂ: trail bytes are never folded
      {japanese.get(), kApp, kDiTest, false},
      {japanese.get(), "\x82\x60\x82\x79", "\x82\x81\x82\x9A", true},  // full-width ＡＺ ａｚ
      {japanese.get(), "\x83\x9F", "\x83\xBF", true},                  // Greek Α α
      {japanese.get(), "\x84\x40", "\x84\x70", true},                  // Cyrillic А а
      {japanese.get(), "\x83\x5D", "\x83\x7D", false},                 // ゾ and another kana
      {japanese.get(), "a\x83", "A\x83", true},                        // a lone lead byte at the end
      {japanese.get(), "\x83", "\x83\x41", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.code_page->FoldKey(c.a) == c.code_page->FoldKey(c.b), c.equal)
        << c.code_page->Id() << ": " << c.a << " / " << c.b;
    // The same names in UTF-16 compare alike.
    EXPECT_EQ(c.code_page->FoldKeyUtf16(c.code_page->ToUtf16(c.a)) == c.code_page->FoldKeyUtf16(c.code_page->ToUtf16(c.b)),
              c.equal)
        << c.code_page->Id() << ": " << c.a << " / " << c.b;
  }
}

// A file as the bar writes it on a Japanese system: sections and values whose trail bytes are
// delimiters and letters.
const std::string kJapaneseFile =
    "[main]\r\n"
    "entry=4\r\n"
    "2=" + kZombie + "\r\n"
    "3=" + kApp + "\r\n"
    "4=" + kDiTest + "\r\n"
    "[" + kZombie + "]\r\n"
    "ResX=640\r\n"
    "Srcpath=C:\\" + kTable + "\\" + kZombie + "\r\n"
    "buttonCap=" + kSo + "\r\n"
    "[" + kApp + "]\r\n"
    "ResX=800\r\n"
    "Srcpath=C:\\" + kApp + "\r\n"
    "[" + kDiTest + "]\r\n"
    "ResX=1024\r\n"
    "Srcpath=\"" + kLongVowel + "=" + kSo + "\"\r\n";

TEST(IniDocumentCodePage, DoubleByteNamesAndValuesReadWhole) {
  const IniDocument doc = IniDocument::Parse(kJapaneseFile, test::CodePage932());
  struct Case {
    std::string section, key;
    std::string expected;
  };
  const Case cases[] = {
      {"main", "2", kZombie},
      {kZombie, "ResX", "640"},
      {kZombie, "Srcpath", "C:\\" + kTable + "\\" + kZombie},
      {kZombie, "buttonCap", kSo},  // a value ending in a trail byte "\"
      {kApp, "ResX", "800"},
      {kDiTest, "ResX", "1024"},
      {kDiTest, "Srcpath", kLongVowel + "=" + kSo},
      {"\x83\x5D\x83\x93\x83\x72.EXE", "resx", "640"},  // ASCII letters still fold
      {"\x83", "ResX", "no ent"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadIni(doc, c.section, c.key), c.expected) << c.section << " " << c.key;

  // The same bytes read as Western text: "[ゾ" ends at the trail byte "]", and the section is the
  // one byte 83 (which is what lost entries on Japanese systems).
  const IniDocument western = IniDocument::Parse(kJapaneseFile, test::CodePage1252());
  EXPECT_EQ(ReadIni(western, kZombie, "ResX"), "no ent");
  EXPECT_EQ(ReadIni(western, "\x83", "ResX"), "640");
}

TEST(IniDocumentCodePage, SavingATableTwiceKeepsEveryEntryAndTheFileSize) {
  IniDocument doc = IniDocument::Parse(kJapaneseFile, test::CodePage932());
  EntryTable table;
  table.Append(LaunchEntry{});
  for (const std::string* name : {&kZombie, &kApp, &kDiTest}) {
    LaunchEntry e = test::NotepadEntry();
    e.Section = *name;
    e.Srcpath = "C:\\" + kTable + "\\" + *name;
    e.ResX = static_cast<int>(name->size()) * 100;
    table.Append(e);
  }
  const BarWindowState state{3000, 3360, "1260", 1};
  StoreSettings(doc, table, state);
  const std::string once = doc.Serialize();
  StoreSettings(doc, table, state);
  EXPECT_EQ(doc.Serialize(), once);

  const IniDocument reread = IniDocument::Parse(once, test::CodePage932());
  for (int i = 2; i <= 4; ++i) {
    const std::string& section = *table[i].Section;
    EXPECT_EQ(ReadIni(reread, "main", std::to_string(i)), section);
    EXPECT_EQ(ReadIni(reread, section, "ResX"), std::to_string(table[i].ResX)) << section;
    EXPECT_EQ(ReadIni(reread, section, "Srcpath"), *table[i].Srcpath) << section;
    // Each entry keeps the one section it had.
    EXPECT_EQ(once.find("[" + section + "]"), once.rfind("[" + section + "]")) << section;
  }
}

TEST(IniDocumentCodePage, WritesNeverSplitADoubleByteCharacter) {
  IniDocument doc = IniDocument::Parse("", test::CodePage932());
  // A key whose trail byte is "[": not a section header. A section name ending in "]" as a trail
  // byte: the header's "]" is the one after it.
  doc.Set(kZombie, kLongVowel + "key", "v1");
  doc.Set(kZombie, "k", kSo);
  doc.Set(kZombie, "k", kSo + kSo);
  EXPECT_EQ(doc.Serialize(), "[" + kZombie + "]\r\n" + kLongVowel + "key=v1\r\nk=" + kSo + kSo + "\r\n");
  EXPECT_EQ(ReadIni(doc, kZombie, kLongVowel + "KEY"), "v1");
  doc.Set(kZombie, "k", std::nullopt);
  EXPECT_EQ(ReadIni(doc, kZombie, "k"), "no ent");
  EXPECT_EQ(IniDocument::Parse(doc.Serialize(), test::CodePage932()).Serialize(), doc.Serialize());
}

TEST(IniDocumentUtf16, ReadAndWrittenInUtf16ThroughTheCodePage) {
  const std::string bom = "\xFF\xFE";
  const std::string file = bom + Utf16("; kept\r\n[main]\r\nentry=2\r\n2=notepad.exe\r\n[notepad.exe]\r\nResX= 1024 \r\n");
  IniDocument doc = IniDocument::Parse(file, test::CodePage1252());
  EXPECT_EQ(doc.Encoding(), IniEncoding::kUtf16);
  EXPECT_EQ(doc.Serialize(), file);
  EXPECT_EQ(ReadIni(doc, "MAIN", "entry"), "2");
  EXPECT_EQ(ReadIni(doc, "notepad.exe", "resx"), "1024");

  doc.Set("main", "entry", "3");
  doc.Set("notepad.exe", "Srcpath", "C:\\Spi\xE9le\\x.exe");  // é crosses in as U+00E9
  doc.Set("new", "k", "v");
  EXPECT_EQ(doc.Serialize(), bom + Utf16("; kept\r\n[main]\r\nentry=3\r\n2=notepad.exe\r\n[notepad.exe]\r\nResX= 1024 \r\n"
                                         "Srcpath=C:\\Spi") +
                                 "\xE9\x00"s + Utf16("le\\x.exe\r\n[new]\r\nk=v\r\n"));
  EXPECT_EQ(ReadIni(doc, "notepad.exe", "Srcpath"), "C:\\Spi\xE9le\\x.exe");
}

TEST(IniDocumentUtf16, JapaneseTextAndCharactersBeyondTheCodePage) {
  const auto japanese = test::CodePage932();
  const std::string bom = "\xFF\xFE";
  // [ゾンビ.exe] in UTF-16, a key "a" with a Korean syllable (no character of 932) and "b".
  const std::string section = japanese->ToUtf16(kZombie);
  const std::string file = bom + Utf16("[") + section + Utf16("]\r\na=") + "\x00\xAC"s + Utf16("\r\nb=1\r\n");
  IniDocument doc = IniDocument::Parse(file, japanese);
  EXPECT_EQ(ReadIni(doc, kZombie, "b"), "1");
  EXPECT_EQ(ReadIni(doc, kZombie, "a"), "?");  // as the "A" functions give it
  doc.Set(kZombie, "b", kApp);
  // The line nobody wrote keeps its character; the written one holds アプリ.exe in UTF-16.
  EXPECT_EQ(doc.Serialize(),
            bom + Utf16("[") + section + Utf16("]\r\na=") + "\x00\xAC"s + Utf16("\r\nb=") + japanese->ToUtf16(kApp) + Utf16("\r\n"));
  EXPECT_EQ(ReadIni(doc, kZombie, "b"), kApp);
}

TEST(IniDocumentUtf16, OddAndBrokenFilesRoundTrip) {
  for (const std::string& bytes : {"\xFF\xFE"s, "\xFF\xFE["s, "\xFF\xFE\x5B\x00\x0D"s, "\xFF\xFE\x0A\x0D\x0D\x0A"s}) {
    IniDocument doc = IniDocument::Parse(bytes, test::CodePage932());
    EXPECT_EQ(doc.Serialize(), bytes);
    doc.Set("main", "entry", "1");
    const IniDocument reread = IniDocument::Parse(doc.Serialize(), test::CodePage932());
    EXPECT_EQ(reread.Encoding(), IniEncoding::kUtf16);
    EXPECT_EQ(ReadIni(reread, "main", "entry"), "1");
  }
}

}  // namespace
}  // namespace pelmora
