// The settings engine and the platform's profile functions side by side: the same writes and
// reads on two copies of a file must give the same values and the same file.
//
// The program runs in two ANSI code pages (two ctest entries; Wine takes the code page from
// LC_ALL): the Western one, 1252, and the Japanese one, 932 (Shift-JIS), where a lead byte (81-9F,
// E0-FC) and the byte after it are one character. That trail byte may be "[" (5B), "\" (5C), "]"
// (5D) or an ASCII letter, and must never be taken for one. PELMORA_EXPECT_ACP names the code page
// a run is for, and the run fails when it finds another. The double-byte cases run in 932 only;
// the cases on UTF-16 files (little-endian with the byte-order mark FF FE, as Notepad saves
// "Unicode") run in both, their names and values crossing through the ANSI code page.
//
// Where Wine's profile functions differ from those of Windows (the engine follows Windows), the
// cases are left out here; the native unit tests hold the Windows rules for them:
// - Wine writes the whole file anew from its own tree on every write: blank lines go, blanks
//   around names, "=" and values go, text after a header's "]" goes. Windows changes only the
//   line written. Files that start hand-edited are therefore compared after both are brought to
//   that plain form; files made by writes alone are compared byte for byte. UTF-16 files are
//   rewritten the same way, and stay UTF-16 with their byte-order mark.
// - Wine keeps the trailing blanks of a new section or key name ("[sp  ]", "k =v"); Windows
//   writes the names trimmed.
// - Wine drops the leading blanks of a value written, and the trailing ones at its next rewrite;
//   Windows writes the value as given.
// - Wine reaches the lines before the first section as the section ""; Windows by no name.
// - Wine ends a header's name at its last "]" ("[a]b]" is "a]b"), Windows at the first ("a");
//   Wine ignores a header without "]", Windows reads "[open" as the section "open".
// - Wine reads a key that starts with ";"; Windows treats the line as a comment.
// - Wine takes a line without "=" for a key and fills it in when that key is written; Windows
//   leaves such a line alone and adds the key.
// - Wine compares only ASCII letters without regard to case; Windows also pairs the accented
//   letters of 1252 (Ä and ä) and, in 932, the full-width, Greek and Cyrillic letters (Ａ 82 60
//   and ａ 82 81). No case here holds two names that differ only in the case of such a letter.
// - Wine trims every kind of white space from the names asked for (Windows: spaces only), and
//   takes ^Z (1A) in the file for a blank around names and values.
// - Wine converts an ANSI file to Unicode when it reads it and back when it writes it: in 932 a
//   character with two codes (the NEC and IBM extensions, FA40-FC4B and 8754-879C) comes back
//   under one of them (FA 4A as 87 54); a lead byte at the end of a line comes back as "・"
//   (81 45), and one before a byte that cannot follow it (a blank, say) as "・" with that byte
//   lost ("\x83 y" as "・y"). The texts here convert both ways unchanged (checked).
// - Lone CR line ends, NUL bytes and byte-order marks other than FF FE are read differently.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "entries/launch_entry.h"
#include "fixtures/example_entry.h"
#include "storage/ini_document.h"
#include "storage/number_rule.h"
#include "storage/settings_file_win.h"
#include "storage/settings_store.h"
#include "support/files.h"
#include "support/profile_calls.h"

namespace pelmora {
namespace {

using Text = std::optional<std::string>;
using test::FileBytes;
using test::ProfileRead;
using test::ProfileWrite;
using test::ProfileWriteSetting;
using test::PutFile;

std::string Fixture(const std::string& name) { return *FileBytes(std::string(PELMORA_FIXTURES) + "/ini/" + name); }

bool Japanese() { return ::GetACP() == 932; }

// Where the ASCII character `c` first stands in `text`, passing over the trail bytes of the ANSI
// code page's double-byte characters.
size_t FindAscii(std::string_view text, char c) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == c) return i;
    if (::IsDBCSLeadByte(static_cast<BYTE>(text[i]))) ++i;
  }
  return std::string_view::npos;
}

// ANSI text in UTF-16; empty when it holds bytes that are no character of the code page.
std::wstring Wide(std::string_view ansi) {
  const int size = static_cast<int>(ansi.size());
  const int n = size ? ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, nullptr, 0) : 0;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (n) ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  const int size = static_cast<int>(wide.size());
  const int n = size ? ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr) : 0;
  std::string ansi(static_cast<size_t>(n), '\0');
  if (n) ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), n, nullptr, nullptr);
  return ansi;
}

// True when the text is characters of the ANSI code page that convert to Unicode and back to the
// same bytes, as Wine converts every file it reads and writes.
bool ConvertsBothWays(std::string_view ansi) { return ansi.empty() || Narrow(Wide(ansi)) == ansi; }

// A UTF-16 file: little-endian, after the byte-order mark FF FE.
std::string Utf16File(std::wstring_view text) {
  std::string file = "\xFF\xFE";
  for (const wchar_t w : text) {
    file += static_cast<char>(w & 0xFF);
    file += static_cast<char>((w >> 8) & 0xFF);
  }
  return file;
}

// ANSI text as a UTF-16 file.
std::string Utf16File(std::string_view ansi) {
  EXPECT_TRUE(ConvertsBothWays(ansi)) << "not text of code page " << ::GetACP();
  return Utf16File(Wide(ansi));
}

// A file's text: a UTF-16 file (FF FE) in the ANSI code page after a line "(UTF-16)", any other
// file as its bytes.
std::string Readable(const std::string& bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return bytes;
  std::wstring wide;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    wide += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  std::string text = "(UTF-16)\n" + Narrow(wide);
  if (bytes.size() % 2) text += "(odd byte)";
  return text;
}

// The plain form Wine writes: no blank lines, no blanks around names, "=" and values, nothing
// after a header's "]".
std::string Plain(const std::string& bytes) {
  auto trim = [](std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\v");
    if (first == std::string_view::npos) return std::string();
    return std::string(s.substr(first, s.find_last_not_of(" \t\v") - first + 1));
  };
  const std::string text = Readable(bytes);
  std::string plain;
  size_t at = 0;
  while (at < text.size()) {
    size_t stop = text.find_first_of("\r\n", at);
    if (stop == std::string::npos) stop = text.size();
    const std::string line = trim(std::string_view(text).substr(at, stop - at));
    at = stop + 1;
    if (line.empty()) continue;
    if (line[0] == '[') {
      plain += "[" + trim(std::string_view(line).substr(1, FindAscii(line, ']') - 1)) + "]\n";
    } else if (const size_t equals = line.find('='); equals != std::string::npos) {
      plain += trim(std::string_view(line).substr(0, equals)) + "=" + trim(std::string_view(line).substr(equals + 1)) +
               "\n";
    } else {
      plain += line + "\n";
    }
  }
  return plain;
}

// Printable ASCII as it is, "\" as "\\", other bytes as \xNN: a trail byte shows as the
// character it is taken for ("\x83]" is ゾ).
std::string Escaped(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      shown += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    }
  }
  return shown;
}

std::string Show(const Text& bytes) {
  if (!bytes) return "(no file)";
  std::string shown;
  for (const char c : Readable(*bytes))
    shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n\n") : Escaped(std::string(1, c));
  return shown;
}

struct Op {
  bool read = false;
  std::string section;
  std::string key;
  Text value;  // for a write; unset removes the key
};

std::string Describe(const Op& op) {
  std::string text = (op.read ? "read [" : "write [") + Escaped(op.section) + "] " + Escaped(op.key);
  if (!op.read) text += op.value ? " = \"" + Escaped(*op.value) + "\"" : " (remove)";
  return text;
}

// The names and values the generated cases draw from.
struct Words {
  std::vector<std::string> sections;
  std::vector<std::string> keys;
  std::vector<Text> values;  // an unset value removes the key
};

// ASCII names and values; in 1252 also a value with accented letters.
Words WesternWords() {
  Words words;
  words.sections = {"main", "Main",     "MAIN", "notepad.exe", "NOTEPAD.EXE", "VeryLongProg",
                    "a b",  "game [v1", "x=y",  "1",           "semi;colon",  "#hash"};
  words.keys = {"entry", "Entry", "1",     "2",           "3",         "top", "left", "Width", "Sound",
                "ResX",  "resx",  "Srcpath", "CommandLine", "buttonCap", "a b", "#k",   "k[1]",  "x;y"};
  words.values = {
      "",
      "0",
      "1",
      "-1",
      "1024",
      "3000.5",
      "no ent",
      "C:\\WINDOWS\\notepad.exe",
      "C:\\Program Files\\A Game\\game.exe",
      "'single'",
      "\"double\"",
      "\"",
      "'",
      "\"mixed'",
      "a=b",
      ";not a comment",
      "#x",
      "[not a section]",
      "x y  z",
      "C:\\" + std::string(290, 'p') + ".exe",
      std::nullopt,
      std::nullopt,
  };
  // In 932, E9 and EF are lead bytes and this is no text.
  if (::GetACP() == 1252) words.values.insert(words.values.end() - 3, "caf\xE9 na\xEFve");
  return words;
}

// Names and values of code page 932 mixed with ASCII: double-byte characters whose trail byte is
// "[", "\", "]" or an ASCII letter, names that differ only in such a trail byte, names that the
// Western case table would pair, and names that differ only in the case of their ASCII letters.
Words JapaneseWords() {
  Words words;
  words.sections = {
      "main",
      "Main",
      "\x83\x5D\x83\x93\x83\x72.exe",          // ゾンビ.exe (ゾ is 83 5D: "]")
      "\x83\x5D\x83\x93\x83\x72.EXE",          // ゾンビ.EXE: the same section
      "\x83\x41\x83\x76\x83\x8A.exe",          // アプリ.exe (ア is 83 41: "A")
      "\x83\x61\x83\x76\x83\x8A.exe",          // ヂプリ.exe (ヂ is 83 61: "a"), another section
      "\x83\x61\x83\x65\x83\x58\x83\x67.exe",  // ヂテスト.exe
      "\x95\x5C\x83\x5D",                      // 表ゾ: the "]" of ゾ just before the header's "]"
      "\x83\x5B\x83\x8D",                      // ゼロ (ゼ is 83 5B: "[")
      "\x83\x5C\x83\x74\x83\x67",              // ソフト (ソ is 83 5C: "\")
      "\x83\x51\x81\x5B\x83\x80 2",            // ゲーム 2 (ー is 81 5B)
      "\xC0\x40",                              // ﾀ@: half-width ﾀ (C0, one byte) and "@"
      "\xE0\x40",                              // 漾: lead byte E0, which 1252 pairs with C0 (à, À)
      "\x8A\x40",                              // 魁: lead byte 8A, which 1252 pairs with 9A (Š, š)
      "\x9A\x40",                              // 咫
  };
  words.keys = {
      "entry",
      "2",
      "Srcpath",
      "SRCPATH",
      "buttonCap",
      "\x83\x5D",                          // ゾ
      "\x83\x5B",                          // ゼ
      "\x83\x5C\x81\x5B\x83\x58",          // ソース
      "\x83\x41\x83\x43\x83\x52\x83\x93",  // アイコン
      "\x83\x61\x83\x43\x83\x52\x83\x93",  // ヂイコン
      "\x95\x5C\x8E\xA6",                  // 表示
      "key\x95\x5C",                       // key表
      "KEY\x95\x5C",                       // KEY表
      "\xB1",                              // ｱ (half-width, one byte)
      "\xC0\x40",                          // ﾀ@
      "\xE0\x40",                          // 漾
  };
  words.values = {
      "",
      "1",
      "no ent",
      "\x95\x5C",                                // 表
      "C:\\\x83\x51\x81\x5B\x83\x80\\\x95\x5C",  // C:\ゲーム\表
      // C:\Program Files\ソフト\能力表.exe
      "C:\\Program Files\\\x83\x5C\x83\x74\x83\x67\\\x94\x5C\x97\xCD\x95\x5C.exe",
      "\"\x83\x5C\"",                            // "ソ"
      "'\x94\x5C'",                              // '能'
      "\"\x83\x5D",                              // "ゾ
      "[\x83\x5D]",                              // [ゾ]
      "\x83\x41 a",                              // ア a
      "x=\x83\x61",                              // x=ヂ
      ";\x83\x5B",                               // ;ゼ
      "\xB1\xB2\xB3",                            // ｱｲｳ
      "\x83\x5D\x83\x93\x83\x72.exe",            // ゾンビ.exe
      std::nullopt,
      std::nullopt,
  };
  return words;
}

constexpr const char* kFirstStartFile = "[main]\r\nentry=1\r\ntop=0\r\nleft=0\r\nWidth=\r\nSound=1\r\n";

// A saved settings file with Japanese entries (932).
constexpr const char* kJapaneseSavedFile =
    "[main]\r\nentry=4\r\ntop=0\r\nleft=0\r\nWidth=\r\nSound=1\r\n"
    "2=\x83\x5D\x83\x93\x83\x72.exe\r\n"  // 2=ゾンビ.exe
    "3=\x83\x41\x83\x76\x83\x8A.exe\r\n"  // 3=アプリ.exe
    "4=\x95\x5C\x83\x5D\r\n"              // 4=表ゾ
    "[\x83\x5D\x83\x93\x83\x72.exe]\r\n"  // [ゾンビ.exe]
    "ResX=640\r\n"
    "Srcpath=C:\\\x83\x51\x81\x5B\x83\x80\\\x83\x5D\x83\x93\x83\x72.exe\r\n"  // C:\ゲーム\ゾンビ.exe
    "buttonCap=\x95\x5C\r\n"                                                  // 表
    "[\x83\x41\x83\x76\x83\x8A.exe]\r\n"                                      // [アプリ.exe]
    "Srcpath=C:\\\x83\x5C\x83\x74\x83\x67\\\x83\x41\x83\x76\x83\x8A.exe\r\n"  // C:\ソフト\アプリ.exe
    "CommandLine=-\x94\x5C\r\n"                                               // -能
    "[\x95\x5C\x83\x5D]\r\n"                                                  // [表ゾ]
    "\x83\x5D=\x83\x5C\r\n";                                                  // ゾ=ソ

// A UTF-16 file holding characters that the ANSI code page lacks (表 in 1252, é in 932, Ā in both).
// Writing other keys must keep them as they are.
std::string ForeignUtf16File() {
  return Utf16File(std::wstring_view(L"[main]\r\nentry=2\r\n2=caf\u00E9 \u8868\u0100\r\n"
                                     L"[caf\u00E9 \u8868\u0100]\r\nSrcpath=C:\\\u8868\\caf\u00E9.exe\r\n"));
}

// The code page a run is for: PELMORA_EXPECT_ACP when set.
std::optional<UINT> ExpectedCodePage() {
  char text[16] = {};
  const DWORD n = ::GetEnvironmentVariableA("PELMORA_EXPECT_ACP", text, sizeof text);
  if (n == 0 || n >= sizeof text) return std::nullopt;
  return static_cast<UINT>(std::strtoul(text, nullptr, 10));
}

TEST(IniDifferentialCodePage, IsTheOneTheRunIsFor) {
  const std::optional<UINT> expected = ExpectedCodePage();
  if (!expected) GTEST_SKIP() << "PELMORA_EXPECT_ACP is not set; running in code page " << ::GetACP();
  ASSERT_EQ(::GetACP(), *expected) << "Wine takes the ANSI code page from LC_ALL";
}

class IniDifferential : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "pelmora_ini_diff_" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(dir_.c_str(), nullptr);
  }
  void TearDown() override {
    WIN32_FIND_DATAA found;
    const HANDLE search = ::FindFirstFileA((dir_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        ::DeleteFileA((dir_ + "\\" + found.cFileName).c_str());
      } while (::FindNextFileA(search, &found));
      ::FindClose(search);
    }
    ::RemoveDirectoryA(dir_.c_str());
  }

  // A new pair of paths, one for the profile functions and one for the engine, holding `initial`
  // (no file when unset). Every case has files of its own, so that no cached copy of an earlier
  // case's file is seen.
  std::pair<std::string, std::string> NewFiles(const Text& initial) {
    const std::string stem = dir_ + "\\case" + std::to_string(next_++);
    std::pair<std::string, std::string> paths{stem + "_profile.ini", stem + "_engine.ini"};
    if (initial) {
      PutFile(paths.first, *initial);
      PutFile(paths.second, *initial);
    }
    return paths;
  }

  // Runs the operations on both files. After each one the key it names reads the same through
  // both, and the files are the same: byte for byte when `exact`, else in their plain form.
  ::testing::AssertionResult SideBySide(const Text& initial, const std::vector<Op>& ops, bool exact) {
    const auto [profile, engine] = NewFiles(initial);
    for (size_t i = 0; i < ops.size(); ++i) {
      const Op& op = ops[i];
      if (!op.read) {
        ProfileWrite(profile, op.section, op.key, op.value);
        if (!WriteIniFile(engine, op.section, op.key, op.value))
          return ::testing::AssertionFailure() << "op " << i << " " << Describe(op) << ": the engine could not save";
      }
      const std::string expected = ProfileRead(profile, op.section, op.key);
      const std::string actual = ReadIniFile(engine, op.section, op.key);
      if (actual != expected)
        return ::testing::AssertionFailure() << "op " << i << " " << Describe(op) << ": engine reads \""
                                             << Escaped(actual) << "\", profile functions \"" << Escaped(expected)
                                             << "\"";
      Text want = FileBytes(profile);
      Text got = FileBytes(engine);
      if (!exact) {
        if (want) want = Plain(*want);
        if (got) got = Plain(*got);
      }
      if (got != want)
        return ::testing::AssertionFailure() << "op " << i << " " << Describe(op) << ": files differ\nprofile:\n"
                                             << Show(want) << "\nengine:\n" << Show(got);
    }
    return ::testing::AssertionSuccess();
  }

  // `cases` runs of 1 to 25 random writes and reads drawn from `words`, each on one of `starts`,
  // compared byte for byte. Every text must survive Wine's conversion to Unicode and back.
  void Generated(unsigned seed, int cases, const Words& words, const std::vector<Text>& starts) {
    for (const auto* texts : {&words.sections, &words.keys})
      for (const std::string& text : *texts) ASSERT_TRUE(ConvertsBothWays(text)) << Escaped(text);
    for (const Text& text : words.values) {
      if (text) {
        ASSERT_TRUE(ConvertsBothWays(*text)) << Escaped(*text);
      }
    }
    std::mt19937 random(seed);
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    for (int c = 0; c < cases; ++c) {
      std::vector<Op> ops(1 + pick(25));
      for (Op& op : ops) {
        op.read = pick(10) < 4;
        op.section = words.sections[pick(words.sections.size())];
        op.key = words.keys[pick(words.keys.size())];
        if (!op.read) op.value = words.values[pick(words.values.size())];
      }
      const Text& start = starts[pick(starts.size())];
      EXPECT_TRUE(SideBySide(start, ops, true)) << "case " << c << ", starting from\n" << Show(start);
    }
  }

  std::string dir_;
  int next_ = 0;
};

TEST_F(IniDifferential, GeneratedWritesAndReads) {
  Generated(1234567, 300, WesternWords(),
            {std::nullopt, std::nullopt, std::string(), std::string(kFirstStartFile), Fixture("saved_settings.ini")});
}

TEST_F(IniDifferential, GeneratedDoubleByteNamesAndValues) {
  if (!Japanese()) GTEST_SKIP() << "double-byte cases run in code page 932 only, this is " << ::GetACP();
  ASSERT_TRUE(ConvertsBothWays(kJapaneseSavedFile));
  Generated(7654321, 300, JapaneseWords(),
            {std::nullopt, std::string(), std::string(kFirstStartFile), Fixture("saved_settings.ini"),
             std::string(kJapaneseSavedFile)});
}

// Files saved as UTF-16 are read through the ANSI code page and written back as UTF-16.
TEST_F(IniDifferential, GeneratedOnUtf16Files) {
  std::vector<Text> starts = {Utf16File(""), Utf16File(kFirstStartFile), Utf16File(Fixture("saved_settings.ini")),
                              ForeignUtf16File()};
  if (Japanese()) starts.push_back(Utf16File(kJapaneseSavedFile));
  Generated(2345678, 200, Japanese() ? JapaneseWords() : WesternWords(), starts);
}

TEST_F(IniDifferential, HandEditedFile) {
  const std::vector<Op> ops = {
      {true, "main", "entry", {}},
      {true, " main ", " entry ", {}},
      {true, "Main", "2", {}},
      {true, "MAIN", "3", {}},
      {true, "main", "hidden", {}},
      {true, "main", "top", {}},
      {true, "main", "left", {}},
      {true, "main", "Width", {}},
      {true, "main", "Sound", {}},
      {true, "main", "noequals line", {}},
      {true, "main", "stray", {}},
      {true, "main", "Zorder", {}},
      {true, "notepad.exe", "ResX", {}},
      {true, "notepad.exe", "Srcpath", {}},
      {true, "notepad.exe", "CommandLine", {}},
      {true, "notepad.exe", "#buttonCap", {}},
      {true, "notepad.exe", "Smd", {}},
      {true, "game", "ResX", {}},
      {false, "main", "entry", "2"},
      {false, "main", "1", std::nullopt},
      {false, "main", "3", std::nullopt},
      {false, "main", "4", "new"},
      {false, "main", "top", "3000"},
      {false, "notepad.exe", "ResX", std::nullopt},
      {true, "notepad.exe", "ResX", {}},
      {false, "notepad.exe", "CommandLine", "x y"},
      {false, "notepad.exe", "Smd", "1"},
      {false, "game", "ResY", "600"},
      {false, "MAIN", "Width", "1260"},
      {false, "new section", "k", "v"},
      {false, "main", "2", std::nullopt},
      {false, "main", "2", "again"},
  };
  const std::string file = Fixture("hand_edited.ini");
  EXPECT_TRUE(SideBySide(file, ops, false)) << "ANSI";
  EXPECT_TRUE(SideBySide(Utf16File(file), ops, false)) << "UTF-16";
}

TEST_F(IniDifferential, SaveRoutineMatchesOneProfileCallPerKey) {
  EntryTable table;
  table.Append(LaunchEntry{});  // "Return Dfault": no section
  const LaunchEntry notepad = test::NotepadEntry();
  table.Append(notepad);
  LaunchEntry game = notepad;
  game.Section = "VeryLongProg";
  game.Srcpath = "C:\\Games\\VeryLongProgramName.exe";
  game.CommandLine = "no ent";
  game.buttonCap = "";
  game.ResX = 640;
  game.ButtonNum = 3;
  table.Append(game);
  LaunchEntry twin = game;  // a name equal but for letter case: the two share one section
  twin.Section = "VERYLONGPROG";
  twin.Srcpath = "C:\\Games\\VeryLongProgramNameTwo.exe";
  twin.CommandLine = std::nullopt;
  twin.ButtonNum = 4;
  table.Append(twin);
  if (Japanese()) {
    LaunchEntry zombie = notepad;
    zombie.Section = "\x83\x5D\x83\x93\x83\x72.exe";  // ゾンビ.exe
    zombie.Srcpath = "C:\\\x83\x51\x81\x5B\x83\x80\\\x83\x5D\x83\x93\x83\x72.exe";  // C:\ゲーム\ゾンビ.exe
    zombie.CommandLine = "-\x94\x5C";  // -能
    zombie.buttonCap = "\x95\x5C";  // 表
    zombie.ButtonNum = 5;
    table.Append(zombie);
    LaunchEntry app = notepad;
    app.Section = "\x83\x41\x83\x76\x83\x8A.exe";  // アプリ.exe
    app.Srcpath = "C:\\\x83\x5C\x83\x74\x83\x67\\\x83\x41\x83\x76\x83\x8A.exe";  // C:\ソフト\アプリ.exe
    app.ButtonNum = 6;
    table.Append(app);
    LaunchEntry other = app;  // differs from アプリ.exe only in the letter case of a trail byte
    other.Section = "\x83\x61\x83\x76\x83\x8A.exe";  // ヂプリ.exe
    other.Srcpath = "C:\\\x83\x5C\x83\x74\x83\x67\\\x83\x61\x83\x76\x83\x8A.exe";  // C:\ソフト\ヂプリ.exe
    other.ButtonNum = 7;
    table.Append(other);
    LaunchEntry closing = notepad;  // its name ends in the trail byte "]"
    closing.Section = "\x95\x5C\x83\x5D";  // 表ゾ
    closing.Srcpath = "C:\\\x95\x5C\\\x95\x5C\x83\x5D.exe";  // C:\表\表ゾ.exe
    closing.ButtonNum = 8;
    table.Append(closing);
  }
  const BarWindowState state{3000, 3360.5f, "1260", 1};

  struct Start {
    Text file;
    bool exact;
  };
  std::vector<Start> starts = {{std::nullopt, true},
                               {std::string(kFirstStartFile), true},
                               {Fixture("saved_settings.ini"), true},
                               {Fixture("hand_edited.ini"), false},
                               {Utf16File(kFirstStartFile), true},
                               {Utf16File(Fixture("saved_settings.ini")), true},
                               {Utf16File(Fixture("hand_edited.ini")), false},
                               {ForeignUtf16File(), true}};
  if (Japanese()) {
    starts.push_back({std::string(kJapaneseSavedFile), true});
    starts.push_back({Utf16File(kJapaneseSavedFile), true});
  }
  for (const Start& start : starts) {
    SCOPED_TRACE(Show(start.file));
    const auto [profile, engine] = NewFiles(start.file);
    EntryTable saved = table;
    for (int run = 0; run < 2; ++run) {
      ProfileWriteSetting(profile, saved, state);
      std::optional<IniDocument> doc = TryLoadIniFile(engine);
      ASSERT_TRUE(doc);
      StoreSettings(*doc, saved, state);
      ASSERT_TRUE(SaveIniFile(engine, *doc));
      const Text want = FileBytes(profile);
      const Text got = FileBytes(engine);
      ASSERT_TRUE(want && got);
      if (start.exact)
        EXPECT_EQ(Show(got), Show(want));
      else
        EXPECT_EQ(Show(Plain(*got)), Show(Plain(*want)));
      if (start.exact) EXPECT_TRUE(*got == *want) << "the files' bytes differ";
      // What the next start reads, as it reads it.
      for (const char* key : {"entry", "top", "left", "Width", "Sound", "IconSize", "Zorder"})
        EXPECT_EQ(ReadIniFile(engine, "main", key), ProfileRead(profile, "main", key)) << key;
      for (int i = 2; i <= saved.Count(); ++i) {
        const std::string section = ReadIniFile(engine, "main", FormatInt(i));
        EXPECT_EQ(Escaped(section), Escaped(ProfileRead(profile, "main", FormatInt(i)))) << "main " << i;
        for (const char* key : {"ResX", "ResY", "Refr", "ColorD", "ButtonNum", "CDaudio", "CDdata", "CommandLine",
                                "ScreenSaver", "Smd", "Srcpath", "buttonCap"}) {
          EXPECT_EQ(Escaped(ReadIniFile(engine, section, key)), Escaped(ProfileRead(profile, section, key)))
              << Escaped(section) << " " << key;
        }
        // The next run saves the texts as it read them.
        saved[i].CommandLine = ReadIniFile(engine, *saved[i].Section, "CommandLine");
        saved[i].buttonCap = ReadIniFile(engine, *saved[i].Section, "buttonCap");
      }
    }
  }
}

}  // namespace
}  // namespace pelmora
