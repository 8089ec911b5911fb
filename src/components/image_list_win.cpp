/*
 * Keeps a system image list and, beside it, keys_, the key of each image in the order added, so an
 * image's list position equals its position in keys_. Changing the size makes a new, empty list.
 * Every addition goes through Place, which records the key only when the system list accepted the
 * image.
 */
#include "components/image_list_win.h"

#include <algorithm>

#include "components/picture_box_win.h"

namespace pelmora {

ImageList::ImageList() { Recreate(); }

void ImageList::Recreate() {
  // The list starts with room for 16 images and grows 256 at a time.
  list_.reset(::ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 16, 256));
  keys_.clear();
}

void ImageList::SetImageHeight(int px) {
  // Sizes below 1 are rejected, and a same-size call is skipped, so Reset setting the current size
  // keeps the list rather than recreating it.
  if (px < 1 || px == height_) return;
  height_ = px;
  Recreate();
}

void ImageList::SetImageWidth(int px) {
  if (px < 1 || px == width_) return;
  width_ = px;
  Recreate();
}

bool ImageList::Place(const std::string& key, int position) {
  // The bar adds images in index order (1, 2, 3 ...), so the list's own position follows the index.
  if (position < 0) return false;
  keys_.push_back(key);
  return true;
}

bool ImageList::AddPicture(int /*index: added in index order*/, const std::string& key, HBITMAP picture, COLORREF transparent) {
  if (!list_ || !picture) return false;
  BITMAP info{};
  if (!::GetObject(picture, sizeof info, &info)) return false;
  if (info.bmWidth == width_ && info.bmHeight == height_)
    return Place(key, ::ImageList_AddMasked(list_.get(), picture, transparent));
  UniqueMemDc source(::CreateCompatibleDC(nullptr));
  if (!source) return false;
  UniqueBitmap fitted;
  {
    // The picture has to be selected into a DC to be the stretch source; the scope deselects it
    // before source is deleted.
    SelectedObject selected(source.get(), picture);
    fitted.reset(ResampleToBitmap(source.get(), info.bmWidth, info.bmHeight, width_, height_));
  }
  if (!fitted) return false;
  return Place(key, ::ImageList_AddMasked(list_.get(), fitted.get(), transparent));
}

bool ImageList::AddIcon(int /*index: added in index order*/, const std::string& key, HICON icon) {
  if (!list_ || !icon) return false;
  // Position -1 appends the icon as a new image rather than replacing one.
  return Place(key, ::ImageList_ReplaceIcon(list_.get(), -1, icon));
}

void ImageList::Clear() {
  if (list_) ::ImageList_RemoveAll(list_.get());
  keys_.clear();
}

void ImageList::RemoveLast() {
  if (keys_.empty()) return;
  // Since keys_ is aligned with the list, the last image sits at keys_.size() - 1.
  if (list_) ::ImageList_Remove(list_.get(), static_cast<int>(keys_.size()) - 1);
  keys_.pop_back();
}

int ImageList::PositionOfKey(const std::string& key) const {
  const auto it = std::find(keys_.begin(), keys_.end(), key);
  return it == keys_.end() ? -1 : static_cast<int>(it - keys_.begin());
}

}  // namespace pelmora
