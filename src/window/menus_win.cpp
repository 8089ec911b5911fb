#include "window/menus_win.h"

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

}  // namespace pelmora
