#include "storage/settings_store.h"

#include "storage/number_rule.h"

namespace pelmora {
namespace {

constexpr const char* kMain = "main";

void StoreEntry(IniDocument& doc, const std::string& section, const LaunchEntry& e) {
  doc.Set(section, "ResX", FormatInt(e.ResX));
  doc.Set(section, "ResY", FormatInt(e.ResY));
  doc.Set(section, "Refr", FormatInt(e.Refr));
  doc.Set(section, "ColorD", FormatInt(e.ColorD));
  doc.Set(section, "ButtonNum", FormatInt(e.ButtonNum));
  doc.Set(section, "CDaudio", FormatInt(e.CDaudio));
  doc.Set(section, "CDdata", FormatInt(e.CDdata));
  doc.Set(section, "CommandLine", e.CommandLine);
  doc.Set(section, "ScreenSaver", FormatInt(e.ScreenSaver));
  doc.Set(section, "Smd", FormatInt(e.Smd));
  doc.Set(section, "Srcpath", e.Srcpath);
  doc.Set(section, "buttonCap", e.buttonCap);
}

}  // namespace

void StoreSettings(IniDocument& doc, const EntryTable& table, const BarWindowState& state) {
  const int n = table.Count();
  doc.Set(kMain, "entry", FormatInt(n));
  for (int i = 1; i <= n; ++i) {
    const LaunchEntry& e = table[i];
    doc.Set(kMain, FormatInt(i), e.Section);
    // With no section name the profile functions write nothing at all.
    if (e.Section) StoreEntry(doc, *e.Section, e);
  }
  doc.Set(kMain, "top", FormatSingle(state.top));
  doc.Set(kMain, "left", FormatSingle(state.left));
  doc.Set(kMain, "Width", state.bar_width);
  doc.Set(kMain, "Sound", FormatNumber(state.sound_on));
}

}  // namespace pelmora
