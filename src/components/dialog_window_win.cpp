#include "components/dialog_window_win.h"

namespace pelmora {

bool DialogWindow::MakeWindow(const char* cls, const char* caption, DWORD style, int width, int height,
                              HWND owner) {
  const HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = StaticWndProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = cls;
  ::RegisterClassExA(&wc);  // fails harmlessly when an earlier dialog of this process registered it
  // hwnd_ takes the window in WM_NCCREATE, before the call returns. Owned and without
  // WS_EX_APPWINDOW: no taskbar button.
  return ::CreateWindowExA(0, cls, caption, style, 0, 0, width, height, owner, nullptr, instance, this) != nullptr;
}

void DialogWindow::RunModal(HWND owner) {
  const bool disabled_owner = owner && !::EnableWindow(owner, FALSE);
  ::ShowWindow(hwnd_.get(), SW_SHOW);
  MSG msg;
  while (!closed_) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!::IsDialogMessageA(hwnd_.get(), &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  if (disabled_owner) ::EnableWindow(owner, TRUE);
  hwnd_.reset();
}

bool DialogWindow::Close() {
  if (closed_) return false;
  closed_ = true;
  // Wakes the modal loop when the close came from a message sent while it was waiting.
  ::PostMessageA(hwnd_.get(), WM_NULL, 0, 0);
  return true;
}

LRESULT DialogWindow::TransparentLabel(WPARAM dc) {
  ::SetBkMode(reinterpret_cast<HDC>(dc), TRANSPARENT);
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CALLBACK DialogWindow::StaticWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
  if (m == WM_NCCREATE) {
    auto* self = static_cast<DialogWindow*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    self->hwnd_.reset(w);
    ::SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<DialogWindow*>(::GetWindowLongPtrA(w, GWLP_USERDATA));
  return self ? self->WndProc(m, wp, lp) : ::DefWindowProcA(w, m, wp, lp);
}

LRESULT DialogWindow::WndProc(UINT m, WPARAM wp, LPARAM lp) noexcept {
  const HWND w = hwnd_.get();
  switch (m) {
    case WM_NEXTDLGCTL: {  // asked by IsDialogMessage for Tab and the arrow keys
      const HWND target = lp ? reinterpret_cast<HWND>(wp) : ::GetNextDlgTabItem(w, ::GetFocus(), wp != 0);
      if (target) ::SetFocus(target);
      return 0;
    }
    case WM_ACTIVATE:
      // As a dialog does, the focus goes back to the control that had it when the dialog is
      // activated again (after a message box, or after another window); the first time, and when
      // that control is gone or disabled, to the first tab stop.
      if (LOWORD(wp) == WA_INACTIVE) {
        const HWND now = ::GetFocus();
        if (now && ::IsChild(w, now)) focus_ = now;
      } else {
        HWND target = focus_ && ::IsChild(w, focus_) && ::IsWindowEnabled(focus_) ? focus_ : nullptr;
        if (!target) target = ::GetNextDlgTabItem(w, nullptr, FALSE);
        if (target) ::SetFocus(target);
      }
      return 0;
    case WM_CLOSE:  // the close box: nothing is stored
      Close();
      return 0;
    case WM_NCDESTROY:
      // The window is gone (RunModal's own DestroyWindow, or the owner's end): no message reaches
      // this object any more, and the modal loop ends.
      ::SetWindowLongPtrA(w, GWLP_USERDATA, 0);
      hwnd_.release();
      closed_ = true;
      return ::DefWindowProcA(w, m, wp, lp);
    default:
      return ::DefWindowProcA(w, m, wp, lp);
  }
}

}  // namespace pelmora
