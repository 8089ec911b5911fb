// The launch of an entry with "ReturnHome" 1 in process: the display switched for now, the home
// record written, the started program followed through its job (and through a hand-off to a
// program outside it), and the return to the home mode and switches when it has ended, on "Return
// Dfault" and when the bar ends; the start-up's recovery from a record a crashed bar left.
//
// The programs are the fixtures lifetime_prog.exe (copied as game.exe: runs for the milliseconds
// its game.txt names and logs its start and end to game.log) and launcher_prog.exe (copied as
// stub.exe: follows the instructions of stub.txt and ends). On bare Xvfb only the colour depth can
// be switched, and only this process sees it, which is the process that switches. The hand-off
// times are shortened so that each case takes a few seconds.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <string>

#include "launch/home_record.h"
#include "launch/home_record_win.h"
#include "launch/launcher_win.h"
#include "support/system_guards.h"

namespace pelmora {
namespace {

constexpr const char* kDesktop = "Control Panel\\Desktop";
constexpr HandOffTimes kShortTimes{2000, 2500};

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of("\\/") + 1); }

std::string BuiltFixture(const char* name) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  return Folder(self) + "..\\..\\fixtures\\" + name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs this thread's messages until `done` answers true or `limit_ms` has passed.
bool PumpUntil(const std::function<bool()>& done, DWORD limit_ms) {
  const ULONGLONG end = GetTickCount64() + limit_ms;
  while (!done()) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)), QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return true;
}
void Pump(DWORD ms) { PumpUntil([] { return false; }, ms); }

// A bar as the launch sees it: a hidden window that hands the follower's messages to the launcher.
class TestBar : public LaunchHost {
 public:
  TestBar() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PelmoraFollowTestBar";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    launcher.SetHandOffTimes(kShortTimes);
    launcher.Attach(*this);
  }
  ~TestBar() { DestroyWindow(hwnd_); }

  HWND hwnd() const override { return hwnd_; }
  EntryTable& Entries() override { return table; }
  bool Unloaded() const override { return false; }
  void PlayCue(int) override {}
  void RefreshButtons() override {}
  void CheckMePos() override { ++position_checks; }

  Launcher launcher;
  EntryTable table;
  int position_checks = 0;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<TestBar*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if (self && self->launcher.HandleMessage(m, wp, lp)) return 0;
    return DefWindowProcA(w, m, wp, lp);
  }
  HWND hwnd_ = nullptr;
};

class FollowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    folder_ = std::string(temp) + "pelmora-follow-" + std::to_string(GetCurrentProcessId()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(folder_.c_str(), nullptr);
    folder_ += "\\";
    ASSERT_TRUE(CopyFileA(BuiltFixture("lifetime_prog.exe").c_str(), (folder_ + "game.exe").c_str(), FALSE))
        << "build the fixture programs first";
    ASSERT_TRUE(CopyFileA(BuiltFixture("launcher_prog.exe").c_str(), (folder_ + "stub.exe").c_str(), FALSE));
    RemoveHomeRecord(HomeRecordPath());

    home_depth_ = static_cast<int>(test::CurrentMode().dmBitsPerPel);
    other_depth_ = home_depth_ == 16 ? 32 : 16;
    // Entry 1 holds the mode in use at start-up, as the bar's start-up sets it.
    LaunchEntry first;
    first.ColorD = home_depth_;
    first.ScreenSaver = 1;
    bar_.table.Append(first);
    WriteRegString("1");
  }
  void TearDown() override {
    RemoveHomeRecord(HomeRecordPath());
    for (const char* name : {"game.exe", "game.txt", "game.log", "stub.exe", "stub.txt", "stub.log"})
      DeleteFileA((folder_ + name).c_str());
    RemoveDirectoryA(folder_.c_str());
  }

  static void WriteRegString(const std::string& value) {
    RegSetKeyValueA(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive", REG_SZ, value.c_str(),
                    static_cast<DWORD>(value.size() + 1));
  }
  static std::string ScreenSaveActive() {
    const test::RawRegValue v = test::ReadRawValue(HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive");
    return v.status == 0 ? std::string(v.bytes.begin(), v.bytes.end()).c_str() : "absent";
  }
  static int Depth() { return static_cast<int>(test::CurrentMode().dmBitsPerPel); }

  // Entry 2: `program` in the test folder, "ReturnHome" 1, the other colour depth, screen saver off.
  void AddEntry(const std::string& program, const std::string& wait_for = "") {
    LaunchEntry e;
    e.Srcpath = folder_ + program;
    e.ColorD = other_depth_;
    e.ScreenSaver = 0;
    e.Smd = 1;
    e.ReturnHome = 1;
    if (!wait_for.empty()) e.WaitFor = wait_for;
    bar_.table.Append(e);
  }
  void GameRuns(int ms) { WriteText(folder_ + "game.txt", std::to_string(ms) + "\r\n"); }
  void StubDoes(const std::string& instructions) { WriteText(folder_ + "stub.txt", instructions); }
  bool GameEnded() const { return ReadText(folder_ + "game.log").find("end pid=") != std::string::npos; }

  // After a click: the switch is in force and recorded.
  void ExpectSwitchedAndRecorded() {
    EXPECT_TRUE(bar_.launcher.HoldsHome());
    EXPECT_EQ(Depth(), other_depth_);
    EXPECT_TRUE(PumpUntil([] { return ScreenSaveActive() == "0"; }, 2000)) << ScreenSaveActive();
    const std::optional<std::string> text = ReadHomeRecordText(HomeRecordPath());
    ASSERT_TRUE(text) << "no home record at " << HomeRecordPath();
    const std::optional<HomeRecord> record = ParseHomeRecord(*text);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->writer_pid, GetCurrentProcessId());
    EXPECT_EQ(static_cast<int>(record->bits_per_pel), home_depth_);
    EXPECT_EQ(record->screen_save_active, std::optional<std::string>("1"));
  }
  // After the return: home mode and switches, no record, nothing followed.
  void ExpectHome() {
    EXPECT_FALSE(bar_.launcher.HoldsHome());
    EXPECT_FALSE(bar_.launcher.Following());
    EXPECT_EQ(Depth(), home_depth_);
    EXPECT_EQ(ScreenSaveActive(), "1");
    EXPECT_FALSE(Exists(HomeRecordPath()));
  }

  test::DisplayModeGuard display_;
  test::RegistryValueGuard saver_{HKEY_CURRENT_USER, kDesktop, "ScreenSaveActive"};
  TestBar bar_;
  std::string folder_;
  int home_depth_ = 0;
  int other_depth_ = 0;
};

// The program itself runs past the hand-off time; the return comes when it ends, not before.
TEST_F(FollowTest, ReturnsHomeWhenTheProgramEnds) {
  GameRuns(3500);
  AddEntry("game.exe");
  bar_.launcher.Click(2);
  ExpectSwitchedAndRecorded();
  EXPECT_TRUE(bar_.launcher.Following());
  ASSERT_TRUE(PumpUntil([&] { return !bar_.launcher.Following(); }, 20000));
  EXPECT_TRUE(GameEnded()) << "returned before the program ended";
  ExpectHome();
  EXPECT_GE(bar_.position_checks, 2);  // after the launch and after the return
}

// A stub that starts the program and exits at once: the program is in the stub's job, so the mode
// stays until it ends; a child started with CREATE_BREAKAWAY_FROM_JOB is allowed out of the job.
TEST_F(FollowTest, FollowsTheWholeTreeThroughAStubThatExits) {
  GameRuns(4000);
  StubDoes("start game.exe\r\nbreakaway game.exe 100\r\n");
  AddEntry("stub.exe");
  bar_.launcher.Click(2);
  ExpectSwitchedAndRecorded();
  ASSERT_TRUE(PumpUntil([&] { return !bar_.launcher.Following(); }, 20000));
  const std::string stub_log = ReadText(folder_ + "stub.log");
  EXPECT_NE(stub_log.find("in_job=1"), std::string::npos) << stub_log;
  EXPECT_NE(stub_log.find("breakaway game.exe ok"), std::string::npos) << stub_log;
  EXPECT_TRUE(GameEnded()) << "returned before the program in the stub's tree ended";
  ExpectHome();
}

// A stub that hands over to a program outside its job: the job empties within the hand-off time,
// and the program named by "WaitFor" is followed instead.
TEST_F(FollowTest, WaitsForTheProgramAStubHandedOverTo) {
  GameRuns(5000);
  StubDoes("breakaway game.exe\r\n");
  AddEntry("stub.exe", "GAME.EXE");
  bar_.launcher.Click(2);
  ASSERT_TRUE(PumpUntil([&] { return !bar_.launcher.Following(); }, 20000));
  EXPECT_TRUE(GameEnded()) << "returned before the program handed over to ended";
  ExpectHome();
}

// A hand-off that never comes ends the following at the end of the wait.
TEST_F(FollowTest, AProgramThatNeverAppearsEndsTheFollowingAfterTheWait) {
  StubDoes("# nothing to start\r\n");
  AddEntry("stub.exe", "absent.exe");
  const ULONGLONG clicked = GetTickCount64();
  bar_.launcher.Click(2);
  Pump(1500);
  EXPECT_TRUE(bar_.launcher.Following()) << "gave up before the hand-off wait ended";
  ASSERT_TRUE(PumpUntil([&] { return !bar_.launcher.Following(); }, 15000));
  EXPECT_GE(GetTickCount64() - clicked, static_cast<ULONGLONG>(kShortTimes.follow_ms));
  ExpectHome();
}

// "Return Dfault" and the bar's end both stop the following and go home; neither ends the program.
TEST_F(FollowTest, ReturnDfaultAndTheEndGoHomeAndLeaveTheProgramRunning) {
  for (const bool at_end : {false, true}) {
    SCOPED_TRACE(at_end ? "the bar ends" : "Return Dfault");
    DeleteFileA((folder_ + "game.log").c_str());
    GameRuns(3000);
    bar_.table.Resize(1);
    AddEntry("game.exe");
    bar_.launcher.Click(2);
    Pump(500);
    ASSERT_TRUE(bar_.launcher.Following());
    if (at_end)
      bar_.launcher.End();
    else
      bar_.launcher.ReturnDfault();
    ExpectHome();
    EXPECT_FALSE(GameEnded()) << ReadText(folder_ + "game.log");
    // The program runs its whole time and ends by itself.
    EXPECT_TRUE(PumpUntil([&] { return GameEnded(); }, 15000));
    EXPECT_NE(ReadText(folder_ + "game.log").find("reason=time"), std::string::npos) << ReadText(folder_ + "game.log");
  }
}

// A second launch while the first is followed keeps the first home; the return waits for both.
TEST_F(FollowTest, TwoLaunchesReturnWhenTheLastEnds) {
  GameRuns(2500);
  StubDoes("start game.exe 6000\r\n");
  AddEntry("game.exe");
  AddEntry("stub.exe");
  bar_.launcher.Click(2);
  bar_.launcher.Click(3);
  ASSERT_TRUE(PumpUntil([&] { return GameEnded(); }, 15000));
  Pump(1500);
  EXPECT_TRUE(bar_.launcher.Following()) << "returned when the first of two programs ended";
  EXPECT_EQ(Depth(), other_depth_);
  ASSERT_TRUE(PumpUntil([&] { return !bar_.launcher.Following(); }, 20000));
  ExpectHome();
}

// Start-up: a record whose writer no longer runs (or whose id another process has now) is put
// back and removed; a torn or foreign one is removed with nothing put back; one whose writer runs
// is left alone.
TEST_F(FollowTest, StartUpRecoversWhatACrashedBarLeft) {
  HomeRecord left;
  left.bits_per_pel = static_cast<std::uint32_t>(home_depth_);
  left.screen_save_active = "1";
  struct Case {
    const char* name;
    std::uint32_t pid;
    std::uint64_t started;
    bool torn;
    bool restored;
    bool removed;
  };
  const std::uint64_t own_start = OwnProcessStartTime();
  const Case cases[] = {
      {"writer gone", 0xFFFFFFF0u, 1, false, true, true},
      {"writer's id reused", GetCurrentProcessId(), own_start + 1, false, true, true},
      {"writer still runs", GetCurrentProcessId(), own_start, false, false, false},
      {"torn", 0xFFFFFFF0u, 1, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The display as a crashed launch left it.
    DEVMODEA switched = test::CurrentMode();
    switched.dmBitsPerPel = static_cast<DWORD>(other_depth_);
    switched.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    ASSERT_EQ(ChangeDisplaySettingsA(&switched, 0), DISP_CHANGE_SUCCESSFUL);
    WriteRegString("0");
    left.writer_pid = c.pid;
    left.writer_started = c.started;
    std::string text = FormatHomeRecord(left);
    if (c.torn) text.resize(text.size() / 2);
    WriteText(HomeRecordPath(), text);

    const std::optional<HomeRecord> recovered = bar_.launcher.RecoverHome();
    EXPECT_EQ(recovered.has_value(), c.restored);
    EXPECT_EQ(Depth(), c.restored ? home_depth_ : other_depth_);
    EXPECT_EQ(ScreenSaveActive(), c.restored ? "1" : "0");
    EXPECT_EQ(Exists(HomeRecordPath()), !c.removed);
    RemoveHomeRecord(HomeRecordPath());
  }
}

}  // namespace
}  // namespace pelmora
