// The yardstick of the start-up benchmark: a Win32 program that does nothing but show one window
// of the bar's kind (a sizing frame, no caption, no taskbar button) and wait for WM_CLOSE.
// bench/startup_bench.sh times it beside pelmora.exe under Wine.
#include <windows.h>

namespace {

LRESULT CALLBACK MinimalWndProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = MinimalWndProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = "MinimalWindow";
  if (RegisterClassA(&wc) == 0) return 1;
  HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, "MinimalWindow", "Minimal", WS_POPUP | WS_THICKFRAME, 100, 100, 200, 60,
                           nullptr, nullptr, instance, nullptr);
  if (w == nullptr) return 1;
  ShowWindow(w, show);
  UpdateWindow(w);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
