// pelmora.exe: creates the bar and runs its message loop.
#include <windows.h>

#include "bar/form_main_win.h"
#include "platform/phase_trace_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  pelmora::TracePhase("started");
  const int status = pelmora::RunBar(instance, show);
  pelmora::TracePhase("ending");
  return status;
}
