/*
 * Reacts to the title strip Label1 and to resizes of the bar. A left drag sets the bar's top and
 * then its left through two SetWindowTwips calls, and the left button's release stores the place
 * as home. ApplyResizeRule lets ResizeRule choose the caption, the remembered width and any new
 * size before the toolbar is laid out again.
 */
#include "window/title_strip_win.h"

#include "platform/pointer_win.h"
#include "platform/twips_win.h"
#include "platform/window_bounds_win.h"
#include "window/collapse_win.h"
#include "window/tray_mode_win.h"

namespace pelmora {

void Label1MouseDown(BarHost& bar, int button) {
  if (button == 2) OpenMenu(bar, BarMenu::kOpt);
}

void Label1MouseMove(BarHost& bar, int buttons) {
  if (buttons != 1) return;
  // The corner jumps to 100 twips above and left of the pointer: top first, then left.
  const POINT p = PointerPosition();
  const TwipsPoint to = DragTarget(p.x, p.y, ScreenTwipsPerPixel());
  WindowTwips place = GetWindowTwips(bar.hwnd());
  place.top = to.top;
  SetWindowTwips(bar.hwnd(), place);
  place.left = to.left;
  SetWindowTwips(bar.hwnd(), place);
}

void Label1MouseUp(BarHost& bar, int button) {
  // While the bar is in the notification area, its home place is left as it was.
  if (button != 1 || bar.Tray1().intray()) return;
  const WindowTwips place = GetWindowTwips(bar.hwnd());
  bar.State().HomeTop = place.top;
  bar.State().HomeLeft = place.left;
}

void Label1DblClick(BarHost& bar) { TrayToggle(bar); }

void ApplyResizeRule(BarHost& bar) {
  const HWND w = bar.hwnd();
  // A minimized or maximized window is skipped.
  if (::IsIconic(w) || ::IsZoomed(w)) return;
  WindowTwips place = GetWindowTwips(w);
  const ResizeOutcome out = ResizeRule(place.width, place.height, bar.State().BarExpanded, ScreenTwipsPerPixel());
  if (out.remember_width) bar.State().BarWidth = out.remembered_width;
  bar.SetLabel1Caption(out.caption);
  if (out.resize) {
    // The new size raises a further resize, which runs this rule again.
    place.width = out.width;
    place.height = out.height;
    SetWindowTwips(w, place);
  }
  bar.LayoutToolbar();
  ::InvalidateRect(w, nullptr, TRUE);
}

}  // namespace pelmora
