// Picture1: the bar's hidden drawing surface. An entry's icon is drawn onto it and a copy of what
// was drawn goes into the toolbar's image list. It is a memory device context holding a 24-bit
// device-independent bitmap, so the colours drawn are kept exactly whatever the display's colour
// depth (a launch may switch the display to 8 bits per pixel) and there is no alpha channel for the
// image list to misread.
#pragma once
#include <windows.h>

#include "platform/handles_win.h"

namespace pelmora {

class PictureBox {
 public:
  // A surface of the given size in pixels (at least 1 x 1) with the system button-face colour as
  // background, or with the given colour; it starts cleared.
  PictureBox(int width, int height);
  PictureBox(int width, int height, COLORREF background);
  PictureBox(const PictureBox&) = delete;
  PictureBox& operator=(const PictureBox&) = delete;
  ~PictureBox();

  // Fills the whole surface with the background colour.
  void Clear();
  // The device context to draw on; the surface's bitmap is selected into it.
  HDC Dc() const { return dc_.get(); }
  // A new bitmap (24-bit, the surface's size) holding what was drawn; the caller owns it.
  HBITMAP CopyImage() const;
  int Width() const { return width_; }
  int Height() const { return height_; }
  COLORREF Background() const { return background_; }
  // Gives the surface a new size (at least 1 x 1); it is cleared.
  void Resize(int width, int height);

 private:
  void SelectNewBitmap(int width, int height);

  UniqueMemDc dc_;
  UniqueBitmap bitmap_;
  HGDIOBJ original_bitmap_ = nullptr;  // the DC's own 1 x 1 bitmap, put back before ours is deleted
  int width_ = 0;
  int height_ = 0;
  COLORREF background_;
};

// A 24-bit device-independent bitmap of the given size, as every surface image is made.
HBITMAP CreateSurfaceBitmap(int width, int height);

// A new surface bitmap of width x height holding the source DC's top-left source_width x
// source_height pixels, resampled with halftone stretching (which keeps small icons legible where
// a plain stretch would drop whole rows and columns). The caller owns it.
HBITMAP ResampleToBitmap(HDC source, int source_width, int source_height, int width, int height);

}  // namespace pelmora
