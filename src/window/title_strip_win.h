// The title strip Label1 and the bar's frame: a drag with the left button moves the bar, the
// button's release makes the new place home, a right click opens the bar menu and a double click
// sends the bar to the notification area. The resize rule keeps the strip's text, the remembered
// width and the minimum size.
#pragma once
#include <windows.h>

#include "window/bar_host_win.h"
#include "window/menus_win.h"

namespace pelmora {

// Mouse events of the strip. `buttons` holds the buttons as the strip reports them: 1 left,
// 2 right, 4 middle (for a move, the sum of those held down).
void Label1MouseDown(BarHost& bar, int button);
void Label1MouseMove(BarHost& bar, int buttons);
void Label1MouseUp(BarHost& bar, int button);
void Label1DblClick(BarHost& bar);

// The resize handling of the bar window.
void ApplyResizeRule(BarHost& bar);

}  // namespace pelmora
