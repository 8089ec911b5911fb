// What the bar's dialogs share as windows of their own class (made with CreateWindowEx, not from a
// template): a modal loop in which IsDialogMessage gives them a dialog's keyboard, the focus moves
// IsDialogMessage asks for, and the focus kept across deactivation.
#pragma once
#include <windows.h>

namespace pelmora {

// Runs the messages of the thread until `closed` is set (or the window is gone, which sets it).
// When the program's loop is asked to end meanwhile, the request is passed on to it.
inline void RunModalLoop(HWND dialog, const bool& closed) {
  MSG msg;
  while (!closed) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!::IsDialogMessageA(dialog, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

// WM_NEXTDLGCTL, which IsDialogMessage sends for Tab and the arrow keys: the focus to the control
// named (lp set) or to the next or previous tab stop.
inline LRESULT MoveDialogFocus(HWND dialog, WPARAM wp, LPARAM lp) {
  const HWND target = lp ? reinterpret_cast<HWND>(wp) : ::GetNextDlgTabItem(dialog, ::GetFocus(), wp != 0);
  if (target) ::SetFocus(target);
  return 0;
}

// WM_ACTIVATE: on leaving, `focus` keeps the control that had the focus; on coming back, that
// control gets it again (the first tab stop when it is gone or disabled).
inline void KeepDialogFocus(HWND dialog, bool active, HWND& focus) {
  if (!active) {
    const HWND now = ::GetFocus();
    if (now && ::IsChild(dialog, now)) focus = now;
    return;
  }
  HWND target = focus && ::IsChild(dialog, focus) && ::IsWindowEnabled(focus) ? focus : nullptr;
  if (!target) target = ::GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (target) ::SetFocus(target);
}

}  // namespace pelmora
