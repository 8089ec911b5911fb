// pelmora.exe: creates the bar and runs its message loop.
#include <windows.h>

#include "bar/form_main_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return pelmora::RunBar(instance, show);
}
