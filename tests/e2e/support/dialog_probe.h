// What a dialog of the bar shows, read the way Windows keeps it: the fixture dlgprobe_prog.exe finds
// the visible top-level windows of a class and caption and reports their rectangles, captions and
// controls (id, class, rectangle, enabled, check state, text), so that a test reads a combo box's
// text or a message box's message and aims its pointer at a real control. Wine draws no caption
// on a display without a window manager (it leaves the caption to one), so a dialog's caption is
// read here, not seen on the screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bar_layout.h"
#include "harness.h"

namespace pelmora::e2e {

struct DialogControl {
  int id = 0;
  std::string cls;
  Rect rect;  // screen pixels
  bool visible = false;
  bool enabled = false;
  int check = -1;  // BM_GETCHECK of a button: 0, 1 (checked) or 2; -1 for other controls
  std::string text;
  Point Centre() const { return Point{rect.x + rect.width / 2, rect.y + rect.height / 2}; }
};

struct DialogView {
  std::string handle;  // the window's handle, hex
  Rect window, client;
  std::string cls, caption;
  bool enabled = false;
  bool foreground = false;
  std::string owner;  // the owner's handle, hex ("0" for none)
  std::vector<DialogControl> controls;

  // The first control with this id (and class, when given; a combo box's edit field is a child
  // of its own).
  const DialogControl* Control(int id, const std::string& cls = "") const;
  // The first control whose text is `text`.
  const DialogControl* ControlWithText(const std::string& text) const;
  std::string Describe() const;
};

// The visible top-level windows of class `cls` titled `caption` ("*" matches any); empty when there
// are none. `error` (when not null) gets the probe's complaint when it could not run.
std::vector<DialogView> ProbeDialogs(const std::string& cls, const std::string& caption, std::string* error = nullptr);

// Parses dlgprobe_prog.exe's output (exposed for the harness's own checks).
std::vector<DialogView> ParseDialogProbeOutput(const std::string& out);

// Waits (at most `limit`) until exactly one window of `cls` and `caption` is shown and satisfies
// `accept` (any, when empty); *out gets it.
testing::AssertionResult WaitForDialog(const std::string& cls, const std::string& caption, Millis limit,
                                       DialogView* out,
                                       const std::function<bool(const DialogView&)>& accept = {});

// Waits (at most `limit`) until no window of `cls` and `caption` is shown.
testing::AssertionResult WaitForNoDialog(const std::string& cls, const std::string& caption, Millis limit);

}  // namespace pelmora::e2e
