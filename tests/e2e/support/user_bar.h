// The bar as a user handles it in the end-to-end tests: started with the pointer away, its title
// strip's menu, its buttons found by their icons' pixels and pointed at, the bar expanded under the
// pointer, and the dialogs it opens clicked and typed into. Shared by the scenarios of entries and
// options.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "bar_layout.h"
#include "bar_session.h"
#include "dialog_probe.h"
#include "harness.h"
#include "popup_menu.h"

namespace pelmora::e2e {

// Where the pointer waits while a bar starts: far from every bar of the scenarios.
inline constexpr Point kAway{900, 700};
inline constexpr Millis kDialogLimit{15000};

// The system's file-open dialog: its caption, and the controls of Wine's dialog that the tests read.
inline constexpr const char* kDialogClass = "#32770";  // also the class of message boxes
inline constexpr const char* kFileDialogTitle = "Select  You Need File";
inline constexpr int kFileNameField = 1148;  // cmb13, an edit field inside a combo box

// The entry dialogs' class and their "OK", as src/dialogs/entry_dialog_win.h names them.
inline constexpr const char* kEntryDialogClass = "PelmoraEntryDialog";
inline constexpr int kOk = 1;

Rect Intersect(const Rect& a, const Rect& b);
Rect Inset(const Rect& r, int by);

// A screen shot of a dialog as the probe found it, with a margin, into the artifact folder, for a
// person to look at. (Without a window manager the caption is not drawn: the strip above the
// dialog's client area shows what lies under it.)
void ShotOfDialog(const DialogView& v, const std::string& name);

// The check state of button `button` (BM_GETCHECK), -2 when the dialog has no such button.
int CheckOf(const DialogView& v, int button);

// Makes the dialog the foreground window with the pointer on `at` (a click there when needed).
testing::AssertionResult Activate(const std::string& cls, const std::string& caption, Point at);

// A click into a field of the dialog, its text selected and replaced by `text` typed on the
// keyboard.
testing::AssertionResult TypeInto(const std::string& cls, const std::string& caption, const DialogControl& field,
                                  const std::string& text);

// In the open file dialog: the file's path typed into the file name field, and Enter.
testing::AssertionResult ChooseFile(const std::string& win_path);

// The text of combo box `combo`, or a note that there is none.
std::string TextOf(const DialogView& v, int combo);
// The edit field of a combo box (a child of its own, inside the combo box's place).
const DialogControl* EditOf(const DialogView& v, int combo);
// An entry dialog that takes input (no message box over it).
testing::AssertionResult WaitForEntryDialog(const std::string& caption, DialogView* out);
// Types `text` into a combo box of the entry dialog captioned `caption`; waits until it shows it.
testing::AssertionResult SetComboText(const std::string& caption, int combo, const std::string& text);
// A click on a control of the entry dialog; for an option button, waits until it is selected.
testing::AssertionResult ClickControl(const std::string& caption, int id);
// A click on a check box of the entry dialog; waits until its check has changed.
testing::AssertionResult ToggleControl(const std::string& caption, int id);
// The text of text box `edit`, or a note that there is none.
std::string EditTextOf(const DialogView& v, int edit);

struct IconPixels {
  int count = 0;  // pixels of the button that show the bar's own picture
  Rect span;      // their bounding box
};

// The pixels inside `button` (its frame left out) that differ both from the screen before the bar
// started and from the colour key.
IconPixels OwnPixels(const Rect& button, const Image& now, const Image& before, const Image::Pixel& key);

// One run of the bar as a user meets it: started in its folder, its strip menu, its buttons
// pointed at and expanded as a hand would.
class UserBar {
 public:
  testing::AssertionResult Open(const std::string& settings) {
    if (!bar.Ready()) return testing::AssertionFailure() << bar.SetupError();
    if (!bar.WriteSettings(settings)) return testing::AssertionFailure() << "cannot write pelmora.ini";
    return Restart();
  }

  // Starts the bar again in its folder with the pointer far away, so that it collapses.
  testing::AssertionResult Restart() {
    if (!MovePointer(kAway.x, kAway.y)) return testing::AssertionFailure() << "cannot move the pointer";
    if (auto r = bar.Start(); !r) return r;
    if (auto r = bar.WaitForWindow(); !r) return r;
    if (auto r = bar.WaitForStableWindow(); !r) return r;
    const std::optional<Image::Pixel> k = ButtonFaceColor();
    if (!k) return testing::AssertionFailure() << "cannot read the button-face colour, the bar's colour key";
    key = *k;
    return testing::AssertionSuccess();
  }

  // A point of the title strip's painted band (the rest of the strip has the colour key).
  testing::AssertionResult StripPoint(Point* out) const {
    ToolbarLayout l;
    if (auto r = ProbeToolbarLayout(&l); !r) return r;
    *out = Point{l.client.x + 20, l.client.y + 4};
    return testing::AssertionSuccess();
  }

  // A right click on the title strip and item `item` of the bar menu ("Add", "Tray", "Setting",
  // "End").
  testing::AssertionResult ChooseFromStripMenu(size_t item) {
    Point strip;
    if (auto r = StripPoint(&strip); !r) return r;
    if (!MovePointer(strip.x, strip.y) || !ClickPointer(3)) return testing::AssertionFailure() << "xdotool failed";
    PopupMenu menu;
    if (auto r = WaitForPopupMenu(bar, strip, 4, &menu); !r) return r;
    return ChooseMenuItem(menu, item);
  }

  // The point of button `index`'s icon nearest its middle, as the screen shows it now.
  testing::AssertionResult IconPoint(const ToolbarLayout& l, int index, Point* out) const {
    const Rect* button = l.Button(index);
    if (button == nullptr) return testing::AssertionFailure() << "no button " << index << "; " << l.Describe();
    const Rect shown = Intersect(*button, l.client);
    std::optional<Point> p;
    std::optional<Image> now;
    // A repaint may show a button empty for a moment: look again before giving up.
    for (int attempt = 0; attempt < 8 && !p; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(Millis(250));
      now = CaptureScreen();
      if (!now || !bar.Background()) return testing::AssertionFailure() << "cannot capture the screen";
      p = OpaquePointIn(shown, *now, *bar.Background(), key);
    }
    if (!p) {
      SaveImage(*now, ArtifactDir() + "/entries_no_icon_pixels.ppm");
      return testing::AssertionFailure() << "button " << index << " at " << shown.Describe()
                                         << " shows none of the bar's own pixels; " << l.Describe();
    }
    *out = *p;
    return testing::AssertionSuccess();
  }

  // The pointer onto button `index`'s icon in two steps, so that the toolbar sees it move inside.
  testing::AssertionResult PointAt(const ToolbarLayout& l, int index) const {
    Point p;
    if (auto r = IconPoint(l, index, &p); !r) return r;
    if (!MovePointer(p.x + (p.x > l.Button(index)->x + 2 ? -1 : 1), p.y) || !MovePointer(p.x, p.y))
      return testing::AssertionFailure() << "cannot move the pointer";
    return testing::AssertionSuccess();
  }

  // The bar expanded under the pointer (by way of the title strip onto the first button's icon)
  // into one row of `count` buttons; *out gets its layout.
  testing::AssertionResult Expand(int count, ToolbarLayout* out) {
    ToolbarLayout l;
    if (auto r = ProbeToolbarLayout(&l, count); !r) return r;
    Point icon;
    if (auto r = IconPoint(l, 1, &icon); !r) return r;
    // The pointer rests on the strip for a moment: Wine merges pointer moves that reach it together.
    if (!XdotoolSteps({"mousemove", std::to_string(l.client.x + 20), std::to_string(l.client.y + 4), "sleep", "0.15",
                       "mousemove", std::to_string(icon.x), std::to_string(icon.y)}))
      return testing::AssertionFailure() << "xdotool failed";
    const int row = count * l.button_width;
    Rect last;
    if (auto r = bar.WaitForWindowRect([&](const Rect& w) { return w.width > row; }, Millis(5000), &last,
                                       "expanded into one row of " + std::to_string(count) + " buttons");
        !r)
      return r;
    if (auto r = bar.WaitForStableWindow(); !r) return r;
    if (auto r = ProbeToolbarLayout(out, count); !r) return r;
    for (int i = 1; i <= count; ++i) {
      const Rect* b = out->Button(i);
      if (b->y != out->Button(1)->y || !out->client.Contains(b->x, b->y) ||
          !out->client.Contains(b->Right() - 1, b->Bottom() - 1))
        return testing::AssertionFailure() << "button " << i << " is not in one row inside the expanded bar; "
                                           << out->Describe();
    }
    return testing::AssertionSuccess();
  }

  // A right click on button `index` of the expanded bar, and the button menu it opens
  // ("Customize", "DEL").
  testing::AssertionResult OpenButtonMenu(int index, int count, PopupMenu* menu) {
    ToolbarLayout l;
    if (auto r = Expand(count, &l); !r) return r;
    if (auto r = PointAt(l, index); !r) return r;
    const std::optional<std::pair<int, int>> at = PointerPosition();
    if (!at || !ClickPointer(3)) return testing::AssertionFailure() << "xdotool failed";
    return WaitForPopupMenu(bar, Point{at->first, at->second}, 2, menu);
  }

  // What button `index` of layout `l` shows now.
  IconPixels ButtonPixels(const ToolbarLayout& l, int index, const Image& now) const {
    return OwnPixels(Intersect(*l.Button(index), l.client), now, *bar.Background(), key);
  }

  BarSession bar;
  Image::Pixel key{0, 0, 0};
};

}  // namespace pelmora::e2e
