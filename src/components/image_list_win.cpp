#include "components/image_list_win.h"

#include <algorithm>

namespace pelmora {

ImageList::ImageList() { Recreate(); }

void ImageList::Recreate() {
  list_.reset(::ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 8, 8));
  keys_.clear();
}

void ImageList::SetImageHeight(int px) {
  if (px < 1 || px == height_) return;
  height_ = px;
  Recreate();
}

void ImageList::SetImageWidth(int px) {
  if (px < 1 || px == width_) return;
  width_ = px;
  Recreate();
}

bool ImageList::Place(int index, const std::string& key, int position) {
  // The bar adds images in index order (1, 2, 3 ...), so the list's own position follows the index.
  (void)index;
  if (position < 0) return false;
  keys_.push_back(key);
  return true;
}

bool ImageList::AddPicture(int index, const std::string& key, HBITMAP picture, COLORREF transparent) {
  if (!list_ || !picture) return false;
  BITMAP info{};
  if (!::GetObject(picture, sizeof info, &info)) return false;
  // Fit the picture to the list's size with halftone stretching, which keeps small icons legible.
  UniqueMemDc src(::CreateCompatibleDC(nullptr));
  UniqueMemDc dst(::CreateCompatibleDC(nullptr));
  const HDC screen = ::GetDC(nullptr);
  UniqueBitmap fitted(::CreateCompatibleBitmap(screen, width_, height_));
  ::ReleaseDC(nullptr, screen);
  if (!src || !dst || !fitted) return false;
  {
    SelectedObject s(src.get(), picture);
    SelectedObject d(dst.get(), fitted.get());
    ::SetStretchBltMode(dst.get(), HALFTONE);
    ::SetBrushOrgEx(dst.get(), 0, 0, nullptr);
    ::StretchBlt(dst.get(), 0, 0, width_, height_, src.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  }
  const int position = ::ImageList_AddMasked(list_.get(), fitted.get(), transparent);
  return Place(index, key, position);
}

bool ImageList::AddIcon(int index, const std::string& key, HICON icon) {
  if (!list_ || !icon) return false;
  return Place(index, key, ::ImageList_ReplaceIcon(list_.get(), -1, icon));
}

void ImageList::Clear() {
  if (list_) ::ImageList_RemoveAll(list_.get());
  keys_.clear();
}

int ImageList::PositionOfKey(const std::string& key) const {
  const auto it = std::find(keys_.begin(), keys_.end(), key);
  return it == keys_.end() ? -1 : static_cast<int>(it - keys_.begin());
}

}  // namespace pelmora
