#include "bar/bar_rules.h"

#include <cmath>

#include "storage/code_page.h"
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
int ToolbarImageSize(std::string_view icon_size_text) { return ImageSize(icon_size_text, 8, 8); }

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


}  // namespace pelmora
