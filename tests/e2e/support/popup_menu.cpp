/*
 * Finds one of the bar's pop-up menus on the screen and clicks its items. WaitForPopupMenu polls
 * the bar process's X windows, captures the screen and counts lines of dark text with TextLines.
 * When the count matches, the PopupMenu it fills holds the rows that ChooseMenuItem later aims at.
 */
#include "popup_menu.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

namespace pelmora::e2e {

using Clock = std::chrono::steady_clock;

std::vector<int> TextLines(const Image& image, const Rect& r) {
  std::vector<std::pair<int, int>> lines;
  // A row counts as dark when any pixel's r+g+b is below 300. A dark row at most 3 rows below the
  // current line's last row extends it: rows 10–18 and 20 make one line, middle 15.
  for (int y = r.y + 3; y < r.Bottom() - 3; ++y) {
    bool dark = false;
    for (int x = r.x + 3; x < r.Right() - 3 && !dark; ++x) {
      const Image::Pixel p = image.At(x, y);
      dark = p.r >= 0 && p.r + p.g + p.b < 300;
    }
    if (!dark) continue;
    if (!lines.empty() && y - lines.back().second <= 3)
      lines.back().second = y;
    else
      lines.push_back({y, y});
  }
  std::vector<int> middles;
  for (const auto& [first, last] : lines) middles.push_back((first + last) / 2);
  return middles;
}

testing::AssertionResult WaitForPopupMenu(const BarSession& bar, Point at, size_t items, PopupMenu* out,
                                          Millis limit) {
  const std::optional<XWindowInfo> main = bar.MainXWindow();
  const std::string main_id = main ? main->id : "";
  std::optional<Rect> menu;
  std::vector<int> lines;
  std::optional<Image> now;
  const auto start = Clock::now();
  for (;;) {
    // A candidate must be viewable, within 2 pixels of `at` on each axis, at least 20 pixels tall,
    // and not the main window.
    for (const XWindowInfo& w : bar.ProcessXWindows()) {
      if (!w.viewable || w.id == main_id || std::abs(w.rect.x - at.x) > 2 || std::abs(w.rect.y - at.y) > 2 ||
          w.rect.height < 20)
        continue;
      menu = w.rect;
      now = CaptureScreen();
      lines = now ? TextLines(*now, w.rect) : std::vector<int>{};
      // Anything other than exactly `items` lines (e.g. a menu still drawing) means another
      // capture, about 150 ms later.
      if (lines.size() == items) {
        *out = PopupMenu{*menu, lines};
        return testing::AssertionSuccess();
      }
    }
    if (Clock::now() - start >= limit) break;
    std::this_thread::sleep_for(Millis(150));
  }
  // The last capture is kept to show what the check saw.
  if (now) SaveImage(*now, ArtifactDir() + "/menu_not_found.ppm");
  return testing::AssertionFailure() << "no menu of " << items << " items at (" << at.x << ", " << at.y
                                     << "); window seen: " << (menu ? menu->Describe() : std::string("none"))
                                     << " with " << lines.size() << " lines of text";
}

testing::AssertionResult ChooseMenuItem(const PopupMenu& menu, size_t index) {
  if (index < 1 || index > menu.item_y.size()) return testing::AssertionFailure() << "the menu has no item " << index;
  // Aims at the menu's horizontal middle, on the chosen item's middle text row.
  if (!MovePointer(menu.rect.x + menu.rect.width / 2, menu.item_y[index - 1]) || !ClickPointer(1))
    return testing::AssertionFailure() << "xdotool failed";
  return testing::AssertionSuccess();
}

}  // namespace pelmora::e2e
