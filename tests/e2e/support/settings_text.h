// Settings files for the scenarios, written the way the bar itself writes them: CR LF line ends,
// no blank lines, an entry section's keys in the bar's own order.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmora::e2e {

struct EntrySettings {
  std::string section;
  std::string srcpath;
  int ResX = 0, ResY = 0, Refr = 0, ColorD = 0, ButtonNum = 0;
  int CDaudio = 0, CDdata = 0, ScreenSaver = 0, Smd = 1;
  // Unset: the key is left out of the section.
  std::optional<std::string> CommandLine;
  std::optional<std::string> buttonCap;
  // The keys of a launch that returns home; unset: left out, as in files written before they
  // existed.
  std::optional<int> ReturnHome;
  std::optional<std::string> WaitFor;
  std::optional<std::string> StartIn;
};

// One entry section: "[section]" and ResX, ResY, Refr, ColorD, ButtonNum, CDaudio, CDdata,
// CommandLine (when set), ScreenSaver, Smd, Srcpath, buttonCap, ReturnHome, WaitFor, StartIn (each
// when set).
std::string EntrySectionText(const EntrySettings& e);

// A whole file: "[main]" with `main_keys` in their order, then "2=".."n=" naming the entries'
// sections when `number_keys` is set, then the entry sections. "entry" is not added by itself:
// give it among main_keys.
std::string SettingsText(const std::vector<std::pair<std::string, std::string>>& main_keys,
                         const std::vector<EntrySettings>& entries, bool number_keys = true);

}  // namespace pelmora::e2e
