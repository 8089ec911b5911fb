// The bar's pop-up menus as the screen shows them: a menu is an X window of the bar's process whose
// top-left corner is where the pointer was clicked; its items are found as the lines of dark text in
// a capture of it, top to bottom, so that a click lands on an item as a user's would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bar_layout.h"
#include "bar_session.h"
#include "harness.h"

namespace pelmora::e2e {

struct PopupMenu {
  Rect rect;
  std::vector<int> item_y;  // the middle row of each item's text, top to bottom
};

// The lines of dark text inside `r` of a capture (a border of 3 pixels left out), as the middle row
// of each; a descender a row or two below its line belongs to that line.
std::vector<int> TextLines(const Image& image, const Rect& r);

// Waits (at most `limit`) for the menu that a click at `at` opened: a mapped window of the bar's
// process other than its main window, with its top-left corner at `at`, showing `items` lines.
testing::AssertionResult WaitForPopupMenu(const BarSession& bar, Point at, size_t items, PopupMenu* out,
                                          Millis limit = Millis(10000));

// A left click on item `index` (1 = the first) of an open menu.
testing::AssertionResult ChooseMenuItem(const PopupMenu& menu, size_t index);

}  // namespace pelmora::e2e
