// RunEntryProgram: starts an entry's program or document through the shell.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "entries/launch_entry.h"

namespace pelmora {

// Opens `path` with its default verb, in `folder` (empty: the bar's own working folder) and with
// the show command of the show mode `smd`, on behalf of the window `owner`. Whether the start
// succeeded is not looked at: a file that cannot be opened starts nothing and shows no message of
// the bar's own.
void RunEntryProgram(HWND owner, const std::string& path, std::int16_t smd, const std::string& folder);
// The same in the root of the path's drive.
void RunEntryProgram(HWND owner, const std::string& path, std::int16_t smd);

// The folder the entry's program starts in: its "StartIn" folder when that exists, else the root
// of its path's drive.
std::string StartFolderOf(const LaunchEntry& entry);

}  // namespace pelmora
