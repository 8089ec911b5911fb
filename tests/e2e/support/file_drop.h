// Files dropped on a window of the screen as a Linux file manager drops them: the native X client
// xdnd_drop (tests/fixtures/xdnd_drop.c) speaks XDND to the window at the point, and Wine turns the
// file list into WM_DROPFILES for a Windows window that accepts files, as Explorer's drop arrives on
// Windows. Nothing here posts a message to the program: the drop goes the system's way.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bar_layout.h"
#include "harness.h"

namespace pelmora::e2e {

// Drops the files (absolute Unix paths) at `at`, screen pixels, and waits for the target to finish
// the drop. Fails when the helper is not built, finds no window that takes drops at the point, the
// window refuses the drop, or the exchange does not end in time; *report gets what the helper
// printed.
testing::AssertionResult DropFilesAt(Point at, const std::vector<std::string>& paths, std::string* report = nullptr);

}  // namespace pelmora::e2e
