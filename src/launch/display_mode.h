// The display-mode record that a change asks for, built from an entry's numbers and a base mode.
// The Win32 side copies the record into and out of the system's DEVMODEA.
#pragma once
#include <cstdint>

namespace pelmora {

// The fields of a display-mode record that a change uses.
struct DisplayModeRecord {
  std::uint32_t fields = 0;        // dmFields
  std::uint32_t width = 0;         // dmPelsWidth
  std::uint32_t height = 0;        // dmPelsHeight
  std::uint32_t frequency = 0;     // dmDisplayFrequency
  std::uint32_t bits_per_pel = 0;  // dmBitsPerPel
  friend bool operator==(const DisplayModeRecord&, const DisplayModeRecord&) = default;
};

// DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, with DM_PAPERWIDTH
// (0x00000008) as well: display drivers ignore a printer field, and the mode the bar hands to the
// system keeps the same field mask as the modes it stored before.
constexpr std::uint32_t kDisplayModeFields = 0x005C0008;

// The smallest value of each number that a change takes; a smaller one leaves the base's value.
struct DisplayModeThresholds {
  std::int32_t width;
  std::int32_t height;
  std::int32_t refresh;
  std::int32_t depth;
};
// A launch switches for good and takes only sensible desktop modes.
constexpr DisplayModeThresholds kApplyThresholds{640, 480, 45, 8};
// The dialogs' Test tries smaller modes too.
constexpr DisplayModeThresholds kTestThresholds{300, 200, 10, 4};

// The record a change asks for: the base with dmFields = kDisplayModeFields and each of width,
// height, refresh rate and colour depth replaced when it reaches its threshold.
// The colour depth is taken as a 16-bit number (high half of dmBitsPerPel zero); a depth beyond
// 32767, which no display has, leaves the base's depth, as a depth below the threshold does.
DisplayModeRecord BuildDisplayMode(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth,
                                   const DisplayModeRecord& base, const DisplayModeThresholds& thresholds);

}  // namespace pelmora
