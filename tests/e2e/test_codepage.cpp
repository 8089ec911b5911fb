// The settings file on Japanese Windows. pelmora.ini is in the ANSI code page, which is 932
// (Shift-JIS) there: most Japanese characters are two bytes, a lead byte (81-9F, E0-FC) and a
// trail byte that may be any of 40-FC except 7F, so a trail byte can look like "]" (5D), "\"
// (5C), "[" (5B) or an ASCII letter. "ゾ" is 83 5D; "ア" (83 41) and "ヂ" (83 61) differ only in
// the letter case their trail bytes would have as ASCII. A section name is read to the first "]"
// that is a character of its own, and names compare without regard to case only where a byte is
// a character of its own.
//
// The bar runs under Wine with LC_ALL=ja_JP.UTF-8, from which Wine takes code page 932.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/bar_layout.h"
#include "support/bar_session.h"
#include "support/settings_text.h"

namespace pelmora::e2e {
namespace {

constexpr const char* kJapaneseLocale = "ja_JP.UTF-8";
constexpr const char* kCodePageKey = "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage";

// As in test_startup.cpp: the bar at 1500 twips (100 pixels at 96 dots per inch) from the screen's
// top and left, the pointer parked in its keep-open zone at (95, 95), so that it keeps the place
// and size its start-up gave it.
constexpr int kBarPosTwips = 1500;
constexpr int kImageSize = 32;

// Text between UTF-8 and code page 932 (glibc's iconv); nullopt when a character has no
// counterpart or the converter is missing.
std::optional<std::string> Convert(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = text;
  std::string out(text.size() * 4 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t src_left = in.size(), dst_left = out.size();
  const size_t done = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1) || src_left != 0) return std::nullopt;
  out.resize(out.size() - dst_left);
  return out;
}
std::string Sjis(const std::string& utf8) {
  return Convert(utf8, "CP932", "UTF-8").value_or("<not in 932: " + utf8 + ">");
}
// For failure messages: the bytes as Japanese text where they are valid Shift-JIS.
std::string Readable(const std::string& sjis) { return Convert(sjis, "UTF-8", "CP932").value_or(sjis); }

// Whether a process's environment holds `variable` ("NAME=value").
bool HasVariable(pid_t pid, const std::string& variable) {
  const std::string block = ReadFileBytes("/proc/" + std::to_string(pid) + "/environ").value_or("");
  size_t at = 0;
  while (at < block.size()) {
    const size_t end = std::min(block.find('\0', at), block.size());
    if (block.compare(at, end - at, variable) == 0) return true;
    at = end + 1;
  }
  return false;
}

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A settings file cut into sections as code page 932 reads it: each section's name (the header's
// text up to the first "]" that is a character of its own) and its lines after the header.
struct Section {
  std::string name;
  std::vector<std::string> lines;
};
std::vector<Section> SjisSections(const std::string& bytes) {
  std::vector<Section> sections;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    at = end + 2;
    if (!line.empty() && line[0] == '[') {
      size_t i = 1;
      while (i < line.size() && line[i] != ']') i += IsLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1;
      sections.push_back({line.substr(1, std::min(i, line.size()) - 1), {}});
    } else if (!sections.empty()) {
      sections.back().lines.push_back(line);
    } else {
      sections.push_back({"<before the first section>", {line}});
    }
  }
  return sections;
}

std::string SectionList(const std::vector<Section>& sections) {
  std::string s;
  for (const Section& sec : sections) s += "[" + Readable(sec.name) + "] ";
  return s;
}

// `actual` holds exactly the sections of `expected`, in its order, each with the same lines, and
// the same bytes throughout.
void ExpectSettings(const std::string& actual, const std::string& expected, const std::string& when) {
  SCOPED_TRACE(when);
  const std::vector<Section> have = SjisSections(actual), want = SjisSections(expected);
  EXPECT_EQ(SectionList(have), SectionList(want)) << "the file's sections changed";
  for (const Section& w : want) {
    SCOPED_TRACE("[" + Readable(w.name) + "]");
    const Section* h = nullptr;
    for (const Section& s : have) {
      if (s.name == w.name) {
        h = &s;
        break;
      }
    }
    if (h == nullptr) {
      ADD_FAILURE() << "the section is gone";
      continue;
    }
    auto text = [](const Section& s) {
      std::string t;
      for (const std::string& l : s.lines) t += Readable(l) + "\n";
      return t;
    };
    EXPECT_EQ(text(*h), text(w));
  }
  EXPECT_TRUE(actual == expected) << "the file is not byte for byte the expected file (" << actual.size() << " bytes, "
                                  << expected.size() << " expected); it reads:\n"
                                  << Readable(actual);
}

// Three entries whose names hold the bytes the Western reading trips on, with different values
// in every key, and paths whose folders hold trail bytes 5C ("\"), 5B ("[") and 5D ("]").
std::vector<EntrySettings> JapaneseEntries() {
  return {
      {.section = Sjis("ゾンビ.exe"), .srcpath = Sjis("C:\\ゲーム\\ゾンビ\\ゾンビ.exe"), .ResX = 1024, .ResY = 768,
       .Refr = 60, .ColorD = 16, .ButtonNum = 2, .CDaudio = 1, .CDdata = 0, .ScreenSaver = 0, .Smd = 3,
       .CommandLine = Sjis("/体験版"), .buttonCap = Sjis("ゾンビ撃退")},
      {.section = Sjis("アプリ.exe"), .srcpath = Sjis("D:\\表計算\\ソフト\\アプリ.exe"), .ResX = 800, .ResY = 600,
       .Refr = 75, .ColorD = 32, .ButtonNum = 3, .CDaudio = 0, .CDdata = 1, .ScreenSaver = 1, .Smd = 2,
       .CommandLine = Sjis("/実行 -能力"), .buttonCap = Sjis("アプリ起動")},
      {.section = Sjis("ヂテスト.exe"), .srcpath = Sjis("C:\\ツール\\テスト\\ヂテスト.exe"), .ResX = 640,
       .ResY = 480, .Refr = 85, .ColorD = 8, .ButtonNum = 4, .CDaudio = 1, .CDdata = 1, .ScreenSaver = 0, .Smd = 0,
       .CommandLine = Sjis("-テスト"), .buttonCap = Sjis("テスト")},
  };
}

TEST(CodePage932, EntriesWithJapaneseNamesKeepTheirSectionsAndTheFileStaysTheSameOverTwoSaves) {
  const std::vector<EntrySettings> entries = JapaneseEntries();
  // The names hold the bytes they are chosen for.
  ASSERT_EQ(entries[0].section, "\x83\x5D\x83\x93\x83\x72.exe");
  ASSERT_EQ(entries[1].section, "\x83\x41\x83\x76\x83\x8A.exe");
  ASSERT_EQ(entries[2].section, "\x83\x61\x83\x65\x83\x58\x83\x67.exe");

  // The file as a user may have left it: the entries in the bar's own format, and before the
  // section of "ヂテスト.exe" the section of a removed entry "アテスト.exe" that holds only a path;
  // the two names differ only in a trail byte, 61 against 41.
  // Without "Width" and "Sound", which the save adds at the end of [main]: a file that comes back
  // whole has been written by the bar.
  std::string before = SettingsText({{"entry", "4"},
                                     {"top", std::to_string(kBarPosTwips)},
                                     {"left", std::to_string(kBarPosTwips)},
                                     {"IconSize", std::to_string(kImageSize)}},
                                    entries);
  before.insert(before.find("[" + entries[2].section + "]"),
                "[" + Sjis("アテスト.exe") + "]\r\nSrcpath=" + Sjis("C:\\古い\\アテスト.exe") + "\r\n");
  std::string saved = before;
  saved.insert(saved.find("[" + entries[0].section + "]"), "Width=\r\nSound=1\r\n");

  BarSession bar;
  ASSERT_TRUE(bar.Ready()) << bar.SetupError();
  bar.SetEnv("LC_ALL", kJapaneseLocale);
  // Wine gives a program started with this environment code page 932 (the registry's "ACP" is the
  // reading program's own code page).
  const RunResult acp = RunWine({"reg", "query", kCodePageKey, "/v", "ACP"}, Millis(30000), "", bar.Env());
  const std::optional<RegValue> acp_value = ParseRegQueryOutput(acp.out, "ACP");
  ASSERT_TRUE(acp_value && acp_value->data == "932")
      << "a Wine program with LC_ALL=" << kJapaneseLocale << " does not run in code page 932: " << acp.Describe()
      << "; it printed: " << acp.out;

  ASSERT_TRUE(bar.WriteSettings(before));
  std::string after_first, after_second;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("start " + std::to_string(run));
    ASSERT_TRUE(MovePointer(95, 95));
    ASSERT_TRUE(bar.Start());
    ASSERT_TRUE(bar.WaitForWindow());
    // The bar's own process has the environment that gives 932.
    EXPECT_TRUE(HasVariable(bar.Pid(), std::string("LC_ALL=") + kJapaneseLocale))
        << "pelmora.exe (pid " << bar.Pid() << ") runs without LC_ALL=" << kJapaneseLocale;
    if (run == 2) {
      // The bar built from its own saved file: "Return Dfault" and the three entries.
      ASSERT_TRUE(bar.WaitForStableWindow());
      ToolbarLayout layout;
      EXPECT_TRUE(ProbeToolbarLayout(&layout, 4));
      std::printf("[ e2e ] %s\n", layout.Describe().c_str());
    }
    ASSERT_TRUE(bar.Close());
    (run == 1 ? after_first : after_second) = bar.ReadSettingsBytes().value_or("<no pelmora.ini>");
  }

  // Every entry keeps its section with its path and values, the removed entry's section is left
  // as it was, no section is added, and the second save writes the same file as the first.
  ExpectSettings(after_first, saved, "after the first close");
  ExpectSettings(after_second, saved, "after the second close");
  EXPECT_TRUE(after_second == after_first)
      << "the second save changed the file: " << after_first.size() << " bytes after the first close, "
      << after_second.size() << " after the second";
}

}  // namespace
}  // namespace pelmora::e2e
