#include "storage/settings_store.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "storage/main_keys.h"
#include "storage/number_rule.h"

namespace pelmora {
namespace {

void StoreEntry(IniDocument& doc, const std::string& section, const LaunchEntry& e) {
  for (const EntryKey& key : kEntryKeys) {
    switch (key.kind) {
      case EntryKeyKind::kInt32: doc.Set(section, key.name, FormatInt(e.*key.int32)); break;
      case EntryKeyKind::kInt16:
        if (key.added_later && e.*key.int16 == 0)
          doc.Set(section, key.name, std::nullopt);
        else
          doc.Set(section, key.name, FormatInt(e.*key.int16));
        break;
      case EntryKeyKind::kText:
        if (key.added_later && (e.*key.text) && (e.*key.text)->empty())
          doc.Set(section, key.name, std::nullopt);
        else
          doc.Set(section, key.name, e.*key.text);
        break;
    }
  }
}

// The index of a numbered key of "main" ("2", "10001"; digits only, no leading zero), or nullopt.
std::optional<long long> EntryIndexOf(const std::string& key) {
  if (key.empty() || key.size() > 18 || key[0] == '0') return std::nullopt;
  long long index = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + (c - '0');
  }
  return index;
}

// The largest count whose every integer a double holds exactly.
constexpr double kExactIntegers = 9007199254740992.0;  // 2^53

}  // namespace

void StoreSettings(IniDocument& doc, const EntryTable& table, const BarWindowState& state,
                   const std::optional<UnloadedEntries>& unloaded) {
  const int n = table.Count();
  std::optional<std::string> count = FormatInt(n);
  // The entries the table does not hold, by their index in the file, with their section names.
  std::vector<std::pair<long long, std::string>> kept;
  long long shift = 0;
  if (unloaded && unloaded->listed > unloaded->loaded) {
    shift = static_cast<long long>(n) - unloaded->loaded;
    if (shift == 0) {
      count.reset();  // the table holds what was loaded: the file's count and keys stay
    } else {
      // Entries were added or removed: the keys from the table's old end on are taken out, and the
      // unloaded entries' keys go back after the table's new end.
      const long long first = std::min<long long>(n, unloaded->loaded) + 1;
      for (const std::string& key : doc.KeyNames(kMainSection)) {
        const std::optional<long long> index = EntryIndexOf(key);
        if (!index || *index < first || static_cast<double>(*index) > unloaded->listed) continue;
        if (*index > unloaded->loaded) kept.emplace_back(*index, *doc.Get(kMainSection, key));
        doc.Set(kMainSection, key, std::nullopt);
      }
      std::sort(kept.begin(), kept.end());
      // A count too large to change by a few keeps its text.
      if (unloaded->listed <= kExactIntegers)
        count = FormatInt(static_cast<long long>(unloaded->listed) + shift);
      else
        count.reset();
    }
  }
  if (count) doc.Set(kMainSection, kMainEntry.name, count);
  for (int i = 1; i <= n; ++i) {
    const LaunchEntry& e = table[i];
    doc.Set(kMainSection, FormatInt(i), e.Section);
    // With no section name the profile functions write nothing at all.
    if (e.Section) StoreEntry(doc, *e.Section, e);
  }
  for (const auto& [index, section] : kept) doc.Set(kMainSection, FormatInt(index + shift), section);
  doc.Set(kMainSection, kMainTop.name, FormatSingle(state.top));
  doc.Set(kMainSection, kMainLeft.name, FormatSingle(state.left));
  doc.Set(kMainSection, kMainWidth.name, state.bar_width);
  doc.Set(kMainSection, kMainSound.name, FormatNumber(state.sound_on));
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
        if (key.added_later && (value.empty() || !doc.Get(section, key.name)))
          e.*key.text = std::nullopt;
        else
          e.*key.text = value;
        break;
    }
  }
}

}  // namespace pelmora
