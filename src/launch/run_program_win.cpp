#include "launch/run_program_win.h"

#include <shellapi.h>

#include "launch/launch_rules.h"

namespace pelmora {

void RunEntryProgram(HWND owner, const std::string& path, std::int16_t smd, const std::string& folder) {
  // A path without a folder to run in (a bare "\\server") starts in the bar's own working folder.
  const char* const directory = folder.empty() ? nullptr : folder.c_str();
  // The result is deliberately ignored: a launch goes on whether or not the shell could start it.
  static_cast<void>(::ShellExecuteA(owner, nullptr, path.c_str(), nullptr, directory, ShowCommandFor(smd)));
}

void RunEntryProgram(HWND owner, const std::string& path, std::int16_t smd) {
  RunEntryProgram(owner, path, smd, WorkingFolderFor(path));
}

std::string StartFolderOf(const LaunchEntry& entry) {
  const std::string path = entry.Srcpath.value_or("");
  bool exists = false;
  if (entry.StartIn && !entry.StartIn->empty()) {
    const DWORD attributes = ::GetFileAttributesA(entry.StartIn->c_str());
    exists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  return StartFolderFor(entry.StartIn, exists, path);
}

}  // namespace pelmora
