// How many GDI objects and USER objects this process holds, for the tests and benchmarks that show
// a routine gives back every handle it obtains.
//
// GetGuiResources (GR_GDIOBJECTS, GR_USEROBJECTS) where it answers. Wine's is a stub that answers
// 0, so there the objects are counted from the handle tables themselves: Wine accepts a handle that
// gives only the table slot (its upper 16 bits 0) for the object in that slot, so GetObjectType over
// every GDI slot counts this process's GDI objects, and DrawIconEx over every USER slot counts its
// icons and cursors (other USER objects, such as windows and menus, do not draw).
#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/handles_win.h"

namespace pelmora {

struct GuiObjects {
  long gdi = 0;
  long user = 0;  // all USER objects (GetGuiResources), or icons and cursors (Wine's tables)
};

inline bool GuiResourcesAnswer() { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS) != 0; }

inline const char* GuiObjectsMeasure() {
  return GuiResourcesAnswer() ? "GetGuiResources" : "the handle tables (GetGuiResources answers 0)";
}

inline GuiObjects CountGuiObjects() {
  GuiObjects n;
  if (GuiResourcesAnswer()) {
    n.gdi = static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS));
    n.user = static_cast<long>(::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS));
    return n;
  }
  for (std::uintptr_t slot = 1; slot <= 0xffff; ++slot)
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(slot)) != 0) ++n.gdi;
  // The memory DC and bitmap the icons are drawn on are made after the GDI count and go before
  // this returns, so they are not among the objects counted.
  const UniqueMemDc dc(::CreateCompatibleDC(nullptr));
  const UniqueBitmap bitmap(::CreateCompatibleBitmap(dc.get(), 1, 1));
  SelectedObject selected(dc.get(), bitmap.get());
  for (std::uintptr_t slot = 0x20; slot <= 0xffff; slot += 2)
    if (::DrawIconEx(dc.get(), 0, 0, reinterpret_cast<HICON>(slot), 1, 1, 0, nullptr, DI_NORMAL)) ++n.user;
  return n;
}

}  // namespace pelmora
