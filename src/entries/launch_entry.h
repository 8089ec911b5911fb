// One launch entry, the table of all entries, and the one list of the keys an entry keeps in its
// section of the settings file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

// A text field is either unset or holds a text (possibly empty). Saving an unset text removes its
// key; an unset Section stores nothing at all.
using OptText = std::optional<std::string>;

struct LaunchEntry {
  OptText Srcpath;          // full path of the program or document to start
  std::int16_t Smd = 0;     // show mode: 0 hidden, 1 default, 2 minimised, 3 maximised
  std::int32_t ResX = 0;    // display width in pixels
  std::int32_t ResY = 0;    // display height in pixels
  std::int32_t ColorD = 0;  // colour depth in bits per pixel
  std::int32_t Refr = 0;    // refresh rate in hertz
  std::int16_t ScreenSaver = 0;
  std::int16_t CDaudio = 0;  // shown in the entry dialogs, not applied at launch
  std::int16_t CDdata = 0;   // CD autorun switch
  OptText CommandLine;       // stored and loaded, not used otherwise
  std::int32_t ButtonNum = 0;  // button index when added; stored and loaded, not used otherwise
  OptText buttonCap;           // stored and loaded, not used otherwise
  // 1: when the started program ends, the display goes back to its home mode; 0: it stays as the
  // launch set it.
  std::int16_t ReturnHome = 0;
  // The file name of a program to wait for (e.g. "game.exe"); unset: none.
  OptText WaitFor;
  // The folder the program starts in; unset: the root of its path's drive.
  OptText StartIn;
  OptText Section;  // the entry's section in the settings file
};

// The keys of an entry's section, in the order in which the save writes them, each with its field
// and how it is stored: a 32-bit or 16-bit integer (read by the number rule, rounded halves to
// even) or a text. Reading and writing a section both walk this one list.
enum class EntryKeyKind { kInt32, kInt16, kText };
struct EntryKey {
  const char* name;
  EntryKeyKind kind;
  std::int32_t LaunchEntry::*int32 = nullptr;
  std::int16_t LaunchEntry::*int16 = nullptr;
  OptText LaunchEntry::*text = nullptr;
  // An absent key reads as "no ent" (0 for the numbers). A key added after the first twelve is
  // left out of its section while it holds its default (0, or no text), and a text key of them
  // reads as unset when it is absent or empty: a settings file written before these keys existed
  // is saved again byte for byte, and an empty hand-edited value means "none".
  bool added_later = false;
};
inline constexpr EntryKey kEntryKeys[] = {
    {"ResX", EntryKeyKind::kInt32, &LaunchEntry::ResX},
    {"ResY", EntryKeyKind::kInt32, &LaunchEntry::ResY},
    {"Refr", EntryKeyKind::kInt32, &LaunchEntry::Refr},
    {"ColorD", EntryKeyKind::kInt32, &LaunchEntry::ColorD},
    {"ButtonNum", EntryKeyKind::kInt32, &LaunchEntry::ButtonNum},
    {"CDaudio", EntryKeyKind::kInt16, nullptr, &LaunchEntry::CDaudio},
    {"CDdata", EntryKeyKind::kInt16, nullptr, &LaunchEntry::CDdata},
    {"CommandLine", EntryKeyKind::kText, nullptr, nullptr, &LaunchEntry::CommandLine},
    {"ScreenSaver", EntryKeyKind::kInt16, nullptr, &LaunchEntry::ScreenSaver},
    {"Smd", EntryKeyKind::kInt16, nullptr, &LaunchEntry::Smd},
    {"Srcpath", EntryKeyKind::kText, nullptr, nullptr, &LaunchEntry::Srcpath},
    {"buttonCap", EntryKeyKind::kText, nullptr, nullptr, &LaunchEntry::buttonCap},
    // Keys added later go after the first twelve, so that older files keep their key order.
    {"ReturnHome", EntryKeyKind::kInt16, nullptr, &LaunchEntry::ReturnHome, nullptr, true},
    {"WaitFor", EntryKeyKind::kText, nullptr, nullptr, &LaunchEntry::WaitFor, true},
    {"StartIn", EntryKeyKind::kText, nullptr, nullptr, &LaunchEntry::StartIn, true},
};

// 1-based table: entry i belongs to toolbar button i and image i. Entry 1 is the fixed
// "Return Dfault" entry, never loaded from or saved to the settings file.
class EntryTable {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  LaunchEntry& operator[](int i) { return entries_.at(static_cast<size_t>(i - 1)); }
  const LaunchEntry& operator[](int i) const { return entries_.at(static_cast<size_t>(i - 1)); }
  bool Has(int i) const { return i >= 1 && i <= Count(); }
  // Grows or shrinks to indices 1..n, keeping the entries that remain; new ones are blank.
  void Resize(int n) { entries_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
  void Append(LaunchEntry e) { entries_.push_back(std::move(e)); }
  // Removes entry d (2 or more): every later entry moves down one place, its fields (ButtonNum and
  // Section included) unchanged. Entry 1 and an index beyond the table change nothing.
  void Remove(int d) {
    if (d < 2 || d > Count()) return;
    entries_.erase(entries_.begin() + (d - 1));
  }
  void Clear() { entries_.clear(); }

 private:
  std::vector<LaunchEntry> entries_;
};

}  // namespace pelmora
