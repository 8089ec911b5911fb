/*
 * Runs the native xdnd_drop helper at a screen point with a list of paths and maps its exit code
 * to a test result: 0 is success, 2 means no drop target at the point, 3 means the target refused,
 * and any other code, including a timeout, is a general failure.
 */
#include "file_drop.h"

#include <filesystem>

namespace pelmora::e2e {

testing::AssertionResult DropFilesAt(Point at, const std::vector<std::string>& paths, std::string* report) {
  const std::string tool = NativeFixtureDir() + "/xdnd_drop";
  if (!std::filesystem::exists(tool))
    return testing::AssertionFailure() << tool << " was not built (it needs Xlib's headers, Debian's libx11-dev)";
  // Makes sure the shared display exists and DISPLAY names it before the helper starts.
  EnsureDisplay();
  std::vector<std::string> argv = {tool, std::to_string(at.x), std::to_string(at.y)};
  argv.insert(argv.end(), paths.begin(), paths.end());
  const RunResult r = Run(argv, Millis(30000));
  if (report != nullptr) *report = r.out;
  switch (r.exit_code) {
    case 0:
      return testing::AssertionSuccess();
    case 2:
      return testing::AssertionFailure() << "no window that takes drops at (" << at.x << ", " << at.y
                                         << "): " << r.Describe();
    case 3:
      return testing::AssertionFailure() << "the window at (" << at.x << ", " << at.y
                                         << ") refused the drop: " << r.Describe();
    default:
      return testing::AssertionFailure() << "the drop at (" << at.x << ", " << at.y << ") failed: " << r.Describe();
  }
}

}  // namespace pelmora::e2e
