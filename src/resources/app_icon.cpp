#include "resources/app_icon.h"

#include <array>
#include <cstddef>

namespace pelmora {
namespace {

constexpr int kSize = 32;

struct Rgb {
  std::uint8_t r, g, b;
};

// Palette indices used by the drawing; the rest of the 256 entries stay black.
enum : std::uint8_t { kClear = 0, kFrame, kBody, kBand1, kBand2, kBand3, kRed, kGreen, kBlue, kLight };

constexpr std::array<Rgb, 10> kPalette = {{
    {0, 0, 0},        // transparent (masked)
    {40, 44, 52},     // frame
    {212, 208, 200},  // body, button face
    {200, 255, 240},  // title band, left
    {226, 217, 202},  // title band, middle
    {251, 178, 164},  // title band, right
    {214, 64, 52},    // button: red
    {64, 164, 84},    // button: green
    {52, 104, 200},   // button: blue
    {250, 250, 250},  // highlight
}};

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Pixel (x, y), y counted from the top.
std::uint8_t PixelAt(int x, int y) {
  if (y < 5 || y > 26) return kClear;
  const bool edge = x == 1 || x == 30 || y == 5 || y == 26;
  if (x < 1 || x > 30) return kClear;
  if (edge) return kFrame;
  if (y <= 9) return x < 11 ? kBand1 : (x < 21 ? kBand2 : kBand3);
  if (y >= 13 && y <= 23) {
    if (x >= 3 && x <= 10) return y == 13 || x == 3 ? kLight : kRed;
    if (x >= 12 && x <= 19) return y == 13 || x == 12 ? kLight : kGreen;
    if (x >= 21 && x <= 28) return y == 13 || x == 21 ? kLight : kBlue;
  }
  return kBody;
}

}  // namespace

std::vector<std::uint8_t> MakeAppIconFile() {
  const std::uint32_t mask_row = 4;  // 32 bits, already a multiple of 4 bytes
  const std::uint32_t image_bytes = 40 + 256 * 4 + kSize * kSize + kSize * mask_row;
  std::vector<std::uint8_t> out;
  out.reserve(6 + 16 + image_bytes);
  // ICONDIR
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  // ICONDIRENTRY
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(0);  // 256 colours
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, image_bytes);
  Put32(out, 6 + 16);
  // BITMAPINFOHEADER: the height counts the colour image and the mask.
  Put32(out, 40);
  Put32(out, kSize);
  Put32(out, 2 * kSize);
  Put16(out, 1);
  Put16(out, 8);
  Put32(out, 0);
  Put32(out, kSize * kSize + kSize * mask_row);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 256);
  Put32(out, 0);
  for (int i = 0; i < 256; ++i) {
    const Rgb c = i < static_cast<int>(kPalette.size()) ? kPalette[static_cast<size_t>(i)] : Rgb{0, 0, 0};
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    out.push_back(0);
  }
  for (int y = kSize - 1; y >= 0; --y)  // rows bottom-up
    for (int x = 0; x < kSize; ++x) out.push_back(PixelAt(x, y));
  for (int y = kSize - 1; y >= 0; --y) {
    std::uint32_t bits = 0;
    for (int x = 0; x < kSize; ++x)
      if (PixelAt(x, y) == kClear) bits |= 1u << (31 - x);
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return out;
}

}  // namespace pelmora
