// Entries added, changed and removed as a user does it: "Add" in the title strip's menu or a file
// dropped on the bar opens the system's file dialog, the chosen file's button appears and the
// "NewSetting" dialog sets the entry up; "Customize" and "DEL" on a button's menu change or remove
// an entry; everything reaches pelmora.ini when the bar ends.
//
// How it is seen from outside the program:
//   - dialogs: the fixture dlgprobe_prog.exe reports a dialog's caption, its controls' places and
//     texts and the check state of its buttons; the pointer and the keyboard (xdotool) then act on
//     those places as a hand would. Wine draws no caption on a display without a window manager (it
//     leaves the caption and the close box to one), so the close box is reached as Alt+F4, which
//     sends the same close command;
//   - the keyboard: without a window manager the display's focus follows the pointer, so keys are
//     typed with the pointer over the window they are meant for;
//   - the toolbar: barprobe_prog.exe (button count, places, button size); a button's icon as the
//     pixels of a capture that differ from the screen before the bar started and from the bar's
//     colour key (the layered bar shows its colour-key pixels as see-through);
//   - a drop: the native X client xdnd_drop drags the files onto the bar through XDND, which Wine
//     turns into WM_DROPFILES, the message a drop from Explorer brings on Windows;
//   - a launch: the fixture recorder_prog.exe writes its show mode into recorder.log, and
//     displaymode_prog.exe reads the display's stored colour depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "support/bar_layout.h"
#include "support/bar_session.h"
#include "support/dialog_probe.h"
#include "support/display_mode.h"
#include "support/file_drop.h"
#include "support/popup_menu.h"
#include "support/settings_text.h"

namespace pelmora::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Point kAway{900, 700};
constexpr Millis kDialogLimit{15000};

// The system's file-open dialog: its caption, and the controls of Wine's dialog that the tests read.
constexpr const char* kDialogClass = "#32770";  // also the class of message boxes
constexpr const char* kFileDialogTitle = "Select  You Need File";
constexpr int kFileNameField = 1148;  // cmb13, an edit field inside a combo box
constexpr int kLookIn = 1137;         // cmb2, the folder shown

// The entry dialogs' class and control ids, as src/dialogs/entry_dialog_win.h numbers them.
constexpr const char* kEntryDialogClass = "PelmoraEntryDialog";
constexpr int kRescombo = 101, kColcombo = 103, kRefcombo = 105, kScrcheck = 106, kCDDcheck = 107;
constexpr int kSwmod1 = 111, kSwmod2 = 112, kSwmod3 = 113, kOk = 1;
// The check messages' box.
constexpr const char* kMessageTitle = "Pelmora";
constexpr int kMessageText = 0xFFFF;

// A 32-pixel icon covers far more of its button than this many pixels, and spans at least this
// many rows and columns; an 8-pixel image could do neither.
constexpr int kMinIconPixels = 100;
constexpr int kMinIconSpan = 20;

template <typename F>
bool WaitUntil(F done, Millis limit, Millis step = Millis(150)) {
  const auto start = Clock::now();
  for (;;) {
    if (done()) return true;
    if (Clock::now() - start >= limit) return false;
    std::this_thread::sleep_for(step);
  }
}

Rect Intersect(const Rect& a, const Rect& b) {
  const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  return Rect{x, y, std::max(0, std::min(a.Right(), b.Right()) - x), std::max(0, std::min(a.Bottom(), b.Bottom()) - y)};
}

Rect Inset(const Rect& r, int by) { return Rect{r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

// The settings of a bar at (100, 100) pixels, remembered width 6000 twips (ten 32-pixel buttons in
// a row), with the entries; "IconSize" only when `icon_size` is given.
std::string BarSettings(const std::vector<EntrySpec>& entries, std::optional<int> icon_size) {
  std::vector<std::pair<std::string, std::string>> main = {
      {"entry", std::to_string(entries.size() + 1)}, {"top", "1500"}, {"left", "1500"}, {"Width", "6000"}};
  if (icon_size) main.push_back({"IconSize", std::to_string(*icon_size)});
  return SettingsText(main, entries);
}

EntrySpec Entry(const std::string& section, const std::string& path, int x, int y, int refresh, int depth, int smd) {
  EntrySpec e;
  e.section = section;
  e.srcpath = path;
  e.ResX = x;
  e.ResY = y;
  e.Refr = refresh;
  e.ColorD = depth;
  e.Smd = smd;
  return e;
}

// A screen shot of a dialog as the probe found it, with a margin, into the artifact folder, for a
// person to look at. (Without a window manager the caption is not drawn: the strip above the
// dialog's client area shows what lies under it.)
void ShotOfDialog(const DialogView& v, const std::string& name) {
  Rect r{std::max(0, v.window.x - 6), std::max(0, v.window.y - 6), 0, 0};
  r.width = std::min(1024, v.window.Right() + 6) - r.x;
  r.height = std::min(768, v.window.Bottom() + 6) - r.y;
  const std::string path = ArtifactDir() + "/" + name + ".png";
  std::printf("[ e2e ] screenshot %s: %s\n", name.c_str(), SaveScreenshot(path, r) ? path.c_str() : "(failed)");
}

// ---- Dialogs ----

std::string TextOf(const DialogView& v, int combo) {
  const DialogControl* c = v.Control(combo, "ComboBox");
  return c ? c->text : "(no combo box " + std::to_string(combo) + ")";
}

int CheckOf(const DialogView& v, int button) {
  const DialogControl* c = v.Control(button, "Button");
  return c ? c->check : -2;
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

// Makes the dialog the foreground window, where Windows sends the keyboard, with the pointer on
// `at`, a harmless point of it, where the display sends the keys. A window manager would activate a
// new dialog; without one, a window that appears under a pointer already there is not always
// activated, so a click on `at` does what a user's hand would; then waits until Windows reports
// the dialog foreground.
testing::AssertionResult Activate(const std::string& cls, const std::string& caption, Point at) {
  DialogView v;
  if (auto r = WaitForDialog(cls, caption, kDialogLimit, &v); !r) return r;
  if (!MovePointer(at.x, at.y)) return testing::AssertionFailure() << "cannot move the pointer";
  if (v.foreground) return testing::AssertionSuccess();
  if (!ClickPointer(1)) return testing::AssertionFailure() << "xdotool failed";
  return WaitForDialog(cls, caption, Millis(5000), &v, [](const DialogView& now) { return now.foreground; });
}

// A click into a field of the dialog, its text selected and replaced by `text` typed on the
// keyboard.
testing::AssertionResult TypeInto(const std::string& cls, const std::string& caption, const DialogControl& field,
                                  const std::string& text) {
  const Point c = field.Centre();
  if (auto r = Activate(cls, caption, c); !r) return r;
  if (!ClickPointer(1) || !XdotoolSteps({"key", "Home", "shift+End"}) ||
      !XdotoolSteps({"type", "--delay", "20", text}))
    return testing::AssertionFailure() << "xdotool failed";
  return testing::AssertionSuccess();
}

// Types `text` into a combo box of the entry dialog captioned `caption`; waits until it shows it.
testing::AssertionResult SetComboText(const std::string& caption, int combo, const std::string& text) {
  DialogView v;
  if (auto r = WaitForEntryDialog(caption, &v); !r) return r;
  const DialogControl* field = EditOf(v, combo);
  if (field == nullptr) return testing::AssertionFailure() << "no edit field in combo box " << combo << ": " << v.Describe();
  if (auto r = TypeInto(kEntryDialogClass, caption, *field, text); !r) return r;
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
  if (id == kOk) return testing::AssertionSuccess();
  return WaitForDialog(kEntryDialogClass, caption, Millis(5000), &v,
                       [&](const DialogView& now) { return CheckOf(now, id) == 1; });
}

// In the open file dialog: the file's path typed into the file name field, and Enter.
testing::AssertionResult ChooseFile(const std::string& win_path) {
  DialogView files;
  if (auto r = WaitForDialog(kDialogClass, kFileDialogTitle, kDialogLimit, &files); !r) return r;
  const DialogControl* name = files.Control(kFileNameField, "Edit");
  if (name == nullptr) return testing::AssertionFailure() << "no file name field: " << files.Describe();
  if (auto r = TypeInto(kDialogClass, kFileDialogTitle, *name, win_path); !r) return r;
  if (auto r = WaitForDialog(kDialogClass, kFileDialogTitle, Millis(5000), &files,
                             [&](const DialogView& v) {
                               const DialogControl* field = v.Control(kFileNameField, "Edit");
                               return field != nullptr && field->text == win_path;
                             });
      !r)
    return r;
  if (!XdotoolSteps({"key", "Return"})) return testing::AssertionFailure() << "xdotool failed";
  return WaitForNoDialog(kDialogClass, kFileDialogTitle, kDialogLimit);
}

// ---- The bar ----

struct IconPixels {
  int count = 0;  // pixels of the button that show the bar's own picture
  Rect span;      // their bounding box
};

// The pixels inside `button` (its frame left out) that differ both from the screen before the bar
// started and from the colour key.
IconPixels OwnPixels(const Rect& button, const Image& now, const Image& before, const Image::Pixel& key) {
  IconPixels p;
  int x0 = button.Right(), y0 = button.Bottom(), x1 = button.x - 1, y1 = button.y - 1;
  const Rect inner = Inset(button, 3);
  for (int y = inner.y; y < inner.Bottom(); ++y) {
    for (int x = inner.x; x < inner.Right(); ++x) {
      const Image::Pixel q = now.At(x, y);
      if (q.r < 0 || q == key || q == before.At(x, y)) continue;
      ++p.count;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  if (p.count > 0) p.span = Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return p;
}

// One run of the bar at (100, 100) with a remembered width of 6000 twips.
class EntryBar {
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


// ---- Adding ----

TEST(Entries, AnEntryAddedFromTheMenuShowsTheFilesIconAndLaunchesWithTheSettingsChosen) {
  DisplayModeGuard display;
  ASSERT_TRUE(display.ok());
  const DisplayMode start = display.current();
  const int depth = start.bits == 16 ? 8 : 16;
  EntryBar eb;
  const std::string recorder = eb.bar.InstallFixture("recorder_prog.exe");
  ASSERT_FALSE(recorder.empty()) << "build the fixture recorder_prog.exe in " << WinBuildDir();
  ASSERT_TRUE(eb.Open(BarSettings({}, 32)));
  ToolbarLayout before;
  ASSERT_TRUE(ProbeToolbarLayout(&before, 1));

  // "Add": the file dialog; the recorder's path typed in and Enter.
  ASSERT_TRUE(eb.ChooseFromStripMenu(1));
  DialogView files;
  ASSERT_TRUE(WaitForDialog(kDialogClass, kFileDialogTitle, kDialogLimit, &files));
  ShotOfDialog(files, "entries_file_dialog");
  ASSERT_TRUE(ChooseFile(WinePath(recorder)));

  // NewSetting opens on the display mode in use and the default show mode; the new button is
  // already on the toolbar behind it.
  DialogView dialog;
  ASSERT_TRUE(WaitForEntryDialog("NewSetting", &dialog));
  ShotOfDialog(dialog, "entries_new_setting");
  EXPECT_EQ(TextOf(dialog, kRescombo), std::to_string(start.width) + "*" + std::to_string(start.height));
  EXPECT_EQ(TextOf(dialog, kColcombo), std::to_string(start.bits) + "BIT");
  EXPECT_EQ(TextOf(dialog, kRefcombo), std::to_string(start.refresh));
  EXPECT_EQ(CheckOf(dialog, kSwmod1), 1);
  EXPECT_EQ(CheckOf(dialog, kSwmod2), 0);
  EXPECT_EQ(CheckOf(dialog, kSwmod3), 0);
  const int screen_saver = CheckOf(dialog, kScrcheck), cd_autorun = CheckOf(dialog, kCDDcheck);
  ASSERT_GE(screen_saver, 0) << dialog.Describe();
  ASSERT_GE(cd_autorun, 0) << dialog.Describe();
  ToolbarLayout added;
  ASSERT_TRUE(ProbeToolbarLayout(&added, 2));

  // Another depth, 60 hertz (the refresh rate of 0 that Wine lists would be refused), maximised.
  ASSERT_TRUE(SetComboText("NewSetting", kColcombo, std::to_string(depth) + "BIT"));
  ASSERT_TRUE(SetComboText("NewSetting", kRefcombo, "60"));
  ASSERT_TRUE(ClickControl("NewSetting", kSwmod3));
  ASSERT_TRUE(ClickControl("NewSetting", kOk));
  ASSERT_TRUE(WaitForNoDialog(kEntryDialogClass, "NewSetting", kDialogLimit));

  // The new button shows an icon of its own, not the bar's, at the full image size.
  ToolbarLayout l;
  ASSERT_TRUE(eb.Expand(2, &l));
  EXPECT_EQ(l.button_width, 40);
  EXPECT_EQ(l.button_height, 38);
  const std::optional<Image> now = CaptureScreen();
  ASSERT_TRUE(now.has_value());
  const IconPixels icon = eb.ButtonPixels(l, 2, *now);
  EXPECT_GE(icon.count, kMinIconPixels) << "button 2 at " << l.Button(2)->Describe() << " shows too little";
  int same_as_bar = 0;
  const int dx = l.Button(2)->x - l.Button(1)->x;
  for (int y = l.Button(2)->y + 3; y < l.Button(2)->Bottom() - 3; ++y)
    for (int x = l.Button(2)->x + 3; x < l.Button(2)->Right() - 3; ++x) same_as_bar += now->At(x, y) == now->At(x - dx, y);
  EXPECT_LT(same_as_bar, (l.button_width - 6) * (l.button_height - 6) * 9 / 10) << "button 2 shows the bar's own icon";
  std::printf("[ e2e ] %s\n", l.Describe().c_str());
  std::printf("[ e2e ] screenshot entries_added_button: %s\n", eb.bar.Screenshot("entries_added_button").c_str());

  // A click starts the recorder maximised and switches the display to the depth chosen.
  ASSERT_TRUE(eb.PointAt(l, 2));
  ASSERT_TRUE(ClickPointer(1));
  ASSERT_TRUE(WaitUntil([&] { return !RecorderLog(eb.bar).empty(); }, Millis(20000)))
      << "recorder_prog.exe was not started by a click on the new button";
  const std::string started = RecorderLog(eb.bar)[0];
  EXPECT_NE(started.find("|show=3|flag=1"), std::string::npos) << started;
  EXPECT_TRUE(WaitUntil([&] { return ReadDisplayMode(true) && ReadDisplayMode(true)->bits == depth; }, Millis(10000)))
      << "the display's stored depth did not become " << depth;

  // "End" saves the entry with the settings chosen.
  ASSERT_TRUE(eb.ChooseFromStripMenu(4));
  ASSERT_TRUE(eb.bar.WaitForExit());
  const std::optional<IniDocument> saved = eb.bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "entry"), "2");
  const std::string section = saved->Get("main", "2").value_or("(none)");
  EXPECT_EQ(section, "recorder_pro");  // the first 12 characters of the file's name
  EXPECT_EQ(saved->Get(section, "Srcpath"), WinePath(recorder));
  EXPECT_EQ(saved->Get(section, "ResX"), std::to_string(start.width));
  EXPECT_EQ(saved->Get(section, "ResY"), std::to_string(start.height));
  EXPECT_EQ(saved->Get(section, "ColorD"), std::to_string(depth));
  EXPECT_EQ(saved->Get(section, "Refr"), "60");
  EXPECT_EQ(saved->Get(section, "Smd"), "3");
  EXPECT_EQ(saved->Get(section, "ScreenSaver"), std::to_string(screen_saver));
  EXPECT_EQ(saved->Get(section, "CDdata"), std::to_string(cd_autorun));
  EXPECT_EQ(saved->Get(section, "CDaudio"), "0");
}

TEST(Entries, AColourBelowFourIsRefusedAndTheCloseBoxTakesTheNewButtonAway) {
  EntryBar eb;
  const std::string recorder = eb.bar.InstallFixture("recorder_prog.exe");
  ASSERT_FALSE(recorder.empty()) << "build the fixture recorder_prog.exe in " << WinBuildDir();
  ASSERT_TRUE(eb.Open(BarSettings({Entry("notepad", "C:\\windows\\notepad.exe", 1024, 768, 60, 16, 1)}, 32)));
  ToolbarLayout before;
  ASSERT_TRUE(ProbeToolbarLayout(&before, 2));

  ASSERT_TRUE(eb.ChooseFromStripMenu(1));
  ASSERT_TRUE(ChooseFile(WinePath(recorder)));
  DialogView dialog;
  ASSERT_TRUE(WaitForEntryDialog("NewSetting", &dialog));
  ToolbarLayout added;
  ASSERT_TRUE(ProbeToolbarLayout(&added, 3));

  // Colour "2" with a refresh rate that passes: one message, the colour's; the dialog stays.
  ASSERT_TRUE(SetComboText("NewSetting", kRefcombo, "60"));
  ASSERT_TRUE(SetComboText("NewSetting", kColcombo, "2"));
  ASSERT_TRUE(ClickControl("NewSetting", kOk));
  DialogView box;
  ASSERT_TRUE(WaitForDialog(kDialogClass, kMessageTitle, kDialogLimit, &box));
  ShotOfDialog(box, "entries_check_color");
  const DialogControl* message = box.Control(kMessageText, "Static");
  ASSERT_NE(message, nullptr) << box.Describe();
  EXPECT_EQ(message->text, "Check Color Depth!");
  EXPECT_EQ(box.owner, dialog.handle) << "the message box does not belong to NewSetting";
  const DialogControl* ok = box.Control(kOk, "Button");
  ASSERT_NE(ok, nullptr) << box.Describe();
  ASSERT_TRUE(MovePointer(ok->Centre().x, ok->Centre().y) && ClickPointer(1));
  ASSERT_TRUE(WaitForNoDialog(kDialogClass, kMessageTitle, kDialogLimit)) << "a second check failed";
  ASSERT_TRUE(WaitForEntryDialog("NewSetting", &dialog));
  EXPECT_EQ(TextOf(dialog, kColcombo), "2");
  EXPECT_EQ(TextOf(dialog, kRefcombo), "60");

  // The close box (Alt+F4 gives the same close command): the new button goes again, and the bar
  // is as it was.
  ASSERT_TRUE(Activate(kEntryDialogClass, "NewSetting", Point{dialog.client.x + 10, dialog.client.y + 10}));
  ASSERT_TRUE(XdotoolSteps({"key", "alt+F4"}));
  ASSERT_TRUE(WaitForNoDialog(kEntryDialogClass, "NewSetting", kDialogLimit));
  ASSERT_TRUE(MovePointer(kAway.x, kAway.y));
  Rect last;
  ASSERT_TRUE(eb.bar.WaitForWindowRect(
      [&](const Rect& w) {
        return w.x == before.window.x && w.y == before.window.y && w.width == before.window.width &&
               w.height == before.window.height;
      },
      Millis(5000), &last, "as it was before the addition, " + before.window.Describe()));
  ToolbarLayout after;
  ASSERT_TRUE(ProbeToolbarLayout(&after, 2));

  // Nothing of the refused entry is saved.
  ASSERT_TRUE(eb.ChooseFromStripMenu(4));
  ASSERT_TRUE(eb.bar.WaitForExit());
  const std::optional<IniDocument> saved = eb.bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "entry"), "2");
  EXPECT_EQ(saved->Get("main", "2"), "notepad");
  EXPECT_EQ(saved->Get("main", "3"), std::nullopt);
  EXPECT_EQ(saved->Get("recorder_pro", "Srcpath"), std::nullopt);
}

TEST(Entries, AFileDroppedOnTheBarIsOfferedInTheFileDialogAndEnterAddsIt) {
  EntryBar eb;
  const std::string recorder = eb.bar.InstallFixture("recorder_prog.exe");
  ASSERT_FALSE(recorder.empty()) << "build the fixture recorder_prog.exe in " << WinBuildDir();
  const std::string notes = eb.bar.AppsFolder() + "/notes.txt";
  ASSERT_TRUE(WriteFileBytes(notes, "dropped second\r\n"));
  ASSERT_TRUE(eb.Open(BarSettings({}, 32)));

  // Two files dropped on the title strip: the dialog opens in the first one's folder with its name.
  Point strip;
  ASSERT_TRUE(eb.StripPoint(&strip));
  std::string report;
  ASSERT_TRUE(DropFilesAt(strip, {recorder, notes}, &report));
  std::printf("[ e2e ] xdnd_drop: %s", report.c_str());
  DialogView files;
  ASSERT_TRUE(WaitForDialog(kDialogClass, kFileDialogTitle, kDialogLimit, &files));
  ShotOfDialog(files, "entries_drop_file_dialog");
  const DialogControl* name = files.Control(kFileNameField, "Edit");
  const DialogControl* folder = files.Control(kLookIn, "ComboBox");
  ASSERT_NE(name, nullptr) << files.Describe();
  ASSERT_NE(folder, nullptr) << files.Describe();
  EXPECT_EQ(name->text, "recorder_prog.exe");
  EXPECT_EQ(folder->text, "apps");

  // Enter takes it: its button comes, and NewSetting sets it up.
  ASSERT_TRUE(Activate(kDialogClass, kFileDialogTitle, name->Centre()));
  ASSERT_TRUE(XdotoolSteps({"key", "Return"}));
  ASSERT_TRUE(WaitForNoDialog(kDialogClass, kFileDialogTitle, kDialogLimit));
  DialogView dialog;
  ASSERT_TRUE(WaitForEntryDialog("NewSetting", &dialog));
  ToolbarLayout added;
  ASSERT_TRUE(ProbeToolbarLayout(&added, 2));
  ASSERT_TRUE(SetComboText("NewSetting", kRefcombo, "60"));
  ASSERT_TRUE(ClickControl("NewSetting", kSwmod2));
  ASSERT_TRUE(ClickControl("NewSetting", kOk));
  ASSERT_TRUE(WaitForNoDialog(kEntryDialogClass, "NewSetting", kDialogLimit));

  ASSERT_TRUE(eb.ChooseFromStripMenu(4));
  ASSERT_TRUE(eb.bar.WaitForExit());
  const std::optional<IniDocument> saved = eb.bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "entry"), "2");
  const std::string section = saved->Get("main", "2").value_or("(none)");
  EXPECT_EQ(section, "recorder_pro");
  EXPECT_EQ(saved->Get(section, "Srcpath"), WinePath(recorder));
  EXPECT_EQ(saved->Get(section, "Refr"), "60");
  EXPECT_EQ(saved->Get(section, "Smd"), "2");
}

// ---- Customising and removing ----

TEST(Entries, CustomizeChangesAnEntryDelRemovesAnotherAndTheNextStartShowsTheRestAt32Pixels) {
  EntryBar eb;
  // No "IconSize": the images are 32 pixels at the start and must stay so in every rebuild.
  ASSERT_TRUE(eb.Open(BarSettings({Entry("alpha", "C:\\windows\\notepad.exe", 1024, 768, 60, 32, 1),
                                   Entry("bravo", "C:\\windows\\regedit.exe", 640, 480, 75, 16, 1),
                                   Entry("charlie", "C:\\windows\\system32\\winver.exe", 1280, 1024, 70, 24, 3)},
                                  std::nullopt)));
  const Rect collapsed = eb.bar.Window();

  // "Customize" on alpha's button: its dialog, filled with its values.
  PopupMenu menu;
  ASSERT_TRUE(eb.OpenButtonMenu(2, 4, &menu));
  ASSERT_TRUE(ChooseMenuItem(menu, 1));
  DialogView dialog;
  ASSERT_TRUE(WaitForEntryDialog("Customize alpha", &dialog));
  ShotOfDialog(dialog, "entries_customize");
  EXPECT_EQ(TextOf(dialog, kRescombo), "1024*768");
  EXPECT_EQ(TextOf(dialog, kColcombo), "32BIT");
  EXPECT_EQ(TextOf(dialog, kRefcombo), "60");
  EXPECT_EQ(CheckOf(dialog, kSwmod1), 1);
  EXPECT_EQ(CheckOf(dialog, kSwmod2), 0);
  EXPECT_EQ(CheckOf(dialog, kSwmod3), 0);

  // The dialog has the keyboard, and keeps it when the pointer moves over to it and the bar, left
  // behind, collapses.
  ASSERT_TRUE(WaitForDialog(kEntryDialogClass, "Customize alpha", Millis(5000), &dialog,
                            [](const DialogView& v) { return v.foreground; }))
      << "the dialog did not become the foreground window when it opened";
  const DialogControl* label = dialog.ControlWithText("Resolution");
  ASSERT_NE(label, nullptr) << dialog.Describe();
  ASSERT_TRUE(MovePointer(label->Centre().x, label->Centre().y));
  Rect seen;
  ASSERT_TRUE(eb.bar.WaitForWindowRect(
      [&](const Rect& w) { return w.width == collapsed.width && w.height == collapsed.height; }, Millis(5000), &seen,
      "collapsed behind the dialog"));
  ASSERT_TRUE(WaitForDialog(kEntryDialogClass, "Customize alpha", kDialogLimit, &dialog));
  EXPECT_TRUE(dialog.foreground) << "the collapsing bar took the foreground (and the keyboard) from the dialog";

  ASSERT_TRUE(SetComboText("Customize alpha", kRescombo, "800*600"));
  ASSERT_TRUE(SetComboText("Customize alpha", kColcombo, "8BIT"));
  ASSERT_TRUE(ClickControl("Customize alpha", kSwmod2));
  ASSERT_TRUE(ClickControl("Customize alpha", kOk));
  ASSERT_TRUE(WaitForNoDialog(kEntryDialogClass, "Customize alpha", kDialogLimit));

  // "DEL" on bravo's button, chosen with the keyboard so that the pointer stays on the bar and it
  // stays expanded: charlie moves down to place 3, the bar keeps its width, and the place where
  // the last button stood is empty.
  ASSERT_TRUE(eb.OpenButtonMenu(3, 4, &menu));
  ToolbarLayout full;
  ASSERT_TRUE(ProbeToolbarLayout(&full, 4));
  ASSERT_TRUE(XdotoolSteps({"key", "Down", "Down", "Return"}));
  ToolbarLayout after;
  ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(ProbeToolbarLayout(&after, 3)); }, Millis(10000)))
      << ProbeToolbarLayout(&after, 3).message();
  EXPECT_EQ(after.button_width, 40);
  EXPECT_EQ(after.button_height, 38);
  EXPECT_EQ(after.window.width, full.window.width);
  IconPixels ghost;
  std::optional<Image> now;
  const bool emptied = WaitUntil(
      [&] {
        now = CaptureScreen();
        if (!now) return false;
        ghost = eb.ButtonPixels(full, 4, *now);
        return ghost.count == 0;
      },
      Millis(3000));
  std::printf("[ e2e ] screenshot entries_after_del: %s\n", eb.bar.Screenshot("entries_after_del").c_str());
  ASSERT_TRUE(now.has_value());
  EXPECT_TRUE(emptied) << "the place of the removed last button, " << full.Button(4)->Describe() << ", still shows "
                       << ghost.count << " pixels of a picture";
  for (int i = 2; i <= 3; ++i) {
    const IconPixels icon = eb.ButtonPixels(after, i, *now);
    EXPECT_GE(icon.span.width, kMinIconSpan) << "button " << i << " after DEL: " << icon.span.Describe();
    EXPECT_GE(icon.span.height, kMinIconSpan) << "button " << i << " after DEL: " << icon.span.Describe();
  }

  // "End": the file holds alpha, customised, and charlie, in that order.
  ASSERT_TRUE(eb.ChooseFromStripMenu(4));
  ASSERT_TRUE(eb.bar.WaitForExit());
  const std::optional<IniDocument> saved = eb.bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "entry"), "3");
  EXPECT_EQ(saved->Get("main", "2"), "alpha");
  EXPECT_EQ(saved->Get("main", "3"), "charlie");
  EXPECT_EQ(saved->Get("alpha", "Srcpath"), "C:\\windows\\notepad.exe");
  EXPECT_EQ(saved->Get("alpha", "ResX"), "800");
  EXPECT_EQ(saved->Get("alpha", "ResY"), "600");
  EXPECT_EQ(saved->Get("alpha", "ColorD"), "8");
  EXPECT_EQ(saved->Get("alpha", "Refr"), "60");
  EXPECT_EQ(saved->Get("alpha", "Smd"), "2");
  EXPECT_EQ(saved->Get("charlie", "Srcpath"), "C:\\windows\\system32\\winver.exe");
  EXPECT_EQ(saved->Get("charlie", "ResX"), "1280");
  EXPECT_EQ(saved->Get("charlie", "ResY"), "1024");
  EXPECT_EQ(saved->Get("charlie", "ColorD"), "24");
  EXPECT_EQ(saved->Get("charlie", "Refr"), "70");
  EXPECT_EQ(saved->Get("charlie", "Smd"), "3");

  // The next start shows the two entries with 32-pixel images.
  ASSERT_TRUE(eb.Restart());
  ToolbarLayout again;
  ASSERT_TRUE(eb.Expand(3, &again));
  EXPECT_EQ(again.button_width, 40);
  EXPECT_EQ(again.button_height, 38);
  now = CaptureScreen();
  ASSERT_TRUE(now.has_value());
  for (int i = 2; i <= 3; ++i) {
    const IconPixels icon = eb.ButtonPixels(again, i, *now);
    EXPECT_GE(icon.count, kMinIconPixels) << "button " << i << " after the restart";
    EXPECT_GE(icon.span.width, kMinIconSpan) << "button " << i << " after the restart: " << icon.span.Describe();
    EXPECT_GE(icon.span.height, kMinIconSpan) << "button " << i << " after the restart: " << icon.span.Describe();
  }
  ASSERT_TRUE(eb.bar.Close());
}

}  // namespace
}  // namespace pelmora::e2e
