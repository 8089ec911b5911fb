/*
 * Sets Wine's "Version" for this executable's file name under HKCU AppDefaults, starts the
 * executable again with the flag variable set and a gtest filter, waits for it, then deletes the
 * key. The flag is set only around CreateProcessA: the child inherits it, and the parent clears it
 * again at once.
 */
#include "support/windows_version_child.h"

#include <cstdlib>

namespace pelmora::test {

bool InWindowsVersionChild(const char* flag_variable) { return std::getenv(flag_variable) != nullptr; }

int RunSelfAsWindowsVersion(const std::string& version, const char* flag_variable, const std::string& gtest_filter,
                            DWORD limit_ms) {
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string name = self;
  // If there is no backslash, npos + 1 wraps to 0 and the whole path is kept.
  name = name.substr(name.find_last_of('\\') + 1);
  const std::string key = "Software\\Wine\\AppDefaults\\" + name;
  HKEY app = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &app, nullptr) !=
      ERROR_SUCCESS)
    return -1;
  ::RegSetValueExA(app, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                   static_cast<DWORD>(version.size() + 1));
  ::RegCloseKey(app);

  ::SetEnvironmentVariableA(flag_variable, "1");
  // The path is quoted so that spaces do not split it; command.data() is writable, as
  // CreateProcessA requires.
  std::string command = std::string("\"") + self + "\" --gtest_filter=" + gtest_filter;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started =
      ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  ::SetEnvironmentVariableA(flag_variable, nullptr);
  int result = -1;
  if (started) {
    // A timeout or a failed wait leaves -1: the child is terminated and waited for up to 10 s
    // before the key is deleted.
    if (::WaitForSingleObject(pi.hProcess, limit_ms) == WAIT_OBJECT_0) {
      DWORD code = 1;
      ::GetExitCodeProcess(pi.hProcess, &code);
      result = static_cast<int>(code);
    } else {
      ::TerminateProcess(pi.hProcess, 1);
      ::WaitForSingleObject(pi.hProcess, 10000);
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  ::RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
  return result;
}

}  // namespace pelmora::test
