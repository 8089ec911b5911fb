// pelmora.exe: creates the bar and runs its message loop.
#include <windows.h>

#include "bar/form_main_win.h"
#include "launch/program_follower_win.h"
#include "platform/phase_trace_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show) {
  // Started by the bar to open a document inside the job that follows it: open it and end.
  if (const std::optional<int> opened = pelmora::RunOpenInJobHelper(command_line)) return *opened;
  pelmora::TracePhase("started");
  const int status = pelmora::RunBar(instance, show);
  pelmora::TracePhase("ending");
  return status;
}
