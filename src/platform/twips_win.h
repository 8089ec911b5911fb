// Twips and pixels: positions and sizes of the bar are kept in twips (1/1440 inch), the pointer,
// the desktop and images in pixels. The twips per pixel are read from the screen at each use.
#pragma once
#include <windows.h>

#include <cmath>

#include "platform/handles_win.h"

namespace pelmora {

// 1440 / the screen's dots per inch along one axis (LOGPIXELSX or LOGPIXELSY); 96 when the screen
// cannot be asked.
inline double TwipsPerPixelAlong(int axis) {
  const WindowDc screen(nullptr);
  const int dpi = screen.get() ? ::GetDeviceCaps(screen.get(), axis) : 96;
  return 1440.0 / (dpi > 0 ? dpi : 96);
}
inline double TwipsPerPixelX() { return TwipsPerPixelAlong(LOGPIXELSX); }
inline double TwipsPerPixelY() { return TwipsPerPixelAlong(LOGPIXELSY); }

// Pixels are held to +-100,000,000 so that a hand-edited size or position far beyond any screen
// cannot overflow the conversion.
inline int ClampedPixels(double px) {
  if (!(px == px)) return 0;  // NaN
  return static_cast<int>(std::lround(px < -1e8 ? -1e8 : (px > 1e8 ? 1e8 : px)));
}
inline int TwipsToPixelsX(double twips) { return ClampedPixels(twips / TwipsPerPixelX()); }
inline int TwipsToPixelsY(double twips) { return ClampedPixels(twips / TwipsPerPixelY()); }
inline double PixelsToTwipsX(int px) { return px * TwipsPerPixelX(); }
inline double PixelsToTwipsY(int px) { return px * TwipsPerPixelY(); }

inline double ScreenWidthTwips() { return PixelsToTwipsX(::GetSystemMetrics(SM_CXSCREEN)); }
inline double ScreenHeightTwips() { return PixelsToTwipsY(::GetSystemMetrics(SM_CYSCREEN)); }

}  // namespace pelmora
