// The bar's window in-process under Wine: start-up and what it makes of each key of the settings
// file, the toolbar build and its tips, the layered window, the save at the end, and a close that
// arrives while the start-up or a launch lets the waiting events run.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "bar/bar_rules.h"
#include "bar/form_main_win.h"
#include "bar/sound_cues_win.h"
#include "launch/display_settings_win.h"
#include "launch/run_program_win.h"
#include "platform/program_folder_win.h"
#include "storage/ini_document.h"
#include "storage/number_rule.h"
#include "storage/registry_win.h"
#include "storage/settings_file_win.h"
#include "support/files.h"
#include "support/system_guards.h"
#include "support/toolbar_tips.h"
#include "support/windows_version_child.h"

namespace pelmora {
namespace {

std::string ReadAll(const std::string& path) { return test::FileBytes(path).value_or(""); }
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Sizes are worked out for 96 dots per inch: 15 twips a pixel. The bar's design size is
// 1,260 x 900 twips, 84 x 60 pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kDesignWidthPx = 84;
constexpr int kDesignHeightPx = 60;

std::vector<std::string> ControlTips(FormMain& bar) { return test::ControlTips(bar.tl1().Handle()); }

// Whether the bar has ended: its window is gone and the end of the message loop is posted (the
// quit message is taken off the queue).
bool Ended(FormMain& bar) {
  MSG msg;
  const bool quit = ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
  return quit && bar.hwnd() == nullptr;
}
void DropQuit() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
}

// The fixture program that records each start in a log beside it, copied beside the tests.
class Recorder {
 public:
  explicit Recorder(const std::string& folder)
      : dir_(folder + "\\fixtures"), exe_(dir_ + "\\recorder_prog.exe"), log_(dir_ + "\\recorder.log") {
    char built[MAX_PATH];
    ::GetFullPathNameA((folder + "\\..\\..\\fixtures\\recorder_prog.exe").c_str(), MAX_PATH, built, nullptr);
    ::CreateDirectoryA(dir_.c_str(), nullptr);
    copied_ = ::CopyFileA(built, exe_.c_str(), FALSE) != FALSE;
    ::DeleteFileA(log_.c_str());
  }
  ~Recorder() {
    ::DeleteFileA(exe_.c_str());
    ::DeleteFileA(log_.c_str());
    ::RemoveDirectoryA(dir_.c_str());
  }
  bool copied() const { return copied_; }
  const std::string& exe() const { return exe_; }
  std::string Log() const { return ReadAll(log_); }
  void ClearLog() const { ::DeleteFileA(log_.c_str()); }
  // Waits (up to 10 s) until the log holds a line with this show command.
  bool WaitForShow(int show) const {
    const std::string mark = "|show=" + std::to_string(show) + "|";
    for (int i = 0; i < 200; ++i) {
      if (Log().find(mark) != std::string::npos) return true;
      ::Sleep(50);
    }
    return false;
  }
  // The log once every start made so far has written its line. A start of our own (show mode
  // maximised, show command 3) is the next event: it comes after any start the bar made, and when
  // its line is there and no copy of the recorder runs any more, every earlier start has written.
  std::string LogAfterAStartOfOurOwn() const {
    RunEntryProgram(nullptr, exe_, 3);
    if (!WaitForShow(3)) return "(our own start wrote nothing)";
    for (int i = 0; i < 200 && AnyRunning(); ++i) ::Sleep(50);
    return Log();
  }

 private:
  static bool AnyRunning() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    bool running = false;
    for (BOOL more = ::Process32First(snapshot, &entry); more && !running; more = ::Process32Next(snapshot, &entry))
      running = ::lstrcmpiA(entry.szExeFile, "recorder_prog.exe") == 0;
    ::CloseHandle(snapshot);
    return running;
  }

  std::string dir_, exe_, log_;
  bool copied_ = false;
};
constexpr const char* kOurOwnStart = "|show=3|";

// Each test starts from a settings file it writes (or none) and removes what the bar wrote.
class FormMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      const HDC screen = ::GetDC(nullptr);
      const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
      ::ReleaseDC(nullptr, screen);
      ASSERT_EQ(dpi, 96) << "the sizes are worked out for 96 dpi";
    }
    folder_ = ProgramFolder();
    RemoveWhatTheBarWrites();
    DropQuit();
  }
  void TearDown() override {
    form_.reset();
    DropQuit();
    RemoveWhatTheBarWrites();
  }
  void RemoveWhatTheBarWrites() {
    ::DeleteFileA(IniPath().c_str());
    for (const char* cue : {"\\PMR101.wav", "\\PMR102.wav", "\\PMR103.wav"}) ::DeleteFileA((folder_ + cue).c_str());
  }
  bool AnySoundFile() const {
    for (const char* cue : {"\\PMR101.wav", "\\PMR102.wav", "\\PMR103.wav"})
      if (Exists(folder_ + cue)) return true;
    return false;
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
  EXPECT_EQ(test::ControlTip(bar.tl1().Handle(), 1), "Return Dfault");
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
  // The tips as the tool-tip control shows them; the last path names no file.
  EXPECT_EQ(ControlTips(bar), (std::vector<std::string>{"Return Dfault", "notepad.exe", "VeryLongProg", ""}));
  EXPECT_EQ(bar.ImageList1().ImageWidth(), 48);
  EXPECT_EQ(bar.ImageList1().Count(), 4);
  // A button is 8 pixels wider and 6 pixels higher than its image: 56 x 54 pixels.
  EXPECT_EQ(bar.tl1().ButtonSizePx().cx, 56);
  EXPECT_EQ(bar.tl1().ButtonSizePx().cy, 54);
  // The bar is one row of all buttons plus the hidden button at its right end: 492 + 4 x 840
  // twips = 3,852 twips = 256.8 pixels, 257 pixels. The hidden button's left edge is 492 twips
  // short of the inner width, which is the outer width less the sizing frame on both sides.
  const RECT outer = [&] {
    RECT r{};
    ::GetWindowRect(bar.hwnd(), &r);
    return r;
  }();
  EXPECT_EQ(outer.right - outer.left, 257);
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, WS_POPUP | WS_THICKFRAME, FALSE, WS_EX_TOOLWINDOW);
  const int inner_px = 257 - (frame.right - frame.left);
  EXPECT_EQ(bar.Command1Left(), inner_px * kTwipsPerPixel - 492);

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
  EXPECT_EQ(test::ControlTip(bar.tl1().Handle(), 3), "");
  EXPECT_EQ(bar.ImageList1().ImageWidth(), 32);  // no "IconSize": the size the bar starts with
}

TEST_F(FormMainTest, AnAbsurdEntryCountIsCappedAndTheFileKeepsItsCount) {
  FormMain& bar = Start("[main]\r\nentry=1e30\r\n2=a\r\n[a]\r\nSrcpath=C:\\windows\\notepad.exe\r\n");
  ASSERT_EQ(bar.Entries().Count(), 10000);
  EXPECT_EQ(bar.tl1().Count(), 10000);
  EXPECT_EQ(bar.Entries()[2].Srcpath, "C:\\windows\\notepad.exe");
  bar.WriteSetting();
  const IniDocument saved = IniDocument::Parse(ReadAll(IniPath()));
  EXPECT_EQ(saved.Get("main", "entry"), "1e30");  // not lowered to the 10,000 the build loaded
  EXPECT_EQ(saved.Get("a", "Srcpath"), "C:\\windows\\notepad.exe");
}

// A file that lists more entries than a build loads (10,000): the entries beyond stay in it. A
// save keeps its count and their keys; after an entry was removed they move down one place.
TEST_F(FormMainTest, EntriesBeyondTheTenThousandABuildLoadsStayInTheFile) {
  std::string ini = "[main]\r\nentry=10002\r\n";
  for (int i = 2; i <= 10002; ++i) ini += std::to_string(i) + "=s" + std::to_string(i) + "\r\n";
  ini += "[s10001]\r\nSrcpath=C:\\windows\\notepad.exe\r\n";
  FormMain& bar = Start(ini);
  ASSERT_EQ(bar.Entries().Count(), 10000);
  const auto main_keys = [](const IniDocument& doc) {
    std::string text = "entry=" + doc.Get("main", "entry").value_or("-");
    for (int i = 9999; i <= 10003; ++i) text += " " + std::to_string(i) + "=" + doc.Get("main", std::to_string(i)).value_or("-");
    return text;
  };
  bar.WriteSetting();
  IniDocument saved = IniDocument::Parse(ReadAll(IniPath()));
  EXPECT_EQ(main_keys(saved), "entry=10002 9999=s9999 10000=s10000 10001=s10001 10002=s10002 10003=-");

  // Entry 2 removed from the table (the toolbar is not rebuilt here: taking 10,000 buttons off the
  // toolbar one by one takes minutes under Wine, and the save does not look at it).
  bar.Entries().Remove(2);
  bar.WriteSetting();
  saved = IniDocument::Parse(ReadAll(IniPath()));
  EXPECT_EQ(main_keys(saved), "entry=10001 9999=s10000 10000=s10001 10001=s10002 10002=- 10003=-");
  EXPECT_EQ(saved.Get("main", "2"), "s3");
  EXPECT_EQ(saved.Get("s10001", "Srcpath"), "C:\\windows\\notepad.exe");  // a section nothing loaded stays
}

TEST_F(FormMainTest, StartPositionSoundWidthAndSave) {
  const int screen_h = ::GetSystemMetrics(SM_CYSCREEN) * 15;
  FormMain& bar = Start("[main]\r\nentry=1\r\ntop=" + std::to_string(screen_h + 3000) +
                        "\r\nleft=-300\r\nWidth=3000\r\nSound=0\r\n1=by hand\r\n");
  EXPECT_EQ(bar.SoundOn(), 0);
  EXPECT_EQ(bar.BarWidth(), "3000");
  EXPECT_NEAR(bar.Width(), 3000, 15);
  EXPECT_EQ(bar.Top(), screen_h - kDesignHeightPx * kTwipsPerPixel);  // bottom edge on the screen's bottom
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

// Closing the window and the end of the session save and end; a session that goes on after all
// (WM_ENDSESSION with FALSE: another program refused to end it) neither saves nor ends.
TEST_F(FormMainTest, TheEndOfTheSessionSavesAndEndsLikeClosingAndASessionGoingOnDoesNeither) {
  const struct {
    const char* what;
    UINT message;
    WPARAM wp;
    bool saves_and_ends;
  } cases[] = {
      {"WM_CLOSE", WM_CLOSE, 0, true},
      {"WM_ENDSESSION TRUE", WM_ENDSESSION, TRUE, true},
      {"WM_ENDSESSION FALSE", WM_ENDSESSION, FALSE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FormMain& bar = Start(ThreeEntries());
    ::DeleteFileA(IniPath().c_str());
    EXPECT_EQ(::SendMessageA(bar.hwnd(), WM_QUERYENDSESSION, 0, 0), TRUE);
    ::SendMessageA(bar.hwnd(), c.message, c.wp, 0);
    EXPECT_EQ(Ended(bar), c.saves_and_ends);
    const std::optional<std::string> file = test::FileBytes(IniPath());
    ASSERT_EQ(file.has_value(), c.saves_and_ends);
    if (file) {
      const IniDocument saved = IniDocument::Parse(*file);
      EXPECT_EQ(saved.Get("main", "entry"), "4");
      EXPECT_EQ(saved.Get("main", "2"), "notepad.exe");
    }
    form_.reset();
    DropQuit();
  }
}

// A click on an entry's button switches the display and the two switches and starts the program
// with its show mode; "Return Dfault" brings back the start-up mode and starts nothing.
TEST_F(FormMainTest, ButtonClickLaunchesTheEntryAndReturnDfaultRestores) {
  test::DisplayModeGuard display;
  test::RegistryKeyGuard cdrom(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom");
  test::RegistryValueGuard autorun(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "AutoRun");
  test::RegistryValueGuard saver(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive");
  ::RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive", REG_SZ, "1", 2);
  const Recorder recorder_prog(folder_);
  ASSERT_TRUE(recorder_prog.copied());
  const std::string recorder = recorder_prog.exe();

  const DWORD start_depth = test::CurrentMode().dmBitsPerPel;
  const DWORD entry_depth = start_depth == 16 ? 32 : 16;
  FormMain& bar = Start("[main]\r\nentry=2\r\n2=rec\r\n[rec]\r\nSrcpath=" + recorder + "\r\nSmd=2\r\nColorD=" +
                        std::to_string(entry_depth) + "\r\nCDdata=1\r\nScreenSaver=0\r\n");
  ASSERT_EQ(bar.Entries()[1].ColorD, static_cast<std::int32_t>(start_depth));
  bar.ButtonClick(2);
  EXPECT_TRUE(recorder_prog.WaitForShow(6)) << recorder_prog.Log();  // minimised
  EXPECT_EQ(test::CurrentMode().dmBitsPerPel, entry_depth);
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, "Control Panel\\Desktop", "ScreenSaveActive"), "0");
  EXPECT_EQ(ReadRegString(kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "AutoRun"), "\x01");

  recorder_prog.LogAfterAStartOfOurOwn();
  recorder_prog.ClearLog();
  // Entry 1 is given a program here (show mode default, show command 10) so that starting it
  // would show: "Return Dfault" starts nothing, and our own start is the only line.
  bar.Entries()[1].Srcpath = recorder;
  bar.Entries()[1].Smd = 1;
  bar.ButtonClick(1);
  EXPECT_EQ(test::CurrentMode().dmBitsPerPel, start_depth);
  EXPECT_EQ(ReadRegString(kHkeyCurrentUser, "Control Panel\\Desktop", "ScreenSaveActive"), "1");
  EXPECT_EQ(ReadRegString(kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "AutoRun"), "");
  std::string lines = recorder_prog.LogAfterAStartOfOurOwn();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
  EXPECT_NE(lines.find(kOurOwnStart), std::string::npos) << lines;
  // A later click on the entry starts it once more, once: its line and ours are all the log holds.
  recorder_prog.ClearLog();
  bar.ButtonClick(2);
  lines = recorder_prog.LogAfterAStartOfOurOwn();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2) << lines;
  EXPECT_NE(lines.find("|show=6|"), std::string::npos) << lines;
  form_.reset();
}

TEST_F(FormMainTest, CheckMePosPullsTheBarBackOnScreenAndMakesThatHome) {
  FormMain& bar = Start("");
  const double screen_w = ::GetSystemMetrics(SM_CXSCREEN) * 15.0;
  const double screen_h = ::GetSystemMetrics(SM_CYSCREEN) * 15.0;
  bar.SetLeft(screen_w + 3000);
  bar.SetTop(screen_h - 150);
  bar.CheckMePos();
  // The bar keeps its design size, 84 x 60 pixels.
  EXPECT_EQ(bar.Left(), screen_w - kDesignWidthPx * kTwipsPerPixel);
  EXPECT_EQ(bar.Top(), screen_h - kDesignHeightPx * kTwipsPerPixel);
  EXPECT_EQ(bar.HomeLeft(), screen_w - kDesignWidthPx * kTwipsPerPixel);
  EXPECT_EQ(bar.HomeTop(), screen_h - kDesignHeightPx * kTwipsPerPixel);
  bar.SetLeft(-600);
  bar.SetTop(-300);
  bar.CheckMePos();  // left and top edges that are negative stay
  EXPECT_EQ(bar.Left(), -600);
  EXPECT_EQ(bar.Top(), -300);
}

// A close request that arrives while the start-up or a launch lets the waiting events run: a
// window of the test's own, sent a message before that step, closes the bar from inside it. It
// keeps what that close saved and removes the file, so that any later save shows as a new file.
class CloseFromInside {
 public:
  static constexpr UINT kCloseBar = WM_APP + 77;
  CloseFromInside() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "PelmoraTestCloser";
    ::RegisterClassA(&wc);
    window_ = ::CreateWindowA("PelmoraTestCloser", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~CloseFromInside() { ::DestroyWindow(window_); }
  CloseFromInside(const CloseFromInside&) = delete;
  CloseFromInside& operator=(const CloseFromInside&) = delete;
  // The close happens when the next step that lets the waiting events run delivers this.
  void Post() const { ::PostMessageA(window_, kCloseBar, 0, 0); }
  bool closed() const { return closed_; }
  // The settings file as the close left it, or nullopt when it wrote none.
  const std::optional<std::string>& saved() const { return saved_; }

 private:
  static HWND BarOfThisThread() {
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM lp) -> BOOL {
          char name[64] = {};
          ::GetClassNameA(w, name, sizeof name);
          if (std::string(name) != FormMain::kWindowClass) return TRUE;
          *reinterpret_cast<HWND*>(lp) = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<CloseFromInside*>(::GetWindowLongPtrA(w, GWLP_USERDATA));
    if (m != kCloseBar || !self) return ::DefWindowProcA(w, m, wp, lp);
    if (const HWND bar = BarOfThisThread()) {
      ::SendMessageA(bar, WM_CLOSE, 0, 0);
      self->closed_ = true;
      self->saved_ = test::FileBytes(IniPath());
      ::DeleteFileA(IniPath().c_str());
    }
    return 0;
  }

  HWND window_ = nullptr;
  bool closed_ = false;
  std::optional<std::string> saved_;
};

// Closed from inside the start-up's or a launch's pending events, the bar saves once, ends and
// starts nothing more: no later save, no program, no sound files, no further start-up step.
TEST_F(FormMainTest, AClosedWhileTheWaitingEventsRunSavesOnceEndsAndStartsNothing) {
  test::RegistryKeyGuard cdrom(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom");
  test::RegistryValueGuard autorun(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", "AutoRun");
  test::RegistryValueGuard saver(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive");
  const Recorder recorder(folder_);
  ASSERT_TRUE(recorder.copied());
  // An entry that starts the recorder minimised (show command 6) and leaves the display as it is.
  // Its place, 300 and 450 twips (20 and 30 pixels), is what the close must save.
  const std::string with_entry = "[main]\r\nentry=2\r\ntop=300\r\nleft=450\r\nSound=0\r\n2=rec\r\n[rec]\r\nSrcpath=" +
                                 recorder.exe() + "\r\nSmd=2\r\n";
  const struct {
    const char* moment;
    bool during_start_up;
    std::string ini;       // the settings file at the start; empty: the first start
    std::string expected;  // what the close saved
  } cases[] = {
      {"the start-up, at the first start", true, "", "[main]\r\nentry=1\r\ntop=0\r\nleft=0\r\nWidth=\r\nSound=1\r\n"},
      {"the start-up, with an entry", true, with_entry, with_entry},
      {"the launch of an entry", false, with_entry, with_entry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    RemoveWhatTheBarWrites();
    recorder.ClearLog();
    if (!c.ini.empty()) test::PutFile(IniPath(), c.ini);
    CloseFromInside closer;
    if (c.during_start_up) closer.Post();
    form_ = FormMain::Create(::GetModuleHandleA(nullptr));
    ASSERT_NE(form_, nullptr);
    FormMain& bar = *form_;
    if (!c.during_start_up) {
      ASSERT_NE(bar.hwnd(), nullptr);
      RemoveWhatTheBarWrites();
      closer.Post();
      bar.ButtonClick(2);
    }
    ASSERT_TRUE(closer.closed()) << "the close request was not delivered in the waiting events";
    const IniDocument saved = IniDocument::Parse(closer.saved().value_or(""));
    const IniDocument started = IniDocument::Parse(c.expected);
    ASSERT_TRUE(closer.saved().has_value()) << "the close saved nothing";
    for (const char* key : {"entry", "2", "top", "left", "Sound"}) {
      SCOPED_TRACE(key);
      EXPECT_EQ(saved.Get("main", key), started.Get("main", key));
    }
    EXPECT_EQ(saved.Get("rec", "Smd"), started.Get("rec", "Smd"));
    EXPECT_TRUE(Ended(bar));
    EXPECT_FALSE(Exists(IniPath())) << "saved again after the close: " << ReadAll(IniPath());
    EXPECT_FALSE(AnySoundFile()) << "the start-up went on after the close";
    const std::string lines = recorder.LogAfterAStartOfOurOwn();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << "a program was started: " << lines;
    form_.reset();
    DropQuit();
  }
}

// "Zorder" at start-up: -1 (also by rounding) puts the bar among the always-on-top windows;
// 0, an absent key or a text that is no number do not.
TEST_F(FormMainTest, ZorderMinusOneMakesTheBarTopmostFromTheStart) {
  const std::pair<const char*, bool> cases[] = {
      {"Zorder=-1\r\n", true}, {"Zorder=-0.6\r\n", true}, {"Zorder=0\r\n", false}, {"", false}, {"Zorder=on\r\n", false}};
  for (const auto& [line, topmost] : cases) {
    SCOPED_TRACE(line);
    FormMain& bar = Start(std::string("[main]\r\n") + line);
    EXPECT_EQ((::GetWindowLongA(bar.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, topmost);
    form_.reset();
  }
}

// "Sound" at start-up: absent or "no ent" means on; otherwise the number, and a number beyond
// any (an infinite one) counts as on, saved as "1".
TEST_F(FormMainTest, SoundAtStartUpAndAsSaved) {
  const struct {
    const char* line;
    double sound_on;
    const char* saved;
  } cases[] = {
      {"", 1, "1"},
      {"Sound=no ent\r\n", 1, "1"},
      {"Sound=0\r\n", 0, "0"},
      {"Sound=abc\r\n", 0, "0"},
      {"Sound=-2.5\r\n", -2.5, "-2.5"},
      {"Sound=1e999\r\n", 1, "1"},
      {"Sound=-1e999\r\n", 1, "1"},
      {"Sound=1e300\r\n", 1e300, "1E+300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    FormMain& bar = Start(std::string("[main]\r\n") + c.line);
    EXPECT_EQ(bar.SoundOn(), c.sound_on);
    bar.WriteSetting();
    const IniDocument saved = IniDocument::Parse(ReadAll(IniPath()));
    EXPECT_EQ(saved.Get("main", "Sound"), c.saved);
    form_.reset();
  }
}

// "Width" at start-up: a number other than 0 becomes the remembered width (as its shortest text)
// and the bar's width; absent, empty, 0, no number or a number beyond any leave both as they were
// (the design width, 84 pixels, and no remembered width).
TEST_F(FormMainTest, WidthAtStartUp) {
  const struct {
    const char* line;
    std::string remembered;
    int width_px;
  } cases[] = {
      {"", "", kDesignWidthPx},
      {"Width=\r\n", "", kDesignWidthPx},
      {"Width=0\r\n", "", kDesignWidthPx},
      {"Width=wide\r\n", "", kDesignWidthPx},
      {"Width=1e999\r\n", "", kDesignWidthPx},
      {"Width=3000\r\n", "3000", 200},
      {"Width= 2 500.5\r\n", "2500.5", 167},  // blanks ignored; 166.7 pixels
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    FormMain& bar = Start(std::string("[main]\r\n") + c.line);
    EXPECT_EQ(bar.BarWidth(), c.remembered);
    RECT r{};
    ::GetWindowRect(bar.hwnd(), &r);
    EXPECT_EQ(r.right - r.left, c.width_px);
    bar.WriteSetting();
    EXPECT_EQ(IniDocument::Parse(ReadAll(IniPath())).Get("main", "Width"), c.remembered);
    form_.reset();
  }
}

// "entry" is rounded to the nearest integer, halves to the even one; below 2 nothing is built.
TEST_F(FormMainTest, AnEntryCountWithAFractionIsRoundedHalvesToEven) {
  const std::pair<const char*, int> cases[] = {{"2.5", 2}, {"3.5", 4}, {"2.6", 3}, {"1.9", 1}, {"4.5e0", 4}};
  for (const auto& [count, entries] : cases) {
    SCOPED_TRACE(count);
    FormMain& bar = Start(std::string("[main]\r\nentry=") + count +
                          "\r\n2=a\r\n3=b\r\n4=c\r\n[a]\r\nSrcpath=C:\\windows\\notepad.exe\r\n");
    EXPECT_EQ(bar.Entries().Count(), entries);
    EXPECT_EQ(bar.tl1().Count(), entries);
    form_.reset();
  }
}

// The tip of a button: the listed name of its file, empty for a hidden or a system file, and,
// when the file system cannot be asked (a path longer than any it takes), the previous button's.
TEST_F(FormMainTest, TipsOfHiddenAndSystemFilesAreEmptyAndAFailedLookUpKeepsThePreviousTip) {
  const std::string hidden = folder_ + "\\hidden.exe";
  const std::string system = folder_ + "\\system.exe";
  const auto remove_files = [&] {
    for (const std::string& file : {hidden, system}) {
      ::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileA(file.c_str());
    }
  };
  remove_files();  // left by an earlier run that stopped half-way
  ASSERT_TRUE(::CopyFileA("C:\\windows\\notepad.exe", hidden.c_str(), FALSE));
  ASSERT_TRUE(::CopyFileA("C:\\windows\\notepad.exe", system.c_str(), FALSE));
  ASSERT_TRUE(::SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesA(system.c_str(), FILE_ATTRIBUTE_SYSTEM));
  const std::string too_long = "C:\\" + std::string(300, 'x') + "\\tool.exe";
  const std::vector<std::string> paths = {"C:\\windows\\notepad.exe", hidden, too_long, system, too_long,
                                          "C:\\windows\\regedit.exe", too_long};
  std::string ini = "[main]\r\nentry=" + std::to_string(paths.size() + 1) + "\r\n";
  for (size_t i = 0; i < paths.size(); ++i) ini += std::to_string(i + 2) + "=e" + std::to_string(i + 2) + "\r\n";
  for (size_t i = 0; i < paths.size(); ++i) ini += "[e" + std::to_string(i + 2) + "]\r\nSrcpath=" + paths[i] + "\r\n";
  FormMain& bar = Start(ini);
  EXPECT_EQ(ControlTips(bar), (std::vector<std::string>{"Return Dfault", "notepad.exe", "", "", "", "", "regedit.exe",
                                                        "regedit.exe"}));
  form_.reset();
  remove_files();
}

// Every key of an entry's section, each with a value of its own that is not the default, is
// saved by WriteSetting and read back by the next start into its field. The keys are walked from
// kEntryKeys, so a key added to it later is covered too.
TEST_F(FormMainTest, EveryKeyOfAnEntryOutlivesASaveAndANewStart) {
  FormMain& bar = Start("[main]\r\nentry=2\r\n2=game\r\n[game]\r\nSrcpath=C:\\windows\\notepad.exe\r\n");
  LaunchEntry& entry = bar.Entries()[2];
  int k = 0;
  for (const EntryKey& key : kEntryKeys) {
    ++k;
    switch (key.kind) {
      case EntryKeyKind::kInt32: entry.*key.int32 = 70000 + k; break;
      case EntryKeyKind::kInt16: entry.*key.int16 = static_cast<std::int16_t>(-k); break;
      case EntryKeyKind::kText: entry.*key.text = std::string("C:\\text of ") + key.name; break;
    }
  }
  bar.WriteSetting();
  form_.reset();
  FormMain& again = Start("");
  ASSERT_EQ(again.Entries().Count(), 2);
  const LaunchEntry& read = again.Entries()[2];
  EXPECT_EQ(read.Section, "game");
  k = 0;
  for (const EntryKey& key : kEntryKeys) {
    ++k;
    SCOPED_TRACE(key.name);
    switch (key.kind) {
      case EntryKeyKind::kInt32: EXPECT_EQ(read.*key.int32, 70000 + k); break;
      case EntryKeyKind::kInt16: EXPECT_EQ(read.*key.int16, -k); break;
      case EntryKeyKind::kText: EXPECT_EQ(read.*key.text, std::string("C:\\text of ") + key.name); break;
    }
  }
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
