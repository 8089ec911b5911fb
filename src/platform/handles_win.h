// One owning wrapper for every kind of Windows handle the program obtains, so that each handle is
// released in the routine that obtained it, on every path.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace pelmora {

template <typename H, auto Close, H Invalid = H{}>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    reset(o.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  H get() const { return h_; }
  explicit operator bool() const { return h_ != Invalid; }
  H release() { return std::exchange(h_, Invalid); }
  void reset(H h = Invalid) {
    if (h_ != Invalid) Close(h_);
    h_ = h;
  }
  // For out-parameters: releases what is held and gives the slot to fill.
  H* put() {
    reset();
    return &h_;
  }

 private:
  H h_ = Invalid;
};

inline void CloseKey(HKEY k) { ::RegCloseKey(k); }
inline void CloseIcon(HICON i) { ::DestroyIcon(i); }
inline void CloseGdi(HGDIOBJ o) { ::DeleteObject(o); }
inline void CloseDc(HDC dc) { ::DeleteDC(dc); }
inline void CloseFile(HANDLE f) { ::CloseHandle(f); }
inline void CloseImageList(HIMAGELIST l) { ::ImageList_Destroy(l); }
inline void CloseWindow(HWND w) { ::DestroyWindow(w); }
inline void CloseMenu(HMENU m) { ::DestroyMenu(m); }

using UniqueKey = UniqueHandle<HKEY, CloseKey>;
using UniqueIcon = UniqueHandle<HICON, CloseIcon>;
using UniqueBitmap = UniqueHandle<HBITMAP, CloseGdi>;
using UniqueBrush = UniqueHandle<HBRUSH, CloseGdi>;
using UniqueFont = UniqueHandle<HFONT, CloseGdi>;
using UniqueMemDc = UniqueHandle<HDC, CloseDc>;
using UniqueImageList = UniqueHandle<HIMAGELIST, CloseImageList>;
using UniqueWindow = UniqueHandle<HWND, CloseWindow>;
using UniqueMenu = UniqueHandle<HMENU, CloseMenu>;

// A process, thread, job or port handle, which is null when absent.
using UniqueKernelHandle = UniqueHandle<HANDLE, CloseFile>;

inline void CloseFileHandle(HANDLE f) {
  if (f != INVALID_HANDLE_VALUE) ::CloseHandle(f);
}
class UniqueFileHandle : public UniqueHandle<HANDLE, CloseFileHandle> {
 public:
  using UniqueHandle::UniqueHandle;
  bool valid() const { return get() != nullptr && get() != INVALID_HANDLE_VALUE; }
};

// A search of FindFirstFileA, ended with FindClose.
inline void CloseFind(HANDLE f) {
  if (f != INVALID_HANDLE_VALUE) ::FindClose(f);
}
class UniqueFindHandle : public UniqueHandle<HANDLE, CloseFind> {
 public:
  using UniqueHandle::UniqueHandle;
  bool valid() const { return get() != nullptr && get() != INVALID_HANDLE_VALUE; }
};

// Selects a GDI object into a DC for one scope and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ obj) : dc_(dc), old_(::SelectObject(dc, obj)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() {
    if (old_) ::SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A window DC obtained with GetDC and released on scope exit.
class WindowDc {
 public:
  explicit WindowDc(HWND w) : w_(w), dc_(::GetDC(w)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ::ReleaseDC(w_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND w_;
  HDC dc_;
};

}  // namespace pelmora
