#include "window/bar_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>

#include "storage/number_rule.h"

namespace pelmora {
namespace {

// The smallest width and height the resize rule lets the bar have, in twips.
constexpr double kMinSize = 500;

// Nearest whole pixel, halves to even. A value beyond any screen (or no number at all) is held
// at the ends of the 32-bit range, so that the zone's margins can still be added to it.
long RoundPixel(double value) {
  if (const std::optional<std::int32_t> rounded = RoundToInt32(value)) return *rounded;
  if (std::isnan(value)) return 0;
  return value > 0 ? INT32_MAX : INT32_MIN;
}

// The whole part (rounded down) of a quotient; a quotient that is no number counts as 0.
double WholePart(double value) { return std::isnan(value) ? 0 : std::floor(value); }

// The minimum size raised to whole pixels, so that the window that Windows sizes in pixels is
// never below 500 twips (at 15 twips per pixel: 34 pixels, 510 twips).
double MinimumSize(double twips_per_pixel) {
  if (!(twips_per_pixel > 0)) return kMinSize;
  return std::ceil(kMinSize / twips_per_pixel) * twips_per_pixel;
}

}  // namespace

FittedBar FitBarToButtons(std::string_view remembered_width, int button_count, int image_width, int image_height,
                          double label_height, TwipsPerPixel tpp) {
  FittedBar bar;
  bar.cell_width = tpp.x * (image_width + 8);
  bar.cell_height = tpp.y * (image_height + 6);
  const int n = button_count;
  // The factor 1.05 lets a width somewhat short of k cells still hold k columns.
  double columns = std::floor(ParseNumber(remembered_width) * 1.05 / bar.cell_width);
  if (!(columns >= 1)) columns = 1;  // also when the quotient is no number at all
  // The rows follow from the columns before they are cut to the button count.
  bar.rows = 1 + static_cast<int>(std::trunc((n - 1) / columns));
  bar.columns = columns > n ? n : static_cast<int>(columns);
  bar.width = bar.columns * bar.cell_width + 6 * tpp.x + (bar.columns + 8) * tpp.x;
  bar.height = bar.rows * bar.cell_height + 4 * tpp.y + label_height + 2 * tpp.y;
  return bar;
}

BarSize CollapsedSize(double button_width, double button_height, double label_height) {
  return BarSize{button_width + 80, label_height + button_height + 50};
}

ShiftedPlace KeepExpandedOnDesktop(double left, double top, double width, double height, long desktop_right_px,
                                   long desktop_bottom_px, TwipsPerPixel tpp) {
  ShiftedPlace place{left, top, false};
  const double right_limit = desktop_right_px * tpp.x - width;
  if (place.left > right_limit) {
    place.left = right_limit;
    place.shifted = true;
  }
  const double bottom_limit = desktop_bottom_px * tpp.y - height;
  if (place.top > bottom_limit) {
    place.top = bottom_limit;
    place.shifted = true;
  }
  return place;
}

PixelRect PollRect(double left, double top, double width, double height, TwipsPerPixel tpp) {
  // The poll works in whole twips per pixel: 14.4 counts as 14.
  const double tx = static_cast<double>(RoundPixel(tpp.x));
  const double ty = static_cast<double>(RoundPixel(tpp.y));
  PixelRect rect;
  rect.top = RoundPixel(top / ty);
  rect.bottom = RoundPixel((top + height) / ty);
  rect.left = RoundPixel(left / tx);
  rect.right = RoundPixel((left + width) / tx);
  return rect;
}

bool InKeepOpenZone(long x, long y, const PixelRect& bar) {
  // Wide arithmetic: a 32-bit long at the end of its range must not overflow with the margins.
  const long long px = x;
  const long long py = y;
  return px >= static_cast<long long>(bar.left) - 10 && px <= static_cast<long long>(bar.right) + 15 &&
         py >= static_cast<long long>(bar.top) - 15 && py <= static_cast<long long>(bar.bottom) + 12;
}

PollAction PointerPoll(bool in_zone, bool in_tray) {
  if (in_zone) return PollAction::kNothing;
  return in_tray ? PollAction::kHide : PollAction::kCollapse;
}

TwipsPoint DragTarget(long pointer_x, long pointer_y, TwipsPerPixel tpp) {
  TwipsPoint corner;
  corner.top = pointer_y * tpp.y - 100;
  corner.left = pointer_x * tpp.x - 100;
  return corner;
}

TwipsPoint TrayPopupPlace(long pointer_x, long pointer_y, double bar_width, double bar_height, double button_width,
                          double button_height, double screen_width, TwipsPerPixel tpp, bool edge_corrections) {
  TwipsPoint place;
  place.left = pointer_x * tpp.x - 0.3 * button_width;
  place.top = pointer_y * tpp.y - bar_height + 0.2 * button_height;
  if (edge_corrections) {
    if (place.left + bar_width > screen_width) place.left = screen_width - bar_width;
    // No room above the pointer: the bar hangs below it instead.
    if (place.top < 0) place.top = pointer_y * tpp.y - 0.4 * button_height;
  }
  return place;
}

ResizeOutcome ResizeRule(double width, double height, bool expanded, TwipsPerPixel tpp) {
  ResizeOutcome out;
  // Only a width the user gives the expanded bar is remembered, not the collapsed tile's.
  out.remember_width = expanded;
  if (expanded) out.remembered_width = FormatNumber(width);
  out.caption = width < 1000 ? "   P.M.R" : "   Pelmora";
  out.width = width < kMinSize ? MinimumSize(tpp.x) : width;
  out.height = height < kMinSize ? MinimumSize(tpp.y) : height;
  out.resize = out.width != width || out.height != height;
  return out;
}

int ToolbarHitTest(double x, double y, double toolbar_width, double button_width, double button_height) {
  // The toolbar lays out as many equal buttons per row as fit into its width plus 10 twips.
  const double columns = WholePart((toolbar_width + 10) / button_width);
  const double row = WholePart(y / button_height);
  const double column = WholePart(x / button_width) + 1.0;
  const double index = row * columns + column;
  if (std::isnan(index)) return 0;
  return static_cast<int>(std::fmax(std::fmin(index, INT_MAX), INT_MIN));
}

ButtonMenu MenuForButton(int index, int button_count) {
  if (index > button_count || index < 1) return ButtonMenu::kNone;
  // The fixed first button can be neither customised nor deleted: it opens the bar menu.
  return index == 1 ? ButtonMenu::kBarMenu : ButtonMenu::kButtonMenu;
}

BarPart PartAt(double x, double y, const TwipsRect& toolbar, const TwipsRect& title_strip) {
  // The toolbar starts above the strip's lower edge; where they overlap, the toolbar is on top.
  if (toolbar.Contains(x, y)) return BarPart::kToolbar;
  if (title_strip.Contains(x, y)) return BarPart::kTitleStrip;
  return BarPart::kSurface;
}

PulledPosition PullInsideScreen(double left, double top, double width, double height, double screen_width,
                                double screen_height) {
  PulledPosition p{left, top, false, false};
  if (left > screen_width - width) p = {screen_width - width, p.top, true, false};
  if (top > screen_height - height) {
    p.top = screen_height - height;
    p.moved_top = true;
  }
  return p;
}

std::optional<PixelPoint> PlaceOffScreenBar(const PixelRect& bar, const std::vector<PixelRect>& monitors,
                                            const PixelRect& primary_work_area) {
  for (const PixelRect& m : monitors)
    if (bar.left < m.right && m.left < bar.right && bar.top < m.bottom && m.top < bar.bottom) return std::nullopt;
  const PixelRect& area = primary_work_area;
  const long width = bar.right - bar.left;
  const long height = bar.bottom - bar.top;
  return PixelPoint{std::max(area.left, std::min(bar.left, area.right - width)),
                    std::max(area.top, std::min(bar.top, area.bottom - height))};
}

}  // namespace pelmora
