#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entries/launch_entry.h"
#include "fixtures/example_entry.h"
#include "storage/ini_document.h"
#include "storage/settings_store.h"

namespace pelmora {
namespace {

// Entry 1 as start-up makes it: the display mode in use, no section.
LaunchEntry ReturnDefaultEntry() {
  LaunchEntry e;
  e.ResX = 1024;
  e.ResY = 768;
  e.ColorD = 32;
  return e;
}

using test::NotepadEntry;

constexpr const char* kFirstStartFile = "[main]\r\nentry=1\r\ntop=0\r\nleft=0\r\nWidth=\r\nSound=1\r\n";

constexpr const char* kExampleFile =
    "[main]\r\n"
    "entry=2\r\n"
    "top=3000\r\n"
    "left=3360\r\n"
    "Width=1260\r\n"
    "Sound=1\r\n"
    "2=notepad.exe\r\n"
    "[notepad.exe]\r\n"
    "ResX=1024\r\n"
    "ResY=768\r\n"
    "Refr=60\r\n"
    "ColorD=16\r\n"
    "ButtonNum=2\r\n"
    "CDaudio=0\r\n"
    "CDdata=1\r\n"
    "ScreenSaver=0\r\n"
    "Smd=1\r\n"
    "Srcpath=C:\\WINDOWS\\notepad.exe\r\n";  // ReturnHome 0, WaitFor and StartIn unset: no keys

TEST(StoreSettings, FirstStartCreatesTheMainSectionOnly) {
  IniDocument doc;
  EntryTable table;
  table.Append(ReturnDefaultEntry());
  StoreSettings(doc, table, BarWindowState{});
  EXPECT_EQ(doc.Serialize(), kFirstStartFile);
}

TEST(StoreSettings, AddedEntryThenNextStartAndSave) {
  IniDocument doc = IniDocument::Parse(kFirstStartFile);
  EntryTable table;
  table.Append(ReturnDefaultEntry());
  table.Append(NotepadEntry());
  const BarWindowState moved{3000, 3360, "1260", 1};
  StoreSettings(doc, table, moved);
  EXPECT_EQ(doc.Serialize(), kExampleFile);

  // The next start reads the two unset texts as "no ent", and the save at the end of that run
  // writes them at the end of the section, in the order of the keys.
  table[2].CommandLine = ReadIni(doc, "notepad.exe", "CommandLine");
  table[2].buttonCap = ReadIni(doc, "notepad.exe", "buttonCap");
  StoreSettings(doc, table, moved);
  EXPECT_EQ(doc.Serialize(), std::string(kExampleFile) + "CommandLine=no ent\r\nbuttonCap=no ent\r\n");
}

TEST(StoreSettings, RemovesAHandWrittenKeyOneAndNothingElse) {
  // Entry 3 was removed in this run: its key and section stay; "IconSize" and "Zorder", which
  // only the options dialog writes, stay too.
  IniDocument doc = IniDocument::Parse(
      "[main]\r\n1=hand written\r\nentry=3\r\n2=a\r\n3=b\r\nIconSize=32\r\nZorder=-1\r\n"
      "[a]\r\nResX=1\r\n[b]\r\nResX=2\r\n");
  EntryTable table;
  table.Append(ReturnDefaultEntry());
  LaunchEntry a = NotepadEntry();
  a.Section = "a";
  a.CommandLine = "";
  a.buttonCap = "cap";
  table.Append(a);
  StoreSettings(doc, table, BarWindowState{0, 0, "", 0});
  EXPECT_EQ(doc.Get("main", "1"), std::nullopt);
  EXPECT_EQ(doc.Get("main", "entry"), "2");
  EXPECT_EQ(doc.Get("main", "3"), "b");
  EXPECT_EQ(doc.Get("b", "ResX"), "2");
  EXPECT_EQ(doc.Get("main", "IconSize"), "32");
  EXPECT_EQ(doc.Get("main", "Zorder"), "-1");
  EXPECT_EQ(doc.Get("main", "Sound"), "0");
  EXPECT_EQ(doc.Get("a", "CommandLine"), "");
  EXPECT_EQ(doc.Get("a", "buttonCap"), "cap");
  EXPECT_EQ(doc.Get("a", "ResX"), "1024");
}

TEST(StoreSettings, EntriesWhoseSectionsDifferOnlyInCaseShareOneSection) {
  IniDocument doc = IniDocument::Parse(kFirstStartFile);
  EntryTable table;
  table.Append(ReturnDefaultEntry());
  LaunchEntry first = NotepadEntry();
  first.Section = "VeryLongProg";
  first.Srcpath = "C:\\Games\\VeryLongProgramOne.exe";
  first.CommandLine = "one";
  first.buttonCap = "one";
  LaunchEntry second = first;
  second.Section = "VERYLONGPROG";
  second.Srcpath = "C:\\Games\\VeryLongProgramTwo.exe";
  second.ResX = 640;
  second.CommandLine = std::nullopt;  // removes the key the first entry wrote
  table.Append(first);
  table.Append(second);
  StoreSettings(doc, table, BarWindowState{});
  EXPECT_EQ(doc.Get("main", "2"), "VeryLongProg");
  EXPECT_EQ(doc.Get("main", "3"), "VERYLONGPROG");
  const std::string file = doc.Serialize();
  EXPECT_EQ(file.find("[VERYLONGPROG]"), std::string::npos);  // the first spelling names the section
  EXPECT_EQ(doc.Get("verylongprog", "Srcpath"), "C:\\Games\\VeryLongProgramTwo.exe");
  EXPECT_EQ(doc.Get("verylongprog", "ResX"), "640");
  EXPECT_EQ(doc.Get("verylongprog", "CommandLine"), std::nullopt);
  EXPECT_EQ(doc.Get("verylongprog", "buttonCap"), "one");
}

// A section written before ReturnHome, WaitFor and StartIn existed, or edited by hand: each of
// the three reads by its own rule, and the twelve older keys as before.
TEST(StoreSettings, TheEndOfALaunchReadFromAnEntrysSection) {
  struct Case {
    const char* what;
    const char* lines;  // the section's lines after Srcpath
    std::int16_t return_home;
    OptText wait_for;
    OptText start_in;
  };
  const Case cases[] = {
      {"an older file: none of the three keys", "", 0, std::nullopt, std::nullopt},
      {"all three set", "ReturnHome=1\r\nWaitFor=game.exe\r\nStartIn=C:\\Games\\Quake\r\n", 1, "game.exe",
       "C:\\Games\\Quake"},
      {"names in other letter case, blanks and quotes",
       "returnhome = 1 \r\nWAITFOR= \"my game.exe\" \r\nstartin='D:\\'\r\n", 1, "my game.exe", "D:\\"},
      {"empty values are none", "ReturnHome=\r\nWaitFor=\r\nStartIn=  \r\n", 0, std::nullopt, std::nullopt},
      {"quotes around nothing are nothing", "WaitFor=\"\"\r\nStartIn=''\r\n", 0, std::nullopt, std::nullopt},
      {"an unreadable number is 0", "ReturnHome=yes\r\n", 0, std::nullopt, std::nullopt},
      {"a number by the number rule", "ReturnHome= 1.5e0\r\n", 2, std::nullopt, std::nullopt},
      {"\"no ent\" written by hand is a name like any other", "WaitFor=no ent\r\n", 0, "no ent", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IniDocument doc =
        IniDocument::Parse(std::string("[main]\r\n[a]\r\nResX=800\r\nSrcpath=C:\\x.exe\r\n") + c.lines +
                           "[b]\r\nReturnHome=1\r\nWaitFor=b.exe\r\nStartIn=C:\\b\r\n");
    LaunchEntry e;
    ReadEntryFromSection(doc, "a", e);
    EXPECT_EQ(e.ResX, 800);
    EXPECT_EQ(e.Srcpath, "C:\\x.exe");
    EXPECT_EQ(e.buttonCap, "no ent");  // the older text keys still read an absent key as "no ent"
    EXPECT_EQ(e.ReturnHome, c.return_home);
    EXPECT_EQ(e.WaitFor, c.wait_for);
    EXPECT_EQ(e.StartIn, c.start_in);
  }
  // A ReturnHome beyond 16 bits leaves the field as it was, as every number key does.
  LaunchEntry e;
  e.ReturnHome = 1;
  ReadEntryFromSection(IniDocument::Parse("[a]\r\nReturnHome=70000\r\n"), "a", e);
  EXPECT_EQ(e.ReturnHome, 1);
}

// An older file saved again keeps its bytes: the keys added later hold their defaults (ReturnHome
// 0, no WaitFor, no StartIn) and write nothing. A later read gives the same entry.
TEST(StoreSettings, AnOlderFileSavedAgainKeepsItsBytes) {
  const std::string older =
      "[main]\r\nentry=2\r\ntop=0\r\nleft=0\r\nWidth=\r\nSound=1\r\n2=a\r\n"
      "[a]\r\nResX=0\r\nResY=0\r\nRefr=0\r\nColorD=0\r\nButtonNum=2\r\nCDaudio=0\r\nCDdata=0\r\n"
      "CommandLine=no ent\r\nScreenSaver=0\r\nSmd=1\r\nSrcpath=C:\\x.exe\r\nbuttonCap=no ent\r\n";
  IniDocument doc = IniDocument::Parse(older);
  EntryTable table;
  table.Append(LaunchEntry{});
  LaunchEntry a;
  a.Section = "a";
  ReadEntryFromSection(doc, "a", a);
  table.Append(a);
  StoreSettings(doc, table, BarWindowState{});
  EXPECT_EQ(doc.Serialize(), older);

  LaunchEntry again;
  again.Section = "a";
  ReadEntryFromSection(doc, "a", again);
  EXPECT_EQ(again.ReturnHome, 0);
  EXPECT_EQ(again.WaitFor, std::nullopt);
  EXPECT_EQ(again.StartIn, std::nullopt);
  EXPECT_EQ(again.Srcpath, "C:\\x.exe");
}

// A key added later is written while it holds a value, and taken out again when it goes back to
// its default.
TEST(StoreSettings, KeysAddedLaterComeAndGoWithTheirValues) {
  IniDocument doc;
  EntryTable table;
  table.Append(LaunchEntry{});
  LaunchEntry a;
  a.Section = "a";
  a.ReturnHome = 1;
  a.WaitFor = "game.exe";
  a.StartIn = "C:\\Games";
  table.Append(a);
  StoreSettings(doc, table, BarWindowState{});
  EXPECT_EQ(doc.Get("a", "ReturnHome"), "1");
  EXPECT_EQ(doc.Get("a", "WaitFor"), "game.exe");
  EXPECT_EQ(doc.Get("a", "StartIn"), "C:\\Games");
  table[2].ReturnHome = 0;
  table[2].WaitFor.reset();
  table[2].StartIn = "";
  StoreSettings(doc, table, BarWindowState{});
  EXPECT_EQ(doc.Get("a", "ReturnHome"), std::nullopt);
  EXPECT_EQ(doc.Get("a", "WaitFor"), std::nullopt);
  EXPECT_EQ(doc.Get("a", "StartIn"), std::nullopt);
}

TEST(StoreSettings, PositionsWithAFractionKeepItAcrossASave) {
  IniDocument doc;
  EntryTable table;
  table.Append(ReturnDefaultEntry());
  StoreSettings(doc, table, BarWindowState{1234.5f, -15.25f, "2400", 1});
  EXPECT_EQ(doc.Get("main", "top"), "1234.5");
  EXPECT_EQ(doc.Get("main", "left"), "-15.25");
  EXPECT_EQ(doc.Get("main", "Width"), "2400");
}

TEST(StoreSettings, EntryReadFromItsSection) {
  const IniDocument doc = IniDocument::Parse(
      "[main]\r\n[a]\r\nResX= 1024\r\nResY=768.5\r\nRefr=1e99\r\nColorD=16\r\nCDdata=70000\r\nSmd=2\r\n"
      "Srcpath=\"C:\\x y\\z.exe\"\r\nCommandLine=\r\n");
  LaunchEntry e;
  e.Refr = 75;    // a number too large for its field leaves the field as it was
  e.CDdata = 1;
  ReadEntryFromSection(doc, "a", e);
  EXPECT_EQ(e.ResX, 1024);
  EXPECT_EQ(e.ResY, 768);  // half to even
  EXPECT_EQ(e.Refr, 75);
  EXPECT_EQ(e.ColorD, 16);
  EXPECT_EQ(e.CDdata, 1);
  EXPECT_EQ(e.Smd, 2);
  EXPECT_EQ(e.Srcpath, "C:\\x y\\z.exe");
  EXPECT_EQ(e.CommandLine, "");
  EXPECT_EQ(e.buttonCap, "no ent");
  EXPECT_EQ(e.ScreenSaver, 0);
}

// Every key of kEntryKeys, each with a value that differs from the default and from the other
// keys' values, is written by a save and read back into its own field; a key added to the list
// later is covered without a change here.
TEST(StoreSettings, EveryKeyOfAnEntryReadsBackAfterASave) {
  LaunchEntry saved;
  saved.Section = "game.exe";
  int k = 0;
  for (const EntryKey& key : kEntryKeys) {
    ++k;
    switch (key.kind) {
      case EntryKeyKind::kInt32: saved.*key.int32 = 70000 + k; break;  // beyond 16 bits
      case EntryKeyKind::kInt16: saved.*key.int16 = static_cast<std::int16_t>(-k); break;
      case EntryKeyKind::kText: saved.*key.text = std::string("text of ") + key.name; break;
    }
  }
  EntryTable table;
  table.Append(LaunchEntry{});
  table.Append(saved);
  IniDocument doc;
  StoreSettings(doc, table, BarWindowState{});
  const IniDocument file = IniDocument::Parse(doc.Serialize());

  LaunchEntry read;
  ReadEntryFromSection(file, "game.exe", read);
  k = 0;
  for (const EntryKey& key : kEntryKeys) {
    ++k;
    SCOPED_TRACE(key.name);
    switch (key.kind) {
      case EntryKeyKind::kInt32:
        EXPECT_EQ(file.Get("game.exe", key.name), std::to_string(70000 + k));
        EXPECT_EQ(read.*key.int32, 70000 + k);
        break;
      case EntryKeyKind::kInt16:
        EXPECT_EQ(file.Get("game.exe", key.name), std::to_string(-k));
        EXPECT_EQ(read.*key.int16, -k);
        break;
      case EntryKeyKind::kText:
        EXPECT_EQ(file.Get("game.exe", key.name), std::string("text of ") + key.name);
        EXPECT_EQ(read.*key.text, std::string("text of ") + key.name);
        break;
    }
  }
}

// A file that lists more entries than the build loaded (here 3 of 5, entries 4 and 5 unloaded):
// the save keeps the unloaded ones listed after the table's own, whatever the table became.
TEST(StoreSettings, EntriesTheBuildDidNotLoadStayListed) {
  // "entry" and keys "2" to "7" of "main", "-" for an absent key.
  const auto listing = [](const IniDocument& doc) {
    std::string text = "entry=" + doc.Get("main", "entry").value_or("-");
    for (int i = 2; i <= 7; ++i) text += " " + std::to_string(i) + "=" + doc.Get("main", std::to_string(i)).value_or("-");
    return text;
  };
  const auto table_of = [](const std::vector<std::string>& sections) {
    EntryTable table;
    table.Append(ReturnDefaultEntry());
    for (const std::string& section : sections) {
      LaunchEntry e;
      e.Section = section;
      table.Append(e);
    }
    return table;
  };
  struct Case {
    const char* what;
    std::string file_main;  // the lines of "main" after "entry"
    std::string count;      // the file's "entry"
    double listed;
    std::vector<std::string> table;  // sections of entries 2 and up
    std::string expected;
  };
  const std::string five = "2=s2\r\n3=s3\r\n4=s4\r\n5=s5\r\n";
  const Case cases[] = {
      {"the table as loaded: count and keys stay", five, "4.6", 5, {"s2", "s3"}, "entry=4.6 2=s2 3=s3 4=s4 5=s5 6=- 7=-"},
      {"one added: it comes before the unloaded ones", five, "5", 5, {"s2", "s3", "new"},
       "entry=6 2=s2 3=s3 4=new 5=s4 6=s5 7=-"},
      {"one removed: the unloaded ones move down", five, "5", 5, {"s2"}, "entry=4 2=s2 3=s4 4=s5 5=- 6=- 7=-"},
      {"an unloaded entry without its key stays without", "2=s2\r\n3=s3\r\n4=s4\r\n6=s6\r\n", "6", 6, {"s2"},
       "entry=5 2=s2 3=s4 4=- 5=s6 6=- 7=-"},
      {"keys beyond the count are no entries", five + "7=beyond\r\n", "5", 5, {"s2", "s3", "new"},
       "entry=6 2=s2 3=s3 4=new 5=s4 6=s5 7=beyond"},
      {"a count beyond any integer keeps its text", five, "1e30", 1e30, {"s2", "s3", "new"},
       "entry=1e30 2=s2 3=s3 4=new 5=s4 6=s5 7=-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IniDocument doc = IniDocument::Parse("[main]\r\nentry=" + c.count + "\r\n" + c.file_main + "[s4]\r\nResX=4\r\n");
    StoreSettings(doc, table_of(c.table), BarWindowState{}, UnloadedEntries{3, c.listed});
    EXPECT_EQ(listing(doc), c.expected);
    EXPECT_EQ(doc.Get("s4", "ResX"), "4");  // the sections of unloaded entries stay as they are
  }
  // Without unloaded entries the count is the table's, and keys beyond it are left alone.
  IniDocument doc = IniDocument::Parse("[main]\r\nentry=5\r\n" + five);
  StoreSettings(doc, table_of({"s2"}), BarWindowState{});
  EXPECT_EQ(listing(doc), "entry=2 2=s2 3=s3 4=s4 5=s5 6=- 7=-");
}

TEST(EntryTable, RemovingAnEntryMovesTheLaterOnesDownUnchanged) {
  struct Case {
    int entries;  // entry 1 included
    int removed;
    std::vector<int> remaining;  // ButtonNum of the entries left at places 2, 3 ...
  };
  const Case cases[] = {
      {4, 2, {3, 4}},  // the middle of four: 3 and 4 move to places 2 and 3
      {4, 4, {2, 3}},  // the last
      {2, 2, {}},      // the only added entry
      {4, 1, {2, 3, 4}},  // "Return Dfault" is never removed
      {4, 5, {2, 3, 4}},  // beyond the table
  };
  for (const Case& c : cases) {
    EntryTable table;
    for (int i = 1; i <= c.entries; ++i) {
      LaunchEntry e;
      e.ButtonNum = i;
      e.Section = "s" + std::to_string(i);
      table.Append(e);
    }
    table.Remove(c.removed);
    ASSERT_EQ(table.Count(), 1 + static_cast<int>(c.remaining.size())) << c.entries << " " << c.removed;
    for (size_t k = 0; k < c.remaining.size(); ++k) {
      const LaunchEntry& moved = table[2 + static_cast<int>(k)];
      EXPECT_EQ(moved.ButtonNum, c.remaining[k]);
      EXPECT_EQ(moved.Section, "s" + std::to_string(c.remaining[k]));
    }
  }
}

}  // namespace
}  // namespace pelmora
