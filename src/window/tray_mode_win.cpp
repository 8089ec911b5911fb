#include "window/tray_mode_win.h"

#include "platform/pointer_win.h"
#include "platform/twips_win.h"
#include "platform/window_bounds_win.h"
#include "storage/settings_file_win.h"
#include "window/collapse_win.h"
#include "window/menus_win.h"
#include "window/zorder_win.h"
#include "storage/main_keys.h"

namespace pelmora {
namespace {

constexpr int kCueTray = 103;

// The bar's top, then its left, at the place it had when it went to the notification area.
void BackToTrayReturnPlace(BarHost& bar) {
  WindowTwips place = GetWindowTwips(bar.hwnd());
  place.top = bar.State().TrayReturnTop;
  SetWindowTwips(bar.hwnd(), place);
  place.left = bar.State().TrayReturnLeft;
  SetWindowTwips(bar.hwnd(), place);
}

}  // namespace

void TrayToggle(BarHost& bar) {
  bar.PlayCue(kCueTray);
  if (bar.Tray1().intray()) {
    bar.Tray1().set_intray(false);
    bar.Menus().SetTrayCheck(false);
    BackToTrayReturnPlace(bar);
    ::ShowWindow(bar.hwnd(), SW_SHOW);
    ApplyStoredZorder(bar.hwnd(), ReadIni(kMainSection, kMainZorder.name));
    return;
  }
  const WindowTwips place = GetWindowTwips(bar.hwnd());
  bar.State().TrayReturnTop = place.top;
  bar.State().TrayReturnLeft = place.left;
  // The bar keeps its sizing frame while hidden, so it can still be resized when it comes back.
  ::ShowWindow(bar.hwnd(), SW_HIDE);
  bar.Tray1().set_intray(true);
  bar.Menus().SetTrayCheck(true);
}

void TrayPopup(BarHost& bar, bool edge_corrections) {
  const POINT p = PointerPosition();
  WindowTwips place = GetWindowTwips(bar.hwnd());
  const TwipsPoint to =
      TrayPopupPlace(p.x, p.y, place.width, place.height, bar.tl1().ButtonWidth(), bar.tl1().ButtonHeight(),
                     ScreenWidthTwips(), ScreenTwipsPerPixel(), edge_corrections);
  place.left = to.left;
  place.top = to.top;
  SetWindowTwips(bar.hwnd(), place);
  SetStacking(bar.hwnd(), HWND_TOPMOST);
  // Shown without taking the focus from the window the user works in: the pointer only passed
  // over the icon.
  ::ShowWindow(bar.hwnd(), SW_SHOWNA);
}

void TrayShow(BarHost& bar) {
  BackToTrayReturnPlace(bar);
  ::ShowWindow(bar.hwnd(), SW_SHOW);
  bar.Tray1().set_intray(false);
  bar.Menus().SetTrayCheck(false);
}

void TrayPointerEvent(BarHost& bar) { TrayPopup(bar, true); }

void TrayButtonEvent(BarHost& bar, int button) {
  if (button == 1) {
    TrayPopup(bar, false);
    return;
  }
  OpenMenu(bar, BarMenu::kIntray);
}

}  // namespace pelmora
