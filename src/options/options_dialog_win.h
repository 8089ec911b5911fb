// FormOPT ("Option"): the options dialog. Four options (start with Windows, always on top, sound
// cues, the size of the button images), below them the return key (the keys that bring the
// desktop's display mode home from any program), and below that the page "title.htm" from the
// program's folder. The dialog receives the opening choices and returns the choices of its OK;
// ReadOptions and ApplyOptions read and store them (settings file, Run key).
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "options/options_rules.h"

namespace pelmora {

struct OptionsDialogRequest {
  HWND owner = nullptr;  // the bar: owner of the modal dialog
  HICON icon = nullptr;  // the bar's icon (the caller keeps it)
  // Where the dialog opens, in twips: the bar's place (kept inside the screen).
  double left = 0;
  double top = 0;
  std::string page_path;  // the page shown below the controls
  OptionChoices opening;
  // Whether the opening return key is in force; when not (another program holds it), the dialog
  // says so below the key.
  bool return_key_active = true;
  // Runs on "OK" with the controls' choices, while the dialog is still open: the bar stores and
  // shows them, then the dialog goes (so that once it has gone, everything is in place).
  std::function<void(const OptionChoices&)> on_ok;
};

// Shows the dialog modally (the owner takes no input meanwhile). Gives the controls' choices when
// "OK" closed it (after on_ok ran), nullopt for "Cancel", the close box, or the owner's end.
std::optional<OptionChoices> ShowOptionsDialog(const OptionsDialogRequest& request);

// The stored options as the dialog opens with them: "IconSize", "Zorder", "Sound" and "ReturnKey"
// of the settings file, and whether the Run key starts this program.
OptionChoices ReadOptions();

// What "OK" stores: the Run key value written or removed, "IconSize", "Zorder", "Sound" and
// "ReturnKey" written in one save of the settings file. Gives the settings written, SoundOn among
// them. (The bar registers the new return key itself.)
OptionSettings ApplyOptions(const OptionChoices& choices);

// The page beside the program: the program's folder and "\title.htm".
std::string OptionsPagePath();

// The dialog's window class and its controls' ids (GetDlgItem), for tests and tools that find the
// open dialog. No control has the id IDOK or IDCANCEL: neither button answers Enter or Escape.
inline constexpr const char* kOptionsDialogClass = "PelmoraOptionsDialog";
enum OptionsDialogControl : int {
  kOptCheckStart = 200,  // "AutoRun(StartUp)"
  kOptZordercheck,       // "Always OnTop"
  kOptSound,             // "Sound"
  kOptLabel1,            // "IconSize"
  kOptIcons,             // the slider's value
  kOptSlider1,
  kOptCommand1,  // "OK"
  kOptCommand2,  // "Cancel"
  kOptBrow,      // the page
  kOptLabelReturnKey,  // "Return key"
  kOptReturnKey,       // the hotkey control
  kOptReturnKeyState,  // says when the key is not in force; hidden when it is
};

// What the state label below the return key says when another program holds the key.
inline constexpr const char* kReturnKeyNotActiveText = "Not active: another program holds this key";

}  // namespace pelmora
