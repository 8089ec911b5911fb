// The bar's window in-process under Wine: start-up, the toolbar build from the settings file, the
// layered window, and the save at the end.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bar/bar_rules.h"
#include "bar/form_main_win.h"
#include "bar/sound_cues_win.h"
#include "launch/display_settings_win.h"
#include "platform/program_folder_win.h"
#include "storage/ini_document.h"
#include "storage/registry_win.h"
#include "storage/settings_file_win.h"
#include "support/files.h"
#include "support/system_guards.h"
#include "support/windows_version_child.h"

namespace pelmora {
namespace {

std::string ReadAll(const std::string& path) { return test::FileBytes(path).value_or(""); }

// Each test starts from a settings file it writes (or none) and removes what the bar wrote.
class FormMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ProgramFolder();
    RemoveWhatTheBarWrites();
  }
  void TearDown() override {
    form_.reset();
    RemoveWhatTheBarWrites();
  }
  void RemoveWhatTheBarWrites() {
    ::DeleteFileA(IniPath().c_str());
    for (const char* cue : {"\\PMR101.wav", "\\PMR102.wav", "\\PMR103.wav"}) ::DeleteFileA((folder_ + cue).c_str());
  }
  FormMain& Start(const std::string& ini) {
    if (!ini.empty()) test::PutFile(IniPath(), ini);
    form_ = FormMain::Create(::GetModuleHandleA(nullptr));
    EXPECT_NE(form_, nullptr);
    return *form_;
  }
  // Three entries: two real programs and one whose path does not exist.
  static std::string ThreeEntries(const std::string& extra_main = "") {
    return "[main]\r\nentry=4\r\n2=notepad.exe\r\n3=VeryLongProg\r\n4=missing.exe\r\n" + extra_main +
           "[notepad.exe]\r\nResX=1024\r\nResY=768\r\nRefr=60\r\nColorD=16\r\nButtonNum=2\r\nCDaudio=0\r\n"
           "CDdata=1\r\nScreenSaver=0\r\nSmd=1\r\nSrcpath=C:\\windows\\notepad.exe\r\n"
           "[VeryLongProg]\r\nSrcpath=" +
           VeryLongProgram() +
           "\r\nColorD=8\r\nSmd=3\r\n"
           "[missing.exe]\r\nSrcpath=C:\\no\\such\\missing.exe\r\n";
  }
  static std::string VeryLongProgram() { return ProgramFolder() + "\\VeryLongProgramName.exe"; }

  std::string folder_;
  std::unique_ptr<FormMain> form_;
};

TEST_F(FormMainTest, FirstStartWritesTheFirstSettingsFileAndHasOnlyTheReturnButton) {
  FormMain& bar = Start("");
  EXPECT_EQ(bar.SoundOn(), 1);
  ASSERT_EQ(bar.Entries().Count(), 1);
  ASSERT_EQ(bar.tl1().Count(), 1);
  EXPECT_EQ(bar.tl1().Key(1), "tag1");
  EXPECT_EQ(bar.tl1().ToolTipText(1), "Return Dfault");
  EXPECT_EQ(bar.ImageList1().ImageWidth(), 32);
  EXPECT_EQ(bar.Left(), 0);
  EXPECT_EQ(bar.Top(), 0);
  EXPECT_EQ(ReadAll(IniPath()), "[main]\r\nentry=1\r\ntop=0\r\nleft=0\r\nWidth=\r\nSound=1\r\n");
  EXPECT_EQ(bar.Label1Caption(), "   Pelmor");  // the design text until the window is shown
  bar.Show(SW_SHOWNOACTIVATE);
  EXPECT_EQ(bar.Label1Caption(), "   Pelmora");  // the bar is 1,260 twips wide
  bar.SetWidth(600);
  EXPECT_EQ(bar.Label1Caption(), "   P.M.R");
  bar.SetWidth(300);  // the resize handling keeps 500 x 500 twips at least
  EXPECT_GE(bar.Width(), 500);
  EXPECT_LT(bar.Width(), 500 + 15);
  for (const auto& [cue, size] : {std::pair{"\\PMR101.wav", 632}, {"\\PMR102.wav", 632}, {"\\PMR103.wav", 472}})
    EXPECT_EQ(ReadAll(folder_ + cue).size(), static_cast<size_t>(size)) << cue;
}

TEST_F(FormMainTest, EntryOneHoldsTheDisplayModeInUseAtStartUp) {
  DEVMODEA now{};
  now.dmSize = sizeof now;
  ASSERT_TRUE(GetDisplayMode(-1, now));
  FormMain& bar = Start(ThreeEntries());
  const LaunchEntry& first = bar.Entries()[1];
  EXPECT_EQ(first.ResX, static_cast<std::int32_t>(now.dmPelsWidth));
  EXPECT_EQ(first.ResY, static_cast<std::int32_t>(now.dmPelsHeight));
  EXPECT_EQ(first.ColorD, static_cast<std::int32_t>(now.dmBitsPerPel));
  EXPECT_FALSE(first.Section.has_value());
  // A second build from the file reloads entries 2 and up only.
  bar.Entries()[2].ResX = 1;
  bar.SetLoad();
  EXPECT_EQ(bar.Entries()[1].ResX, static_cast<std::int32_t>(now.dmPelsWidth));
  EXPECT_EQ(bar.Entries()[1].ColorD, static_cast<std::int32_t>(now.dmBitsPerPel));
  EXPECT_EQ(bar.Entries()[2].ResX, 1024);
}

TEST_F(FormMainTest, ToolbarBuildFromThreeEntries) {
  // A program named longer than 12 characters, for the tip.
  ASSERT_TRUE(::CopyFileA("C:\\windows\\notepad.exe", VeryLongProgram().c_str(), FALSE));
  FormMain& bar = Start(ThreeEntries("IconSize=48\r\n"));
  ASSERT_EQ(bar.Entries().Count(), 4);
  ASSERT_EQ(bar.tl1().Count(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(bar.tl1().Key(i), "tag" + std::to_string(i));
  EXPECT_EQ(bar.tl1().ToolTipText(1), "Return Dfault");
  EXPECT_EQ(bar.tl1().ToolTipText(2), "notepad.exe");
  EXPECT_EQ(bar.tl1().ToolTipText(3), "VeryLongProg");
  EXPECT_EQ(bar.tl1().ToolTipText(4), "");  // no such file
  EXPECT_EQ(bar.ImageList1().ImageWidth(), 48);
  EXPECT_EQ(bar.ImageList1().Count(), 4);
  // The bar is one row of all buttons plus the hidden button at its right end.
  EXPECT_NEAR(bar.Width(), FormMain::kCommand1Width + 4 * bar.tl1().ButtonWidth(), 15.0);
  EXPECT_NEAR(bar.Command1Left(), bar.ScaleWidth() - FormMain::kCommand1Width, 0.01);
  // A button is 8 pixels wider and 6 pixels higher than its image.
  EXPECT_EQ(bar.tl1().ButtonSizePx().cx, 48 + 8);
  EXPECT_EQ(bar.tl1().ButtonSizePx().cy, 48 + 6);

  const LaunchEntry& notepad = bar.Entries()[2];
  EXPECT_EQ(notepad.Section, "notepad.exe");
  EXPECT_EQ(notepad.ResX, 1024);
  EXPECT_EQ(notepad.Refr, 60);
  EXPECT_EQ(notepad.CDdata, 1);
  EXPECT_EQ(notepad.CommandLine, "no ent");
  EXPECT_EQ(bar.Entries()[3].Smd, 3);
  form_.reset();
  ::DeleteFileA(VeryLongProgram().c_str());
}

TEST_F(FormMainTest, SetLoadChangesNothingBelowTwoEntries) {
  for (const std::string count : {"", "entry=0\r\n", "entry=1\r\n", "entry=abc\r\n"}) {
    SCOPED_TRACE(count);
    FormMain& bar = Start("[main]\r\n" + count);
    EXPECT_EQ(bar.Entries().Count(), 1);
    EXPECT_EQ(bar.tl1().Count(), 1);
    // A later build from a file that still lists no entry leaves an added entry alone.
    bar.Entries().Append(LaunchEntry{});
    bar.SetLoad();
    EXPECT_EQ(bar.Entries().Count(), 2);
    form_.reset();
  }
}

TEST_F(FormMainTest, MissingNumberedKeyGivesSectionNoEnt) {
  FormMain& bar = Start("[main]\r\nentry=3\r\n2=a\r\n[a]\r\nSrcpath=C:\\windows\\notepad.exe\r\nResX=800\r\n");
  ASSERT_EQ(bar.Entries().Count(), 3);
  const LaunchEntry& third = bar.Entries()[3];
  EXPECT_EQ(third.Section, "no ent");
  EXPECT_EQ(third.Srcpath, "no ent");
  EXPECT_EQ(third.ResX, 0);
  EXPECT_EQ(bar.tl1().Count(), 3);
  EXPECT_EQ(bar.tl1().ToolTipText(3), "");
  EXPECT_EQ(bar.ImageList1().ImageWidth(), 32);  // no "IconSize": the size the bar starts with
}

TEST_F(FormMainTest, AnAbsurdEntryCountIsCappedAndTheFileKeepsItsEntries) {
  FormMain& bar = Start("[main]\r\nentry=1e30\r\n2=a\r\n[a]\r\nSrcpath=C:\\windows\\notepad.exe\r\n");
  ASSERT_EQ(bar.Entries().Count(), kMaxEntries);
  EXPECT_EQ(bar.tl1().Count(), kMaxEntries);
  EXPECT_EQ(bar.Entries()[2].Srcpath, "C:\\windows\\notepad.exe");
  bar.WriteSetting();
  const IniDocument saved = IniDocument::Parse(ReadAll(IniPath()));
  EXPECT_EQ(saved.Get("main", "entry"), std::to_string(kMaxEntries));
  EXPECT_EQ(saved.Get("a", "Srcpath"), "C:\\windows\\notepad.exe");
}

TEST_F(FormMainTest, StartPositionSoundWidthAndSave) {
  const int screen_h = ::GetSystemMetrics(SM_CYSCREEN) * 15;
  FormMain& bar = Start("[main]\r\nentry=1\r\ntop=" + std::to_string(screen_h + 3000) +
                        "\r\nleft=-300\r\nWidth=3000\r\nSound=0\r\n1=by hand\r\n");
  EXPECT_EQ(bar.SoundOn(), 0);
  EXPECT_EQ(bar.BarWidth(), "3000");
  EXPECT_NEAR(bar.Width(), 3000, 15);
  EXPECT_NEAR(bar.Top(), screen_h - bar.Height(), 15);  // bottom edge on the screen's bottom
  EXPECT_EQ(bar.Left(), -300);                          // negative values are used as they are
  EXPECT_EQ(bar.HomeTop(), bar.Top());
  bar.WriteSetting();
  const IniDocument saved = IniDocument::Parse(ReadAll(IniPath()));
  EXPECT_FALSE(saved.Get("main", "1").has_value());  // the hand-written key "1" is removed
  EXPECT_EQ(saved.Get("main", "Sound"), "0");
  EXPECT_EQ(saved.Get("main", "Width"), "3000");
  EXPECT_EQ(saved.Get("main", "left"), "-300");
}

TEST_F(FormMainTest, ClosingTheWindowSavesTheEntries) {
  FormMain& bar = Start(ThreeEntries());
  ::SendMessageA(bar.hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(bar.hwnd(), nullptr);
  const IniDocument saved = IniDocument::Parse(ReadAll(IniPath()));
  EXPECT_EQ(saved.Get("main", "entry"), "4");
  EXPECT_EQ(saved.Get("main", "4"), "missing.exe");
  EXPECT_EQ(saved.Get("notepad.exe", "CommandLine"), "no ent");
  EXPECT_EQ(saved.Get("notepad.exe", "buttonCap"), "no ent");
  EXPECT_EQ(saved.Get("VeryLongProg", "Smd"), "3");
}

TEST_F(FormMainTest, EndOfSessionSavesLikeClosing) {
  FormMain& bar = Start(ThreeEntries());
  ::DeleteFileA(IniPath().c_str());
  EXPECT_EQ(::SendMessageA(bar.hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
  ::SendMessageA(bar.hwnd(), WM_ENDSESSION, TRUE, 0);
  const IniDocument saved = IniDocument::Parse(ReadAll(IniPath()));
  EXPECT_EQ(saved.Get("main", "entry"), "4");
  EXPECT_EQ(saved.Get("main", "2"), "notepad.exe");
}

// A click on an entry's button switches the display and the two switches and starts the program
// with its show mode; "Return Dfault" brings back the start-up mode and starts nothing.
TEST_F(FormMainTest, ButtonClickLaunchesTheEntryAndReturnDfaultRestores) {
  test::DisplayModeGuard display;
  test::RegistryKeyGuard cdrom(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom");
  test::RegistryValueGuard autorun(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "AutoRun");
  test::RegistryValueGuard saver(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive");
  ::RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive", REG_SZ, "1", 2);
  const std::string recorder = folder_ + "\\fixtures\\recorder_prog.exe";
  const std::string log = folder_ + "\\fixtures\\recorder.log";
  char fixtures[MAX_PATH];
  ::GetFullPathNameA((folder_ + "\\..\\..\\fixtures\\recorder_prog.exe").c_str(), MAX_PATH, fixtures, nullptr);
  ::CreateDirectoryA((folder_ + "\\fixtures").c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(fixtures, recorder.c_str(), FALSE)) << fixtures;
  ::DeleteFileA(log.c_str());

  const DWORD start_depth = test::CurrentMode().dmBitsPerPel;
  const DWORD entry_depth = start_depth == 16 ? 32 : 16;
  FormMain& bar = Start("[main]\r\nentry=2\r\n2=rec\r\n[rec]\r\nSrcpath=" + recorder + "\r\nSmd=2\r\nColorD=" +
                        std::to_string(entry_depth) + "\r\nCDdata=1\r\nScreenSaver=0\r\n");
  ASSERT_EQ(bar.Entries()[1].ColorD, static_cast<std::int32_t>(start_depth));
  bar.ButtonClick(2);
  for (int i = 0; i < 100 && ReadAll(log).empty(); ++i) ::Sleep(100);
  EXPECT_NE(ReadAll(log).find("|show=6|"), std::string::npos) << ReadAll(log);  // minimised
  EXPECT_EQ(test::CurrentMode().dmBitsPerPel, entry_depth);
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, "Control Panel\\Desktop", "ScreenSaveActive"), "0");
  EXPECT_EQ(ReadRegString(kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "AutoRun"), "\x01");

  ::DeleteFileA(log.c_str());
  // Entry 1 is given a program here so that starting it would show: "Return Dfault" starts nothing.
  bar.Entries()[1].Srcpath = recorder;
  bar.Entries()[1].Smd = 1;
  bar.ButtonClick(1);
  EXPECT_EQ(test::CurrentMode().dmBitsPerPel, start_depth);
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, "Control Panel\\Desktop", "ScreenSaveActive"), "1");
  EXPECT_EQ(ReadRegString(kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "AutoRun"), "");
  // A later click on the entry starts it once more: its line is the only one in the log.
  bar.ButtonClick(2);
  for (int i = 0; i < 100 && ReadAll(log).empty(); ++i) ::Sleep(100);
  ::Sleep(300);
  const std::string lines = ReadAll(log);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_NE(lines.find("|show=6|"), std::string::npos) << lines;
  form_.reset();
  ::DeleteFileA(recorder.c_str());
  ::DeleteFileA(log.c_str());
  ::RemoveDirectoryA((folder_ + "\\fixtures").c_str());
}

TEST_F(FormMainTest, CheckMePosPullsTheBarBackOnScreenAndMakesThatHome) {
  FormMain& bar = Start("");
  const double screen_w = ::GetSystemMetrics(SM_CXSCREEN) * 15.0;
  const double screen_h = ::GetSystemMetrics(SM_CYSCREEN) * 15.0;
  bar.SetLeft(screen_w + 3000);
  bar.SetTop(screen_h - 150);
  bar.CheckMePos();
  EXPECT_NEAR(bar.Left(), screen_w - bar.Width(), 15);
  EXPECT_NEAR(bar.Top(), screen_h - bar.Height(), 15);
  EXPECT_EQ(bar.HomeLeft(), screen_w - bar.Width());
  EXPECT_EQ(bar.HomeTop(), screen_h - bar.Height());
  bar.SetLeft(-600);
  bar.SetTop(-300);
  bar.CheckMePos();  // left and top edges that are negative stay
  EXPECT_EQ(bar.Left(), -600);
  EXPECT_EQ(bar.Top(), -300);
}

// Records the cues a click plays.
std::vector<std::string> g_played;
BOOL WINAPI RecordCue(LPCSTR sound, HMODULE, DWORD) {
  g_played.push_back(sound);
  return TRUE;
}

TEST_F(FormMainTest, AClickPlaysCue101UnlessSoundIsOff) {
  const PlaySoundFunction before = SetPlaySoundFunction(RecordCue);
  for (const auto& [sound, plays] : {std::pair{"1", true}, {"0", false}}) {
    SCOPED_TRACE(sound);
    g_played.clear();
    FormMain& bar = Start(std::string("[main]\r\nSound=") + sound + "\r\n");
    bar.Entries()[1].ColorD = 0;  // keep the display as it is: all values below their thresholds
    bar.Entries()[1].ResX = bar.Entries()[1].ResY = bar.Entries()[1].Refr = 0;
    bar.ButtonClick(1);
    ASSERT_EQ(g_played.size(), plays ? 1u : 0u);
    if (plays) EXPECT_EQ(g_played[0], folder_ + "\\PMR101.wav");
    form_.reset();
  }
  SetPlaySoundFunction(before);
}

// The layered window: the button-face colour as key and alpha 128 on the NT family from version 5
// on. The Windows 95 family is checked in a child copy of this program that Wine runs as Windows 95.
constexpr const char* kChildMode = "PELMORA_TEST_WIN95_CHILD";

TEST_F(FormMainTest, HalfTransparentOnNtFamily) {
  if (std::getenv(kChildMode)) GTEST_SKIP() << "runs in the parent";
  test::RegistryValueGuard face(HKEY_CURRENT_USER, "Control Panel\\Colors", "ButtonFace");
  ::RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Colors", "ButtonFace", REG_SZ, "001 002 003", 12);
  FormMain& bar = Start("");
  ASSERT_TRUE(bar.IsLayered());
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(::GetLayeredWindowAttributes(bar.hwnd(), &key, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA));
  EXPECT_EQ(key, RGB(1, 2, 3));  // the colour "ButtonFace" names
  EXPECT_EQ(bar.BackColor(), key);
  EXPECT_NE(::GetWindowLongA(bar.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

TEST(FormMainWin95, OpaqueOnWindows95Family) {
  if (std::getenv(kChildMode)) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ::GetVersionExA(&info);
    ASSERT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    auto bar = FormMain::Create(::GetModuleHandleA(nullptr));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsLayered());
    EXPECT_EQ(::GetWindowLongA(bar->hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(bar->BackColor(), ::GetSysColor(COLOR_BTNFACE));
    return;
  }
  const int code = test::RunSelfAsWindowsVersion("win95", kChildMode, "FormMainWin95.*");
  ::DeleteFileA(IniPath().c_str());
  const std::string folder = ProgramFolder();
  for (const char* cue : {"\\PMR101.wav", "\\PMR102.wav", "\\PMR103.wav"}) ::DeleteFileA((folder + cue).c_str());
  EXPECT_EQ(code, 0) << "the Windows 95 run failed; its output is above";
}

}  // namespace
}  // namespace pelmora
