// The button-face colour of the registry ("212 208 200") split into its three components.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmora {

struct ButtonFaceRgb {
  std::int16_t r = 0;
  std::int16_t g = 0;
  std::int16_t b = 0;
  friend bool operator==(const ButtonFaceRgb&, const ButtonFaceRgb&) = default;
};

// Red = the first 3 characters, green = characters 4 to 7, blue = the last 3 characters, each
// read by the number rule (blanks disregarded) and rounded to a 16-bit integer. For the usual
// three 3-digit numbers separated by single blanks this gives the three numbers.
// nullopt for "err" (the registry value could not be read) and for a component that does not fit
// a 16-bit integer, so that the caller falls back to the system colour instead of using black.
std::optional<ButtonFaceRgb> SplitButtonFace(std::string_view text);

// The colour as 0x00BBGGRR, each component limited to 0..255.
std::uint32_t ButtonFaceColorRef(const ButtonFaceRgb& rgb);

}  // namespace pelmora
