// Tray1: the bar's icon in the notification area. Setting `intray` shows or removes the icon; the
// pointer and button events on the icon reach the owner through two callbacks.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace pelmora {

class TrayIcon {
 public:
  // The owner window receives `callback_message` from the shell; route it to HandleMessage.
  void Init(HWND owner, UINT callback_message, HICON icon, std::string tip);
  ~TrayIcon();

  bool intray() const { return intray_; }
  void set_intray(bool on);
  const std::string& traytip() const { return tip_; }
  HICON trayicon() const { return icon_; }

  // Pointer moved over the icon (argument: the icon identifier).
  std::function<void(int)> on_pointer_move;
  // A mouse button on the icon, raised when the button comes up (1 = left, 2 = right, 4 = middle).
  std::function<void(std::int16_t, int)> on_button;

  // Handles the shell's callback message and the "TaskbarCreated" broadcast (after the shell
  // restarts, the icon is added again). True when the message was the tray's.
  bool HandleMessage(UINT message, WPARAM wp, LPARAM lp);

 private:
  bool Notify(DWORD action);

  HWND owner_ = nullptr;
  UINT callback_ = 0;
  UINT taskbar_created_ = 0;
  HICON icon_ = nullptr;  // owned by the caller (a resource icon)
  std::string tip_;
  bool intray_ = false;
};

}  // namespace pelmora
