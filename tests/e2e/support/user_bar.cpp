/*
 * Helpers that drive the bar's dialogs with the pointer and keyboard. WaitForDialog finds a dialog
 * and fills a DialogView; Activate brings it forward; TypeInto clicks a field and replaces its
 * text. The callers then wait again until a fresh view shows the change. OwnPixels picks out a
 * button's own pixels by comparing a capture with the screen taken before the bar started.
 */
#include "user_bar.h"

#include <algorithm>
#include <cstdio>

namespace pelmora::e2e {

Rect Intersect(const Rect& a, const Rect& b) {
  const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  // A negative overlap is clamped to zero, so rects that do not meet give a zero width or height,
  // never a negative one.
  return Rect{x, y, std::max(0, std::min(a.Right(), b.Right()) - x), std::max(0, std::min(a.Bottom(), b.Bottom()) - y)};
}

// Every side moves in by `by`: a 40-wide button inset by 3 starts 3 pixels further in and is 34
// wide.
Rect Inset(const Rect& r, int by) { return Rect{r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }


void ShotOfDialog(const DialogView& v, const std::string& name) {
  std::string why;
  const std::optional<Rect> screen = ScreenRect(&why);
  if (!screen) {
    std::printf("[ e2e ] screenshot %s: (failed: %s)\n", name.c_str(), why.c_str());
    return;
  }
  // A 6-pixel margin around the window, clipped to 0 at the left and top and to the screen's size
  // at the right and bottom; the width is measured from the clipped left edge.
  Rect r{std::max(0, v.window.x - 6), std::max(0, v.window.y - 6), 0, 0};
  r.width = std::min(screen->width, v.window.Right() + 6) - r.x;
  r.height = std::min(screen->height, v.window.Bottom() + 6) - r.y;
  const std::string path = ArtifactDir() + "/" + name + ".png";
  // A failed save is only printed and never fails the test.
  std::printf("[ e2e ] screenshot %s: %s\n", name.c_str(), SaveScreenshot(path, r) ? path.c_str() : "(failed)");
}


int CheckOf(const DialogView& v, int button) {
  const DialogControl* c = v.Control(button, "Button");
  // -2 is none of BM_GETCHECK's values, so a missing button never equals 1 in ClickControl's wait.
  return c ? c->check : -2;
}


testing::AssertionResult Activate(const std::string& cls, const std::string& caption, Point at) {
  DialogView v;
  if (auto r = WaitForDialog(cls, caption, kDialogLimit, &v); !r) return r;
  if (!MovePointer(at.x, at.y)) return testing::AssertionFailure() << "cannot move the pointer";
  // A dialog that is already in the foreground is not clicked; otherwise one left click at `at`
  // brings it forward, and the wait confirms that it did.
  if (v.foreground) return testing::AssertionSuccess();
  if (!ClickPointer(1)) return testing::AssertionFailure() << "xdotool failed";
  return WaitForDialog(cls, caption, Millis(5000), &v, [](const DialogView& now) { return now.foreground; });
}

testing::AssertionResult TypeInto(const std::string& cls, const std::string& caption, const DialogControl& field,
                                  const std::string& text) {
  const Point c = field.Centre();
  // Activate leaves the pointer on the field's centre, so this click puts the focus in the field
  // whether or not Activate clicked; Home then shift+End selects the old text, so typing replaces
  // it.
  if (auto r = Activate(cls, caption, c); !r) return r;
  if (!ClickPointer(1) || !XdotoolSteps({"key", "Home", "shift+End"}) ||
      !XdotoolSteps({"type", "--delay", "20", text}))
    return testing::AssertionFailure() << "xdotool failed";
  return testing::AssertionSuccess();
}


testing::AssertionResult ChooseFile(const std::string& win_path) {
  DialogView files;
  if (auto r = WaitForDialog(kDialogClass, kFileDialogTitle, kDialogLimit, &files); !r) return r;
  const DialogControl* name = files.Control(kFileNameField, "Edit");
  if (name == nullptr) return testing::AssertionFailure() << "no file name field: " << files.Describe();
  if (auto r = TypeInto(kDialogClass, kFileDialogTitle, *name, win_path); !r) return r;
  // Enter is pressed only once the probed field shows the whole path, so the dialog never acts on
  // a partly typed name.
  if (auto r = WaitForDialog(kDialogClass, kFileDialogTitle, Millis(5000), &files,
                             [&](const DialogView& v) {
                               const DialogControl* field = v.Control(kFileNameField, "Edit");
                               return field != nullptr && field->text == win_path;
                             });
      !r)
    return r;
  if (!XdotoolSteps({"key", "Return"})) return testing::AssertionFailure() << "xdotool failed";
  // Success means the file dialog has closed.
  return WaitForNoDialog(kDialogClass, kFileDialogTitle, kDialogLimit);
}


IconPixels OwnPixels(const Rect& button, const Image& now, const Image& before, const Image::Pixel& key) {
  IconPixels p;
  // The bounds start inverted, with the minimums at the far edges and the maximums just before the
  // near ones, so the first counted pixel sets all four; they are unused when nothing is counted.
  int x0 = button.Right(), y0 = button.Bottom(), x1 = button.x - 1, y1 = button.y - 1;
  const Rect inner = Inset(button, 3);
  for (int y = inner.y; y < inner.Bottom(); ++y) {
    for (int x = inner.x; x < inner.Right(); ++x) {
      const Image::Pixel q = now.At(x, y);
      // Skipped: a pixel with a negative red value, one of the key colour, or one unchanged since
      // `before`; only the rest count.
      if (q.r < 0 || q == key || q == before.At(x, y)) continue;
      ++p.count;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  // The span includes both extreme pixels, hence the +1: counted pixels from x 10 to x 12 give a
  // width of 3.
  if (p.count > 0) p.span = Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return p;
}

std::string TextOf(const DialogView& v, int combo) {
  const DialogControl* c = v.Control(combo, "ComboBox");
  return c ? c->text : "(no combo box " + std::to_string(combo) + ")";
}

// The edit field of a combo box (a child of its own, inside the combo box's place).
const DialogControl* EditOf(const DialogView& v, int combo) {
  const DialogControl* box = v.Control(combo, "ComboBox");
  if (box == nullptr) return nullptr;
  for (const DialogControl& c : v.controls)
    if (c.cls == "Edit" && c.visible && box->rect.Contains(c.rect.x, c.rect.y)) return &c;
  return nullptr;
}

// An entry dialog that takes input (no message box over it).
testing::AssertionResult WaitForEntryDialog(const std::string& caption, DialogView* out) {
  return WaitForDialog(kEntryDialogClass, caption, kDialogLimit, out,
                       [](const DialogView& v) { return v.enabled && v.Control(kOk, "Button") != nullptr; });
}

// Types `text` into a combo box of the entry dialog captioned `caption`; waits until it shows it.
testing::AssertionResult SetComboText(const std::string& caption, int combo, const std::string& text) {
  DialogView v;
  if (auto r = WaitForEntryDialog(caption, &v); !r) return r;
  const DialogControl* field = EditOf(v, combo);
  if (field == nullptr)
    return testing::AssertionFailure() << "no edit field in combo box " << combo << ": " << v.Describe();
  if (auto r = TypeInto(kEntryDialogClass, caption, *field, text); !r) return r;
  // The combo box's text must equal `text` exactly.
  return WaitForDialog(kEntryDialogClass, caption, Millis(5000), &v,
                       [&](const DialogView& now) { return TextOf(now, combo) == text; });
}

// A click on a control of the entry dialog; for an option button, waits until it is selected.
testing::AssertionResult ClickControl(const std::string& caption, int id) {
  DialogView v;
  if (auto r = WaitForEntryDialog(caption, &v); !r) return r;
  const DialogControl* c = v.Control(id, "Button");
  if (c == nullptr) return testing::AssertionFailure() << "no button " << id << ": " << v.Describe();
  const Point at = c->Centre();
  if (!MovePointer(at.x, at.y) || !ClickPointer(1)) return testing::AssertionFailure() << "xdotool failed";
  // OK is not waited on, because the click may close the dialog.
  if (id == kOk) return testing::AssertionSuccess();
  return WaitForDialog(kEntryDialogClass, caption, Millis(5000), &v,
                       [&](const DialogView& now) { return CheckOf(now, id) == 1; });
}

testing::AssertionResult ToggleControl(const std::string& caption, int id) {
  DialogView v;
  if (auto r = WaitForEntryDialog(caption, &v); !r) return r;
  const DialogControl* c = v.Control(id, "Button");
  if (c == nullptr) return testing::AssertionFailure() << "no button " << id << ": " << v.Describe();
  // The check state from before the click is kept, so the wait succeeds on any change, in either
  // direction.
  const int before = c->check;
  const Point at = c->Centre();
  if (!MovePointer(at.x, at.y) || !ClickPointer(1)) return testing::AssertionFailure() << "xdotool failed";
  return WaitForDialog(kEntryDialogClass, caption, Millis(5000), &v,
                       [&](const DialogView& now) { return CheckOf(now, id) != before; });
}

std::string EditTextOf(const DialogView& v, int edit) {
  const DialogControl* c = v.Control(edit, "Edit");
  // The note in place of a missing box names the id, so a failed comparison shows which box was
  // absent.
  return c ? c->text : "(no text box " + std::to_string(edit) + ")";
}

}  // namespace pelmora::e2e
