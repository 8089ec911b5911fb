// The platform's profile functions, one call per key: the reference the settings engine is
// compared with (differential tests) and measured against (benchmark).
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "entries/launch_entry.h"
#include "storage/number_rule.h"
#include "storage/settings_store.h"

namespace pelmora::test {

inline std::string ProfileRead(const std::string& path, const std::string& section, const std::string& key) {
  std::vector<char> buffer(65536, '\0');
  ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "no ent", buffer.data(), static_cast<DWORD>(buffer.size()),
                             path.c_str());
  return buffer.data();
}

// An unset value removes the key; an unset section writes nothing.
inline void ProfileWrite(const std::string& path, const std::string& section, const std::string& key,
                         const std::optional<std::string>& value) {
  ::WritePrivateProfileStringA(section.c_str(), key.c_str(), value ? value->c_str() : nullptr, path.c_str());
}

// The bar's save routine done one profile call per key.
inline void ProfileWriteSetting(const std::string& path, const EntryTable& table, const BarWindowState& state) {
  const int n = table.Count();
  ProfileWrite(path, "main", "entry", FormatInt(n));
  for (int i = 1; i <= n; ++i) {
    const LaunchEntry& e = table[i];
    ProfileWrite(path, "main", FormatInt(i), e.Section);
    if (!e.Section) continue;
    const std::string& s = *e.Section;
    ProfileWrite(path, s, "ResX", FormatInt(e.ResX));
    ProfileWrite(path, s, "ResY", FormatInt(e.ResY));
    ProfileWrite(path, s, "Refr", FormatInt(e.Refr));
    ProfileWrite(path, s, "ColorD", FormatInt(e.ColorD));
    ProfileWrite(path, s, "ButtonNum", FormatInt(e.ButtonNum));
    ProfileWrite(path, s, "CDaudio", FormatInt(e.CDaudio));
    ProfileWrite(path, s, "CDdata", FormatInt(e.CDdata));
    ProfileWrite(path, s, "CommandLine", e.CommandLine);
    ProfileWrite(path, s, "ScreenSaver", FormatInt(e.ScreenSaver));
    ProfileWrite(path, s, "Smd", FormatInt(e.Smd));
    ProfileWrite(path, s, "Srcpath", e.Srcpath);
    ProfileWrite(path, s, "buttonCap", e.buttonCap);
  }
  ProfileWrite(path, "main", "top", FormatSingle(state.top));
  ProfileWrite(path, "main", "left", FormatSingle(state.left));
  ProfileWrite(path, "main", "Width", state.bar_width);
  ProfileWrite(path, "main", "Sound", FormatNumber(state.sound_on));
}

}  // namespace pelmora::test
