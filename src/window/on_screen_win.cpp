/*
 * Moves the bar into the primary monitor's work area when its window meets no monitor. Every
 * monitor's rectangle is gathered through EnumDisplayMonitors, and PlaceOffScreenBar decides
 * whether a move is needed and where to.
 */
#include "window/on_screen_win.h"

#include <vector>

#include "window/bar_geometry.h"

namespace pelmora {
namespace {

PixelRect FromRect(const RECT& r) { return PixelRect{r.left, r.top, r.right, r.bottom}; }

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list) {
  // The LPARAM is the caller's vector; returning TRUE keeps the enumeration going to the last
  // monitor.
  reinterpret_cast<std::vector<PixelRect>*>(list)->push_back(FromRect(*rect));
  return TRUE;
}

}  // namespace

bool KeepOnAMonitor(HWND bar) {
  RECT window{};
  if (!::GetWindowRect(bar, &window)) return false;
  std::vector<PixelRect> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) return false;  // nothing known to measure against: the bar stays
  MONITORINFO primary{};
  primary.cbSize = sizeof primary;
  if (!::GetMonitorInfoA(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &primary)) return false;
  const std::optional<PixelPoint> to = PlaceOffScreenBar(FromRect(window), monitors, FromRect(primary.rcWork));
  if (!to) return false;
  ::SetWindowPos(bar, nullptr, to->x, to->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

}  // namespace pelmora
