// Starting the bar at logon (RSetStartup): one REG_SZ value under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run, named after the executable's
// base name, that runs this program. The Run key is never created; a write or delete that fails
// leaves the registry as it was and is not reported: the options dialog reads the value afresh
// each time it opens, so it always shows the true state.
#pragma once
#include <string>

namespace pelmora {

// Writes (or replaces) the value: the executable's full path in quotation marks, a blank, then
// `arguments`.
void RegisterStartup(const std::string& arguments);
// Removes the value; nothing changes when there is none.
void UnregisterStartup();
// Whether the value exists and names this program's base name (a value that cannot be read does
// not).
bool IsStartupRegistered();

}  // namespace pelmora
