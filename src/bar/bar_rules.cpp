#include "bar/bar_rules.h"

#include <cmath>

#include "storage/code_page.h"
#include "storage/main_keys.h"
#include "storage/number_rule.h"

namespace pelmora {

Rgb8 TitleGradientColor(int i) {
  // std::nearbyint rounds halves to even under the default rounding mode.
  const auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  return {round(200 + 0.2 * i), round(255 - 0.3 * i), round(240 - 0.3 * i)};
}

namespace {
int ImageSize(std::string_view text, int below, int instead) {
  const double s = ParseNumber(text);
  if (s < below) return instead;
  const auto size = RoundToInt16(s);
  if (!size || *size > kMaxImageSize) return kMaxImageSize;
  return *size < below ? instead : *size;
}
}  // namespace

int StartupImageSize(std::string_view icon_size_text) { return ImageSize(icon_size_text, 12, 32); }
int ToolbarImageSize(std::string_view icon_size_text) {
  // Without a number (no "IconSize" before the options are first set), the images keep the size
  // the bar starts with; only a number written below 8 gives 8.
  if (!HasLeadingNumber(icon_size_text)) return 32;
  return ImageSize(icon_size_text, 8, 8);
}

StartPosition PlaceAtStart(double stored_top, double stored_left, double screen_height, double screen_width,
                           double window_height, double window_width) {
  // A value beyond any number (only a hand-edited file holds one) counts as 0.
  StartPosition p{std::isfinite(stored_top) ? stored_top : 0, std::isfinite(stored_left) ? stored_left : 0};
  if (p.top > screen_height) p.top = screen_height - window_height;
  if (p.left > screen_width) p.left = screen_width - window_width;
  return p;
}

std::string ButtonLabel(std::string_view listed_name, const CodePage& code_page) {
  return std::string(code_page.FirstChars(listed_name, 12));
}


std::string NewSectionName(std::string_view label, std::string_view path, const std::vector<std::string>& taken,
                           const CodePage& code_page) {
  // The characters of a text, each as its own view (a double-byte character is one).
  auto chars_of = [&code_page](std::string_view text) {
    std::vector<std::string_view> chars;
    for (size_t at = 0; at < text.size();) {
      const size_t n = code_page.CharLength(text, at);
      chars.push_back(text.substr(at, n));
      at += n;
    }
    return chars;
  };

  std::string_view base = label;
  if (base.empty()) base = code_page.FirstChars(path.substr(FileNameStart(path, code_page)), 12);

  std::vector<std::string_view> chars = chars_of(base);
  // A lead byte without its trail byte would take the header's "]" as its trail.
  if (!chars.empty() && chars.back().size() == 1 && code_page.IsLead(static_cast<unsigned char>(chars.back()[0])))
    chars.pop_back();
  const auto blank = [](std::string_view c) { return c == " " || c == "\t" || c == "\v"; };
  size_t first = 0, last = chars.size();
  while (first < last && blank(chars[first])) ++first;
  while (last > first && blank(chars[last - 1])) --last;
  std::string name;
  for (size_t i = first; i < last; ++i) {
    const std::string_view c = chars[i];
    name += (c == "]" || c == "\r" || c == "\n" || c == std::string_view("\0", 1)) ? std::string_view("_") : c;
  }
  if (name.empty()) name = "entry";

  std::vector<std::string> folded;
  folded.reserve(taken.size() + 1);
  for (const std::string& t : taken) folded.push_back(code_page.FoldKey(t));
  folded.push_back(code_page.FoldKey(kMainSection));
  const auto is_taken = [&](const std::string& candidate) {
    const std::string key = code_page.FoldKey(candidate);
    for (const std::string& f : folded)
      if (f == key) return true;
    return false;
  };
  if (!is_taken(name)) return name;
  for (int n = 2;; ++n) {
    const std::string candidate = name + " (" + std::to_string(n) + ")";
    if (!is_taken(candidate)) return candidate;
  }
}

}  // namespace pelmora
