#include "storage/settings_store.h"

#include "storage/number_rule.h"

namespace pelmora {
namespace {

constexpr const char* kMain = "main";

void StoreEntry(IniDocument& doc, const std::string& section, const LaunchEntry& e) {
  for (const EntryKey& key : kEntryKeys) {
    switch (key.kind) {
      case EntryKeyKind::kInt32: doc.Set(section, key.name, FormatInt(e.*key.int32)); break;
      case EntryKeyKind::kInt16: doc.Set(section, key.name, FormatInt(e.*key.int16)); break;
      case EntryKeyKind::kText: doc.Set(section, key.name, e.*key.text); break;
    }
  }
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

void ReadEntryFromSection(const IniDocument& doc, const std::string& section, LaunchEntry& e) {
  for (const EntryKey& key : kEntryKeys) {
    const std::string value = ReadIni(doc, section, key.name);
    switch (key.kind) {
      case EntryKeyKind::kInt32:
        if (const auto v = RoundToInt32(ParseNumber(value))) e.*key.int32 = *v;
        break;
      case EntryKeyKind::kInt16:
        if (const auto v = RoundToInt16(ParseNumber(value))) e.*key.int16 = *v;
        break;
      case EntryKeyKind::kText:
        e.*key.text = value;
        break;
    }
  }
}

}  // namespace pelmora
