#include <gtest/gtest.h>

#include <string>

#include "window/bar_geometry.h"

namespace pelmora {
namespace {

constexpr TwipsPerPixel k96Dpi{15, 15};
constexpr TwipsPerPixel k120Dpi{12, 12};
constexpr double kStripHeight = 252;  // the title strip's design height

TEST(BarGeometry, FitBarToButtonsGridAndWindowSize) {
  // 32-pixel images: at 15 twips per pixel a cell is 600 x 570 twips, the window
  //   width = c * 600 + 90 + (c + 8) * 15 = 615c + 210, height = r * 570 + 60 + 252 + 30 = 570r + 342;
  // at 12 a cell is 480 x 456, width = 492c + 168, height = 456r + 324.
  struct Case {
    const char* width_text;
    int buttons;
    TwipsPerPixel tpp;
    int image;
    int columns, rows;
    double cell_width, cell_height, width, height;
  };
  const Case cases[] = {
      // No width, or none that reads as a number: one column of all buttons.
      {"", 5, k96Dpi, 32, 1, 5, 600, 570, 825, 3192},
      {"0", 5, k96Dpi, 32, 1, 5, 600, 570, 825, 3192},
      {"no ent", 5, k96Dpi, 32, 1, 5, 600, 570, 825, 3192},
      {"wide", 5, k96Dpi, 32, 1, 5, 600, 570, 825, 3192},
      {"-2000", 5, k96Dpi, 32, 1, 5, 600, 570, 825, 3192},
      // 1142 x 1.05 = 1199.1 is short of two cells, 1143 x 1.05 = 1200.15 is not.
      {"1142", 5, k96Dpi, 32, 1, 5, 600, 570, 825, 3192},
      {"1143", 5, k96Dpi, 32, 2, 3, 600, 570, 1440, 2052},
      {"1.143E3", 5, k96Dpi, 32, 2, 3, 600, 570, 1440, 2052},
      {" 11 43", 5, k96Dpi, 32, 2, 3, 600, 570, 1440, 2052},
      {"1143", 4, k96Dpi, 32, 2, 2, 600, 570, 1440, 1482},
      // 4000 x 1.05 = 4200 is exactly seven cells; 3999 gives six.
      {"4000", 8, k96Dpi, 32, 7, 2, 600, 570, 4515, 1482},
      {"3999", 8, k96Dpi, 32, 6, 2, 600, 570, 3900, 1482},
      // More room than buttons: one row, no more columns than buttons.
      {"9000", 5, k96Dpi, 32, 5, 1, 600, 570, 3285, 912},
      {"1e999", 5, k96Dpi, 32, 5, 1, 600, 570, 3285, 912},
      // Only the fixed first button: one cell.
      {"9000", 1, k96Dpi, 32, 1, 1, 600, 570, 825, 912},
      {"", 1, k96Dpi, 32, 1, 1, 600, 570, 825, 912},
      // 16-pixel images: cell 360 x 330; 1000 x 1.05 / 360 = 2.9 -> 2 columns, 10 buttons in 5 rows.
      {"1000", 10, k96Dpi, 16, 2, 5, 360, 330, 960, 1992},
      // At 12 twips per pixel the same texts give other grids.
      {"1142", 5, k120Dpi, 32, 2, 3, 480, 456, 1152, 1692},  // 1199.1 / 480 = 2.5
      {"1143", 5, k120Dpi, 32, 2, 3, 480, 456, 1152, 1692},
      {"915", 5, k120Dpi, 32, 2, 3, 480, 456, 1152, 1692},  // 960.75 / 480
      {"914", 5, k120Dpi, 32, 1, 5, 480, 456, 660, 2604},   // 959.7 / 480
      {"", 1, k120Dpi, 32, 1, 1, 480, 456, 660, 780},
      // Horizontal and vertical twips per pixel apart: cell 600 x 456.
      {"1143", 5, TwipsPerPixel{15, 12}, 32, 2, 3, 600, 456, 1440, 1692},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.width_text << "\" buttons " << c.buttons << " tpp " << c.tpp.x
                                    << "/" << c.tpp.y << " image " << c.image);
    const FittedBar bar = FitBarToButtons(c.width_text, c.buttons, c.image, c.image, kStripHeight, c.tpp);
    EXPECT_EQ(bar.columns, c.columns);
    EXPECT_EQ(bar.rows, c.rows);
    EXPECT_EQ(bar.cell_width, c.cell_width);
    EXPECT_EQ(bar.cell_height, c.cell_height);
    EXPECT_EQ(bar.width, c.width);
    EXPECT_EQ(bar.height, c.height);
  }
}

TEST(BarGeometry, FitBarToButtonsUsesImageWidthAndHeightSeparately) {
  // 40 x 20 pixel images at 15: cell (40 + 8) * 15 = 720 wide, (20 + 6) * 15 = 390 high.
  const FittedBar bar = FitBarToButtons("1440", 3, 40, 20, 300, k96Dpi);
  EXPECT_EQ(bar.cell_width, 720);
  EXPECT_EQ(bar.cell_height, 390);
  EXPECT_EQ(bar.columns, 2);                 // 1512 / 720 = 2.1
  EXPECT_EQ(bar.rows, 2);                    // 1 + 2 / 2
  EXPECT_EQ(bar.width, 1440 + 90 + 150);     // 2 cells, 6 pixels, 10 pixels
  EXPECT_EQ(bar.height, 780 + 60 + 300 + 30);
}

TEST(BarGeometry, CollapsedTile) {
  const BarSize tile = CollapsedSize(690, 600, kStripHeight);
  EXPECT_EQ(tile.width, 770);
  EXPECT_EQ(tile.height, 902);
}

TEST(BarGeometry, KeepExpandedOnDesktop) {
  // A 1440 x 2052 twips grid on a 1024 x 768 pixel desktop. Limits at 15: 15360 - 1440 = 13920 and
  // 11520 - 2052 = 9468; at 12: 12288 - 1440 = 10848 and 9216 - 2052 = 7164.
  struct Case {
    TwipsPerPixel tpp;
    double left, top;
    double want_left, want_top;
    bool shifted;
  };
  const Case cases[] = {
      {k96Dpi, 1000, 1000, 1000, 1000, false},
      {k96Dpi, 13920, 9468, 13920, 9468, false},  // on the limits: only beyond them moves
      {k96Dpi, 13921, 1000, 13920, 1000, true},
      {k96Dpi, 1000, 9469, 1000, 9468, true},
      {k96Dpi, 15000, 11000, 13920, 9468, true},
      {k96Dpi, -300, -200, -300, -200, false},
      {k120Dpi, 13920, 9468, 10848, 7164, true},
      {k120Dpi, 10848, 7164, 10848, 7164, false},
      {k120Dpi, 10849, 7000, 10848, 7000, true},
      {k120Dpi, 10000, 7165, 10000, 7164, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << ", " << c.top << " at " << c.tpp.x);
    const ShiftedPlace p = KeepExpandedOnDesktop(c.left, c.top, 1440, 2052, 1024, 768, c.tpp);
    EXPECT_EQ(p.left, c.want_left);
    EXPECT_EQ(p.top, c.want_top);
    EXPECT_EQ(p.shifted, c.shifted);
  }
}

TEST(BarGeometry, PollRectRoundsHalvesToEvenWithWholeTwipsPerPixel) {
  struct Case {
    double left, top, width, height;
    TwipsPerPixel tpp;
    PixelRect want;
  };
  const Case cases[] = {
      {1500, 3000, 3000, 900, k96Dpi, {100, 200, 300, 260}},
      {1500, 3000, 3000, 900, k120Dpi, {125, 250, 375, 325}},
      // 22.5 -> 22, 2.5 -> 2, 222.5 -> 222, 5.5 -> 6
      {337.5, 37.5, 3000, 45, k96Dpi, {22, 2, 222, 6}},
      // 23.5 -> 24, 3.5 -> 4, 223.5 -> 224, 5.5 -> 6
      {352.5, 52.5, 3000, 30, k96Dpi, {24, 4, 224, 6}},
      // -1.5 -> -2, -0.5 -> 0, -0.5 -> 0, 0.5 -> 0
      {-22.5, -7.5, 15, 15, k96Dpi, {-2, 0, 0, 0}},
      // at 12: 2.5 -> 2, 3.5 -> 4, 102.5 -> 102, 4.5 -> 4
      {30, 42, 1200, 12, k120Dpi, {2, 4, 102, 4}},
      // 14.4 counts as 14: 329 / 14 = 23.5 -> 24 (329 / 14.4 would give 23); 1729 / 14 = 123.5 -> 124.
      {329, 329, 1400, 1400, TwipsPerPixel{14.4, 14.4}, {24, 24, 124, 124}},
      // 13.5 counts as 14 and 11.5 as 12 (halves to even): 42 / 12 = 3.5 -> 4, 1242 / 12 = 103.5 -> 104.
      {329, 42, 1400, 1200, TwipsPerPixel{13.5, 11.5}, {24, 4, 124, 104}},
      // 12.5 counts as 12.
      {42, 42, 1200, 1200, TwipsPerPixel{12.5, 12.5}, {4, 4, 104, 104}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << ", " << c.top << ", " << c.width << " x " << c.height << " at "
                                    << c.tpp.x << "/" << c.tpp.y);
    const PixelRect r = PollRect(c.left, c.top, c.width, c.height, c.tpp);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
}

TEST(BarGeometry, PollRectHoldsPositionsFarOffScreen) {
  const PixelRect r = PollRect(1e12, -1e12, 0, 0, k96Dpi);
  EXPECT_EQ(r.left, 2147483647);
  EXPECT_EQ(r.top, -2147483647 - 1);
  EXPECT_FALSE(InKeepOpenZone(0, 0, r));
  EXPECT_TRUE(InKeepOpenZone(2147483647, -2147483647 - 1, PixelRect{2147483647, -2147483647 - 1, 2147483647,
                                                                      -2147483647 - 1}));
}

TEST(BarGeometry, KeepOpenZoneEdges) {
  // The bar at 1500, 3000 twips, 3000 x 900: pixels 100..300 x 200..260 at 15, 125..375 x 250..325
  // at 12. The zone reaches 10 pixels left, 15 right, 15 above and 12 below.
  struct Case {
    TwipsPerPixel tpp;
    long x, y;
    bool inside;
  };
  const Case cases[] = {
      {k96Dpi, 200, 230, true},   {k96Dpi, 90, 230, true},    {k96Dpi, 89, 230, false},
      {k96Dpi, 315, 230, true},   {k96Dpi, 316, 230, false},  {k96Dpi, 200, 185, true},
      {k96Dpi, 200, 184, false},  {k96Dpi, 200, 272, true},   {k96Dpi, 200, 273, false},
      {k96Dpi, 90, 185, true},    {k96Dpi, 315, 272, true},   {k96Dpi, 89, 184, false},
      {k96Dpi, 316, 273, false},  {k120Dpi, 115, 300, true},  {k120Dpi, 114, 300, false},
      {k120Dpi, 390, 300, true},  {k120Dpi, 391, 300, false}, {k120Dpi, 250, 235, true},
      {k120Dpi, 250, 234, false}, {k120Dpi, 250, 337, true},  {k120Dpi, 250, 338, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at " << c.tpp.x);
    EXPECT_EQ(InKeepOpenZone(c.x, c.y, PollRect(1500, 3000, 3000, 900, c.tpp)), c.inside);
  }
}

TEST(BarGeometry, PointerPollOutcomes) {
  struct Case {
    bool in_zone, in_tray;
    PollAction action;
  };
  for (const Case c : {Case{true, false, PollAction::kNothing}, Case{true, true, PollAction::kNothing},
                       Case{false, false, PollAction::kCollapse}, Case{false, true, PollAction::kHide}}) {
    SCOPED_TRACE(testing::Message() << "in zone " << c.in_zone << ", in tray " << c.in_tray);
    EXPECT_EQ(PointerPoll(c.in_zone, c.in_tray), c.action);
  }
}

TEST(BarGeometry, DragPutsTheCornerOneHundredTwipsAboveAndLeftOfThePointer) {
  struct Case {
    long x, y;
    TwipsPerPixel tpp;
    double left, top;
  };
  for (const Case c : {Case{300, 200, k96Dpi, 4400, 2900}, Case{300, 200, k120Dpi, 3500, 2300},
                       Case{300, 200, TwipsPerPixel{15, 12}, 4400, 2300}, Case{0, 0, k96Dpi, -100, -100},
                       Case{-20, 5, k96Dpi, -400, -25}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at " << c.tpp.x << "/" << c.tpp.y);
    const TwipsPoint p = DragTarget(c.x, c.y, c.tpp);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.top, c.top);
  }
}

TEST(BarGeometry, TrayPopupPlaceNearEachEdge) {
  // A 1440 x 2052 bar with 700 x 600 buttons (0.3 x 700 = 210, 0.2 x 600 = 120, 0.4 x 600 = 240)
  // on a screen 1024 pixels wide: 15360 twips at 15, 12288 at 12.
  struct Case {
    long x, y;
    TwipsPerPixel tpp;
    double screen_width;
    double left, top;            // with the edge corrections (the pointer event)
    double plain_left, plain_top;  // without them (the left button)
  };
  const Case cases[] = {
      // Taskbar at the bottom, away from the edges: above the pointer, nothing corrected.
      {500, 740, k96Dpi, 15360, 7290, 9168, 7290, 9168},
      // Near the right edge: 15300 - 210 + 1440 passes 15360, so the bar ends on the edge.
      {1020, 740, k96Dpi, 15360, 13920, 9168, 15090, 9168},
      // Right edge exactly on the screen's width stays; one pixel further moves.
      {942, 740, k96Dpi, 15360, 13920, 9168, 13920, 9168},
      {943, 740, k96Dpi, 15360, 13920, 9168, 13935, 9168},
      // Near the left edge: nothing pulls the bar back in.
      {5, 740, k96Dpi, 15360, -135, 9168, -135, 9168},
      // Taskbar at the top: 150 - 2052 + 120 is below 0, so the bar hangs below: 150 - 240.
      {500, 10, k96Dpi, 15360, 7290, -90, 7290, -1782},
      // Top exactly: 1935 - 1932 = 3 stays; 1920 - 1932 = -12 hangs below at 1920 - 240.
      {500, 129, k96Dpi, 15360, 7290, 3, 7290, 3},
      {500, 128, k96Dpi, 15360, 7290, 1680, 7290, -12},
      // Top-right corner: both corrections.
      {1020, 10, k96Dpi, 15360, 13920, -90, 15090, -1782},
      // At 12 twips per pixel.
      {500, 740, k120Dpi, 12288, 5790, 6948, 5790, 6948},
      {1020, 740, k120Dpi, 12288, 10848, 6948, 12030, 6948},
      {500, 10, k120Dpi, 12288, 5790, -120, 5790, -1812},
      // 1932 - 2052 + 120 = 0 is not below the screen's top; 1920 - 2052 + 120 = -12 is.
      {500, 161, k120Dpi, 12288, 5790, 0, 5790, 0},
      {500, 160, k120Dpi, 12288, 5790, 1680, 5790, -12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " at " << c.tpp.x);
    const TwipsPoint with = TrayPopupPlace(c.x, c.y, 1440, 2052, 700, 600, c.screen_width, c.tpp, true);
    EXPECT_DOUBLE_EQ(with.left, c.left);
    EXPECT_DOUBLE_EQ(with.top, c.top);
    const TwipsPoint plain = TrayPopupPlace(c.x, c.y, 1440, 2052, 700, 600, c.screen_width, c.tpp, false);
    EXPECT_DOUBLE_EQ(plain.left, c.plain_left);
    EXPECT_DOUBLE_EQ(plain.top, c.plain_top);
  }
}

TEST(BarGeometry, ResizeRule) {
  struct Case {
    double width, height;
    bool expanded;
    TwipsPerPixel tpp;
    const char* caption;
    const char* remembered;  // nullptr: not remembered
    double want_width, want_height;
    bool resize;
  };
  const Case cases[] = {
      {999, 600, false, k96Dpi, "   P.M.R", nullptr, 999, 600, false},
      {1000, 600, false, k96Dpi, "   Pelmora", nullptr, 1000, 600, false},
      {999, 600, true, k96Dpi, "   P.M.R", "999", 999, 600, false},
      {1440, 2052, true, k96Dpi, "   Pelmora", "1440", 1440, 2052, false},
      {1234.5, 2052, true, k96Dpi, "   Pelmora", "1234.5", 1234.5, 2052, false},
      {500, 500, false, k96Dpi, "   P.M.R", nullptr, 500, 500, false},
      // Below 500: raised to 500 rounded up to whole pixels (34 x 15 = 510, 42 x 12 = 504).
      {400, 600, false, k96Dpi, "   P.M.R", nullptr, 510, 600, true},
      {600, 400, false, k96Dpi, "   P.M.R", nullptr, 600, 510, true},
      {499, 499, false, k120Dpi, "   P.M.R", nullptr, 504, 504, true},
      {400, 400, false, TwipsPerPixel{15, 12}, "   P.M.R", nullptr, 510, 504, true},
      // Where 500 twips are whole pixels, 400 becomes exactly 500.
      {400, 400, false, TwipsPerPixel{10, 20}, "   P.M.R", nullptr, 500, 500, true},
      // 14.4: 35 pixels = 504 twips.
      {400, 400, false, TwipsPerPixel{14.4, 14.4}, "   P.M.R", nullptr, 504, 504, true},
      // The expanded width is remembered as it is, before the raise; the raise resizes again.
      {400, 3000, true, k96Dpi, "   P.M.R", "400", 510, 3000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (c.expanded ? " expanded" : " collapsed")
                                    << " at " << c.tpp.x << "/" << c.tpp.y);
    const ResizeOutcome r = ResizeRule(c.width, c.height, c.expanded, c.tpp);
    EXPECT_EQ(r.caption, c.caption);
    EXPECT_EQ(r.remember_width, c.remembered != nullptr);
    EXPECT_EQ(r.remembered_width, c.remembered ? c.remembered : "");
    EXPECT_DOUBLE_EQ(r.width, c.want_width);
    EXPECT_DOUBLE_EQ(r.height, c.want_height);
    EXPECT_EQ(r.resize, c.resize);
  }
}

TEST(BarGeometry, ResizeMinimumIsTheFirstWholePixelFrom500AtAnyDpi) {
  // Never below 500 (the window would be raised again on every resize), never a pixel more.
  for (int dpi = 48; dpi <= 480; ++dpi) {
    const double tpp = 1440.0 / dpi;
    const ResizeOutcome r = ResizeRule(100, 100, false, TwipsPerPixel{tpp, tpp});
    SCOPED_TRACE(dpi);
    EXPECT_GE(r.width, 500);
    EXPECT_LT(r.width, 500 + tpp);
    EXPECT_GE(r.height, 500);
    EXPECT_LT(r.height, 500 + tpp);
  }
}

TEST(BarGeometry, ToolbarRightClickChoosesTheMenu) {
  struct Case {
    double x, y;
    double toolbar_width, button_width, button_height;
    int buttons;
    int index;
    ButtonMenu menu;
  };
  const Case cases[] = {
      // 690 x 600 buttons in a toolbar 2060 wide: (2060 + 10) / 690 = 3 columns.
      {10, 10, 2060, 690, 600, 7, 1, ButtonMenu::kBarMenu},
      {689.9, 599.9, 2060, 690, 600, 7, 1, ButtonMenu::kBarMenu},
      {690, 0, 2060, 690, 600, 7, 2, ButtonMenu::kButtonMenu},
      {1400, 10, 2060, 690, 600, 7, 3, ButtonMenu::kButtonMenu},
      {10, 600, 2060, 690, 600, 7, 4, ButtonMenu::kButtonMenu},  // second row
      {700, 650, 2060, 690, 600, 7, 5, ButtonMenu::kButtonMenu},
      {10, 1200, 2060, 690, 600, 7, 7, ButtonMenu::kButtonMenu},  // the last button
      {700, 1200, 2060, 690, 600, 7, 8, ButtonMenu::kNone},       // beyond the last button
      {1400, 1799, 2060, 690, 600, 7, 9, ButtonMenu::kNone},
      // 10 twips narrower: (2059 + 10) / 690 = 2.99, only 2 columns.
      {10, 600, 2059, 690, 600, 7, 3, ButtonMenu::kButtonMenu},
      // Only the fixed first button: its neighbour's place opens nothing.
      {700, 10, 2060, 690, 600, 1, 2, ButtonMenu::kNone},
      {10, 10, 2060, 690, 600, 1, 1, ButtonMenu::kBarMenu},
      // 46 x 40 pixel buttons at 12 twips per pixel: 552 x 480, (1646 + 10) / 552 = 3 columns.
      {560, 10, 1646, 552, 480, 4, 2, ButtonMenu::kButtonMenu},
      {10, 480, 1646, 552, 480, 4, 4, ButtonMenu::kButtonMenu},
      {560, 480, 1646, 552, 480, 4, 5, ButtonMenu::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " in a toolbar " << c.toolbar_width << " wide of "
                                    << c.buttons << " buttons " << c.button_width << " x " << c.button_height);
    const int index = ToolbarHitTest(c.x, c.y, c.toolbar_width, c.button_width, c.button_height);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(MenuForButton(index, c.buttons), c.menu);
  }
}

TEST(BarGeometry, MenuForButtonIndex) {
  struct Case {
    int index, buttons;
    ButtonMenu menu;
  };
  for (const Case c : {Case{1, 1, ButtonMenu::kBarMenu}, Case{1, 5, ButtonMenu::kBarMenu},
                       Case{2, 5, ButtonMenu::kButtonMenu}, Case{5, 5, ButtonMenu::kButtonMenu},
                       Case{6, 5, ButtonMenu::kNone}, Case{0, 5, ButtonMenu::kNone}}) {
    SCOPED_TRACE(testing::Message() << "button " << c.index << " of " << c.buttons);
    EXPECT_EQ(MenuForButton(c.index, c.buttons), c.menu);
  }
}

TEST(BarGeometry, PartAtPoint) {
  // The strip spans 0..252; the toolbar starts 40 twips above its lower edge.
  const TwipsRect toolbar{0, 212, 2060, 1800};
  const TwipsRect strip{0, 0, 6372, 252};
  struct Case {
    double x, y;
    BarPart part;
  };
  const Case cases[] = {
      {100, 230, BarPart::kToolbar},      // over the strip's lower edge: the toolbar wins
      {100, 212, BarPart::kToolbar},      {100, 211, BarPart::kTitleStrip},
      {100, 0, BarPart::kTitleStrip},     {3000, 230, BarPart::kTitleStrip},  // right of the toolbar
      {6371, 251, BarPart::kTitleStrip},  {3000, 252, BarPart::kSurface},
      {6372, 100, BarPart::kSurface},     {100, 2011, BarPart::kToolbar},
      {100, 2012, BarPart::kSurface},     {2060, 500, BarPart::kSurface},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(PartAt(c.x, c.y, toolbar, strip), c.part);
  }
}

TEST(BarGeometry, CheckMePosPullsInFromTheRightAndBottomOnly) {
  // A 1000 x 900 twips bar on a screen of 9600 x 7200 twips (640 x 480 pixels at 15).
  struct Case {
    double left, top, want_left, want_top;
    bool moved_left, moved_top;
  };
  for (const Case c : {Case{8600, 6300, 8600, 6300, false, false}, Case{8601, 0, 8600, 0, true, false},
                       Case{14000, 10000, 8600, 6300, true, true}, Case{0, 6301, 0, 6300, false, true},
                       Case{-500, -200, -500, -200, false, false}}) {
    const PulledPosition p = PullInsideScreen(c.left, c.top, 1000, 900, 9600, 7200);
    EXPECT_EQ(p.left, c.want_left) << c.left;
    EXPECT_EQ(p.top, c.want_top) << c.top;
    EXPECT_EQ(p.moved_left, c.moved_left) << c.left;
    EXPECT_EQ(p.moved_top, c.moved_top) << c.top;
  }
}

}  // namespace
}  // namespace pelmora

namespace pelmora {
namespace {

// A bar that meets no monitor comes into the primary monitor's work area; one that meets any
// monitor, however little and wherever it lies, stays.
TEST(BarGeometry, ABarOffEveryMonitorComesOntoThePrimaryWorkArea) {
  const PixelRect primary{0, 0, 1920, 1080};
  const PixelRect right{1920, 0, 3840, 1080};
  const PixelRect left{-1280, 0, 0, 1024};
  const PixelRect above{0, -900, 1600, 0};
  const PixelRect work{0, 0, 1920, 1040};  // a taskbar along the bottom
  struct Case {
    const char* what;
    PixelRect bar;
    std::vector<PixelRect> monitors;
    std::optional<PixelPoint> to;
  };
  const Case cases[] = {
      {"on the primary", {100, 100, 184, 160}, {primary}, std::nullopt},
      {"on a monitor to the right", {2500, 300, 2584, 360}, {primary, right}, std::nullopt},
      {"on a monitor to the left, negative", {-700, 200, -616, 260}, {primary, left}, std::nullopt},
      {"on a monitor above, negative", {300, -500, 384, -440}, {primary, above}, std::nullopt},
      {"one pixel on the primary", {-83, -59, 1, 1}, {primary}, std::nullopt},
      {"left of every monitor", {-5000, -5000, -4916, -4940}, {primary}, PixelPoint{0, 0}},
      {"its monitor to the right unplugged", {2500, 300, 2584, 360}, {primary}, PixelPoint{1836, 300}},
      {"below the work area's monitor", {500, 2000, 584, 2060}, {primary}, PixelPoint{500, 980}},
      {"in a gap between monitors", {-1300, 1100, -1216, 1160}, {primary, left}, PixelPoint{0, 980}},
      {"larger than the work area", {-3000, -3000, -800, -1800}, {primary}, PixelPoint{0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceOffScreenBar(c.bar, c.monitors, work), c.to);
  }
}

}  // namespace
}  // namespace pelmora
