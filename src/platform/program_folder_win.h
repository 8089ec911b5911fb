// Where the program lives: its settings file and sound files sit beside the executable.
#pragma once
#include <string>

namespace pelmora {

// The executable's full path (empty when the system cannot give it).
std::string ProgramPath();

// The folder that holds the executable, without a trailing "\" (a program in a drive's root gives
// "C:").
std::string ProgramFolder();

// Whether a file (not a folder) is at `path`.
bool FileExists(const std::string& path);

}  // namespace pelmora
