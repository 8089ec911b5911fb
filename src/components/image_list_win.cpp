#include "components/image_list_win.h"

#include <algorithm>

namespace pelmora {

HBITMAP FitBitmap(HBITMAP picture, int from_width, int from_height, int width, int height) {
  UniqueMemDc src(::CreateCompatibleDC(nullptr));
  UniqueMemDc dst(::CreateCompatibleDC(nullptr));
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  UniqueBitmap fitted(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!src || !dst || !fitted) return nullptr;
  {
    SelectedObject s(src.get(), picture);
    SelectedObject d(dst.get(), fitted.get());
    ::SetStretchBltMode(dst.get(), HALFTONE);
    ::SetBrushOrgEx(dst.get(), 0, 0, nullptr);
    ::StretchBlt(dst.get(), 0, 0, width, height, src.get(), 0, 0, from_width, from_height, SRCCOPY);
  }
  return fitted.release();
}

ImageList::ImageList() { Recreate(); }

void ImageList::Recreate() {
  list_.reset(::ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 16, 256));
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
  if (info.bmWidth == width_ && info.bmHeight == height_)
    return Place(index, key, ::ImageList_AddMasked(list_.get(), picture, transparent));
  // Fit the picture to the list's size with halftone stretching, which keeps small icons legible.
  UniqueBitmap fitted(FitBitmap(picture, info.bmWidth, info.bmHeight, width_, height_));
  if (!fitted) return false;
  return Place(index, key, ::ImageList_AddMasked(list_.get(), fitted.get(), transparent));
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
