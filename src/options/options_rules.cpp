/*
 * Turns the settings file's texts into the options dialog's opening choices, turns the dialog's
 * choices back into the texts stored in section "main", and sizes the dialog's page in twips.
 * Values below range or too large to round fall to fixed slider or checkbox states instead of
 * failing.
 */
#include "options/options_rules.h"

#include <algorithm>
#include <cmath>

#include "storage/number_rule.h"

namespace pelmora {

namespace {

int SliderPosition(std::string_view icon_size) {
  const double value = ParseNumber(icon_size);
  // Below 12 the stored size is not used at all: 5 opens at 32, not at 12.
  if (value < kIconSizeMin) return kIconSizeDefault;
  // Too large to round (or infinite): the slider's end, like any other size above it.
  const std::optional<std::int32_t> rounded = RoundToInt32(value);
  // A size that rounds is kept in range: 95.6 rounds to 96 and opens at 80.
  return rounded ? std::clamp<int>(*rounded, kIconSizeMin, kIconSizeMax) : kIconSizeMax;
}

}  // namespace

OptionChoices OptionsOpening(std::string_view icon_size, std::string_view zorder, std::string_view sound,
                             std::string_view return_key, bool start_with_windows) {
  OptionChoices choices;
  choices.icon_size = SliderPosition(icon_size);
  choices.start_with_windows = start_with_windows;
  const double z = ParseNumber(zorder);
  // A value that cannot round compares unequal to 1, so it leaves "Always OnTop" unchecked.
  choices.always_on_top = RoundToInt16(z * z) == std::optional<std::int16_t>(1);
  const std::optional<std::int16_t> sound_state = RoundToInt16(ParseNumber(sound));
  choices.sound = !sound_state || *sound_state != 0;
  choices.return_key = ReturnKeyFromText(return_key);
  return choices;
}

OptionSettings OptionsToStore(const OptionChoices& choices) {
  OptionSettings settings;
  const int size = std::clamp(choices.icon_size, kIconSizeMin, kIconSizeMax);
  settings.IconSize = FormatInt(size);
  // Storing "-1" reads back as checked, because its square is 1.
  settings.Zorder = choices.always_on_top ? "-1" : "0";
  settings.SoundOn = choices.sound ? 1 : 0;
  settings.Sound = choices.sound ? "1" : "0";
  settings.ReturnKey = ReturnKeyText(choices.return_key);
  return settings;
}

PageArea OptionsPageArea(double dialog_width, double dialog_height) {
  PageArea area{};
  // Width and height never go below 0. A dialog 2000 twips high is raised to 2120, which leaves
  // the page 0 high; at 4000 twips the page is 1880 high.
  area.width = std::max(0.0, dialog_width - 180);
  area.dialog_height = std::max(dialog_height, kOptionsMinHeight);
  area.height = std::max(0.0, area.dialog_height - kOptionsPageTop - kOptionsPageBottomMargin);
  return area;
}

}  // namespace pelmora
