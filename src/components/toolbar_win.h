// tl1: the bar's toolbar over the common-controls toolbar. Equal plain push buttons without
// captions, laid out in rows left to right and wrapped at the toolbar's width; each button has a
// key ("tag" + index), an image key and a tool tip.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "components/image_list_win.h"

namespace pelmora {

class Toolbar {
 public:
  // Command ids of the buttons are kFirstCommand + index - 1.
  static constexpr int kFirstCommand = 1000;

  bool Create(HWND parent, int control_id);
  HWND Handle() const { return hwnd_; }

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
  void Clear();
  int Count() const { return static_cast<int>(buttons_.size()); }
  const std::string& Key(int index) const { return buttons_.at(static_cast<size_t>(index - 1)).key; }
  int IndexOfKey(const std::string& key) const;
  void SetToolTipText(int index, const std::string& text);
  const std::string& ToolTipText(int index) const {
    return buttons_.at(static_cast<size_t>(index - 1)).tip;
  }

  // One button's size, in pixels and in twips.
  SIZE ButtonSizePx() const;
  double ButtonWidth() const;
  double ButtonHeight() const;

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
  HWND hwnd_ = nullptr;
  const ImageList* images_ = nullptr;
  std::vector<Button> buttons_;
  std::wstring wide_tip_;  // storage for a tool tip answered in UTF-16
};

}  // namespace pelmora
