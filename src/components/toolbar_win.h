// tl1: the bar's toolbar over the common-controls toolbar. Equal plain push buttons without
// captions, laid out in rows left to right and wrapped at the toolbar's width; each button has a
// key ("tag" + index), an image key and a tool tip.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "components/image_list_win.h"

namespace pelmora {

class Toolbar {
 public:
  // Command ids of the buttons are kFirstCommand + index - 1.
  static constexpr int kFirstCommand = 1000;

  bool Create(HWND parent, int control_id);
  ~Toolbar();
  HWND Handle() const { return hwnd_; }

  // Events, raised before the toolbar's own handling (points are the toolbar's client pixels).
  // The pointer moved over the toolbar.
  std::function<void(POINT)> on_pointer_move;
  // A mouse button went down on the toolbar (1 = left, 2 = right, 4 = middle).
  std::function<void(int button, POINT)> on_button_down;
  // Files were dropped on the toolbar from the shell (their full paths, in the order given).
  std::function<void(const std::vector<std::string>&)> on_files_dropped;

  // Binds the image list (nullptr unbinds). Button sizes follow the list's image size: a button is
  // 8 pixels wider and 6 pixels higher than its image.
  void SetImageList(const ImageList* list);
  bool AddButton(int index, const std::string& key, const std::string& image_key);
  // Adds several buttons at once (the toolbar lays itself out once instead of once per button).
  struct NewButton {
    std::string key;
    std::string image_key;
    std::string tip;
  };
  bool AddButtons(const std::vector<NewButton>& buttons);
  // Removes every button. Above kRemakeAbove buttons the control is made anew instead: deleting
  // buttons one at a time lays the whole control out again after each (a 1,000-button bar took
  // about 0.6 s to clear that way, a 10,000-button one minutes).
  void Clear();
  static constexpr int kRemakeAbove = 8;
  // Removes the last button (an addition taken back).
  void RemoveLast();
  int Count() const { return static_cast<int>(buttons_.size()); }
  const std::string& Key(int index) const { return buttons_.at(static_cast<size_t>(index - 1)).key; }
  int IndexOfKey(const std::string& key) const;
  void SetToolTipText(int index, const std::string& text);
  const std::string& ToolTipText(int index) const {
    return buttons_.at(static_cast<size_t>(index - 1)).tip;
  }

  // The height of the rows the buttons stand in at the toolbar's present width, in pixels.
  int RowsHeightPx() const;
  // One button's size, in pixels and in twips.
  SIZE ButtonSizePx() const;
  double ButtonWidth() const;
  double ButtonHeight() const;

  // The colour behind the buttons (the bar's colour key, so that it is see-through).
  void SetBackColor(COLORREF color) { back_color_ = color; }

  // Places the toolbar (pixels, client coordinates of the parent) and repaints it.
  void Move(int x, int y, int width, int height);
  void Refresh();

  // The 1-based index of the button with this command id, or 0.
  int IndexFromCommand(int command) const;
  // The 1-based index of the button under a client point of the toolbar, or 0.
  int IndexAtPoint(POINT p) const;
  // Answers the tool tip's request for a button's text; true when the notification was the tool tip's.
  bool HandleNotify(const NMHDR* hdr);

 private:
  struct Button {
    std::string key;
    std::string image_key;
    std::string tip;
  };
  static LRESULT CALLBACK SubclassProc(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR self) noexcept;

  bool Remake();
  HWND hwnd_ = nullptr;
  const ImageList* images_ = nullptr;
  std::vector<Button> buttons_;
  std::wstring wide_tip_;
  COLORREF back_color_ = ::GetSysColor(COLOR_BTNFACE);  // storage for a tool tip answered in UTF-16
};

}  // namespace pelmora
