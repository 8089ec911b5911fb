// The bar's two sizes: collapsed to a half-transparent tile that stays on top, expanded into the
// grid of all its buttons under the pointer. Timer1 polls the pointer while the bar is expanded
// (or shown from the notification area) and collapses or hides it once the pointer has left.
#pragma once
#include <windows.h>

#include "window/bar_host_win.h"

namespace pelmora {

// The screen's twips per pixel now.
TwipsPerPixel ScreenTwipsPerPixel();
// Repaints the bar and then its toolbar.
void RepaintBar(BarHost& bar);

// Timer1's id and interval.
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1Interval = 300;

void CollapseBar(BarHost& bar);
void ExpandBar(BarHost& bar);
// Sizes the bar to the grid of its buttons at its remembered width, and remembers the new width.
void FitBarToButtons(BarHost& bar);
// Pulls the bar back inside the screen's right and bottom edges; the edge that moved becomes the
// home position.
void CheckMePos(BarHost& bar);

// A tick of Timer1.
void PointerPollTick(BarHost& bar);
// The pointer moved over the toolbar: the bar leaves the topmost band, and a collapsed bar expands.
void ToolbarPointerMove(BarHost& bar);
// The pointer moved over the bar's own surface (neither the toolbar nor the title strip).
void SurfacePointerMove(BarHost& bar);

void StartTimer1(BarHost& bar);
void StopTimer1(BarHost& bar);

// SetWindowPos for the stacking only (HWND_TOPMOST, HWND_NOTOPMOST); the outcome is not looked at.
void SetStacking(HWND bar, HWND insert_after);

}  // namespace pelmora
