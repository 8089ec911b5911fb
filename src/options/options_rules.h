// What the options dialog shows for the stored settings, and what its OK stores. Portable: the
// dialog's window reads the settings and the registry, hands them here, and applies the result.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "options/return_key_rules.h"

namespace pelmora {

// The range of the image-size slider, in pixels.
inline constexpr int kIconSizeMin = 12;
inline constexpr int kIconSizeMax = 80;
// The slider's position when "IconSize" holds no usable size.
inline constexpr int kIconSizeDefault = 32;

// The options as the dialog's controls hold them.
struct OptionChoices {
  bool start_with_windows = false;  // "AutoRun(StartUp)"
  bool always_on_top = false;       // "Always OnTop"
  bool sound = false;               // "Sound"
  int icon_size = kIconSizeDefault; // Slider1, and the label `icons` beside it
  std::uint16_t return_key = kDefaultReturnKey;  // the hotkey control "Return key" (0: none)
};

// The dialog's opening state from the texts of "IconSize", "Zorder", "Sound" and "ReturnKey" in
// section "main" ("no ent" when absent) and whether the bar starts with Windows.
// - "IconSize" below 12 (absent included) opens at 32; a size above 80, which only a file edited
//   by hand can hold, opens at 80, the slider's end.
// - "Always OnTop" is checked when the square of "Zorder" rounds to 1 (-1 is checked; 0 or absent
//   is not).
// - "Sound" is checked when its value rounds to a number other than 0 (absent is unchecked); a
//   value too large to round counts as on, as the bar's cues do.
// - "ReturnKey" as ReturnKeyFromText reads it (absent or unreadable: Ctrl+Alt+Shift+Home).
OptionChoices OptionsOpening(std::string_view icon_size, std::string_view zorder, std::string_view sound,
                             std::string_view return_key, bool start_with_windows);

// What OK stores in section "main", and the bar's new SoundOn.
struct OptionSettings {
  std::string IconSize;  // the slider's value in decimal
  std::string Zorder;    // "-1" or "0"
  std::string Sound;     // "1" or "0"
  std::string ReturnKey; // the hotkey control's word in decimal, "0" for none
  double SoundOn = 0;
};
OptionSettings OptionsToStore(const OptionChoices& choices);

// The layout rule of the resizable dialog, in twips: the page fills the dialog's width and the
// space below the controls (its top at kOptionsPageTop, 320 twips left below it); the dialog is
// never lower than the page's top and that margin, where the page has no height left.
inline constexpr double kOptionsPageTop = 1800;
inline constexpr double kOptionsPageBottomMargin = 320;
inline constexpr double kOptionsMinHeight = kOptionsPageTop + kOptionsPageBottomMargin;
struct PageArea {
  double width;
  double height;
  double dialog_height;  // the dialog's height after the rule (raised to the minimum)
};
PageArea OptionsPageArea(double dialog_width, double dialog_height);

}  // namespace pelmora
