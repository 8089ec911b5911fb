#include "dialogs/entry_dialog_rules.h"

#include "storage/number_rule.h"

namespace pelmora {
namespace {

constexpr std::string_view kResolutionSeparator = "*";
constexpr std::string_view kColorSuffix = "BIT";

// A check box shows a switch: 0 unchecked, anything else checked.
int CheckValue(long value) { return value != 0 ? 1 : 0; }

// The option button of a stored show mode.
int OptionOfShowMode(std::int16_t smd) { return smd >= 0 && smd <= 3 ? smd : 1; }

std::string ResolutionText(long long width, long long height) {
  return FormatInt(width) + std::string(kResolutionSeparator) + FormatInt(height);
}
std::string ColorText(long long bits) { return FormatInt(bits) + std::string(kColorSuffix); }

// The blanks the settings file trims around a value. None of them, nor a quote or a line break,
// is ever the trail byte of a double-byte character, so cutting bytes here splits no character.
constexpr std::string_view kBlanks = " \t\v";

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

OptText StoredText(std::string_view text) {
  std::string cleaned = DialogText(text);
  if (cleaned.empty()) return std::nullopt;
  return cleaned;
}

}  // namespace

std::string DialogText(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  // Blanks and quotes again until neither is left around the text, so that what is stored reads
  // back from the settings file unchanged.
  for (text = TrimBlanks(text); text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                                text.back() == text.front();)
    text = TrimBlanks(text.substr(1, text.size() - 2));
  return std::string(text);
}

EntryDialogValues DialogValuesOf(const LaunchEntry& e) {
  return {e.ResX, e.ResY, e.ColorD, e.Refr, e.ScreenSaver, e.CDdata, e.CDaudio, e.Smd, e.ReturnHome,
          e.WaitFor.value_or(""), e.StartIn.value_or("")};
}

void StoreDialogValues(const EntryDialogValues& v, LaunchEntry& e) {
  e.ResX = v.ResX;
  e.ResY = v.ResY;
  e.ColorD = v.ColorD;
  e.Refr = v.Refr;
  e.ScreenSaver = v.ScreenSaver;
  e.CDdata = v.CDdata;
  e.CDaudio = v.CDaudio;
  e.Smd = v.Smd;
  e.ReturnHome = v.ReturnHome;
  e.WaitFor = StoredText(v.WaitFor);
  e.StartIn = StoredText(v.StartIn);
}

EntryDialogState NewEntryDialogOpening(long width, long height, long bits_per_pixel, long refresh_hz,
                                       std::string_view screen_saver_text, std::string_view cd_autorun_text,
                                       std::string_view start_in) {
  EntryDialogState state;
  state.resolution = ResolutionText(width, height);
  state.color = ColorText(bits_per_pixel);
  state.refresh = FormatInt(refresh_hz);
  // "err" reads as 0 by the number rule, so a failed read leaves the box unchecked.
  state.screen_saver = CheckValue(RoundToInt16(ParseNumber(screen_saver_text)).value_or(0));
  // A number value 0 reads as the empty text; a failed read ("err") counts as a value and checks it.
  state.cd_data = cd_autorun_text.empty() ? 0 : 1;
  state.cd_audio = 0;
  state.show_mode = 1;
  state.return_home = 1;
  state.start_in = start_in;
  return state;
}

EntryDialogState CustomizeDialogOpening(const EntryDialogValues& entry) {
  EntryDialogState state;
  state.refresh = FormatInt(entry.Refr);
  state.color = ColorText(entry.ColorD);
  state.cd_audio = CheckValue(entry.CDaudio);
  state.cd_data = CheckValue(entry.CDdata);
  state.screen_saver = CheckValue(entry.ScreenSaver);
  state.resolution = ResolutionText(entry.ResX, entry.ResY);
  state.show_mode = OptionOfShowMode(entry.Smd);
  state.return_home = CheckValue(entry.ReturnHome);
  state.wait_for = entry.WaitFor;
  state.start_in = entry.StartIn;
  return state;
}

ComboNumbers ReadComboNumbers(const EntryDialogState& state) {
  ComboNumbers numbers;
  const std::string_view text = state.resolution;
  const size_t cut = text.find(kResolutionSeparator);
  numbers.width = ParseNumber(text.substr(0, cut));
  if (cut != std::string_view::npos) {
    std::string_view second = text.substr(cut + kResolutionSeparator.size());
    numbers.height = ParseNumber(second.substr(0, second.find(kResolutionSeparator)));
  }
  numbers.color = ParseNumber(state.color);
  numbers.refresh = ParseNumber(state.refresh);
  return numbers;
}

std::vector<std::string> CheckEntryValues(const EntryDialogState& state, bool nt_family) {
  const ComboNumbers n = ReadComboNumbers(state);
  std::vector<std::string> failed;
  if (n.color < 4) failed.emplace_back("Check Color Depth!");
  if (nt_family && n.refresh < 50) failed.emplace_back("Check Refresh!");
  if (n.width < 320 || n.height.value_or(0) < 240) failed.emplace_back("Check Resolution!");
  return failed;
}

std::optional<TestMode> ModeToTest(const EntryDialogState& state) {
  const ComboNumbers n = ReadComboNumbers(state);
  const double height = n.height.value_or(0);
  if (n.width == 0 || height == 0 || n.color == 0 || n.refresh == 0) return std::nullopt;
  const auto width = RoundToInt32(n.width);
  const auto rounded_height = RoundToInt32(height);
  const auto refresh = RoundToInt32(n.refresh);
  const auto color = RoundToInt32(n.color);
  if (!width || !rounded_height || !refresh || !color) return std::nullopt;
  return TestMode{*width, *rounded_height, *refresh, *color};
}

EntryDialogValues StoredValues(const EntryDialogState& state, const EntryDialogValues& previous) {
  const ComboNumbers n = ReadComboNumbers(state);
  EntryDialogValues stored = previous;
  stored.ResX = RoundToInt32(n.width).value_or(previous.ResX);
  stored.ResY = RoundToInt32(n.height.value_or(0)).value_or(previous.ResY);
  stored.ColorD = RoundToInt32(n.color).value_or(previous.ColorD);
  stored.Refr = RoundToInt32(n.refresh).value_or(previous.Refr);
  stored.ScreenSaver = static_cast<std::int16_t>(CheckValue(state.screen_saver));
  stored.CDdata = static_cast<std::int16_t>(CheckValue(state.cd_data));
  stored.CDaudio = static_cast<std::int16_t>(CheckValue(state.cd_audio));
  stored.Smd = static_cast<std::int16_t>(state.show_mode >= 0 && state.show_mode <= 3 ? state.show_mode : 0);
  stored.ReturnHome = static_cast<std::int16_t>(CheckValue(state.return_home));
  stored.WaitFor = DialogText(state.wait_for);
  stored.StartIn = DialogText(state.start_in);
  return stored;
}

DialogPixelPoint CenteredOver(const DialogPixelRect& owner, int width, int height, const DialogPixelRect& work_area) {
  // One axis at a time: centre, then pull back inside the area, the far edge first.
  const auto place = [](int owner_from, int owner_to, int size, int area_from, int area_to) {
    long long at = owner_from + (static_cast<long long>(owner_to) - owner_from - size) / 2;
    if (at + size > area_to) at = static_cast<long long>(area_to) - size;
    if (at < area_from) at = area_from;
    return static_cast<int>(at);
  };
  return {place(owner.left, owner.right, width, work_area.left, work_area.right),
          place(owner.top, owner.bottom, height, work_area.top, work_area.bottom)};
}

}  // namespace pelmora
