#include "components/toolbar_win.h"

#include <windowsx.h>

#include <vector>

#include "platform/dropped_files_win.h"
#include "platform/handles_win.h"
#include "platform/twips_win.h"

namespace pelmora {
namespace {

constexpr UINT_PTR kSubclassId = 1;

}  // namespace

bool Toolbar::Create(HWND parent, int control_id) {
  // Not a flat toolbar: a flat one paints its parent's background behind every button, which
  // with a hundred buttons costs more than all the rest of showing the bar. The buttons' face is
  // the button-face colour, the bar's colour key, so they look the same.
  hwnd_ = ::CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_WRAPABLE |
                                TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)),
                            reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
  if (!hwnd_) return false;
  ::SetWindowSubclass(hwnd_, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  ::DragAcceptFiles(hwnd_, TRUE);
  ::SendMessageA(hwnd_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageA(hwnd_, TB_SETPADDING, 0, MAKELPARAM(0, 0));
  // The tip window would be owned by the bar, and an owned window that is itself topmost keeps
  // the bar out of the topmost band (SetWindowPos with HWND_TOPMOST then stacks the bar under it
  // without making it topmost). An unowned tip window shows the same tips.
  if (const HWND tips = reinterpret_cast<HWND>(::SendMessageA(hwnd_, TB_GETTOOLTIPS, 0, 0)))
    ::SetWindowLongPtrA(tips, GWLP_HWNDPARENT, 0);
  return true;
}

Toolbar::~Toolbar() {
  if (hwnd_ && ::IsWindow(hwnd_)) ::RemoveWindowSubclass(hwnd_, SubclassProc, kSubclassId);
}

LRESULT CALLBACK Toolbar::SubclassProc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self_ptr) noexcept {
  auto* self = reinterpret_cast<Toolbar*>(self_ptr);
  const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (m) {
    case WM_MOUSEMOVE:
      if (self->on_pointer_move) self->on_pointer_move(at);
      break;
    case WM_LBUTTONDOWN:
      if (self->on_button_down) self->on_button_down(1, at);
      break;
    case WM_RBUTTONDOWN:
      if (self->on_button_down) self->on_button_down(2, at);
      break;
    case WM_MBUTTONDOWN:
      if (self->on_button_down) self->on_button_down(4, at);
      break;
    case WM_ERASEBKGND: {
      // The toolbar paints its own background, so that the place of a button that went (after a
      // removal) or moved shows no old picture.
      RECT client{};
      ::GetClientRect(w, &client);
      UniqueBrush back(::CreateSolidBrush(self->back_color_));
      ::FillRect(reinterpret_cast<HDC>(wp), &client, back.get());
      return 1;
    }
    case WM_DROPFILES: {
      const std::vector<std::string> files = TakeDroppedFiles(reinterpret_cast<HDROP>(wp));
      if (self->on_files_dropped) self->on_files_dropped(files);
      return 0;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(w, SubclassProc, kSubclassId);
      self->hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return ::DefSubclassProc(w, m, wp, lp);
}

void Toolbar::SetImageList(const ImageList* list) {
  images_ = list;
  ::SendMessageA(hwnd_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list ? list->Handle() : nullptr));
  if (list) {
    ::SendMessageA(hwnd_, TB_SETBITMAPSIZE, 0, MAKELPARAM(list->ImageWidth(), list->ImageHeight()));
    ::SendMessageA(hwnd_, TB_SETBUTTONSIZE, 0, MAKELPARAM(list->ImageWidth() + 8, list->ImageHeight() + 6));
  }
}

bool Toolbar::AddButton(int index, const std::string& key, const std::string& image_key) {
  (void)index;  // buttons are added in index order
  return AddButtons({{key, image_key, {}}});
}

bool Toolbar::AddButtons(const std::vector<NewButton>& buttons) {
  if (buttons.empty()) return true;
  std::vector<TBBUTTON> added(buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    TBBUTTON& b = added[i];
    b.iBitmap = images_ ? images_->PositionOfKey(buttons[i].image_key) : I_IMAGENONE;
    if (b.iBitmap < 0) b.iBitmap = I_IMAGENONE;
    b.idCommand = kFirstCommand + Count() + static_cast<int>(i);
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = BTNS_BUTTON;
    b.iString = -1;
  }
  if (!::SendMessageA(hwnd_, TB_ADDBUTTONSA, added.size(), reinterpret_cast<LPARAM>(added.data()))) return false;
  for (const NewButton& b : buttons) buttons_.push_back({b.key, b.image_key, b.tip});
  // Adding buttons may make the toolbar fit them to their images again; keep the bar's size.
  if (images_)
    ::SendMessageA(hwnd_, TB_SETBUTTONSIZE, 0, MAKELPARAM(images_->ImageWidth() + 8, images_->ImageHeight() + 6));
  return true;
}

void Toolbar::Clear() {
  const int n = static_cast<int>(::SendMessageA(hwnd_, TB_BUTTONCOUNT, 0, 0));
  if (n > kRemakeAbove && Remake()) {
    buttons_.clear();
    return;
  }
  for (int i = n - 1; i >= 0; --i) ::SendMessageA(hwnd_, TB_DELETEBUTTON, i, 0);
  buttons_.clear();
}

// The control made anew with no buttons: same parent, id, place, visibility and stacking among
// its siblings, with its styles, tips window and events set up again by Create. Gives false (and
// keeps the old control) when the new one cannot be made.
bool Toolbar::Remake() {
  const HWND old = hwnd_;
  const HWND parent = ::GetParent(old);
  const int control_id = ::GetDlgCtrlID(old);
  RECT place{};
  ::GetWindowRect(old, &place);
  ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
  const bool visible = (::GetWindowLongA(old, GWL_STYLE) & WS_VISIBLE) != 0;
  // The sibling above which the old control lies (nullptr: it is the topmost child).
  const HWND above = ::GetWindow(old, GW_HWNDPREV);
  if (!Create(parent, control_id)) {
    hwnd_ = old;
    return false;
  }
  const HWND made = hwnd_;
  ::SetWindowPos(made, above ? above : HWND_TOP, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOACTIVATE | (visible ? 0 : SWP_HIDEWINDOW));
  // The old control goes last; its subclass no longer points at this wrapper's window.
  ::RemoveWindowSubclass(old, SubclassProc, kSubclassId);
  ::DestroyWindow(old);
  hwnd_ = made;
  return true;
}

void Toolbar::RemoveLast() {
  if (buttons_.empty()) return;
  ::SendMessageA(hwnd_, TB_DELETEBUTTON, buttons_.size() - 1, 0);
  buttons_.pop_back();
}

int Toolbar::IndexOfKey(const std::string& key) const {
  for (int i = 0; i < Count(); ++i)
    if (buttons_[static_cast<size_t>(i)].key == key) return i + 1;
  return 0;
}

void Toolbar::SetToolTipText(int index, const std::string& text) {
  if (index >= 1 && index <= Count()) buttons_[static_cast<size_t>(index - 1)].tip = text;
}

SIZE Toolbar::ButtonSizePx() const {
  const auto packed = static_cast<DWORD>(::SendMessageA(hwnd_, TB_GETBUTTONSIZE, 0, 0));
  return {LOWORD(packed), HIWORD(packed)};
}

int Toolbar::RowsHeightPx() const {
  if (Count() == 0) return 0;
  RECT last{};
  if (!::SendMessageA(hwnd_, TB_GETITEMRECT, Count() - 1, reinterpret_cast<LPARAM>(&last))) return 0;
  return last.bottom;
}

double Toolbar::ButtonWidth() const { return PixelsToTwipsX(ButtonSizePx().cx); }
double Toolbar::ButtonHeight() const { return PixelsToTwipsY(ButtonSizePx().cy); }

void Toolbar::Move(int x, int y, int width, int height) {
  ::MoveWindow(hwnd_, x, y, width, height, TRUE);
  ::SendMessageA(hwnd_, TB_AUTOSIZE, 0, 0);
}

void Toolbar::Refresh() {
  ::InvalidateRect(hwnd_, nullptr, TRUE);
  ::UpdateWindow(hwnd_);
}

int Toolbar::IndexFromCommand(int command) const {
  const int index = command - kFirstCommand + 1;
  return index >= 1 && index <= Count() ? index : 0;
}

int Toolbar::IndexAtPoint(POINT p) const {
  const auto hit = static_cast<int>(::SendMessageA(hwnd_, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)));
  return hit >= 0 && hit < Count() ? hit + 1 : 0;
}

bool Toolbar::HandleNotify(const NMHDR* hdr) {
  if (hdr->code == TTN_GETDISPINFOA) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(const_cast<NMHDR*>(hdr));
    const int index = IndexFromCommand(static_cast<int>(hdr->idFrom));
    info->lpszText = index ? const_cast<char*>(ToolTipText(index).c_str()) : const_cast<char*>("");
    return true;
  }
  if (hdr->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(hdr));
    const int index = IndexFromCommand(static_cast<int>(hdr->idFrom));
    const std::string& tip = index ? ToolTipText(index) : std::string();
    const int n = ::MultiByteToWideChar(CP_ACP, 0, tip.c_str(), -1, nullptr, 0);
    wide_tip_.assign(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, tip.c_str(), -1, wide_tip_.data(), n);
    info->lpszText = wide_tip_.data();
    return true;
  }
  return false;
}

}  // namespace pelmora
