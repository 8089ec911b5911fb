/*
 * Manages an off-screen 24-bit top-down device-independent bitmap selected into a memory DC, plus
 * two helpers used elsewhere. CreateSurfaceBitmap makes every such bitmap, and ResampleToBitmap
 * copies or halftone-stretches a DC's pixels into a new one. Resizing swaps in a fresh bitmap and
 * clears it. CopyImage hands out a separate copy that the caller must delete.
 */
#include "components/picture_box_win.h"

#include <algorithm>

namespace pelmora {

HBITMAP CreateSurfaceBitmap(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top row.
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The bits pointer is not kept, since drawing goes through a DC. The call gives nullptr on
  // failure.
  return ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

HBITMAP ResampleToBitmap(HDC source, int source_width, int source_height, int width, int height) {
  UniqueBitmap fitted(CreateSurfaceBitmap(width, height));
  UniqueMemDc target(::CreateCompatibleDC(nullptr));
  // Either failure gives nullptr, and the wrappers delete whatever was made.
  if (!fitted || !target) return nullptr;
  {
    SelectedObject selected(target.get(), fitted.get());
    if (width == source_width && height == source_height) {
      ::BitBlt(target.get(), 0, 0, width, height, source, 0, 0, SRCCOPY);  // nothing to resample
    } else {
      ::SetStretchBltMode(target.get(), HALFTONE);
      ::SetBrushOrgEx(target.get(), 0, 0, nullptr);  // HALFTONE needs the brush origin set after the mode
      ::StretchBlt(target.get(), 0, 0, width, height, source, 0, 0, source_width, source_height, SRCCOPY);
    }
  }
  // Ownership is released only after the selection scope ends, so the bitmap handed out is no
  // longer selected into target.
  return fitted.release();
}

PictureBox::PictureBox(int width, int height) : PictureBox(width, height, ::GetSysColor(COLOR_BTNFACE)) {}

PictureBox::PictureBox(int width, int height, COLORREF background)
    : dc_(::CreateCompatibleDC(nullptr)), background_(background) {
  SelectNewBitmap(width, height);
}

PictureBox::~PictureBox() {
  // Putting the original bitmap back deselects bitmap_, because a bitmap still selected into a DC
  // cannot be deleted.
  if (original_bitmap_) ::SelectObject(dc_.get(), original_bitmap_);
  // bitmap_ and then dc_ are deleted by their wrappers, in that order.
}

void PictureBox::SelectNewBitmap(int width, int height) {
  // Zero or negative sizes are clamped to 1: Resize(0, 20) gives a 1 x 20 surface.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  UniqueBitmap fresh(CreateSurfaceBitmap(width_, height_));
  const HGDIOBJ previous = ::SelectObject(dc_.get(), fresh.get());
  // Only the first selection returns the DC's own bitmap. Later ones return our previous bitmap,
  // which must not be remembered.
  if (!original_bitmap_) original_bitmap_ = previous;
  bitmap_ = std::move(fresh);  // deletes the old bitmap, which is no longer selected
  Clear();
}

void PictureBox::Resize(int width, int height) { SelectNewBitmap(width, height); }

void PictureBox::Clear() {
  // A fresh brush is made on each call and deleted by its wrapper.
  UniqueBrush brush(::CreateSolidBrush(background_));
  const RECT all{0, 0, width_, height_};
  ::FillRect(dc_.get(), &all, brush.get());
}

HBITMAP PictureBox::CopyImage() const {
  UniqueBitmap copy(CreateSurfaceBitmap(width_, height_));
  // When the bitmap cannot be made, the caller gets nullptr and has nothing to delete.
  if (!copy) return nullptr;
  UniqueMemDc target(::CreateCompatibleDC(nullptr));
  {
    SelectedObject selected(target.get(), copy.get());
    ::BitBlt(target.get(), 0, 0, width_, height_, dc_.get(), 0, 0, SRCCOPY);
  }
  return copy.release();
}

}  // namespace pelmora
