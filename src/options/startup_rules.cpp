/*
 * Builds the Run value's name and logon command from the program path, and tests whether a stored
 * command names the program.
 */
#include "options/startup_rules.h"

#include "storage/code_page.h"

namespace pelmora {

std::string StartupValueName(std::string_view program_path, const CodePage& code_page) {
  std::string_view name = program_path.substr(FileNameStart(program_path, code_page));
  // The condition dot > 0 keeps a name whose only dot leads it whole. "pelmora.exe" gives
  // "pelmora".
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

std::string StartupCommand(std::string_view program_path, std::string_view arguments) {
  std::string command;
  command.reserve(program_path.size() + arguments.size() + 3);
  command += '"';
  command += program_path;
  command += "\" ";
  command += arguments;
  return command;
}

bool StartupValueNamesProgram(const std::optional<std::string>& value, std::string_view value_name) {
  // Without the empty check, finding an empty name would match every value at position 0.
  return value && !value_name.empty() && value->find(value_name) != std::string::npos;
}

}  // namespace pelmora
