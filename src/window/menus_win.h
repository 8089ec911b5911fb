// The bar's three popup menus, built from one table: Opt (the bar menu), btnmenu (an entry's
// button) and intray (the notification-area icon). "Tray" carries a check mark while the bar
// lives in the notification area. What each menu item does is dispatched here too.
#pragma once
#include <windows.h>

#include "platform/handles_win.h"
#include "window/bar_host_win.h"

namespace pelmora {

enum class BarMenu { kOpt, kBtnmenu, kIntray };

enum BarCommand : UINT {
  kCmdNone = 0,
  kCmdAdd = 200,    // Opt "Add"
  kCmdTray,         // Opt "Tray"
  kCmdSetting,      // Opt "Setting"
  kCmdEnd,          // Opt "End"
  kCmdCustomize,    // btnmenu "Customize"
  kCmdDel,          // btnmenu "DEL"
  kCmdShow,         // intray "Show"
  kCmdTrayEnd,      // intray "End"
};

struct BarMenuItem {
  BarMenu menu;
  BarCommand command;
  const char* caption;
};
inline constexpr BarMenuItem kBarMenuItems[] = {
    {BarMenu::kOpt, kCmdAdd, "Add"},           {BarMenu::kOpt, kCmdTray, "Tray"},
    {BarMenu::kOpt, kCmdSetting, "Setting"},   {BarMenu::kOpt, kCmdEnd, "End"},
    {BarMenu::kBtnmenu, kCmdCustomize, "Customize"}, {BarMenu::kBtnmenu, kCmdDel, "DEL"},
    {BarMenu::kIntray, kCmdShow, "Show"},      {BarMenu::kIntray, kCmdTrayEnd, "End"},
};

class BarMenus {
 public:
  BarMenus();
  HMENU Handle(BarMenu menu) const;
  // Opens the menu at a screen point and waits for the choice; kCmdNone when the menu is left
  // without one.
  BarCommand Track(BarMenu menu, HWND owner, POINT screen_point) const;
  void SetTrayCheck(bool on);
  bool TrayChecked() const;

 private:
  UniqueMenu menus_[3];
};

// A right click on the toolbar at a point of the toolbar (pixels): remembers the button under it
// and opens the bar menu on button 1, the button menu on the others, nothing beyond the last.
void ToolbarRightClick(BarHost& bar, POINT toolbar_point);

// Opens a menu at the pointer and runs the command chosen.
void OpenMenu(BarHost& bar, BarMenu menu);
void RunCommand(BarHost& bar, BarCommand command);

// "Setting": the options, then the bar collapsed and stacked as "Zorder" says.
void OptionsCommand(BarHost& bar);

}  // namespace pelmora
