/*
 * Reads the bar's toolbar layout from barprobe_prog.exe and finds points a test can click.
 * ParseProbeOutput turns the probe's keyword lines into a ToolbarLayout, and ProbeToolbarLayout
 * runs the probe under Wine and rejects an incomplete layout. OpaquePointIn picks a button pixel
 * the bar itself drew, and ButtonFaceColor reads the colour key from the registry.
 */
#include "bar_layout.h"

#include <cstdlib>
#include <sstream>

namespace pelmora::e2e {

std::string ToolbarLayout::Describe() const {
  std::ostringstream s;
  s << "layout at " << logpixels << " dpi: window " << window.Describe() << ", client " << client.Describe();
  if (toolbar) s << ", toolbar " << toolbar->Describe();
  s << ", button " << button_width << "x" << button_height << ", count " << count;
  for (size_t i = 0; i < buttons.size(); ++i) s << ", button " << (i + 1) << " " << buttons[i].Describe();
  return s.str();
}

std::optional<ToolbarLayout> ParseProbeOutput(const std::string& out) {
  ToolbarLayout l;
  l.raw = out;
  bool have_window = false;
  std::istringstream in(out);
  std::string line;
  auto rect_from = [](long a, long b, long c, long d) {
    // The probe prints left, top, right, bottom, while Rect keeps a size, so 10 20 110 70 becomes
    // x 10, y 20, width 100, height 50.
    return Rect{static_cast<int>(a), static_cast<int>(b), static_cast<int>(c - a), static_cast<int>(d - b)};
  };
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string what;
    // A line whose numbers fail to read is skipped, and a later line with the same keyword
    // overwrites an earlier one.
    f >> what;
    long a = 0, b = 0, c = 0, d = 0;
    if (what == "logpixels" && (f >> a)) {
      l.logpixels = static_cast<int>(a);
    } else if (what == "window" && (f >> a >> b >> c >> d)) {
      l.window = rect_from(a, b, c, d);
      have_window = true;
    } else if (what == "client" && (f >> a >> b >> c >> d)) {
      l.client = rect_from(a, b, c, d);
    } else if (what == "toolbar" && (f >> a >> b >> c >> d)) {
      l.toolbar = rect_from(a, b, c, d);
    } else if (what == "buttonsize" && (f >> a >> b)) {
      l.button_width = static_cast<int>(a);
      l.button_height = static_cast<int>(b);
    } else if (what == "exstyle" && (f >> std::hex >> a)) {
      l.exstyle = static_cast<std::uint32_t>(a);
    } else if (what == "layered" && (f >> std::hex >> a >> std::dec >> b >> c)) {
      l.color_key = static_cast<std::uint32_t>(a);
      l.alpha = static_cast<int>(b);
      l.layered_flags = static_cast<std::uint32_t>(c);
    } else if (what == "count" && (f >> a)) {
      l.count = static_cast<int>(a);
    } else if (what == "button") {
      long i = 0;
      // Buttons are kept only in order: a line is taken when its index is the next one expected. A
      // repeated index drops only that line, while a gap drops every later button line.
      if ((f >> i >> a >> b >> c >> d) && i == static_cast<long>(l.buttons.size()) + 1) l.buttons.push_back(rect_from(a, b, c, d));
    }
  }
  if (!have_window) return std::nullopt;
  return l;
}

testing::AssertionResult ProbeToolbarLayout(ToolbarLayout* out, int expected_count) {
  const std::string probe = WinBuildDir() + "/fixtures/barprobe_prog.exe";
  RunResult r = RunWine({probe, "Pelmora"}, Millis(30000));
  if (r.exit_code != 0) return testing::AssertionFailure() << probe << " could not read the bar: " << r.Describe();
  std::optional<ToolbarLayout> l = ParseProbeOutput(r.out);
  if (!l) return testing::AssertionFailure() << "the probe printed no bar window: " << r.Describe();
  if (!l->toolbar) return testing::AssertionFailure() << "the probe found no toolbar on the bar: " << r.Describe();
  if (l->logpixels <= 0) return testing::AssertionFailure() << "the probe printed no dots per inch: " << r.Describe();
  if (!l->exstyle) return testing::AssertionFailure() << "the probe printed no extended style: " << r.Describe();
  // Since buttons only arrive in order, a size equal to count means rectangles for buttons 1 to
  // count with none missing; a count below 1 fails as well.
  if (l->count < 1 || static_cast<int>(l->buttons.size()) != l->count)
    return testing::AssertionFailure() << "the probe gave " << l->buttons.size() << " button rectangles for "
                                       << l->count << " buttons: " << r.Describe();
  if (expected_count != 0 && l->count != expected_count)
    return testing::AssertionFailure() << "the toolbar holds " << l->count << " buttons, not " << expected_count
                                       << ": " << r.Describe();
  *out = *l;
  return testing::AssertionSuccess();
}

std::optional<Point> OpaquePointIn(const Rect& button, const Image& now, const Image& before, const Image::Pixel& key) {
  // The centre is in pixel indices: a 23-pixel button at x 100 has its centre at 111, and a
  // 24-pixel one at 111.5.
  const double cx = button.x + (button.width - 1) / 2.0;
  const double cy = button.y + (button.height - 1) / 2.0;
  std::optional<Point> best;
  double best_d = 0;
  // Stay two pixels inside the button: its edge belongs to the button's frame, not its picture.
  for (int y = button.y + 2; y < button.Bottom() - 2; ++y) {
    for (int x = button.x + 2; x < button.Right() - 2; ++x) {
      const Image::Pixel p = now.At(x, y);
      if (p == key || p == before.At(x, y) || p.r < 0) continue;
      const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      // Squared distances are enough for comparing; on a tie, the first pixel scanned, row by row
      // from the top, stays.
      if (!best || d < best_d) {
        best = Point{x, y};
        best_d = d;
      }
    }
  }
  return best;
}

std::optional<Image::Pixel> ButtonFaceColor() {
  std::optional<RegValue> v = RegQuery("HKCU\\Control Panel\\Colors", "ButtonFace");
  if (!v || v->type != "REG_SZ") return std::nullopt;
  std::istringstream in(v->data);
  int r = -1, g = -1, b = -1;
  if (!(in >> r >> g >> b)) return std::nullopt;
  return Image::Pixel{r, g, b};
}

}  // namespace pelmora::e2e
