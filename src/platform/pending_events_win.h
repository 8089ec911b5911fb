// Lets the window events that are waiting run once, then returns: the step that start-up, the
// launch and the display test take so that windows repaint and queued input is handled mid-way.
#pragma once
#include <windows.h>

namespace pelmora {

inline void ProcessPendingEvents() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the message loop
      return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

}  // namespace pelmora
