// The bar's window behaviour as arithmetic: the expanded grid, the collapsed tile, the shift that
// keeps the grid on the desktop, the keep-open zone of the pointer poll, the drag on the title
// strip, the pop-up from the notification area, the resize rule, and which button or part of the
// window lies under the pointer. Window places and sizes are twips; the pointer, the desktop and
// image sizes are pixels. Nothing here touches a window: the Win32 side reads the values, calls
// these routines and applies the result in one step.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

// The screen's twips per pixel, read afresh at each use (15 at 96 dots per inch, 12 at 120).
struct TwipsPerPixel {
  double x = 15;
  double y = 15;
};

// The bar's own state, as FormMain keeps it.
struct BarState {
  bool BarExpanded = false;       // the full grid is shown
  std::string BarWidth;           // the remembered width of the expanded bar in twips; empty when none
  double HomeLeft = 0;            // the collapsed bar's home position
  double HomeTop = 0;
  bool ShiftedForExpand = false;  // ExpandBar moved the bar to keep the grid on the desktop
  double TrayReturnLeft = 0;      // where the bar stood when it went to the tray
  double TrayReturnTop = 0;
  int MenuButtonIndex = 0;        // the toolbar button of the last right click
};

// FitBarToButtons: the grid and window size of the expanded bar.
// Cell = (image + 8) x (image + 6) pixels in twips. Columns = the whole part of (the remembered
// width read by the number rule x 1.05) / cell width, at least 1; rows = 1 + (n - 1) / columns
// (whole part); then columns = n when they exceed n. Width = columns x cell width + 6 pixels +
// (columns + 8) pixels; height = rows x cell height + 4 pixels + the strip's height + 2 pixels.
struct FittedBar {
  int columns = 1;
  int rows = 1;
  double cell_width = 0;
  double cell_height = 0;
  double width = 0;   // the window's width, also the new remembered width and the toolbar's width
  double height = 0;  // the window's height
};
FittedBar FitBarToButtons(std::string_view remembered_width, int button_count, int image_width, int image_height,
                          double label_height, TwipsPerPixel tpp);

// The collapsed tile: the toolbar's button width + 80 by the strip's height + button height + 50.
struct BarSize {
  double width = 0;
  double height = 0;
};
BarSize CollapsedSize(double button_width, double button_height, double label_height);

// How ExpandBar keeps the grown grid on the desktop: a bar whose left edge lies beyond (desktop
// right in pixels x tpp.x - width), strictly, moves to that limit; likewise the top against the
// desktop's bottom. `shifted` tells whether either moved.
struct ShiftedPlace {
  double left = 0;
  double top = 0;
  bool shifted = false;
};
ShiftedPlace KeepExpandedOnDesktop(double left, double top, double width, double height, long desktop_right_px,
                                   long desktop_bottom_px, TwipsPerPixel tpp);

// The bar's rectangle in whole pixels as the pointer poll sees it: the twips per pixel rounded to
// whole numbers first, then each edge divided and rounded to the nearest, halves to even.
struct PixelRect {
  long left = 0;
  long top = 0;
  long right = 0;
  long bottom = 0;
};
PixelRect PollRect(double left, double top, double width, double height, TwipsPerPixel tpp);
// The keep-open zone: x >= left - 10, x <= right + 15, y >= top - 15, y <= bottom + 12.
bool InKeepOpenZone(long x, long y, const PixelRect& bar);

// What a tick of the pointer poll does.
enum class PollAction { kNothing, kHide, kCollapse };
PollAction PointerPoll(bool in_zone, bool in_tray);

// The drag on the title strip: the bar's top-left corner 100 twips above and left of the pointer.
struct TwipsPoint {
  double left = 0;
  double top = 0;
};
TwipsPoint DragTarget(long pointer_x, long pointer_y, TwipsPerPixel tpp);

// The pop-up from the notification area. left = x * tpp.x - 0.3 * button width; top = y * tpp.y -
// bar height + 0.2 * button height. With the edge corrections (the pointer event, not the left
// button): a right edge beyond the screen's width moves the bar left to end there; a top below 0
// hangs the bar below the pointer, top = y * tpp.y - 0.4 * button height.
TwipsPoint TrayPopupPlace(long pointer_x, long pointer_y, double bar_width, double bar_height, double button_width,
                          double button_height, double screen_width, TwipsPerPixel tpp, bool edge_corrections);

// The resize rule: the strip's text ("   P.M.R" below 1000 twips, "   Pelmora" from 1000), the
// remembered width (the window's width, only while expanded), and the size raised to at least
// 500 x 500 twips, rounded up to whole pixels.
struct ResizeOutcome {
  std::string caption;
  bool remember_width = false;
  std::string remembered_width;  // the width as decimal text, when remembered
  double width = 0;              // the size the window must have
  double height = 0;
  bool resize = false;           // width or height must change
};
ResizeOutcome ResizeRule(double width, double height, bool expanded, TwipsPerPixel tpp);

// The right-click hit test on the toolbar (x, y in twips inside it): columns = the whole part of
// (toolbar width + 10) / button width; index = (y / button height, whole) * columns + (x / button
// width, whole) + 1. A result beyond the button count opens no menu.
int ToolbarHitTest(double x, double y, double toolbar_width, double button_width, double button_height);
enum class ButtonMenu { kNone, kBarMenu, kButtonMenu };
ButtonMenu MenuForButton(int index, int button_count);

// CheckMePos: a bar beyond the screen's right or bottom edge is pulled back so that it ends on
// that edge; a negative left or top is not corrected. `moved_*` tell which edge moved (that one
// also becomes the home position).
struct PulledPosition {
  double left, top;
  bool moved_left, moved_top;
};
PulledPosition PullInsideScreen(double left, double top, double width, double height, double screen_width,
                                double screen_height);

// Which part of the bar a client point (twips) lies on: the toolbar (its rectangle lies over the
// strip's lower edge), the title strip, or the bar's own surface.
enum class BarPart { kToolbar, kTitleStrip, kSurface };
struct TwipsRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool Contains(double x, double y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};
BarPart PartAt(double x, double y, const TwipsRect& toolbar, const TwipsRect& title_strip);

struct PixelPoint {
  long x = 0;
  long y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};
// A bar whose rectangle (right and bottom just outside it, as every rectangle of monitors) meets
// no monitor (saved on a monitor that has since gone) would be out of reach: it goes into the primary monitor's work area, its corner moved the least that puts it
// inside (its left and top edges win when it is larger than the area). nullopt, the bar staying
// where it is, when it meets any monitor, however little and wherever that monitor lies (one left
// of or above the primary has negative coordinates).
std::optional<PixelPoint> PlaceOffScreenBar(const PixelRect& bar, const std::vector<PixelRect>& monitors,
                                            const PixelRect& primary_work_area);

}  // namespace pelmora
