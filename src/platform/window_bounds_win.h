// A window's place and size in twips, read from and applied to its outer rectangle in one step.
#pragma once
#include <windows.h>

#include "platform/twips_win.h"

namespace pelmora {

struct WindowTwips {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

inline WindowTwips GetWindowTwips(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return {PixelsToTwipsX(r.left), PixelsToTwipsY(r.top), PixelsToTwipsX(r.right - r.left),
          PixelsToTwipsY(r.bottom - r.top)};
}

// Moves and sizes the window in one call, leaving its stacking and activation alone.
inline void SetWindowTwips(HWND w, const WindowTwips& t) {
  (void)::SetWindowPos(w, nullptr, TwipsToPixelsX(t.left), TwipsToPixelsY(t.top), TwipsToPixelsX(t.width),
                       TwipsToPixelsY(t.height), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace pelmora
