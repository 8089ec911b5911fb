// The core of the save routine WriteSetting (the entry table and the window state written into the
// settings file in memory, key by key in a fixed order, so that a save of unchanged settings gives
// the same bytes and a file a user edits or compares keeps its layout) and the
// reading of one entry's section.
#pragma once
#include <optional>
#include <string>

#include "entries/launch_entry.h"
#include "storage/ini_document.h"

namespace pelmora {

// The window state that WriteSetting saves with the entries.
struct BarWindowState {
  float top = 0;          // the window's Top in twips
  float left = 0;         // the window's Left in twips
  std::string bar_width;  // BarWidth (FormMain's Tag), unchanged; empty when none
  double sound_on = 1;    // SoundOn: 0 off, any other value on
};

// Entries the settings file lists that the table does not hold: a toolbar build loads at most a
// fixed number of entries, so of a file listing more it loaded entries 1 to `loaded` only.
struct UnloadedEntries {
  int loaded = 0;
  double listed = 0;  // the file's "entry" rounded to an integer; possibly beyond any integer type
};

// "main" "entry" = the number of entries; for each entry i, "main" key i = its Section and its
// keys (kEntryKeys) in its section (an unset Section removes key i and writes no section; an unset text
// removes its key); then "top", "left", "Width" and "Sound". Nothing else is removed.
// With `unloaded`, the entries the table does not hold stay in the file, listed after the table's
// own: "main" keys loaded + 1 to listed keep their values and move to follow entry n (keys of the
// table's old places that nothing takes are removed), and "entry" counts them. A table as large as
// what was loaded leaves those keys, and the file's "entry" text, exactly as they were.
void StoreSettings(IniDocument& doc, const EntryTable& table, const BarWindowState& state,
                   const std::optional<UnloadedEntries>& unloaded = std::nullopt);

// Entry i as the toolbar build reads it from its section: every key by its own rule; a number that
// does not fit its field leaves the field as it was; an absent key reads as "no ent" (0 for the
// numbers; unset for "WaitFor" and "StartIn", whose absence means none).
void ReadEntryFromSection(const IniDocument& doc, const std::string& section, LaunchEntry& entry);

}  // namespace pelmora
