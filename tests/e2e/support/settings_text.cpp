/*
 * Builds settings-file text from plain values. EntrySectionText renders one entry section.
 * SettingsText writes the [main] section and the optional numbered keys, then appends every entry
 * section by calling EntrySectionText, so each line of the file ends in CR LF.
 */
#include "settings_text.h"

namespace pelmora::e2e {

std::string EntrySectionText(const EntrySettings& e) {
  std::string s = "[" + e.section + "]\r\n";
  auto put = [&s](const char* key, const std::string& value) { s += std::string(key) + "=" + value + "\r\n"; };
  put("ResX", std::to_string(e.ResX));
  put("ResY", std::to_string(e.ResY));
  put("Refr", std::to_string(e.Refr));
  put("ColorD", std::to_string(e.ColorD));
  put("ButtonNum", std::to_string(e.ButtonNum));
  put("CDaudio", std::to_string(e.CDaudio));
  put("CDdata", std::to_string(e.CDdata));
  if (e.CommandLine) put("CommandLine", *e.CommandLine);
  put("ScreenSaver", std::to_string(e.ScreenSaver));
  put("Smd", std::to_string(e.Smd));
  put("Srcpath", e.srcpath);
  if (e.buttonCap) put("buttonCap", *e.buttonCap);
  if (e.ReturnHome) put("ReturnHome", std::to_string(*e.ReturnHome));
  if (e.WaitFor) put("WaitFor", *e.WaitFor);
  if (e.StartIn) put("StartIn", *e.StartIn);
  return s;
}

std::string SettingsText(const std::vector<std::pair<std::string, std::string>>& main_keys,
                         const std::vector<EntrySettings>& entries, bool number_keys) {
  std::string s = "[main]\r\n";
  for (const auto& [k, v] : main_keys) s += k + "=" + v + "\r\n";
  if (number_keys) {
    // Numbering starts at 2 and follows the vector's order: three entries give 2=, 3= and 4=, each
    // naming that entry's section.
    for (size_t i = 0; i < entries.size(); ++i) s += std::to_string(i + 2) + "=" + entries[i].section + "\r\n";
  }
  for (const EntrySettings& e : entries) s += EntrySectionText(e);
  return s;
}

}  // namespace pelmora::e2e
