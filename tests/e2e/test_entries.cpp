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
#include "support/user_bar.h"

namespace pelmora::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLookIn = 1137;  // cmb2 of the file dialog, the folder shown

// The entry dialogs' control ids, as src/dialogs/entry_dialog_win.h numbers them.
constexpr int kRescombo = 101, kColcombo = 103, kRefcombo = 105, kScrcheck = 106, kCDDcheck = 107;
constexpr int kSwmod1 = 111, kSwmod2 = 112, kSwmod3 = 113, kReturnHome = 114, kStartIn = 118;
// The check messages' box.
constexpr const char* kMessageTitle = "Pelmora";
constexpr int kMessageText = 0xFFFF;

// A 32-pixel icon covers far more of its button than this many pixels, and spans at least this
// many rows and columns; an 8-pixel image could do neither.
constexpr int kMinIconPixels = 100;
constexpr int kMinIconSpan = 20;

// The settings of a bar at (100, 100) pixels, remembered width 6000 twips (ten 32-pixel buttons in
// a row), with the entries; "IconSize" only when `icon_size` is given.
std::string BarSettings(const std::vector<EntrySettings>& entries, std::optional<int> icon_size) {
  std::vector<std::pair<std::string, std::string>> main = {
      {"entry", std::to_string(entries.size() + 1)}, {"top", "1500"}, {"left", "1500"}, {"Width", "6000"}};
  if (icon_size) main.push_back({"IconSize", std::to_string(*icon_size)});
  return SettingsText(main, entries);
}

EntrySettings Entry(const std::string& section, const std::string& path, int x, int y, int refresh, int depth, int smd) {
  EntrySettings e;
  e.section = section;
  e.srcpath = path;
  e.ResX = x;
  e.ResY = y;
  e.Refr = refresh;
  e.ColorD = depth;
  e.Smd = smd;
  return e;
}

// ---- Dialogs ----

// ---- The bar ----

// ---- Adding ----

TEST(Entries, AnEntryAddedFromTheMenuShowsTheFilesIconAndLaunchesWithTheSettingsChosen) {
  DisplayModeGuard display;
  ASSERT_TRUE(display.ok());
  const DisplayMode start = display.current();
  const int depth = start.bits == 16 ? 8 : 16;
  UserBar eb;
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
  // A new entry returns home when its program ends, and starts in the program's own folder.
  const std::string recorder_win = WinePath(recorder);
  const std::string recorder_folder = recorder_win.substr(0, recorder_win.find_last_of('\\'));
  EXPECT_EQ(CheckOf(dialog, kReturnHome), 1);
  EXPECT_EQ(EditTextOf(dialog, kStartIn), recorder_folder);
  const int screen_saver = CheckOf(dialog, kScrcheck), cd_autorun = CheckOf(dialog, kCDDcheck);
  ASSERT_GE(screen_saver, 0) << dialog.Describe();
  ASSERT_GE(cd_autorun, 0) << dialog.Describe();
  ToolbarLayout added;
  ASSERT_TRUE(ProbeToolbarLayout(&added, 2));

  // Another depth, 60 hertz (the refresh rate of 0 that Wine lists would be refused), maximised.
  ASSERT_TRUE(SetComboText("NewSetting", kColcombo, std::to_string(depth) + "BIT"));
  ASSERT_TRUE(SetComboText("NewSetting", kRefcombo, "60"));
  ASSERT_TRUE(ClickControl("NewSetting", kSwmod3));
  // The switch for good, as entries made before the return have it: on this bare display a
  // switch for the program's time only would show in the bar's own process alone.
  ASSERT_TRUE(ToggleControl("NewSetting", kReturnHome));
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

  // A click starts the recorder maximised in its own folder and switches the display to the depth
  // chosen.
  ASSERT_TRUE(eb.PointAt(l, 2));
  ASSERT_TRUE(ClickPointer(1));
  ASSERT_TRUE(WaitUntil([&] { return !RecorderLog(eb.bar).empty(); }, Millis(20000)))
      << "recorder_prog.exe was not started by a click on the new button";
  const std::string started = RecorderLog(eb.bar)[0];
  EXPECT_NE(started.find("|show=3|flag=1"), std::string::npos) << started;
  EXPECT_EQ(started.rfind("cwd=" + recorder_folder + "|", 0), 0u) << started;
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
  EXPECT_EQ(saved->Get(section, "ReturnHome"), std::nullopt);  // unchecked: the key's absence, 0
  EXPECT_EQ(saved->Get(section, "StartIn"), recorder_folder);
}

TEST(Entries, AColourBelowFourIsRefusedAndTheCloseBoxTakesTheNewButtonAway) {
  UserBar eb;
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
  UserBar eb;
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
  UserBar eb;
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
