// Where the pointer is now, in screen pixels ((0, 0) when the system cannot say, as on a secure
// desktop).
#pragma once
#include <windows.h>

namespace pelmora {

inline POINT PointerPosition() {
  POINT p{};
  (void)::GetCursorPos(&p);
  return p;
}

}  // namespace pelmora
