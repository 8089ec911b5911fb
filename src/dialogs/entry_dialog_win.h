// The two entry dialogs, one window class for both: "NewSetting" (Nset95), opened for an entry
// just added, and "Customize ..." (FormCustom), opened for an entry on the bar. Both show the
// display mode, the switches, the show mode, whether the display returns when the program is
// closed, a program to wait for and the folder to start in; they try the mode for three seconds
// ("Test") and return the fields on "OK". The dialog receives values and returns values: it never
// reaches into the bar or its table.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "dialogs/entry_dialog_rules.h"

namespace pelmora {

enum class EntryDialogKind { kNewSetting, kCustomize };

struct EntryDialogRequest {
  EntryDialogKind kind = EntryDialogKind::kNewSetting;
  HWND owner = nullptr;  // the bar: owner of the modal dialog, which is centred over it
  HICON icon = nullptr;  // the bar's icon (the dialog shows it; the caller keeps it)
  bool nt_family = true; // the refresh rate can be chosen on the NT family only
  // Customize only: the caption ("Customize " + the entry's section; the design caption
  // "Customize" when empty).
  std::string caption;
  // The entry's fields: what the Customise dialog shows, and what "OK" keeps of a number that does
  // not fit its field. For a new entry, the fields it was added with (the numbers 0); the New-entry
  // dialog shows its StartIn, the folder it was given.
  EntryDialogValues entry;
};

// The New-entry dialog opens with the display mode in use (GetDisplayMode), the registry's
// screen-saver and CD autorun values (ReadRegString), "Return when closed" checked and the entry's
// start-in folder; the Customise dialog with the entry's fields.
// "Test" tries the mode with TestDisplayMode. Shows the dialog modally (the owner takes no input
// meanwhile) and returns the fields "OK" stored, or nullopt when the dialog was closed without
// "OK" (its close box, Escape, or the end of the program's message loop).
std::optional<EntryDialogValues> ShowEntryDialog(const EntryDialogRequest& request);

// The dialog's window class and its controls' ids (GetDlgItem), for tests and tools that find the
// open dialog. Command1 ("OK") is IDOK, so Enter and a click take one path.
inline constexpr const char* kEntryDialogClass = "PelmoraEntryDialog";
enum EntryDialogControl : int {
  kCommand1 = IDOK,
  kLabel1_2 = 100,  // "Resolution"
  kRescombo,
  kLabel1_4,  // "Color"
  kColcombo,
  kLabel1_1,  // "RefreshRate"
  kRefcombo,
  kScrcheck,
  kCDDcheck,
  kCDAcheck,
  kCommand3,  // "Test"
  kFrame1,
  kSwmod1,  // "Default"
  kSwmod2,  // "Minimize"
  kSwmod3,  // "Maximize"
  kReturnHome,    // check box "Return when closed"
  kLabelWaitFor,  // "Wait for"
  kWaitFor,       // its text box
  kLabelStartIn,  // "Start in"
  kStartIn,       // its text box
};

}  // namespace pelmora
