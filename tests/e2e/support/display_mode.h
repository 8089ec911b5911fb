// The display mode as another Windows program sees it, read by the fixture displaymode_prog.exe.
// Under Wine a switched colour depth shows in the current mode of the switching process only; the
// mode a launch stores as the display's mode (CDS_UPDATEREGISTRY) is seen by every process.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pelmora::e2e {

struct DisplayMode {
  int width = 0, height = 0, bits = 0, refresh = 0;
};

// The current mode, or with `stored` the mode stored as the display's; nullopt with *why when it
// cannot be read.
std::optional<DisplayMode> ReadDisplayMode(bool stored, std::string* why = nullptr);

// Puts the display's stored mode in line with its current mode for one test and again at its end,
// so that a launch of an earlier test (Wine does not always put the stored mode back when the
// switching program ends) cannot pass for one of this test. current() is the mode a bar started
// now records as its start-up mode.
class DisplayModeGuard {
 public:
  DisplayModeGuard() { result_ = Settle(); }
  ~DisplayModeGuard() { Settle(); }
  DisplayModeGuard(const DisplayModeGuard&) = delete;
  DisplayModeGuard& operator=(const DisplayModeGuard&) = delete;
  const testing::AssertionResult& ok() const { return result_; }
  const DisplayMode& current() const { return current_; }

 private:
  testing::AssertionResult Settle();
  testing::AssertionResult result_ = testing::AssertionSuccess();
  DisplayMode current_;
};

}  // namespace pelmora::e2e
