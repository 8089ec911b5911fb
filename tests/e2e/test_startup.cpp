// Start-up and shut-down of pelmora.exe as a user meets them: the files it writes beside itself,
// the toolbar it builds from the settings file, and what it saves when Windows closes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/bar_layout.h"
#include "support/bar_session.h"
#include "support/settings_text.h"

namespace pelmora::e2e {
namespace {

// The bar is placed at 1500 twips from the screen's top and left by these tests, 100 pixels at 96
// dots per inch (15 twips per pixel); a pointer parked just above and left of it lies inside the
// bar's keep-open zone (10 pixels to the left, 15 above) without touching the bar, so the bar
// neither collapses nor expands and keeps the size its start-up gave it.
constexpr int kBarPosTwips = 1500;
constexpr int kParkX = 95;
constexpr int kParkY = 95;

std::uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// A cue sound file: a RIFF WAVE of PCM, 1 channel, 8,000 samples per second, 8 bits, with a
// "fact" chunk and a data chunk of `samples` bytes, `size` bytes in all.
testing::AssertionResult IsCueSound(const std::optional<std::string>& bytes, size_t size, std::uint32_t samples) {
  if (!bytes) return testing::AssertionFailure() << "the file does not exist";
  const std::string& b = *bytes;
  if (b.size() != size) return testing::AssertionFailure() << "it holds " << b.size() << " bytes, not " << size;
  if (b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0 || Le32(b, 4) != size - 8)
    return testing::AssertionFailure() << "no RIFF WAVE header of the file's size";
  bool fmt_ok = false, fact = false;
  std::optional<std::uint32_t> data;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::uint32_t len = Le32(b, at + 4);
    if (at + 8 + len > b.size()) return testing::AssertionFailure() << "chunk \"" << id << "\" runs past the end";
    if (id == "fmt ") {
      fmt_ok = len >= 16 && Le16(b, at + 8) == 1 && Le16(b, at + 10) == 1 && Le32(b, at + 12) == 8000 &&
               Le16(b, at + 22) == 8;
    } else if (id == "fact") {
      fact = true;
    } else if (id == "data") {
      data = len;
    }
    at += 8 + len + (len & 1);
  }
  if (!fmt_ok) return testing::AssertionFailure() << "no fmt chunk of PCM, 1 channel, 8000 Hz, 8 bits";
  if (!fact) return testing::AssertionFailure() << "no fact chunk";
  if (data != samples)
    return testing::AssertionFailure() << "data chunk of " << (data ? std::to_string(*data) : "no") << " bytes, not "
                                       << samples;
  return testing::AssertionSuccess();
}

TEST(Startup, FirstStartInAnEmptyFolderWritesTheSettingsFileAndTheCueSounds) {
  BarSession bar;
  ASSERT_TRUE(bar.Start());
  ASSERT_TRUE(bar.WaitForWindow());
  // Both are written before the window is shown.
  EXPECT_EQ(bar.ReadSettingsBytes().value_or("<no pelmora.ini>"),
            "[main]\r\nentry=1\r\ntop=0\r\nleft=0\r\nWidth=\r\nSound=1\r\n");
  EXPECT_TRUE(IsCueSound(bar.ReadFile("PMR101.wav"), 632, 575)) << "PMR101.wav";
  EXPECT_TRUE(IsCueSound(bar.ReadFile("PMR102.wav"), 632, 575)) << "PMR102.wav";
  EXPECT_TRUE(IsCueSound(bar.ReadFile("PMR103.wav"), 472, 415)) << "PMR103.wav";
  // A first start puts the window at the screen's top left corner.
  EXPECT_EQ(bar.Window().x, 0);
  EXPECT_EQ(bar.Window().y, 0);
  ASSERT_TRUE(bar.Close());
}

TEST(Startup, AnExistingCueFileIsLeftAsItIs) {
  BarSession bar;
  const std::string own = "not a sound, but the user's own file";
  ASSERT_TRUE(bar.WriteFile("PMR102.wav", own));
  ASSERT_TRUE(bar.Start());
  ASSERT_TRUE(bar.WaitForWindow());
  EXPECT_EQ(bar.ReadFile("PMR102.wav").value_or("<gone>"), own);
  EXPECT_TRUE(IsCueSound(bar.ReadFile("PMR101.wav"), 632, 575)) << "PMR101.wav";
  EXPECT_TRUE(IsCueSound(bar.ReadFile("PMR103.wav"), 472, 415)) << "PMR103.wav";
  ASSERT_TRUE(bar.Close());
  EXPECT_EQ(bar.ReadFile("PMR102.wav").value_or("<gone>"), own);
}

std::vector<EntrySettings> ThreePrograms() {
  return {
      {.section = "notepad.exe", .srcpath = "C:\\windows\\notepad.exe", .ResX = 1024, .ResY = 768, .Refr = 60,
       .ColorD = 16, .ButtonNum = 2, .CDaudio = 0, .CDdata = 1, .ScreenSaver = 0, .Smd = 1},
      {.section = "regedit.exe", .srcpath = "C:\\windows\\regedit.exe", .ResX = 800, .ResY = 600, .Refr = 0,
       .ColorD = 8, .ButtonNum = 3, .CDaudio = 1, .CDdata = 0, .ScreenSaver = 1, .Smd = 3},
      {.section = "winver.exe", .srcpath = "C:\\windows\\system32\\winver.exe", .ResX = 640, .ResY = 480,
       .Refr = 75, .ColorD = 32, .ButtonNum = 4, .CDaudio = 0, .CDdata = 0, .ScreenSaver = 0, .Smd = 0},
  };
}

struct Started {
  Rect window;
  ToolbarLayout layout;
};

// Starts a bar on `settings` with the pointer parked beside it, waits until its window holds
// still, and closes it again.
testing::AssertionResult StartAndMeasure(const std::string& settings, int buttons, const std::string& shot,
                                         Started* out) {
  BarSession bar;
  if (!bar.WriteSettings(settings)) return testing::AssertionFailure() << "cannot write pelmora.ini";
  if (!MovePointer(kParkX, kParkY)) return testing::AssertionFailure() << "cannot move the pointer";
  if (auto r = bar.Start(); !r) return r;
  if (auto r = bar.WaitForWindow(); !r) return r;
  if (auto r = bar.WaitForStableWindow(); !r) return r;
  out->window = bar.Window();
  if (auto r = ProbeToolbarLayout(&out->layout, buttons); !r) return r;
  if (!shot.empty()) {
    const std::string path = bar.Screenshot(shot);
    std::printf("[ e2e ] screenshot of the bar: %s\n", path.empty() ? "(failed)" : path.c_str());
  }
  return bar.Close();
}

TEST(Startup, EachEntryOfTheSettingsFileAddsAButtonAndWidensTheBar) {
  auto settings = [](int count) {
    std::vector<EntrySettings> entries = ThreePrograms();
    entries.resize(static_cast<size_t>(count - 1));
    return SettingsText({{"entry", std::to_string(count)},
                         {"top", std::to_string(kBarPosTwips)},
                         {"left", std::to_string(kBarPosTwips)},
                         {"IconSize", "32"}},
                        entries);
  };
  Started two, four;
  ASSERT_TRUE(StartAndMeasure(settings(2), 2, "", &two));
  ASSERT_TRUE(StartAndMeasure(settings(4), 4, "startup_four_buttons", &four));

  // The figures below are worked out for 96 dots per inch.
  ASSERT_EQ(four.layout.logpixels, 96) << four.layout.Describe();
  EXPECT_EQ(four.window.x, 100);
  EXPECT_EQ(four.window.y, 100);
  EXPECT_EQ(four.layout.count, 4) << four.layout.Describe();
  EXPECT_EQ(two.layout.count, 2) << two.layout.Describe();
  // 32-pixel images give buttons of 40 pixels. The toolbar build makes the bar as wide as one row
  // of all its buttons plus the hidden button Command1 (492 twips, 32.8 pixels): two more entries
  // make it 80 pixels wider, and four buttons make it 4 x 40 + 32.8 = 192.8 pixels wide.
  EXPECT_EQ(four.layout.button_width, 40) << four.layout.Describe();
  EXPECT_EQ(four.window.width - two.window.width, 80)
      << "two entries: " << two.window.Describe() << ", four entries: " << four.window.Describe() << "; "
      << four.layout.Describe();
  EXPECT_NEAR(four.window.width, 192.8, 1.0) << four.layout.Describe();
  EXPECT_EQ(four.window.height, two.window.height);
}

// A bar saved on a monitor that has since gone (5,000 pixels left of and above the screen) starts
// on the primary monitor, in reach, and is saved there.
TEST(Startup, ABarSavedOffEveryMonitorStartsOnThePrimary) {
  BarSession bar;
  ASSERT_TRUE(bar.WriteSettings(SettingsText({{"entry", "1"}, {"top", "-75000"}, {"left", "-75000"}}, {})));
  ASSERT_TRUE(MovePointer(kParkX + 400, kParkY + 400));  // away from where the bar comes
  ASSERT_TRUE(bar.Start());
  ASSERT_TRUE(bar.WaitForWindow());
  ASSERT_TRUE(bar.WaitForStableWindow());
  EXPECT_EQ(bar.Window().x, 0) << bar.Window().Describe();
  EXPECT_EQ(bar.Window().y, 0) << bar.Window().Describe();
  ASSERT_TRUE(bar.Close());
  const std::optional<IniDocument> saved = bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "top"), "0");
  EXPECT_EQ(saved->Get("main", "left"), "0");
}

TEST(Startup, ClosingTheBarWritesBackEveryEntry) {
  // A file as a user may have left it: a stray key "1", entry sections without "CommandLine" and
  // "buttonCap" (as a save leaves a newly added entry), and no "Width" or "Sound".
  const std::string before = SettingsText({{"1", "stray"},
                                           {"entry", "4"},
                                           {"IconSize", "32"},
                                           {"top", std::to_string(kBarPosTwips)},
                                           {"left", std::to_string(kBarPosTwips)}},
                                          ThreePrograms());
  BarSession bar;
  ASSERT_TRUE(bar.WriteSettings(before));
  ASSERT_TRUE(MovePointer(kParkX, kParkY));
  ASSERT_TRUE(bar.Start());
  ASSERT_TRUE(bar.WaitForWindow());
  EXPECT_EQ(bar.ReadSettingsBytes().value_or(""), before) << "start-up alone changed the settings file";
  ASSERT_TRUE(bar.Close());

  // Replaced keys stay in their lines, key "1" is gone, new keys follow the last line of their
  // section, and every entry is saved whole with the two texts it read as "no ent".
  std::vector<EntrySettings> saved = ThreePrograms();
  for (EntrySettings& e : saved) {
    e.CommandLine = "no ent";
    e.buttonCap = "no ent";
  }
  std::string expected = "[main]\r\nentry=4\r\nIconSize=32\r\ntop=1500\r\nleft=1500\r\n"
                         "2=notepad.exe\r\n3=regedit.exe\r\n4=winver.exe\r\nWidth=\r\nSound=1\r\n";
  // CommandLine goes where the section ends, after Srcpath, then buttonCap.
  for (const EntrySettings& e : ThreePrograms()) {
    expected += EntrySectionText(e) + "CommandLine=no ent\r\nbuttonCap=no ent\r\n";
  }
  EXPECT_EQ(bar.ReadSettingsBytes().value_or("<no pelmora.ini>"), expected);

  std::optional<IniDocument> doc = bar.ReadSettings();
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->Get("main", "1"), std::nullopt);
  EXPECT_EQ(doc->Get("main", "entry"), "4");
  for (size_t i = 0; i < saved.size(); ++i) {
    const EntrySettings& e = saved[i];
    SCOPED_TRACE(e.section);
    EXPECT_EQ(doc->Get("main", std::to_string(i + 2)), e.section);
    EXPECT_EQ(doc->Get(e.section, "Srcpath"), e.srcpath);
    EXPECT_EQ(doc->Get(e.section, "ResX"), std::to_string(e.ResX));
    EXPECT_EQ(doc->Get(e.section, "ColorD"), std::to_string(e.ColorD));
    EXPECT_EQ(doc->Get(e.section, "Smd"), std::to_string(e.Smd));
    EXPECT_EQ(doc->Get(e.section, "CommandLine"), "no ent");
    EXPECT_EQ(doc->Get(e.section, "buttonCap"), "no ent");
  }
}

// Bytes no editor would write: NULs, lone CRs, brackets, equals signs, high bytes.
std::string GarbageBytes() {
  std::mt19937 gen(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string g;
  for (int i = 0; i < 6000; ++i) {
    const int roll = byte(gen);
    if (roll < 12)
      g += '[';
    else if (roll < 24)
      g += '=';
    else if (roll < 32)
      g += "\r\n";
    else if (roll < 36)
      g += '\r';
    else
      g += static_cast<char>(byte(gen));
  }
  return g;
}

TEST(Startup, ASettingsFileOfGarbageStillGivesABarThatClosesCleanly) {
  const std::string garbage = GarbageBytes();
  BarSession bar;
  ASSERT_TRUE(bar.WriteSettings(garbage));
  ASSERT_TRUE(bar.Start());
  ASSERT_TRUE(bar.WaitForWindow());
  ASSERT_TRUE(bar.Close());
  // The save keeps what the file held and adds the bar's own section.
  const std::string after = bar.ReadSettingsBytes().value_or("");
  const size_t kept = garbage.rfind('\n') + 1;
  size_t same = 0;
  while (same < kept && same < after.size() && after[same] == garbage[same]) ++same;
  EXPECT_EQ(same, kept) << "the saved file differs from what it held from byte " << same << " on";
  std::optional<IniDocument> doc = bar.ReadSettings();
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->Get("main", "entry"), "1");
  EXPECT_EQ(doc->Get("main", "Sound"), "1");
}

TEST(Startup, FiveThousandEntriesStartCloseAndStaySaved) {
  constexpr int kEntries = 5000;
  std::vector<EntrySettings> entries;
  for (int i = 2; i <= kEntries; ++i) {
    EntrySettings e;
    e.section = "e" + std::to_string(i);
    // Every fourth entry names a file that exists; the others fall back to the default icon.
    e.srcpath = i % 4 == 0 ? "C:\\windows\\notepad.exe" : "C:\\nowhere\\program" + std::to_string(i) + ".exe";
    e.ButtonNum = i;
    e.CommandLine = "-n " + std::to_string(i);
    e.buttonCap = "";
    entries.push_back(e);
  }
  BarSession bar;
  ASSERT_TRUE(bar.WriteSettings(SettingsText({{"entry", std::to_string(kEntries)}, {"IconSize", "16"}}, entries)));
  ASSERT_TRUE(bar.Start());
  ASSERT_TRUE(bar.WaitForWindow(Millis(120000)));
  ASSERT_TRUE(bar.Close(Millis(60000)));

  std::optional<IniDocument> doc = bar.ReadSettings();
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->Get("main", "entry"), std::to_string(kEntries));
  int missing = 0;
  std::string first_missing;
  for (const EntrySettings& e : entries) {
    const std::string index = std::to_string(e.ButtonNum);
    if (doc->Get("main", index) != e.section || doc->Get(e.section, "Srcpath") != e.srcpath ||
        doc->Get(e.section, "CommandLine") != e.CommandLine || doc->Get(e.section, "ButtonNum") != index) {
      if (missing++ == 0) first_missing = e.section;
    }
  }
  EXPECT_EQ(missing, 0) << "entries lost or changed by the save, the first: " << first_missing;
}

}  // namespace
}  // namespace pelmora::e2e
