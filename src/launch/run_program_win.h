// RunEntryProgram: starts an entry's program or document through the shell.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace pelmora {

// Opens `path` with its default verb, in the root of its drive as working folder and with the show
// command of the show mode `smd`, on behalf of the window `owner`. Whether the start succeeded is
// not looked at: a file that cannot be opened starts nothing and shows no message of the bar's own.
void RunEntryProgram(HWND owner, const std::string& path, std::int16_t smd);

}  // namespace pelmora
