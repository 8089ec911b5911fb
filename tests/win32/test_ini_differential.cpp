// The settings engine and the platform's profile functions side by side: the same writes and
// reads on two copies of a file must give the same values and the same file.
//
// Where Wine's profile functions differ from those of Windows (the engine follows Windows), the
// cases are left out here; the native unit tests hold the Windows rules for them:
// - Wine writes the whole file anew from its own tree on every write: blank lines go, blanks
//   around names, "=" and values go, text after a header's "]" goes. Windows changes only the
//   line written. Files that start hand-edited are therefore compared after both are brought to
//   that plain form; files made by writes alone are compared byte for byte.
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
//   letters of the ANSI code page (Ä and ä).
// - Wine trims every kind of white space from the names asked for; Windows trims spaces only.
// - Lone CR line ends, NUL bytes and byte-order marks are read differently.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bar/launch_entry.h"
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

// The plain form Wine writes: no blank lines, no blanks around names, "=" and values, nothing
// after a header's "]".
std::string Plain(const std::string& bytes) {
  auto trim = [](std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\v");
    if (first == std::string_view::npos) return std::string();
    return std::string(s.substr(first, s.find_last_not_of(" \t\v") - first + 1));
  };
  std::string plain;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t stop = bytes.find_first_of("\r\n", at);
    if (stop == std::string::npos) stop = bytes.size();
    const std::string line = trim(std::string_view(bytes).substr(at, stop - at));
    at = stop + 1;
    if (line.empty()) continue;
    if (line[0] == '[') {
      plain += "[" + trim(std::string_view(line).substr(1, line.find(']') - 1)) + "]\n";
    } else if (const size_t equals = line.find('='); equals != std::string::npos) {
      plain += trim(std::string_view(line).substr(0, equals)) + "=" + trim(std::string_view(line).substr(equals + 1)) + "\n";
    } else {
      plain += line + "\n";
    }
  }
  return plain;
}

std::string Show(const Text& bytes) {
  if (!bytes) return "(no file)";
  std::string shown;
  for (const char c : *bytes) shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n\n") : std::string(1, c);
  return shown;
}

struct Op {
  bool read = false;
  std::string section;
  std::string key;
  Text value;  // for a write; unset removes the key
};

std::string Describe(const Op& op) {
  std::string text = (op.read ? "read [" : "write [") + op.section + "] " + op.key;
  if (!op.read) text += op.value ? " = \"" + *op.value + "\"" : " (remove)";
  return text;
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
        return ::testing::AssertionFailure() << "op " << i << " " << Describe(op) << ": engine reads \"" << actual
                                             << "\", profile functions \"" << expected << "\"";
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

  std::string dir_;
  int next_ = 0;
};

constexpr const char* kFirstStartFile = "[main]\r\nentry=1\r\ntop=0\r\nleft=0\r\nWidth=\r\nSound=1\r\n";

TEST_F(IniDifferential, GeneratedWritesAndReads) {
  const std::vector<std::string> sections = {"main",  "Main",   "MAIN",      "notepad.exe", "NOTEPAD.EXE", "VeryLongProg",
                                             "a b",   "game [v1", "x=y",     "1",           "semi;colon",  "#hash"};
  const std::vector<std::string> keys = {"entry", "Entry",  "1",        "2",           "3",         "top",
                                         "left",  "Width",  "Sound",    "ResX",        "resx",      "Srcpath",
                                         "CommandLine", "buttonCap", "a b", "#k", "k[1]", "x;y"};
  const std::vector<Text> values = {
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
      "caf\xE9 na\xEFve",
      "C:\\" + std::string(290, 'p') + ".exe",
      std::nullopt,
      std::nullopt,
  };
  const std::vector<Text> starts = {std::nullopt, std::nullopt, std::string(), std::string(kFirstStartFile),
                                    Fixture("saved_settings.ini")};

  std::mt19937 random(1234567);
  auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  for (int c = 0; c < 300; ++c) {
    std::vector<Op> ops(1 + pick(25));
    for (Op& op : ops) {
      op.read = pick(10) < 4;
      op.section = sections[pick(sections.size())];
      op.key = keys[pick(keys.size())];
      if (!op.read) op.value = values[pick(values.size())];
    }
    const Text& start = starts[pick(starts.size())];
    EXPECT_TRUE(SideBySide(start, ops, true)) << "case " << c;
  }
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
  EXPECT_TRUE(SideBySide(Fixture("hand_edited.ini"), ops, false));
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
  const BarWindowState state{3000, 3360.5f, "1260", 1};

  struct Start {
    Text file;
    bool exact;
  };
  const Start starts[] = {{std::nullopt, true},
                          {std::string(kFirstStartFile), true},
                          {Fixture("saved_settings.ini"), true},
                          {Fixture("hand_edited.ini"), false}};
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
      // What the next start reads, as it reads it.
      for (const char* key : {"entry", "2", "3", "4", "top", "left", "Width", "Sound", "IconSize", "Zorder"})
        EXPECT_EQ(ReadIniFile(engine, "main", key), ProfileRead(profile, "main", key)) << key;
      for (int i = 2; i <= saved.Count(); ++i) {
        for (const char* key : {"ResX", "ResY", "Refr", "ColorD", "ButtonNum", "CDaudio", "CDdata", "CommandLine",
                                "ScreenSaver", "Smd", "Srcpath", "buttonCap"}) {
          const std::string section = ReadIniFile(engine, "main", FormatInt(i));
          EXPECT_EQ(ReadIniFile(engine, section, key), ProfileRead(profile, section, key)) << section << " " << key;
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
