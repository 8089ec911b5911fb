#include "launch/launcher_win.h"

#include "launch/entry_actions_win.h"
#include "launch/run_program_win.h"
#include "platform/pending_events_win.h"
#include "resources/resource_ids.h"

namespace pelmora {

void Launcher::Click(LaunchHost& bar, int index) {
  EntryTable& entries = bar.Entries();
  if (!entries.Has(index)) return;
  bar.PlayCue(IDR_CUE_CLICK);
  ApplyEntryDisplay(entries[index]);
  ApplyEntrySwitches(entries[index]);
  if (index > 1) {
    ProcessPendingEvents();
    if (bar.Unloaded()) return;  // the bar was closed meanwhile: it has saved and ended
    // The entry is looked up again: the events that just ran may have changed the table.
    if (entries.Has(index)) RunEntryProgram(bar.hwnd(), entries[index].Srcpath.value_or(""), entries[index].Smd);
  }
  bar.RefreshButtons();
  ProcessPendingEvents();
  if (bar.Unloaded()) return;
  bar.CheckMePos();
}

}  // namespace pelmora
