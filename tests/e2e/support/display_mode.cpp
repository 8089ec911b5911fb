/*
 * Reads and stores the display mode through the displaymode_prog.exe fixture under Wine, and wraps
 * a test in a guard that aligns the stored mode with the current one and restores it at the end.
 * The fixture prints four whitespace-separated integers (width, height, bits, refresh); with
 * "--stored" it reads the stored mode, with "--store" and four numbers it writes one.
 */
#include "display_mode.h"

#include <sstream>

#include "harness.h"

namespace pelmora::e2e {

namespace {
std::string ProgramPath() { return WinBuildDir() + "/fixtures/displaymode_prog.exe"; }
}  // namespace

std::string DisplayMode::Describe() const {
  std::ostringstream s;
  s << width << " x " << height << ", " << bits << " bits, " << refresh << " Hz";
  return s.str();
}

std::optional<DisplayMode> ReadDisplayMode(bool stored, std::string* why) {
  std::vector<std::string> args = {ProgramPath()};
  if (stored) args.push_back("--stored");
  const RunResult r = RunWine(args, Millis(30000));
  std::istringstream in(r.out);
  DisplayMode m;
  // Fails when the program exits non-zero or prints fewer than four integers; anything after the
  // fourth is ignored.
  if (r.exit_code != 0 || !(in >> m.width >> m.height >> m.bits >> m.refresh)) {
    if (why) *why = "displaymode_prog.exe" + std::string(stored ? " --stored" : "") + ": " + r.Describe();
    return std::nullopt;
  }
  return m;
}

testing::AssertionResult StoreDisplayMode(const DisplayMode& mode) {
  const RunResult r = RunWine({ProgramPath(), "--store", std::to_string(mode.width), std::to_string(mode.height),
                               std::to_string(mode.bits), std::to_string(mode.refresh)},
                              Millis(30000));
  if (r.exit_code != 0)
    return testing::AssertionFailure() << "cannot store " << mode.Describe() << " as the display's mode: "
                                       << r.Describe();
  std::string why;
  // Reads the stored mode back, so a switch that the program reported as done but that did not
  // stick still fails.
  const std::optional<DisplayMode> stored = ReadDisplayMode(true, &why);
  if (!stored) return testing::AssertionFailure() << "after storing " << mode.Describe() << ": " << why;
  if (!(*stored == mode))
    return testing::AssertionFailure() << "stored " << mode.Describe() << " as the display's mode, but it reads "
                                       << stored->Describe();
  return testing::AssertionSuccess();
}

DisplayModeGuard::DisplayModeGuard() {
  std::string why;
  found_stored_ = ReadDisplayMode(true, &why);
  // Both reads share why, so when both fail the message is the one from the current-mode read.
  const std::optional<DisplayMode> current = ReadDisplayMode(false, &why);
  if (!found_stored_ || !current) {
    result_ = testing::AssertionFailure() << why;
    return;
  }
  current_ = *current;
  if (!(*found_stored_ == *current)) result_ = StoreDisplayMode(*current);
}

DisplayModeGuard::~DisplayModeGuard() {
  if (!found_stored_) return;
  // Restores only when the stored mode differs from the one found at the start; a read that fails
  // here also leads to a restore attempt.
  if (const std::optional<DisplayMode> now = ReadDisplayMode(true); now && *now == *found_stored_) return;
  // A test that could not put the display back fails, even when all else went well.
  const testing::AssertionResult back = StoreDisplayMode(*found_stored_);
  EXPECT_TRUE(back) << "putting back the display's stored mode at the end of the test";
}

}  // namespace pelmora::e2e
