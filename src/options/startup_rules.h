// Starting the bar when the user logs on: one value under the current user's Run key, which the
// system reads at logon and runs as a command. Portable: the value's name, its data and the test
// whether a stored value starts this program.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

class CodePage;

inline constexpr const char* kRunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The value's name: the executable's base name, without folder and extension
// ("C:\Program Files\Pelmora\pelmora.exe" gives "pelmora"). The path is text of the system's code
// page, in which a trail byte can be "\".
std::string StartupValueName(std::string_view program_path, const CodePage& code_page);

// The command the system runs at logon: the executable's full path in quotation marks (so that a
// folder with a blank, such as "C:\Program Files", names this program and no other), a blank, and
// the arguments.
std::string StartupCommand(std::string_view program_path, std::string_view arguments);

// Whether the stored value (nullopt when it or the Run key cannot be read) starts this program:
// the base name occurs in it, with its case, anywhere. So a value written by a copy in another
// folder, an older value without quotation marks or extension, or one edited by hand all count.
bool StartupValueNamesProgram(const std::optional<std::string>& value, std::string_view value_name);

}  // namespace pelmora
