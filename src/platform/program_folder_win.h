// The folder that holds the running executable.
#pragma once
#include <string>

namespace pelmora {

// The folder of the running program's executable, without a trailing "\" (for a program in a
// drive's root, "C:"), so that callers append "\" and a file name.
std::string ProgramFolder();

}  // namespace pelmora
