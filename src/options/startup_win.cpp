/*
 * Writes, deletes and reads the current user's Run value through the registry helpers. The value's
 * name comes from ProgramPath, split by the system code page.
 */
#include "options/startup_win.h"

#include "options/startup_rules.h"
#include "platform/program_folder_win.h"
#include "storage/code_page_win.h"
#include "storage/registry_win.h"

namespace pelmora {

namespace {

std::string ValueName(const std::string& program_path) {
  return StartupValueName(program_path, *SystemCodePage());
}

}  // namespace

void RegisterStartup(const std::string& arguments) {
  const std::string program = ProgramPath();
  if (program.empty()) return;  // no path to run: nothing sensible to write
  static_cast<void>(WriteRegString(kHkeyCurrentUser, kRunKeyPath, ValueName(program),
                                   StartupCommand(program, arguments)));  // not looked at
}

void UnregisterStartup() {
  const std::string program = ProgramPath();
  if (program.empty()) return;
  static_cast<void>(DeleteRegValue(kHkeyCurrentUser, kRunKeyPath, ValueName(program)));  // not looked at
}

bool IsStartupRegistered() {
  // This has no empty-path check, but StartupValueNamesProgram never takes an empty name as a
  // match.
  const std::string name = ValueName(ProgramPath());
  return StartupValueNamesProgram(TryReadRegString(kHkeyCurrentUser, kRunKeyPath, name), name);
}

}  // namespace pelmora
