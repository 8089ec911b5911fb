#include "window/menus_win.h"

#include "platform/pending_events_win.h"
#include "platform/pointer_win.h"
#include "platform/twips_win.h"
#include "storage/main_keys.h"
#include "storage/settings_file_win.h"
#include "window/bar_geometry.h"
#include "window/collapse_win.h"
#include "window/tray_mode_win.h"
#include "window/zorder_win.h"

namespace pelmora {

BarMenus::BarMenus() {
  for (UniqueMenu& menu : menus_) menu.reset(::CreatePopupMenu());
  for (const BarMenuItem& item : kBarMenuItems)
    ::AppendMenuA(Handle(item.menu), MF_STRING, item.command, item.caption);
}

HMENU BarMenus::Handle(BarMenu menu) const { return menus_[static_cast<int>(menu)].get(); }

BarCommand BarMenus::Track(BarMenu menu, HWND owner, POINT at) const {
  // The owner must be the foreground window, or a menu opened from the notification area stays
  // open after a click elsewhere.
  ::SetForegroundWindow(owner);
  const auto chosen = static_cast<UINT>(::TrackPopupMenu(Handle(menu), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                         at.x, at.y, 0, owner, nullptr));
  ::PostMessageA(owner, WM_NULL, 0, 0);
  for (const BarMenuItem& item : kBarMenuItems)
    if (item.menu == menu && item.command == chosen) return item.command;
  return kCmdNone;
}

void BarMenus::SetTrayCheck(bool on) {
  ::CheckMenuItem(Handle(BarMenu::kOpt), kCmdTray, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool BarMenus::TrayChecked() const {
  return (::GetMenuState(Handle(BarMenu::kOpt), kCmdTray, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void ToolbarRightClick(BarHost& bar, POINT at) {
  Toolbar& tl1 = bar.tl1();
  RECT client{};
  ::GetClientRect(tl1.Handle(), &client);
  const int index = ToolbarHitTest(PixelsToTwipsX(at.x), PixelsToTwipsY(at.y), PixelsToTwipsX(client.right),
                                   tl1.ButtonWidth(), tl1.ButtonHeight());
  bar.State().MenuButtonIndex = index;
  switch (MenuForButton(index, tl1.Count())) {
    case ButtonMenu::kNone: break;
    case ButtonMenu::kBarMenu: OpenMenu(bar, BarMenu::kOpt); break;
    case ButtonMenu::kButtonMenu: OpenMenu(bar, BarMenu::kBtnmenu); break;
  }
}

void OpenMenu(BarHost& bar, BarMenu menu) {
  const BarCommand command = bar.Menus().Track(menu, bar.hwnd(), PointerPosition());
  if (command != kCmdNone) RunCommand(bar, command);
}

void RunCommand(BarHost& bar, BarCommand command) {
  switch (command) {
    case kCmdNone: break;
    case kCmdAdd: bar.AddEntry(); break;
    case kCmdTray: TrayToggle(bar); break;
    case kCmdSetting: OptionsCommand(bar); break;
    case kCmdEnd: bar.Unload(); break;
    case kCmdCustomize: bar.CustomizeEntry(); break;
    case kCmdDel: bar.DeleteEntry(); break;
    case kCmdShow: TrayShow(bar); break;
    case kCmdTrayEnd:
      TrayShow(bar);
      bar.Unload();
      break;
  }
}

void OptionsCommand(BarHost& bar) {
  // The dialog, modal: the command waits here until "OK" or "Cancel" closes it.
  bar.ShowOptions();
  if (bar.Unloaded()) return;  // the bar was closed while the dialog was open
  // Collapsed afterwards, whatever BarExpanded says, and the pending events run.
  CollapseBar(bar);
  ProcessPendingEvents();
  if (bar.Unloaded()) return;
  // The stored stacking, then the bar repainted.
  ApplyStoredZorder(bar.hwnd(), ReadIni(kMainSection, kMainZorder.name));
  RepaintBar(bar);
}

}  // namespace pelmora
