// ImageList1: the toolbar's images, all at one square size, each with a key ("tag" + index).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/handles_win.h"

namespace pelmora {

class ImageList {
 public:
  ImageList();

  // The image size in pixels; set only while the list is empty and not bound to a toolbar.
  int ImageWidth() const { return width_; }
  int ImageHeight() const { return height_; }
  void SetImageHeight(int px);
  void SetImageWidth(int px);

  // Adds a picture as image `index` (1-based; the bar adds them in index order) under `key`.
  // The picture is fitted to the list's size; pixels of the button-face colour `transparent`
  // become see-through.
  bool AddPicture(int index, const std::string& key, HBITMAP picture, COLORREF transparent);
  bool AddIcon(int index, const std::string& key, HICON icon);
  void Clear();
  // Removes the last image added (an addition taken back).
  void RemoveLast();
  int Count() const { return static_cast<int>(keys_.size()); }
  // 0-based position of the image with this key, or -1.
  int PositionOfKey(const std::string& key) const;
  const std::string& KeyAt(int index) const { return keys_.at(static_cast<size_t>(index - 1)); }
  HIMAGELIST Handle() const { return list_.get(); }

 private:
  void Recreate();
  bool Place(const std::string& key, int position);

  UniqueImageList list_;
  std::vector<std::string> keys_;
  int width_ = 32;
  int height_ = 32;
};

}  // namespace pelmora
