/*
 * Builds a display-mode record by copying the base, setting the fixed field mask and overwriting
 * each of the four numbers only when it reaches its value in the threshold set passed in, so one
 * routine serves both launches and tests.
 */
#include "launch/display_mode.h"

namespace pelmora {
namespace {

constexpr std::int32_t kLargestDepth = 32767;  // the largest 16-bit number

}  // namespace

DisplayModeRecord BuildDisplayMode(std::int32_t width, std::int32_t height, std::int32_t refresh, std::int32_t depth,
                                   const DisplayModeRecord& base, const DisplayModeThresholds& thresholds) {
  DisplayModeRecord mode = base;
  mode.fields = kDisplayModeFields;
  if (width >= thresholds.width) mode.width = static_cast<std::uint32_t>(width);
  if (height >= thresholds.height) mode.height = static_cast<std::uint32_t>(height);
  if (refresh >= thresholds.refresh) mode.frequency = static_cast<std::uint32_t>(refresh);
  // Taking depth as a 16-bit number: with the apply thresholds, 24 becomes 24, while 4 or 40000
  // keep the base's depth.
  if (depth >= thresholds.depth && depth <= kLargestDepth)
    mode.bits_per_pel = static_cast<std::uint16_t>(depth);  // high half zero
  return mode;
}

}  // namespace pelmora
