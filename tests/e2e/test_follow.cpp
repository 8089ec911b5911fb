// A launch that returns home, as a user meets it: a real click on an entry with "ReturnHome" 1
// switches the display for the time its program runs, follows that program (and what it hands
// over to) and, when it has ended, brings back the display mode and the two registry switches as
// they were before the click, the home mode. Ending the bar, killing it, and its hotkey
// Ctrl+Alt+Shift+Home return home too. Entries without the key behave as before.
//
// These tests run in Wine's virtual desktop (support/virtual_desktop.h), where a size switch made by
// the bar is seen by every program, in a Wine prefix of their own; each test starts a new Wine
// session, whose display has the desktop's mode, 1024 x 768. A long-lived program (the "keeper")
// holds the session for the whole test: Wine drops the display mode when a session's last program
// ends, which would bring the display "home" without the bar.
//
// The programs the bar starts are copies of two fixtures under names of their own:
// launcher_prog.exe (a launcher: reads "<its name>.txt" beside it, starts programs in or out of its
// job, ends) and lifetime_prog.exe (a window that lives a set time). Each logs beside itself into
// "<its name>.log" what it did, with its current folder; the log tells when a program ran and
// ended. The display's mode is read by the fixture displaymode_prog.exe, a Windows program like
// the ones a launch starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "support/bar_layout.h"
#include "support/bar_session.h"
#include "support/dialog_probe.h"
#include "support/display_mode.h"
#include "support/settings_text.h"
#include "support/user_bar.h"
#include "support/virtual_desktop.h"

namespace pelmora::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kDesktopKey = "HKCU\\Control Panel\\Desktop";
constexpr const char* kScreenSaveActive = "ScreenSaveActive";
constexpr const char* kCdromKey = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Cdrom";
constexpr const char* kAutoRun = "AutoRun";
// The two switches as they are before each launch, and as each launching entry sets them.
const std::string kHomeScreenSaver = "1";
constexpr std::uint32_t kHomeAutoRun = 149;
const std::string kEntryScreenSaver = "0";
constexpr std::uint32_t kEntryAutoRun = 1;
constexpr const char* kHomeRecord = "pelmora.home";
constexpr const char* kHoldKeys = "ctrl+alt+shift+Home";

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};
constexpr Size kHome{kDesktopWidth, kDesktopHeight};
constexpr Size kSwitched{800, 600};
// A mode that a program other than the bar stores, so that a test can see what the bar does next.
constexpr DisplayMode kOtherMode{640, 480, 32, 60};

void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }

std::string Describe(const std::optional<Size>& s) {
  return s ? std::to_string(s->width) + " x " + std::to_string(s->height) : std::string("(unreadable)");
}

// The display's size in use, as another Windows program sees it now.
std::optional<Size> ScreenSize() {
  const std::optional<DisplayMode> m = ReadDisplayMode(false);
  if (!m) return std::nullopt;
  return Size{m->width, m->height};
}

// Waits until the display's size is `want`: a reading begun within `limit` must show it.
testing::AssertionResult ReachesSize(Size want, Millis limit, const std::string& what) {
  const auto deadline = Clock::now() + limit;
  std::optional<Size> seen;
  for (;;) {
    const auto begun = Clock::now();
    seen = ScreenSize();
    if (seen == want) return testing::AssertionSuccess();
    if (begun >= deadline) break;
    std::this_thread::sleep_for(Millis(100));
  }
  return testing::AssertionFailure() << what << ": the display did not show " << Describe(want) << " within "
                                     << limit.count() << " ms; last seen " << Describe(seen);
}

// Reads the display's size again and again while `running()` holds (at most `limit`); every reading
// made wholly while it held must be `want`. A reading during which `running()` turned false counts
// for nothing.
testing::AssertionResult HoldsSizeWhile(Size want, const std::function<bool()>& running, Millis limit,
                                        const std::string& what) {
  const auto start = Clock::now();
  int readings = 0;
  while (running()) {
    if (Clock::now() - start >= limit)
      return testing::AssertionFailure() << what << ": still running after " << limit.count() << " ms";
    const std::optional<Size> seen = ScreenSize();
    if (!running()) break;
    ++readings;
    if (seen != want) {
      const auto ms = std::chrono::duration_cast<Millis>(Clock::now() - start).count();
      return testing::AssertionFailure() << what << ": the display showed " << Describe(seen) << " instead of "
                                         << Describe(want) << " about " << ms << " ms in";
    }
    std::this_thread::sleep_for(Millis(300));
  }
  std::printf("[ e2e ] %s: %d readings of %s\n", what.c_str(), readings, Describe(want).c_str());
  return testing::AssertionSuccess();
}

// The lines of a fixture's log, without empty lines.
std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFileBytes(path).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

bool Logged(const std::string& path, const std::string& text) {
  const std::vector<std::string> lines = LogLines(path);
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::string LogText(const std::string& path) {
  std::string all;
  for (const std::string& l : LogLines(path)) all += "\n    " + l;
  return path + ":" + (all.empty() ? std::string(" (empty or missing)") : all);
}

// A copy of the fixture program `fixture` (of <win build>/fixtures) saved as `folder`/`name`; its
// log is `folder`/<name without ".exe">.log.
struct Program {
  std::string path;  // Unix path of the executable
  std::string Win() const { return WinePath(path); }
  std::string Log() const { return path.substr(0, path.size() - 4) + ".log"; }
  std::string Instructions() const { return path.substr(0, path.size() - 4) + ".txt"; }
  bool Started() const { return Logged(Log(), "start pid="); }
  bool Ended() const { return Logged(Log(), "end pid="); }
};

testing::AssertionResult Install(const std::string& fixture, const std::string& folder, const std::string& name,
                                 Program* out) {
  const std::string source = WinBuildDir() + "/fixtures/" + fixture;
  std::error_code ec;
  fs::create_directories(folder, ec);
  out->path = folder + "/" + name;
  if (!ec) fs::copy_file(source, out->path, fs::copy_options::overwrite_existing, ec);
  if (ec) return testing::AssertionFailure() << "cannot copy " << source << " to " << out->path << ": " << ec.message();
  return testing::AssertionSuccess();
}

// A launcher copy with its instructions, one a line.
testing::AssertionResult InstallLauncher(const std::string& folder, const std::string& name,
                                         const std::vector<std::string>& lines, Program* out) {
  if (auto r = Install("launcher_prog.exe", folder, name, out); !r) return r;
  std::string text = "# written by test_follow\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  if (!WriteFileBytes(out->Instructions(), text))
    return testing::AssertionFailure() << "cannot write " << out->Instructions();
  return testing::AssertionSuccess();
}

// The folder of a line of recorder_prog's log ("cwd=<folder>|show=...").
std::string CwdOf(const std::string& recorder_line) {
  if (recorder_line.rfind("cwd=", 0) != 0) return "(not a recorder line: " + recorder_line + ")";
  return recorder_line.substr(4, recorder_line.find('|') - 4);
}

std::optional<std::string> ScreenSaveActive() {
  const std::optional<RegValue> v = RegQuery(kDesktopKey, kScreenSaveActive);
  return v ? std::optional<std::string>(v->data) : std::nullopt;
}

std::optional<std::uint32_t> AutoRun() {
  const std::optional<RegValue> v = RegQuery(kCdromKey, kAutoRun);
  return v ? v->Dword() : std::nullopt;
}

// The entry of a launch that returns home: the display switched to 800 x 600 (refresh and depth
// kept), the screen saver off and CD autorun on.
EntrySettings FollowedEntry(const std::string& section, const Program& program) {
  EntrySettings e;
  e.section = section;
  e.srcpath = program.Win();
  e.ResX = kSwitched.width;
  e.ResY = kSwitched.height;
  e.CDdata = static_cast<int>(kEntryAutoRun);
  e.ScreenSaver = std::stoi(kEntryScreenSaver);
  e.Smd = 1;
  e.CommandLine = "no ent";
  e.buttonCap = "no ent";
  e.ReturnHome = 1;
  return e;
}

// The global set-up: every Wine program of this test program runs in the virtual-desktop prefix;
// at the end its session goes, and with it the desktop window, so that the tests after this one
// find the bare display they expect.
class VirtualDesktopEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(UseVirtualDesktopPrefix()); }
  void TearDown() override { EXPECT_TRUE(EndWineSession()); }
};
testing::Environment* const kDesktopEnvironment = testing::AddGlobalTestEnvironment(new VirtualDesktopEnvironment);

// One test's world: a new Wine session with the keeper running, the two registry switches at their
// home values, the bar's folder with "apps" (the entries' programs), "elsewhere" (programs outside
// the entries' folders) and "work" (a folder to start in).
class Follow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EndWineSession());
    ASSERT_TRUE(ub.bar.Ready()) << ub.bar.SetupError();
    const std::string root = fs::path(ub.bar.AppsFolder()).parent_path().string();
    apps = root + "/apps";
    elsewhere = root + "/elsewhere";
    work = root + "/work";
    std::error_code ec;
    for (const std::string& f : {apps, elsewhere, work}) fs::create_directories(f, ec);
    ASSERT_FALSE(ec) << "cannot make the test's folders under " << root;

    // The keeper: a program of the session's own that lives through the whole test, in a folder no
    // entry uses; started first, so that the desktop and its explorer come up outside any job.
    ASSERT_TRUE(Install("lifetime_prog.exe", root + "/keeper", "keeper.exe", &keeper_));
    SpawnOptions options;
    options.env = WineEnv();
    std::string error;
    keeper_pid_ = Spawn({"wine", keeper_.path, "900000"}, options, &error);
    ASSERT_GT(keeper_pid_, 0) << error;
    ASSERT_TRUE(WaitUntil([&] { return keeper_.Started(); }, Millis(30000))) << LogText(keeper_.Log());
    ASSERT_TRUE(WaitUntil([] { return VirtualDesktopShown(); }, Millis(10000)))
        << "no \"Default - Wine desktop\" window: the prefix " << WinePrefix()
        << " does not run Wine's virtual desktop";
    ASSERT_TRUE(RegAddString(kDesktopKey, kScreenSaveActive, kHomeScreenSaver));
    ASSERT_TRUE(RegAddDword(kCdromKey, kAutoRun, kHomeAutoRun));  // the key does not exist until made
    ASSERT_EQ(ScreenSize(), kHome) << "a new session of the desktop prefix does not start at the desktop's size";
  }

  void TearDown() override {
    if (HasFailure()) {
      const std::string shot = ub.bar.Screenshot(
          std::string("follow_") + testing::UnitTest::GetInstance()->current_test_info()->name(), false);
      std::printf("[ e2e ] screenshot at the failure: %s\n", shot.empty() ? "(failed)" : shot.c_str());
      std::printf("[ e2e ] the bar's Wine output: %s\n", ub.bar.WineLog().c_str());
    }
    if (keeper_pid_ > 0) KillChild(keeper_pid_);
  }

  // Writes the settings (the bar at 100, 100 pixels, room for ten 32-pixel buttons in a row) and
  // starts the bar with `entries` after "Return Dfault" (again in the same folder when it has run
  // before and ended).
  testing::AssertionResult Open(const std::vector<EntrySettings>& entries) {
    count_ = static_cast<int>(entries.size()) + 1;
    return ub.Open(SettingsText({{"entry", std::to_string(count_)},
                                 {"top", "1500"},
                                 {"left", "1500"},
                                 {"Width", "6000"},
                                 {"IconSize", "32"}},
                                entries));
  }

  // A real left click on button `index` of the bar, expanded under the pointer first.
  testing::AssertionResult Click(int index) {
    ToolbarLayout l;
    if (auto r = ub.Expand(count_, &l); !r) return r;
    if (auto r = ub.PointAt(l, index); !r) return r;
    if (!ClickPointer(1)) return testing::AssertionFailure() << "xdotool click failed";
    return testing::AssertionSuccess();
  }

  bool HomeRecordExists() const { return fs::exists(ub.bar.PathOf(kHomeRecord)); }

  // What a launch of a followed entry has done once its program runs: the display switched, the
  // entry's two switches written, the home record beside the settings file.
  void ExpectSwitched(const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(ReachesSize(kSwitched, Millis(10000), what));
    EXPECT_EQ(ScreenSaveActive(), kEntryScreenSaver);
    EXPECT_EQ(AutoRun(), kEntryAutoRun);
    EXPECT_TRUE(HomeRecordExists()) << "no " << kHomeRecord << " beside the settings file while the bar follows";
  }

  // What a return home has done: the two switches as before the click, the home record removed
  // (the display's size is checked where its timing is known).
  void ExpectHomeValues(const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(ScreenSaveActive(), kHomeScreenSaver);
    EXPECT_EQ(AutoRun(), kHomeAutoRun);
    EXPECT_TRUE(WaitUntil([&] { return !HomeRecordExists(); }, Millis(3000)))
        << kHomeRecord << " is still there after the return home";
  }

  UserBar ub;
  std::string apps, elsewhere, work;

 private:
  Program keeper_;
  pid_t keeper_pid_ = -1;
  int count_ = 0;
};

// Launches that end in different ways, one after the other in one bar: each row's entry is clicked,
// its program followed, and the display must stay switched until the row's last program has ended,
// then be home within 2 s of that end (or, when the program to wait for never appears, after the
// 30 s that the bar waits for it).
TEST_F(Follow, TheDisplayStaysSwitchedUntilTheFollowedProgramEndsThenReturnsHome) {
  struct Row {
    std::string what;
    Program launcher;                   // the entry's program, in "apps"
    std::optional<std::string> wait_for;
    std::optional<std::string> start_in;
    std::string cwd;                    // the folder the launcher must start in
    std::optional<Program> last;        // the program whose end must bring the display home
    std::vector<std::pair<std::string, std::string>> logged;  // (log, text) that must appear
  };
  std::vector<Row> rows;

  // A launcher that starts its program inside the job and ends at once; the program runs 16 s,
  // longer than the hand-off time. The launcher also starts a short-lived program that leaves the
  // job (CREATE_BREAKAWAY_FROM_JOB, which the job must allow). The entry starts in a folder of its
  // own.
  {
    Row r{.what = "a launcher whose program runs on in its job"};
    Program child, grandchild;
    ASSERT_TRUE(Install("lifetime_prog.exe", apps, "life_a.exe", &child));
    ASSERT_TRUE(Install("lifetime_prog.exe", apps, "life_c.exe", &grandchild));
    ASSERT_TRUE(InstallLauncher(apps, "stub_a.exe", {"start life_a.exe 16000", "breakaway life_c.exe 3000"},
                                &r.launcher));
    r.start_in = WinePath(work);
    r.cwd = WinePath(work);
    r.last = child;
    r.logged = {{r.launcher.Log(), "breakaway life_c.exe ok pid="}, {grandchild.Log(), "start pid="}};
    rows.push_back(r);
  }
  // A launcher whose job empties within the hand-off time (its own program ends after 3 s) and
  // that has handed over, outside the job, to a program in another folder that appears 6 s after
  // the click: "game.exe", the program the entry waits for. No start folder: the drive's root.
  {
    Row r{.what = "a hand-off to the program the entry waits for"};
    Program child, relay, game;
    ASSERT_TRUE(Install("lifetime_prog.exe", apps, "life_w.exe", &child));
    ASSERT_TRUE(Install("lifetime_prog.exe", elsewhere, "game.exe", &game));
    ASSERT_TRUE(InstallLauncher(elsewhere, "relay_w.exe", {"sleep 6000", "start game.exe 10000"}, &relay));
    ASSERT_TRUE(InstallLauncher(apps, "stub_w.exe", {"start life_w.exe 3000", "breakaway " + relay.Win()},
                                &r.launcher));
    r.wait_for = "game.exe";
    r.cwd = "Z:\\";
    r.last = game;
    r.logged = {{r.launcher.Log(), "breakaway " + relay.Win() + " ok pid="}, {child.Log(), "end pid="}};
    rows.push_back(r);
  }
  // A launcher that hands over at once to a program outside the job, which opens a window 5 s
  // later from the entry's own folder; the entry names nothing to wait for.
  {
    Row r{.what = "a hand-off to a window from the entry's folder"};
    Program relay, window;
    ASSERT_TRUE(Install("lifetime_prog.exe", apps, "window_f.exe", &window));
    ASSERT_TRUE(InstallLauncher(elsewhere, "relay_f.exe", {"sleep 5000", "start " + window.Win() + " 10000"}, &relay));
    ASSERT_TRUE(InstallLauncher(apps, "stub_f.exe", {"breakaway " + relay.Win()}, &r.launcher));
    r.cwd = "Z:\\";
    r.last = window;
    r.logged = {{r.launcher.Log(), "breakaway " + relay.Win() + " ok pid="}};
    rows.push_back(r);
  }
  // A launcher that ends at once while the program the entry waits for never appears.
  {
    Row r{.what = "a program to wait for that never appears"};
    ASSERT_TRUE(InstallLauncher(apps, "stub_n.exe", {}, &r.launcher));
    r.wait_for = "never.exe";
    r.cwd = "Z:\\";
    rows.push_back(r);
  }

  std::vector<EntrySettings> entries;
  for (size_t i = 0; i < rows.size(); ++i) {
    EntrySettings e = FollowedEntry("follow " + std::to_string(i + 2), rows[i].launcher);
    e.WaitFor = rows[i].wait_for;
    e.StartIn = rows[i].start_in;
    entries.push_back(e);
  }
  ASSERT_TRUE(Open(entries));

  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.what);
    const auto clicked = Clock::now();
    ASSERT_TRUE(Click(static_cast<int>(i) + 2));
    ASSERT_TRUE(WaitUntil([&] { return Logged(row.launcher.Log(), "exit"); }, Millis(20000)))
        << "the launcher did not run to its end; " << LogText(row.launcher.Log());
    EXPECT_TRUE(Logged(row.launcher.Log(), "cwd=" + row.cwd + " in_job=1"))
        << "the launcher did not start in " << row.cwd << " inside a job; " << LogText(row.launcher.Log());
    ExpectSwitched(row.what);
    for (const auto& want : row.logged)
      EXPECT_TRUE(WaitUntil([&] { return Logged(want.first, want.second); }, Millis(15000)))
          << "missing \"" << want.second << "\" in " << LogText(want.first);

    if (row.last) {
      const Program& last = *row.last;
      ASSERT_TRUE(HoldsSizeWhile(kSwitched, [&] { return !last.Ended(); }, Millis(40000),
                                 "while " + last.path + " has not ended"));
      EXPECT_TRUE(ReachesSize(kHome, Millis(2000), "after " + last.path + " ended"));
    } else {
      // The bar waits 30 s from the end of the job (a moment after the click) for the program.
      ASSERT_TRUE(HoldsSizeWhile(kSwitched, [&] { return Clock::now() - clicked < Millis(25000); }, Millis(30000),
                                 "for 25 s while the bar waits for the program"));
      EXPECT_TRUE(ReachesSize(kHome, Millis(40000) - std::chrono::duration_cast<Millis>(Clock::now() - clicked),
                              "40 s after the click"));
    }
    ExpectHomeValues(row.what);
    EXPECT_TRUE(ub.bar.Running());
  }
  ASSERT_TRUE(ub.bar.Close());
}

// A document is opened by the program its type is associated with, started by the bar's helper
// inside the job: that program holds the mode past the hand-off time, and its end brings the
// display home at once (were it not followed, the bar would wait 30 s for a hand-off, since the
// program lives outside the entry's folder). The type is one of the test's own, ".pmdoc", opened
// by a copy of the lifetime fixture that runs 16 s.
TEST_F(Follow, ADocumentIsFollowedThroughTheProgramThatOpensIt) {
  const std::string classes = "HKLM\\Software\\Classes\\";
  Program viewer;
  ASSERT_TRUE(Install("lifetime_prog.exe", elsewhere, "viewer.exe", &viewer));
  const auto set_default = [](const std::string& key, const std::string& data) {
    return RunWine({"reg", "add", key, "/ve", "/t", "REG_SZ", "/d", data, "/f"}, Millis(30000)).exit_code == 0;
  };
  ASSERT_TRUE(set_default(classes + ".pmdoc", "PelmoraTestDocument"));
  ASSERT_TRUE(set_default(classes + "PelmoraTestDocument\\shell\\open\\command", "\"" + viewer.Win() + "\" 16000"));
  const Program document{apps + "/notes.pmdoc"};
  ASSERT_TRUE(WriteFileBytes(document.path, "Pelmora follows the program that shows this file.\r\n"));
  ASSERT_TRUE(Open({FollowedEntry("notes", document)}));

  ASSERT_TRUE(Click(2));
  ExpectSwitched("a document");
  ASSERT_TRUE(WaitUntil([&] { return viewer.Started(); }, Millis(15000)))
      << "the document's program was not started; " << LogText(viewer.Log());
  EXPECT_TRUE(HoldsSizeWhile(kSwitched, [&] { return !viewer.Ended(); }, Millis(30000),
                             "while the document's program runs"));
  EXPECT_TRUE(ReachesSize(kHome, Millis(2000), "after the document's program ended"));
  ExpectHomeValues("a document");
  ASSERT_TRUE(ub.bar.Close());
  RunWine({"reg", "delete", classes + ".pmdoc", "/f"}, Millis(30000));
  RunWine({"reg", "delete", classes + "PelmoraTestDocument", "/f"}, Millis(30000));
}

// Ending the bar while it follows, by its close request (as at log-off) or by its menu's "End",
// returns home first and leaves the started program running.
TEST_F(Follow, EndingTheBarReturnsHomeAndLeavesTheProgramRunning) {
  struct Way {
    const char* what;
    const char* program;
    std::function<testing::AssertionResult(UserBar&)> end;
  };
  const Way ways[] = {
      {"the close request", "life_d1.exe", [](UserBar& u) { return u.bar.Close(); }},
      {"the menu's End", "life_d2.exe",
       [](UserBar& u) {
         if (auto r = u.ChooseFromStripMenu(4); !r) return r;
         return u.bar.WaitForExit();
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    Program game;
    ASSERT_TRUE(Install("lifetime_prog.exe", apps, way.program, &game));
    ASSERT_TRUE(WriteFileBytes(game.Instructions(), "60000\r\n"));
    ASSERT_TRUE(Open({FollowedEntry("game", game)}));  // the second time, a new start in the same folder
    ASSERT_TRUE(Click(2));
    ASSERT_TRUE(WaitUntil([&] { return game.Started(); }, Millis(20000))) << LogText(game.Log());
    ExpectSwitched("after the click");

    ASSERT_TRUE(way.end(ub));
    EXPECT_EQ(ScreenSize(), kHome) << "the bar ended without returning home";
    ExpectHomeValues("after the bar ended");
    EXPECT_FALSE(game.Ended()) << "the program did not outlive the bar; " << LogText(game.Log());
    EXPECT_FALSE(FindProcesses(way.program).empty()) << "the program's process is gone";
  }
}

// A bar killed while it follows leaves the display switched and its home record behind; the next
// start of the bar finds the record of a writer that no longer runs, returns home and removes it,
// and its "Return Dfault" then holds the home mode, not the switched mode it found at its start.
TEST_F(Follow, AfterTheBarIsKilledItsNextStartReturnsHome) {
  Program game;
  ASSERT_TRUE(Install("lifetime_prog.exe", apps, "life_e.exe", &game));
  ASSERT_TRUE(WriteFileBytes(game.Instructions(), "120000\r\n"));
  ASSERT_TRUE(Open({FollowedEntry("game", game)}));
  ASSERT_TRUE(Click(2));
  ASSERT_TRUE(WaitUntil([&] { return game.Started(); }, Millis(20000))) << LogText(game.Log());
  ExpectSwitched("after the click");

  KillChild(ub.bar.Pid());
  ASSERT_FALSE(ub.bar.Running());
  std::this_thread::sleep_for(Millis(2000));
  // Wine does not put the mode back when the switching process dies, and the keeper holds the
  // session: the display is still switched, so the next start has something to do.
  ASSERT_EQ(ScreenSize(), kSwitched) << "the display did not stay switched after the kill";
  ASSERT_TRUE(HomeRecordExists()) << "the killed bar left no home record";

  ASSERT_TRUE(ub.Restart());
  EXPECT_TRUE(ReachesSize(kHome, Millis(10000), "after the new start"));
  ExpectHomeValues("after the new start");

  // Another program changes the mode; "Return Dfault" must bring back the home mode.
  ASSERT_TRUE(StoreDisplayMode(kOtherMode));
  ASSERT_TRUE(Click(1));
  EXPECT_TRUE(ReachesSize(kHome, Millis(10000), "after \"Return Dfault\""));
  ASSERT_TRUE(ub.bar.Close());
}

// The hotkey returns home at once and ends the following: when the followed program ends later,
// the bar changes nothing, so a mode another program set meanwhile stays.
TEST_F(Follow, TheHotkeyReturnsHomeAndStopsFollowing) {
  Program game;
  ASSERT_TRUE(Install("lifetime_prog.exe", apps, "life_f.exe", &game));
  ASSERT_TRUE(WriteFileBytes(game.Instructions(), "15000\r\n"));
  ASSERT_TRUE(Open({FollowedEntry("game", game)}));
  ASSERT_TRUE(Click(2));
  ASSERT_TRUE(WaitUntil([&] { return game.Started(); }, Millis(20000))) << LogText(game.Log());
  ExpectSwitched("after the click");

  // The keys reach Wine while one of its windows has the focus: the pointer on the game's window.
  ASSERT_TRUE(MovePointer(660, 460));
  ASSERT_TRUE(XdotoolSteps({"key", kHoldKeys}));
  EXPECT_TRUE(ReachesSize(kHome, Millis(5000), "after the hotkey"));
  // The hotkey is "Return Dfault": the mode and the screen-saver switch of the bar's start (the CD
  // switch is "Return Dfault"'s own, not the one recorded for home), and the record gone.
  EXPECT_EQ(ScreenSaveActive(), kHomeScreenSaver);
  EXPECT_TRUE(WaitUntil([&] { return !HomeRecordExists(); }, Millis(3000)))
      << kHomeRecord << " is still there after the hotkey";
  ASSERT_FALSE(game.Ended()) << "the program ended before the hotkey was judged; " << LogText(game.Log());

  ASSERT_TRUE(StoreDisplayMode(kOtherMode));
  ASSERT_TRUE(WaitUntil([&] { return game.Ended(); }, Millis(30000))) << LogText(game.Log());
  std::this_thread::sleep_for(Millis(3000));
  EXPECT_EQ(ScreenSize(), (Size{kOtherMode.width, kOtherMode.height}))
      << "the bar still followed the program after the hotkey and returned home at its end";
  EXPECT_TRUE(ub.bar.Running());
  ASSERT_TRUE(ub.bar.Close());
}

// When another program holds the bar's hotkey, the bar says so in a message box and runs on.
TEST_F(Follow, AHotkeyHeldByAnotherProgramIsReportedAndTheBarRunsOn) {
  const std::string out = work + "/holder.out";
  SpawnOptions options;
  options.env = WineEnv();
  options.stdout_path = out;
  std::string error;
  const pid_t holder = Spawn({"wine", WinBuildDir() + "/fixtures/hotkeyholder_prog.exe", "120000"}, options, &error);
  ASSERT_GT(holder, 0) << error;
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(out).value_or("").find("registered") != std::string::npos; },
                        Millis(30000)))
      << "the holder did not register the key: " << ReadFileBytes(out).value_or("(no output)");

  ASSERT_TRUE(ub.bar.WriteSettings("[main]\r\nentry=1\r\n"));
  ASSERT_TRUE(MovePointer(kAway.x, kAway.y));
  ASSERT_TRUE(ub.bar.Start());
  DialogView box;
  ASSERT_TRUE(WaitForDialog(kDialogClass, "Pelmora", Millis(30000), &box));
  const bool says = std::any_of(box.controls.begin(), box.controls.end(), [](const DialogControl& c) {
    return c.text.find("is held by another program") != std::string::npos;
  });
  EXPECT_TRUE(says) << box.Describe();
  const DialogControl* ok = box.Control(kOk, "Button");
  ASSERT_NE(ok, nullptr) << box.Describe();
  ASSERT_TRUE(MovePointer(ok->Centre().x, ok->Centre().y));
  ASSERT_TRUE(ClickPointer(1));
  ASSERT_TRUE(WaitForNoDialog(kDialogClass, "Pelmora", Millis(10000)));
  ASSERT_TRUE(ub.bar.WaitForWindow());
  std::this_thread::sleep_for(Millis(2000));
  EXPECT_TRUE(ub.bar.Running());
  ASSERT_TRUE(ub.bar.Close());
  KillChild(holder);
}

// Entries without "ReturnHome" (or with 0) switch the display for good, as before, with no home
// record; a program starts in the entry's "StartIn" folder, and without one in its drive's root.
TEST_F(Follow, EntriesWithoutReturnHomeSwitchForGoodAndStartInTheirFolder) {
  Program recorder;
  ASSERT_TRUE(Install("recorder_prog.exe", apps, "recorder_prog.exe", &recorder));
  EntrySettings old_entry = FollowedEntry("old", recorder);
  old_entry.ReturnHome.reset();
  EntrySettings start_in = FollowedEntry("start in", recorder);
  start_in.ReturnHome = 0;
  start_in.ResX = start_in.ResY = 0;  // the display kept as it is
  start_in.StartIn = WinePath(work);
  ASSERT_TRUE(Open({old_entry, start_in}));

  ASSERT_TRUE(Click(2));
  ASSERT_TRUE(WaitUntil([&] { return RecorderLog(ub.bar).size() >= 1; }, Millis(20000)))
      << "recorder_prog.exe was not started by the click on button 2";
  EXPECT_EQ(CwdOf(RecorderLog(ub.bar)[0]), "Z:\\");
  EXPECT_TRUE(ReachesSize(kSwitched, Millis(10000), "after the click on the entry without ReturnHome"));
  EXPECT_EQ(ScreenSaveActive(), kEntryScreenSaver);
  EXPECT_EQ(AutoRun(), kEntryAutoRun);
  // The recorder has ended; the switch stays, stored as the display's mode, and nothing is recorded
  // for a return.
  std::this_thread::sleep_for(Millis(3000));
  EXPECT_EQ(ScreenSize(), kSwitched);
  const std::optional<DisplayMode> stored = ReadDisplayMode(true);
  ASSERT_TRUE(stored);
  EXPECT_EQ((Size{stored->width, stored->height}), kSwitched) << "the switch was not stored as the display's mode";
  EXPECT_FALSE(HomeRecordExists());

  ASSERT_TRUE(Click(3));
  ASSERT_TRUE(WaitUntil([&] { return RecorderLog(ub.bar).size() >= 2; }, Millis(20000)))
      << "recorder_prog.exe was not started by the click on button 3";
  EXPECT_EQ(CwdOf(RecorderLog(ub.bar)[1]), WinePath(work));
  EXPECT_EQ(ScreenSize(), kSwitched);
  EXPECT_FALSE(HomeRecordExists());
  ASSERT_TRUE(ub.bar.Close());
}

}  // namespace
}  // namespace pelmora::e2e
