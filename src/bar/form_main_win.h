// FormMain: the launcher bar's one main window.
#pragma once
#include <windows.h>

namespace pelmora {

// Creates FormMain, runs its start-up, shows it and runs the message loop until the bar ends.
int RunBar(HINSTANCE instance, int show);

}  // namespace pelmora
