/*
 * Keeps one icon in the notification area through Shell_NotifyIconA and turns the shell's callback
 * messages into the owner's callbacks. Init must come first: it stores the owner, message, icon
 * and tip, and registers "TaskbarCreated". set_intray adds or deletes the icon only when the state
 * changes. HandleMessage adds the icon again after a shell restart and reports button-ups as 1, 2
 * or 4. The destructor deletes a shown icon.
 */
#include "components/tray_icon_win.h"

#include <shellapi.h>

#include <cstring>

namespace pelmora {

namespace {
// The one id this owner's icon has; every Notify uses it, and the callbacks pass it on.
constexpr UINT kIconId = 1;
}

void TrayIcon::Init(HWND owner, UINT callback_message, HICON icon, std::string tip) {
  owner_ = owner;
  callback_ = callback_message;
  icon_ = icon;
  tip_ = std::move(tip);
  taskbar_created_ = ::RegisterWindowMessageA("TaskbarCreated");
}

TrayIcon::~TrayIcon() {
  if (intray_) Notify(NIM_DELETE);
}

bool TrayIcon::Notify(DWORD action) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = callback_;
  data.hIcon = icon_;
  // At most size-1 bytes are copied into the zeroed record, so the last byte stays a terminator
  // and a longer tip is cut.
  std::strncpy(data.szTip, tip_.c_str(), sizeof data.szTip - 1);
  return ::Shell_NotifyIconA(action, &data) != FALSE;
}

void TrayIcon::set_intray(bool on) {
  if (on == intray_) return;
  intray_ = on;
  Notify(on ? NIM_ADD : NIM_DELETE);
}

bool TrayIcon::HandleMessage(UINT message, WPARAM, LPARAM lp) {
  // The check on taskbar_created_ keeps an unregistered 0 from matching message 0; the broadcast
  // is claimed even while hidden.
  if (taskbar_created_ && message == taskbar_created_) {
    if (intray_) Notify(NIM_ADD);
    return true;
  }
  if (message != callback_ || callback_ == 0) return false;
  // The shell puts the mouse message in lp.
  switch (static_cast<UINT>(lp)) {
    case WM_MOUSEMOVE:
      if (on_pointer_move) on_pointer_move(static_cast<int>(kIconId));
      break;
    case WM_LBUTTONUP:
      if (on_button) on_button(1, static_cast<int>(kIconId));
      break;
    case WM_RBUTTONUP:
      if (on_button) on_button(2, static_cast<int>(kIconId));
      break;
    case WM_MBUTTONUP:
      if (on_button) on_button(4, static_cast<int>(kIconId));
      break;
    default:
      break;
  }
  return true;
}

}  // namespace pelmora
