/*
 * Both routines change only the stacking: SWP_NOMOVE and SWP_NOSIZE make Windows ignore the 1, 1,
 * 1, 1 position and size arguments.
 */
#include "window/zorder_win.h"

#include "storage/number_rule.h"

namespace pelmora {

void ApplyStoredZorder(HWND bar, std::string_view zorder_text) {
  const auto z = RoundToInt32(ParseNumber(zorder_text));
  constexpr UINT kStackingOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  (void)::SetWindowPos(bar, HWND_NOTOPMOST, 1, 1, 1, 1, kStackingOnly);
  // With no number, the bar only leaves the topmost band.
  if (z) (void)::SetWindowPos(bar, reinterpret_cast<HWND>(static_cast<INT_PTR>(*z)), 1, 1, 1, 1, kStackingOnly);
}

void StackBarOnTop(HWND bar, bool always_on_top) {
  (void)::SetWindowPos(bar, always_on_top ? HWND_TOPMOST : HWND_TOP, 1, 1, 1, 1,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace pelmora
