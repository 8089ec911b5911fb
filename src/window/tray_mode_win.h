// The bar in the notification area: hidden, with its icon shown; the icon pops the bar up next to
// the pointer, and its menu brings the bar back ("Show") or ends it ("End").
#pragma once
#include <windows.h>

#include "window/bar_host_win.h"

namespace pelmora {

// Into the notification area, or back out of it (cue 103 both ways).
void TrayToggle(BarHost& bar);
// The bar next to the pointer, on top of every window; the pointer event of the icon corrects for
// the screen's right and top edges, the left button does not.
void TrayPopup(BarHost& bar, bool edge_corrections);
// "Show": back at the place it left from, out of the notification area.
void TrayShow(BarHost& bar);
// The icon's events: the pointer over it, and a button on it (1 left, other values other buttons).
void TrayPointerEvent(BarHost& bar);
void TrayButtonEvent(BarHost& bar, int button);

}  // namespace pelmora
