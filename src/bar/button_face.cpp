/*
 * Turns the registry's button-face text into a colour: SplitButtonFace reads three fixed character
 * slices by the number rule into 16-bit components, and ButtonFaceColorRef clamps and packs them.
 */
#include "bar/button_face.h"

#include <algorithm>

#include "storage/number_rule.h"

namespace pelmora {
namespace {

std::optional<std::int16_t> Component(std::string_view part) { return RoundToInt16(ParseNumber(part)); }

std::uint32_t ToByte(std::int16_t v) { return static_cast<std::uint32_t>(std::clamp<std::int16_t>(v, 0, 255)); }

}  // namespace

std::optional<ButtonFaceRgb> SplitButtonFace(std::string_view text) {
  if (text == "err") return std::nullopt;
  const std::string_view red = text.substr(0, 3);
  // For "212 208 200" the slices are "212", " 208" and "200"; text of three characters or fewer
  // gives an empty green slice.
  const std::string_view green = text.size() > 3 ? text.substr(3, 4) : std::string_view();
  const std::string_view blue = text.size() > 3 ? text.substr(text.size() - 3) : text;
  const auto r = Component(red);
  const auto g = Component(green);
  const auto b = Component(blue);
  if (!r || !g || !b) return std::nullopt;
  return ButtonFaceRgb{*r, *g, *b};
}

std::uint32_t ButtonFaceColorRef(const ButtonFaceRgb& rgb) {
  // (212, 208, 200) packs to 0x00C8D0D4, with red in the lowest byte.
  return ToByte(rgb.r) | (ToByte(rgb.g) << 8) | (ToByte(rgb.b) << 16);
}

}  // namespace pelmora
