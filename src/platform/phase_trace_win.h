// The program's phases, told to a debugger: one line "pelmora: <phase>" through OutputDebugStringA
// at each step of start-up and of ending. Nothing is written anywhere when no debugger listens
// (Wine prints the lines on its standard error with WINEDEBUG=+debugstr), so a close that does not
// end the bar can be traced to the last step it reached without a log file.
#pragma once
#include <windows.h>

#include <string>

namespace pelmora {

inline void TracePhase(const char* phase) {
  std::string line = "pelmora: ";
  line += phase;
  line += '\n';
  ::OutputDebugStringA(line.c_str());
}

}  // namespace pelmora
