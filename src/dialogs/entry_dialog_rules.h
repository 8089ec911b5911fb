// The entry dialogs' rules that need no window: the texts shown on opening, the numbers read from
// the combo boxes' texts, the three checks of "OK" with their messages in their order, "Test"'s
// refusal of an incomplete mode, the fields "OK" stores, and where the dialog opens.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entries/launch_entry.h"

namespace pelmora {

// The texts of the three combo boxes, the four check boxes, the selected show mode (1 Default,
// 2 Minimize, 3 Maximize; 0 none selected) and the two text boxes.
struct EntryDialogState {
  std::string resolution;  // Rescombo, e.g. "1024*768"
  std::string color;       // Colcombo, e.g. "16BIT"
  std::string refresh;     // Refcombo, e.g. "60"
  int screen_saver = 0;    // Scrcheck: 1 checked, 0 not
  int cd_data = 0;         // CDDcheck
  int cd_audio = 0;        // CDAcheck (disabled: the user cannot change it)
  int show_mode = 0;       // Swmod(1..3), 0 when none is selected
  int return_home = 0;     // "Return when closed": 1 checked, 0 not
  std::string wait_for;    // "Wait for": a program's file name, empty for none
  std::string start_in;    // "Start in": a folder, empty for the drive's root
};

// What the New-entry dialog shows on opening: the display mode in use and the two registry texts.
// "ScreenSaveActive" by the number rule rounded to 16 bits: 0 unchecked, any other number checked
// ("err" or a number beyond 16 bits gives 0); the CD autorun text: unchecked only when it is the
// empty text. Show mode 1 (Default), the option selected in the dialog's design. "Return when
// closed" checked, no program to wait for, and `start_in`, the folder the new entry was given.
EntryDialogState NewEntryDialogOpening(long width, long height, long bits_per_pixel, long refresh_hz,
                                       std::string_view screen_saver_text, std::string_view cd_autorun_text,
                                       std::string_view start_in);

// The fields of an entry that the dialogs show and store. The two texts are empty for unset.
struct EntryDialogValues {
  std::int32_t ResX = 0;
  std::int32_t ResY = 0;
  std::int32_t ColorD = 0;
  std::int32_t Refr = 0;
  std::int16_t ScreenSaver = 0;
  std::int16_t CDdata = 0;
  std::int16_t CDaudio = 0;
  std::int16_t Smd = 0;
  std::int16_t ReturnHome = 0;
  std::string WaitFor;
  std::string StartIn;
};

// The fields an entry dialog shows for an entry (an unset text as the empty one), and an entry's
// fields set from what "OK" stored (a text cleaned as DialogText does; empty stores unset).
EntryDialogValues DialogValuesOf(const LaunchEntry& entry);
void StoreDialogValues(const EntryDialogValues& values, LaunchEntry& entry);

// What the Customise dialog shows for an entry: "800*600", "16BIT", "75", the four switches
// (any value but 0 checked), the option button of its show mode (none for 0; Default for a show
// mode outside 0 to 3, which the launch treats as an ordinary window (a hand-edited file), so that
// "OK" does not turn it into a hidden one), and its two texts.
EntryDialogState CustomizeDialogOpening(const EntryDialogValues& entry);

// The numbers of the combo texts by the number rule: the resolution cut at every "*" (width the
// first piece, height the second; no "*": no height).
struct ComboNumbers {
  double width = 0;
  std::optional<double> height;
  double color = 0;
  double refresh = 0;
};
ComboNumbers ReadComboNumbers(const EntryDialogState& state);

// CheckEntryValues: the messages of the checks that fail, in their order ("Check Color Depth!",
// "Check Refresh!" on the NT family only, "Check Resolution!"); empty when all pass.
std::vector<std::string> CheckEntryValues(const EntryDialogState& state, bool nt_family);

// "Test": the mode to try, each number rounded halves to even, or nullopt (the beep) when any of
// the four numbers is 0 or missing, or does not fit a 32-bit integer.
struct TestMode {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t refresh = 0;
  std::int32_t color = 0;
  friend bool operator==(const TestMode&, const TestMode&) = default;
};
std::optional<TestMode> ModeToTest(const EntryDialogState& state);

// A text box's text as an entry keeps it: its first line only (the settings file holds one line
// per key), without blanks (space, tab, vertical tab) around it and without one pair of matching
// quotes (single or double) around that, which the settings file would drop when it is read again.
// Empty means unset.
std::string DialogText(std::string_view text);

// "OK" after the checks passed: the fields, each number rounded halves to even (a number that does
// not fit its field keeps `previous`'s value), each text as DialogText gives it.
EntryDialogValues StoredValues(const EntryDialogState& state, const EntryDialogValues& previous);

// Where a dialog of the given outer size opens, in screen pixels: centred over the owner's
// rectangle, then moved the least needed to lie whole inside the work area (its left and top
// edges win when it is larger than the area, so its caption stays reachable).
struct DialogPixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
struct DialogPixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const DialogPixelPoint&, const DialogPixelPoint&) = default;
};
DialogPixelPoint CenteredOver(const DialogPixelRect& owner, int width, int height, const DialogPixelRect& work_area);

}  // namespace pelmora
