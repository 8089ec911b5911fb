// The bar starts as a user starts it, shows its window and ends when Windows asks it to close.
#include <gtest/gtest.h>

#include "support/bar_session.h"

namespace pelmora::e2e {
namespace {

TEST(Smoke, WindowAppearsAndTheBarEndsOnCloseRequest) {
  BarSession bar;
  ASSERT_TRUE(bar.Start());
  ASSERT_TRUE(bar.WaitForWindow());
  EXPECT_GT(bar.Window().width, 1);
  EXPECT_GT(bar.Window().height, 1);
  EXPECT_TRUE(bar.Running());
  ASSERT_TRUE(bar.Close());
  EXPECT_TRUE(FindProcesses("pelmora.exe", bar.Folder()).empty());
}

}  // namespace
}  // namespace pelmora::e2e
