// The rules by which an entry's program is started: the show command for its show mode and the
// working folder derived from its path.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/code_page.h"

namespace pelmora {

// Show mode (Smd) to the show command given to the shell: 0 hidden (SW_HIDE = 0), 1 default
// (SW_SHOWDEFAULT = 10), 2 minimised (SW_MINIMIZE = 6), 3 maximised (SW_SHOWMAXIMIZED = 3),
// anything else normal (SW_SHOWNORMAL = 1).
int ShowCommandFor(std::int16_t smd);

// The folder a started program runs in: the root of the path's drive.
//  - A path on a drive ("C:\Games\run.exe") gives its first three characters, "C:\"; any other
//    path of three or more characters also gives its first three; a shorter path is taken whole.
//  - A network path "\\server\share\..." gives the share's root "\\server\share\" (its first
//    three characters, "\\s", name no folder and make the start fail). A network path without a
//    share ("\\server", "\\server\") names no folder a program can run in: empty text, so the
//    start happens in the bar's own working folder.
//  - A "\\?\" or "\\.\" path: "\\?\C:\..." gives "C:\" (the same folder, in the form every caller
//    accepts), "\\?\UNC\server\share\..." gives "\\server\share\", any other ("\\?\Volume{...}\")
//    the prefix and its first component with a "\" ("\\?\Volume{...}\"), empty text when there is
//    none.
// "/" is taken as a separator beside "\" in these forms, as Windows does; a share root is written
// with backslashes.
std::string WorkingFolderFor(std::string_view path);

// The folder an entry's program starts in: its "StartIn" folder when it names one that exists
// (`start_in_exists`), else the root of the path's drive as above.
std::string StartFolderFor(const std::optional<std::string>& start_in, bool start_in_exists, std::string_view path);

// The folder that holds the file at `path`, without its last "\" ("C:\Games\run.exe" gives
// "C:\Games", "C:\run.exe" gives "C:\"); empty text for a bare name. The separator is found by
// characters of the code page, so a double-byte character whose second byte is "\" stays whole.
std::string FolderOf(std::string_view path, const CodePage& code_page);

}  // namespace pelmora
