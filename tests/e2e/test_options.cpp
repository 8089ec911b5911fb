// The options dialog as a user meets it: "Setting" in the title strip's menu opens "Option" with
// the stored values and the help page beside the bar; "Cancel" stores nothing; "OK" stores the
// options, puts the bar in the always-on-top band at once, registers the bar to start at logon and
// rebuilds the toolbar at the new image size with an entry added just before.
//
// Seen from outside: the dialog through dlgprobe_prog.exe (check states, the label beside the
// slider, the page's text), the toolbar through barprobe_prog.exe (button size and count, the
// window's extended style), the settings file, and the Run key through Wine's reg.exe.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/bar_layout.h"
#include "support/bar_session.h"
#include "support/dialog_probe.h"
#include "support/settings_text.h"
#include "support/user_bar.h"

namespace pelmora::e2e {
namespace {

// The dialog's class and control ids, as src/options/options_dialog_win.h numbers them.
constexpr const char* kOptionsClass = "PelmoraOptionsDialog";
constexpr const char* kOptionsCaption = "Option";
constexpr int kCheckStart = 200, kZordercheck = 201, kSound = 202, kIcons = 204, kSlider = 205;
constexpr int kOkButton = 206, kCancelButton = 207, kPage = 208;
constexpr std::uint32_t kWsExTopmost = 0x00000008;
constexpr const char* kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The bar's strip menu: "Add", "Tray", "Setting", "End".
constexpr size_t kAddItem = 1, kSettingItem = 3, kEndItem = 4;

testing::AssertionResult WaitForOptions(DialogView* out) {
  return WaitForDialog(kOptionsClass, kOptionsCaption, kDialogLimit, out, [](const DialogView& v) {
    return v.enabled && v.Control(kOkButton, "Button") != nullptr;
  });
}

// A click on a control of the open dialog.
testing::AssertionResult Click(int id) {
  DialogView v;
  if (auto r = WaitForOptions(&v); !r) return r;
  const DialogControl* c = v.Control(id);
  if (c == nullptr) return testing::AssertionFailure() << "no control " << id << ": " << v.Describe();
  const Point at = c->Centre();
  if (!MovePointer(at.x, at.y) || !ClickPointer(1)) return testing::AssertionFailure() << "xdotool failed";
  return testing::AssertionSuccess();
}

// A click on check box `id`, and the wait until it shows `checked`.
testing::AssertionResult Tick(int id, bool checked) {
  if (auto r = Click(id); !r) return r;
  DialogView v;
  return WaitForDialog(kOptionsClass, kOptionsCaption, Millis(5000), &v,
                       [&](const DialogView& now) { return CheckOf(now, id) == (checked ? 1 : 0); });
}

// The slider moved with the keyboard, as far as `steps` presses of the right arrow key take it; the
// label beside it must then show `shows`.
testing::AssertionResult MoveSlider(int steps, const std::string& shows) {
  if (auto r = Click(kSlider); !r) return r;  // a click on the slider's middle gives it the focus
  DialogView v;
  if (auto r = WaitForOptions(&v); !r) return r;
  // The click moved the thumb by a page towards the pointer: back to the start, then the steps.
  if (!XdotoolSteps({"key", "Home"}) ||
      !XdotoolSteps({"key", "--repeat", std::to_string(steps), "--delay", "30", "Right"}))
    return testing::AssertionFailure() << "xdotool failed";
  return WaitForDialog(kOptionsClass, kOptionsCaption, Millis(5000), &v, [&](const DialogView& now) {
    const DialogControl* label = now.Control(kIcons);
    return label != nullptr && label->text == shows;
  });
}

testing::AssertionResult CloseWith(int button) {
  if (auto r = Click(button); !r) return r;
  return WaitForNoDialog(kOptionsClass, kOptionsCaption, kDialogLimit);
}

std::optional<std::string> RunValue() {
  const std::optional<RegValue> v = RegQuery(kRunKey, "pelmora");
  return v ? std::optional<std::string>(v->data) : std::nullopt;
}

TEST(Options, SettingOpensTheStoredValuesCancelStoresNothingOkAppliesAtOnce) {
  ASSERT_TRUE(RegDelete(kRunKey, "pelmora"));
  UserBar ub;
  ASSERT_TRUE(ub.bar.Ready()) << ub.bar.SetupError();
  const std::string recorder = ub.bar.InstallFixture("recorder_prog.exe");
  ASSERT_FALSE(recorder.empty()) << "build the fixture recorder_prog.exe in " << WinBuildDir();
  // The help page comes with the program, beside pelmora.exe.
  const std::optional<std::string> page = ReadFileBytes(SourceDir() + "/src/resources/title.htm");
  ASSERT_TRUE(page.has_value());
  ASSERT_TRUE(ub.bar.WriteFile("title.htm", *page));
  ASSERT_TRUE(ub.Open(SettingsText(
      {{"entry", "1"}, {"top", "1500"}, {"left", "1500"}, {"Width", "6000"}, {"IconSize", "32"}, {"Zorder", "0"},
       {"Sound", "1"}},
      {})));

  // "Setting": the stored values, and the page as text without its markup.
  ASSERT_TRUE(ub.ChooseFromStripMenu(kSettingItem));
  DialogView v;
  ASSERT_TRUE(WaitForOptions(&v));
  ShotOfDialog(v, "options_dialog");
  EXPECT_EQ(CheckOf(v, kCheckStart), 0);
  EXPECT_EQ(CheckOf(v, kZordercheck), 0);
  EXPECT_EQ(CheckOf(v, kSound), 1);
  ASSERT_NE(v.Control(kIcons), nullptr) << v.Describe();
  EXPECT_EQ(v.Control(kIcons)->text, "32");
  const DialogControl* shown = v.Control(kPage);
  ASSERT_NE(shown, nullptr) << v.Describe();
  EXPECT_TRUE(shown->visible);
  EXPECT_NE(shown->text.find("Adding, changing and removing entries"), std::string::npos) << shown->text;
  EXPECT_NE(shown->text.find("Always OnTop"), std::string::npos) << shown->text;
  EXPECT_EQ(shown->text.find('<'), std::string::npos) << shown->text;

  // Changed, then "Cancel": nothing stored.
  const std::optional<std::string> before = ub.bar.ReadSettingsBytes();
  ASSERT_TRUE(Tick(kZordercheck, true));
  ASSERT_TRUE(Tick(kCheckStart, true));
  ASSERT_TRUE(MoveSlider(16, "28"));
  ASSERT_TRUE(CloseWith(kCancelButton));
  EXPECT_EQ(ub.bar.ReadSettingsBytes(), before);
  EXPECT_EQ(RunValue(), std::nullopt);

  // An entry added from the menu, then "Setting" again: on top, at logon, 48-pixel images, "OK".
  ASSERT_TRUE(ub.ChooseFromStripMenu(kAddItem));
  ASSERT_TRUE(ChooseFile(WinePath(recorder)));
  ASSERT_TRUE(SetComboText("NewSetting", 105, "60"));  // Wine lists a refresh rate of 0, which is refused
  ASSERT_TRUE(ClickControl("NewSetting", kOk));
  ASSERT_TRUE(WaitForNoDialog(kEntryDialogClass, "NewSetting", kDialogLimit));
  ASSERT_TRUE(ub.ChooseFromStripMenu(kSettingItem));
  ASSERT_TRUE(WaitForOptions(&v));
  EXPECT_EQ(CheckOf(v, kZordercheck), 0) << "Cancel kept a choice";
  ASSERT_TRUE(Tick(kZordercheck, true));
  ASSERT_TRUE(Tick(kCheckStart, true));
  ASSERT_TRUE(MoveSlider(36, "48"));
  ASSERT_TRUE(CloseWith(kOkButton));

  std::optional<IniDocument> saved = ub.bar.ReadSettings();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Get("main", "Zorder"), "-1");
  EXPECT_EQ(saved->Get("main", "IconSize"), "48");
  EXPECT_EQ(saved->Get("main", "Sound"), "1");
  EXPECT_EQ(saved->Get("main", "entry"), "2");
  EXPECT_EQ(saved->Get("main", "2"), "recorder_pro");
  // The Run value: the full path in quotation marks, so that a folder with a blank still works.
  EXPECT_EQ(RunValue(), "\"" + ub.bar.WinFolder() + "\\pelmora.exe\" ");
  // At once: always on top, and both buttons 48 + 8 pixels wide (once the command has collapsed
  // the bar again).
  ASSERT_TRUE(ub.bar.WaitForStableWindow());
  ToolbarLayout l;
  ASSERT_TRUE(ProbeToolbarLayout(&l, 2));
  EXPECT_TRUE(*l.exstyle & kWsExTopmost) << l.Describe();
  EXPECT_EQ(l.button_width, 56) << l.Describe();
  std::printf("[ e2e ] screenshot options_after_ok: %s\n", ub.bar.Screenshot("options_after_ok").c_str());

  // "AutoRun(StartUp)" unchecked and "OK": the Run value is gone.
  ASSERT_TRUE(ub.ChooseFromStripMenu(kSettingItem));
  ASSERT_TRUE(WaitForOptions(&v));
  EXPECT_EQ(CheckOf(v, kCheckStart), 1);
  EXPECT_EQ(CheckOf(v, kZordercheck), 1);
  EXPECT_EQ(v.Control(kIcons)->text, "48");
  ASSERT_TRUE(Tick(kCheckStart, false));
  ASSERT_TRUE(CloseWith(kOkButton));
  EXPECT_EQ(RunValue(), std::nullopt);

  ASSERT_TRUE(ub.ChooseFromStripMenu(kEndItem));
  ASSERT_TRUE(ub.bar.WaitForExit());
  RegDelete(kRunKey, "pelmora");
}

}  // namespace
}  // namespace pelmora::e2e
