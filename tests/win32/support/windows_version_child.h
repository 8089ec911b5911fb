// Runs this test program again as a child process that Wine presents with another Windows version
// (HKCU\Software\Wine\AppDefaults\<program>.exe, value "Version"), for the code paths that depend
// on the operating system's family and version.
#pragma once
#include <windows.h>

#include <string>

namespace pelmora::test {

// True in the child copy: `flag_variable` is set in its environment.
bool InWindowsVersionChild(const char* flag_variable);

// Starts this program with `flag_variable` set and --gtest_filter=`gtest_filter`, Wine's version
// for it set to `version` ("win98", "win95", "winxp", ...), and waits up to `limit_ms` for it to
// end. The child's output goes to this program's. Returns the child's exit code, or -1 when it
// could not be started or did not end in time (it is then terminated). The version setting is
// removed again before returning.
int RunSelfAsWindowsVersion(const std::string& version, const char* flag_variable, const std::string& gtest_filter,
                            DWORD limit_ms = 120000);

}  // namespace pelmora::test
