// Where the bar's toolbar buttons are on the screen, so that a test can point at a button as a
// user would. The toolbar's buttons are no X windows of their own: the positions come from the
// fixture barprobe_prog.exe, which asks the bar's toolbar itself (TB_GETITEMRECT). ProbeToolbarLayout
// fails when the probe cannot tell; ReadToolbarLayout, when the probe is not built or finds no
// toolbar, computes them from the layout the bar is built to:
//   - the window's sizing frame is kFramePx wide; the client area starts inside it;
//   - the toolbar starts at the client's left edge, (title strip height 252 twips - 40 twips)
//     below the client's top, at 15 twips per pixel;
//   - a button is (image size + 8) x (image size + 6) pixels, and buttons stand in one row, left to
//     right, while the bar is wide enough: button i spans [left + (i-1) * w, left + i * w).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bar_session.h"
#include "harness.h"

namespace pelmora::e2e {

struct ToolbarLayout {
  bool probed = false;      // true: measured by barprobe_prog.exe; false: computed (see above)
  Rect window;              // the bar's window, screen pixels
  Rect client;              // its client area
  std::optional<Rect> toolbar;
  int button_width = 0, button_height = 0;
  int count = 0;            // buttons on the toolbar
  std::vector<Rect> buttons;  // buttons[i - 1] is button i, screen pixels
  std::string raw;          // what the probe printed, for failure messages
  // The window as Windows keeps it (probed layouts only): its extended style (WS_EX_TOPMOST is
  // the always-on-top band, WS_EX_LAYERED a layered window), and for a layered window its colour
  // key (0x00BBGGRR), alpha and LWA_ flags.
  std::optional<std::uint32_t> exstyle;
  std::optional<std::uint32_t> color_key;
  std::optional<int> alpha;
  std::optional<std::uint32_t> layered_flags;

  const Rect* Button(int index) const {
    return index >= 1 && index <= static_cast<int>(buttons.size()) ? &buttons[static_cast<size_t>(index - 1)]
                                                                  : nullptr;
  }
  std::string Describe() const;
};

// The computed layout for a bar window with `count` buttons of `image_size`-pixel images.
constexpr int kFramePx = 3;
constexpr int kTitleStripTwips = 252;
constexpr int kToolbarOverlapTwips = 40;
constexpr int kTwipsPerPixel = 15;
ToolbarLayout AssumedLayout(const Rect& window, int count, int image_size);

// The layout of the running bar: probed when possible, else AssumedLayout(window, count, image_size).
ToolbarLayout ReadToolbarLayout(const BarSession& bar, int count, int image_size);

// The layout of the running bar as its own toolbar reports it, never computed: fails when the
// probe is not built or does not run, finds no visible bar window or no toolbar, reports no
// extended style, or gives fewer button rectangles than buttons, or (when `expected_count` is not
// 0) a different button count.
testing::AssertionResult ProbeToolbarLayout(ToolbarLayout* out, int expected_count = 0);

// Parses barprobe_prog.exe's output (exposed for the harness's own checks).
std::optional<ToolbarLayout> ParseProbeOutput(const std::string& out);

// A point of `button` that shows the bar's own pixels: the pixel nearest the button's centre whose
// colour differs both from the screen before the bar started (`before`) and from the window's
// colour key (`key`), since the colour-key pixels of the layered bar are see-through and let
// clicks pass. nullopt when the button shows no such pixel.
struct Point {
  int x = 0, y = 0;
};
std::optional<Point> OpaquePointIn(const Rect& button, const Image& now, const Image& before, const Image::Pixel& key);

// The bar's colour key: the button-face colour of the registry ("Control Panel\Colors"
// "ButtonFace", three decimal numbers), or nullopt when it cannot be read.
std::optional<Image::Pixel> ButtonFaceColor();

}  // namespace pelmora::e2e
