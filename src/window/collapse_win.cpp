#include "window/collapse_win.h"

#include "platform/pending_events_win.h"
#include "platform/twips_win.h"
#include "platform/window_bounds_win.h"
#include "storage/number_rule.h"

namespace pelmora {
namespace {

constexpr int kCueExpand = 102;

// Where the transparency gate holds: the colour key is the bar's background colour, the rest is
// drawn with `alpha`.
void SetTransparency(BarHost& bar, BYTE alpha) {
  if (!bar.TransparencyGate()) return;
  (void)::SetLayeredWindowAttributes(bar.hwnd(), bar.BackColor(), alpha, LWA_COLORKEY | LWA_ALPHA);
}

bool MinimisedOrMaximised(HWND w) { return ::IsIconic(w) || ::IsZoomed(w); }

}  // namespace

TwipsPerPixel ScreenTwipsPerPixel() { return {TwipsPerPixelX(), TwipsPerPixelY()}; }

void RepaintBar(BarHost& bar) {
  ::InvalidateRect(bar.hwnd(), nullptr, TRUE);
  ::UpdateWindow(bar.hwnd());
  bar.tl1().Refresh();
}

void SetStacking(HWND bar, HWND insert_after) {
  // Only the stacking: the bar never takes the activation from the window the user works in.
  (void)::SetWindowPos(bar, insert_after, 1, 1, 1, 1, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void StartTimer1(BarHost& bar) { ::SetTimer(bar.hwnd(), kTimer1, kTimer1Interval, nullptr); }
void StopTimer1(BarHost& bar) { ::KillTimer(bar.hwnd(), kTimer1); }

void CollapseBar(BarHost& bar) {
  const HWND w = bar.hwnd();
  // Half transparent.
  SetTransparency(bar, 128);
  // A minimised or maximised bar keeps its size and place.
  if (MinimisedOrMaximised(w)) return;
  // One button cell under the title strip.
  const BarSize size = CollapsedSize(bar.tl1().ButtonWidth(), bar.tl1().ButtonHeight(), bar.Label1Height());
  WindowTwips place = GetWindowTwips(w);
  place.width = size.width;
  place.height = size.height;
  SetWindowTwips(w, place);
  // Back home when the expansion had to move the bar.
  BarState& state = bar.State();
  if (state.ShiftedForExpand) {
    place.left = state.HomeLeft;
    place.top = state.HomeTop;
    SetWindowTwips(w, place);
    CheckMePos(bar);
    state.ShiftedForExpand = false;
  }
  // Above every other window, and repainted.
  SetStacking(w, HWND_TOPMOST);
  RepaintBar(bar);
}

void ExpandBar(BarHost& bar) {
  const HWND w = bar.hwnd();
  // Opaque.
  SetTransparency(bar, 255);
  // A minimised or maximised bar keeps its size and place.
  if (MinimisedOrMaximised(w)) return;
  // Out of the topmost band, the cue, the grid.
  SetStacking(w, HWND_NOTOPMOST);
  bar.PlayCue(kCueExpand);
  FitBarToButtons(bar);
  // What is queued runs now (a close among it ends the bar here).
  ProcessPendingEvents();
  if (bar.Unloaded()) return;
  // The grid grows right and down; it is moved only to stay on the desktop.
  RECT desktop{};
  (void)::GetWindowRect(::GetDesktopWindow(), &desktop);
  WindowTwips place = GetWindowTwips(w);
  const ShiftedPlace shifted = KeepExpandedOnDesktop(place.left, place.top, place.width, place.height, desktop.right,
                                                     desktop.bottom, ScreenTwipsPerPixel());
  if (shifted.shifted) {
    place.left = shifted.left;
    place.top = shifted.top;
    SetWindowTwips(w, place);
    bar.State().ShiftedForExpand = true;
  }
}

void FitBarToButtons(BarHost& bar) {
  const HWND w = bar.hwnd();
  bar.tl1().Refresh();
  const FittedBar fit = FitBarToButtons(bar.State().BarWidth, bar.tl1().Count(), bar.ImageList1().ImageWidth(),
                                        bar.ImageList1().ImageHeight(), bar.Label1Height(), ScreenTwipsPerPixel());
  WindowTwips place = GetWindowTwips(w);
  place.width = fit.width;
  place.height = fit.height;
  SetWindowTwips(w, place);
  // The toolbar spans the new width; the remembered width is the new width.
  bar.State().BarWidth = FormatNumber(fit.width);
  bar.LayoutToolbar();
  bar.tl1().Refresh();
}

void CheckMePos(BarHost& bar) {
  const HWND w = bar.hwnd();
  if (!w) return;
  RepaintBar(bar);
  WindowTwips place = GetWindowTwips(w);
  const PulledPosition p =
      PullInsideScreen(place.left, place.top, place.width, place.height, ScreenWidthTwips(), ScreenHeightTwips());
  BarState& state = bar.State();
  if (p.moved_left) {
    place.left = p.left;
    state.HomeLeft = p.left;
  }
  if (p.moved_top) {
    place.top = p.top;
    state.HomeTop = p.top;
  }
  if (p.moved_left || p.moved_top) SetWindowTwips(w, place);
}

void PointerPollTick(BarHost& bar) {
  POINT pointer{};
  if (!::GetCursorPos(&pointer)) return;
  const WindowTwips place = GetWindowTwips(bar.hwnd());
  const PixelRect rect = PollRect(place.left, place.top, place.width, place.height, ScreenTwipsPerPixel());
  switch (PointerPoll(InKeepOpenZone(pointer.x, pointer.y, rect), bar.Tray1().intray())) {
    case PollAction::kNothing:
      break;
    case PollAction::kHide:
      ::ShowWindow(bar.hwnd(), SW_HIDE);
      break;
    case PollAction::kCollapse:
      bar.State().BarExpanded = false;
      CollapseBar(bar);
      SetStacking(bar.hwnd(), HWND_TOPMOST);
      StopTimer1(bar);
      break;
  }
}

void ToolbarPointerMove(BarHost& bar) {
  SetStacking(bar.hwnd(), HWND_NOTOPMOST);
  BarState& state = bar.State();
  if (state.BarExpanded) return;
  // Set before the expansion lets pending events run, so a nested move does not expand again.
  state.BarExpanded = true;
  ExpandBar(bar);
  if (bar.Unloaded()) return;
  StartTimer1(bar);
}

void SurfacePointerMove(BarHost& bar) {
  bar.State().BarExpanded = false;
  CollapseBar(bar);
  StopTimer1(bar);
  RepaintBar(bar);
}

}  // namespace pelmora
