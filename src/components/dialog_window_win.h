// What the bar's dialogs share: each is a window of its own class, made with CreateWindowEx rather
// than from a dialog template (a template places controls in dialog units, which follow the
// dialog's font, while the dialogs' places are in twips). The window procedure is routed to the
// object; a modal loop in which IsDialogMessage gives the window a dialog's keyboard runs while the
// owner takes no input; the focus is kept across deactivation; the close box closes.
#pragma once
#include <windows.h>

#include "platform/handles_win.h"

namespace pelmora {

class DialogWindow {
 public:
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

 protected:
  DialogWindow() = default;
  ~DialogWindow() = default;

  // Registers the window class `cls` (once a process) and makes the window, hidden; false when it
  // cannot be made.
  bool MakeWindow(const char* cls, const char* caption, DWORD style, int width, int height, HWND owner);
  // Shows the window and runs its messages until Close or the window's end, `owner` disabled
  // meanwhile (enabled again before the window goes, so that Windows gives it the activation);
  // then destroys the window. When the program's loop is asked to end meanwhile, the request is
  // passed on to it.
  void RunModal(HWND owner);
  // Ends the modal loop; false when it had ended already (a dialog keeps its result only then).
  bool Close();

  HWND hwnd() const { return hwnd_.get(); }
  HWND Control(int id) const { return ::GetDlgItem(hwnd_.get(), id); }
  bool Checked(int id) const { return ::SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetChecked(int id, bool on) const {
    ::SendMessageA(Control(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // WM_CTLCOLORSTATIC for a label that lies on the dialog's own background.
  static LRESULT TransparentLabel(WPARAM dc);

  // A dialog's own messages; what it does not handle it passes on here: Tab (WM_NEXTDLGCTL), the
  // focus kept across deactivation, the close box, the window's end, and DefWindowProc.
  virtual LRESULT WndProc(UINT m, WPARAM wp, LPARAM lp) noexcept;

 private:
  static LRESULT CALLBACK StaticWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept;

  UniqueWindow hwnd_;     // set while the window is made (WM_NCCREATE)
  HWND focus_ = nullptr;  // the control that had the focus when the dialog was last deactivated
  bool closed_ = false;
};

}  // namespace pelmora
