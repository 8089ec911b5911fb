#include "display_mode.h"

#include <sstream>

#include "harness.h"

namespace pelmora::e2e {

std::optional<DisplayMode> ReadDisplayMode(bool stored, std::string* why) {
  std::vector<std::string> args = {WinBuildDir() + "/fixtures/displaymode_prog.exe"};
  if (stored) args.push_back("--stored");
  const RunResult r = RunWine(args, Millis(30000));
  std::istringstream in(r.out);
  DisplayMode m;
  if (r.exit_code != 0 || !(in >> m.width >> m.height >> m.bits >> m.refresh)) {
    if (why) *why = "displaymode_prog.exe: " + r.Describe();
    return std::nullopt;
  }
  return m;
}

testing::AssertionResult DisplayModeGuard::Settle() {
  std::string why;
  const std::optional<DisplayMode> current = ReadDisplayMode(false, &why);
  std::optional<DisplayMode> stored = ReadDisplayMode(true, &why);
  if (!current || !stored) return testing::AssertionFailure() << why;
  current_ = *current;
  if (stored->bits != current->bits) {
    const RunResult r = RunWine(
        {WinBuildDir() + "/fixtures/displaymode_prog.exe", "--set", std::to_string(current->bits)}, Millis(30000));
    stored = ReadDisplayMode(true, &why);
    if (!stored || stored->bits != current->bits)
      return testing::AssertionFailure() << "cannot store the current depth " << current->bits
                                         << " as the display's mode: " << r.Describe();
  }
  return testing::AssertionSuccess();
}

}  // namespace pelmora::e2e
