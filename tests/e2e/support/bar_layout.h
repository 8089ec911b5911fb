// Where the bar's toolbar buttons are on the screen, so that a test can point at a button as a
// user would. The toolbar's buttons are no X windows of their own: the positions come from the
// fixture barprobe_prog.exe, which asks the bar's toolbar itself (TB_GETITEMRECT). Nothing here
// computes a layout: when the probe cannot tell, the test fails and says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bar_session.h"
#include "harness.h"

namespace pelmora::e2e {

struct ToolbarLayout {
  int logpixels = 0;        // the screen's dots per inch as the bar sees them
  Rect window;              // the bar's window, screen pixels
  Rect client;              // its client area
  std::optional<Rect> toolbar;
  int button_width = 0, button_height = 0;
  int count = 0;            // buttons on the toolbar
  std::vector<Rect> buttons;  // buttons[i - 1] is button i, screen pixels
  std::string raw;          // what the probe printed, for failure messages
  // The window as Windows keeps it: its extended style (WS_EX_TOPMOST is the always-on-top band,
  // WS_EX_LAYERED a layered window), and for a layered window its colour key (0x00BBGGRR), alpha
  // and LWA_ flags.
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

// The layout of the running bar as its own toolbar reports it: fails when the probe is not built
// or does not run, finds no visible bar window or no toolbar, reports no dots per inch or no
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
