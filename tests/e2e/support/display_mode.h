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
  bool operator==(const DisplayMode&) const = default;
  std::string Describe() const;  // "1024 x 768, 32 bits, 0 Hz"
};

// The current mode, or with `stored` the mode stored as the display's; nullopt with *why when it
// cannot be read.
std::optional<DisplayMode> ReadDisplayMode(bool stored, std::string* why = nullptr);

// Stores `mode` as the display's mode (size, colour depth and refresh rate) and reads it back;
// fails when the switch is refused or the stored mode read back is not `mode`.
testing::AssertionResult StoreDisplayMode(const DisplayMode& mode);

// For one test: remembers the display's stored mode, then stores the current mode as the
// display's, so that a launch of an earlier test (Wine does not always put the stored mode back
// when the switching program ends) cannot pass for one of this test; at the test's end it stores
// again exactly the mode it found stored. current() is the mode a bar started now records as its
// start-up mode.
class DisplayModeGuard {
 public:
  DisplayModeGuard();
  ~DisplayModeGuard();
  DisplayModeGuard(const DisplayModeGuard&) = delete;
  DisplayModeGuard& operator=(const DisplayModeGuard&) = delete;
  const testing::AssertionResult& ok() const { return result_; }
  const DisplayMode& current() const { return current_; }

 private:
  testing::AssertionResult result_ = testing::AssertionSuccess();
  std::optional<DisplayMode> found_stored_;
  DisplayMode current_;
};

}  // namespace pelmora::e2e
