// A close request ends the bar whenever it comes: the bar is started and closed many times, at
// random moments of four kinds, as Windows closes it at log-off (`wine taskkill /IM pelmora.exe`,
// without /F, which posts WM_CLOSE to the program's top-level windows):
//   - starting: any time from the process start on, often before the window exists or is shown;
//   - first poll: just after the window is shown, while Timer1's first ticks collapse the bar;
//   - expanded: the pointer has just reached the collapsed bar's icon (the expansion runs the
//     pending events midway);
//   - in the tray: "Tray" was chosen from the bar menu, the bar is hidden and its icon shown.
// Every bar has 100 entries, as the start-up benchmark's; the "starting" runs begin a fresh Wine
// session (the last one's server has ended), as the benchmark's first bar does.
//
// Each run is judged from both sides, so that a bar left running says whose fault it is:
//   - the request: it reaches the bar only when the bar has its window by then, since taskkill
//     posts to the program's windows. A request made before that reaches nothing, as it would on
//     Windows, and Wine's taskkill still answers "Close message sent" (it does not tell whether it
//     found a window); so a request is taken as delivered when the bar had reported its window
//     before taskkill began, or when the bar took it. Otherwise the run says the request was not
//     delivered and asks again (as a user would) until one is;
//   - the program: it reports its phases through OutputDebugStringA ("pelmora: <phase>"), which
//     Wine prints on standard error with WINEDEBUG=+debugstr. After a delivered request the bar must
//     have taken it and saved within a second, and then end its message loop (or its start-up) as
//     soon as its window is gone. Destroying the window takes Wine about 2 s here at every moment
//     (on a display without a window manager it waits up to 2 s for one to withdraw a window), so
//     that step is allowed 2.5 s more;
//   - when it does not: closeprobe_prog.exe tells whether the window still exists, then sends
//     WM_CLOSE itself and tells whether the window took it, and the run prints the program's last
//     phase before and after.
// Saved once: the settings file planted before the start has no "Sound" key and a marker key of
// the run; a save writes "Sound" and keeps the marker, and the trace shows exactly one "saved".
//
// Whatever Wine itself makes the program wait for while it holds a request is not the program's
// doing, but it is not excused either: a request taken late fails the run, which then says how late
// and in which phase, so that the wait can be told from a lost request (one never taken).
//
// PELMORA_CLOSE_SEED sets the random seed (printed by every run) to repeat a sequence of moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/bar_layout.h"
#include "support/bar_session.h"
#include "support/popup_menu.h"

namespace pelmora::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRunsPerMoment = 6;
constexpr Millis kSaveLimit{1000};      // from the delivered request to the save
constexpr Millis kEndLimit{3500};       // ... to the end of the message loop: the save and Wine's withdrawal
constexpr Millis kProcessLimit{15000};  // Wine takes a few seconds to end a process after that
constexpr Millis kDeliveryLimit{20000};
constexpr Millis kLateLimit{8000};      // how long a late request is still watched for
constexpr Point kAway{900, 700};
constexpr int kEntries = 100;
constexpr int kTileWidthBelow = 80;  // the collapsed bar, one 40-pixel button wide, is narrower than this

enum class Moment { kStarting, kFirstPoll, kExpanded, kInTray };

const char* NameOf(Moment m) {
  switch (m) {
    case Moment::kStarting: return "starting";
    case Moment::kFirstPoll: return "first poll";
    case Moment::kExpanded: return "expanded";
    case Moment::kInTray: return "in the tray";
  }
  return "?";
}

// The close checks' limits are about a second: ask often.
constexpr Millis kPoll{20};

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<Millis>(Clock::now() - t).count();
}

constexpr const char* kPaths[] = {"C:\\windows\\notepad.exe", "C:\\windows\\regedit.exe",
                                  "C:\\windows\\system32\\winver.exe"};
const char* PathOf(int entry) { return kPaths[entry % 3]; }

// kEntries entries at 1500 twips from the screen's top and left, and the run's marker; no "Sound"
// key, which only a save writes.
std::string Settings(int run) {
  std::string s = "[main]\r\nentry=" + std::to_string(kEntries + 1) +
                  "\r\ntop=1500\r\nleft=1500\r\nWidth=2000\r\nIconSize=32\r\nCloseMark=run" + std::to_string(run) +
                  "\r\n";
  for (int i = 2; i <= kEntries + 1; ++i) s += std::to_string(i) + "=entry" + std::to_string(i) + "\r\n";
  for (int i = 2; i <= kEntries + 1; ++i) {
    s += "[entry" + std::to_string(i) + "]\r\nResX=0\r\nResY=0\r\nRefr=0\r\nColorD=0\r\nButtonNum=" +
         std::to_string(i) + "\r\nCDaudio=0\r\nCDdata=0\r\nScreenSaver=0\r\nSmd=1\r\nSrcpath=" + PathOf(i) +
         "\r\n";
  }
  return s;
}

// The phases the program reported so far, in order, from its Wine log.
std::vector<std::string> Phases(const BarSession& bar) {
  std::vector<std::string> phases;
  std::istringstream in(ReadFileBytes(bar.Folder() + "/../wine.err").value_or(""));
  const std::string mark = "OutputDebugStringA \"pelmora: ";
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(mark);
    if (at == std::string::npos) continue;
    std::string phase = line.substr(at + mark.size());
    const size_t end = phase.find("\\n\"");
    phases.push_back(end == std::string::npos ? phase : phase.substr(0, end));
  }
  return phases;
}

bool Has(const std::vector<std::string>& phases, const std::string& phase) {
  return std::find(phases.begin(), phases.end(), phase) != phases.end();
}

std::string Joined(const std::vector<std::string>& phases) {
  std::string s;
  for (const std::string& p : phases) s += (s.empty() ? "" : " > ") + p;
  return s.empty() ? "(none)" : s;
}

// The bar has ended its work: its message loop, or its start-up (closed before it showed itself).
bool Ended(const std::vector<std::string>& phases) { return Has(phases, "message loop ended") || Has(phases, "ending"); }

// taskkill's answer: whether it posted the close to a window of the program.
bool Delivered(const RunResult& r) {
  return r.exit_code == 0 && r.out.find("Close message sent") != std::string::npos;
}

std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

// When each phase was first seen (the log is read every few milliseconds while a run waits).
class PhaseWatch {
 public:
  explicit PhaseWatch(const BarSession& bar) : bar_(bar) {}
  const std::vector<std::string>& Now() {
    phases_ = Phases(bar_);
    for (const std::string& p : phases_) seen_.emplace(p, Clock::now());
    return phases_;
  }
  bool Reached(const std::string& phase) { return Has(Now(), phase); }
  // Milliseconds from `since` to the first sight of `phase` (-1 when not seen).
  long long SeenAfter(const std::string& phase, Clock::time_point since) const {
    const auto found = seen_.find(phase);
    return found == seen_.end() ? -1 : std::chrono::duration_cast<Millis>(found->second - since).count();
  }

 private:
  const BarSession& bar_;
  std::vector<std::string> phases_;
  std::map<std::string, Clock::time_point> seen_;
};

bool TrayIconShown() {
  for (const XWindowInfo& w : FindXWindowsByName("^Wine System Tray$"))
    if (w.viewable) return true;
  return false;
}

struct Figures {
  std::map<std::string, int> runs;
  std::map<std::string, int> undelivered;  // runs whose first request found no window
  int late = 0;  // requests taken more than kSaveLimit after their delivery
  int lost = 0;  // requests never taken
  long long slowest_save_ms = 0;
  long long slowest_end_ms = 0;
};

class CloseStress : public testing::Test {
 protected:
  void SetUp() override {
    unsigned seed = static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count());
    if (const char* s = std::getenv("PELMORA_CLOSE_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    seed_ = seed;
    random_.seed(seed);
    std::printf("[ e2e ] close stress, seed %u\n", seed);
  }

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Brings the bar to the moment of the run; false (with the reason) when the scene could not be
  // set, which fails the run as the test's own failure, not the bar's.
  testing::AssertionResult Prepare(BarSession& bar, Moment moment, std::string* scene) {
    switch (moment) {
      case Moment::kStarting: {
        const int delay = Between(0, 2500);
        *scene = std::to_string(delay) + " ms after the start";
        std::this_thread::sleep_for(Millis(delay));
        return testing::AssertionSuccess();
      }
      case Moment::kFirstPoll: {
        if (auto r = bar.WaitForWindow(); !r) return r;
        const int delay = Between(0, 900);
        *scene = std::to_string(delay) + " ms after the window was shown";
        std::this_thread::sleep_for(Millis(delay));
        return testing::AssertionSuccess();
      }
      case Moment::kExpanded: {
        if (auto r = bar.WaitForWindow(); !r) return r;
        // Collapsed by the first ticks (the pointer is away) into the tile of one button (45 pixels
        // wide), then the pointer onto that button by way of the title strip.
        if (!WaitUntil([&] { auto w = bar.CurrentWindow(); return w && w->width < kTileWidthBelow; }, Millis(5000),
                       kPoll))
          return testing::AssertionFailure() << "the bar did not collapse";
        ToolbarLayout layout;
        if (auto r = ProbeToolbarLayout(&layout); !r) return r;
        const Rect* button = layout.Button(1);
        if (button == nullptr) return testing::AssertionFailure() << "no first button: " << layout.raw;
        if (!MovePointer(layout.client.x + 20, layout.client.y + 4)) return testing::AssertionFailure() << "xdotool";
        std::this_thread::sleep_for(Millis(150));
        const Rect collapsed = *bar.CurrentWindow();
        if (!MovePointer(button->x + button->width / 2, button->y + button->height / 2))
          return testing::AssertionFailure() << "xdotool";
        const int delay = Between(0, 700);
        *scene = std::to_string(delay) + " ms after the pointer reached the icon";
        std::this_thread::sleep_for(Millis(delay));
        const auto now = bar.CurrentWindow();
        *scene += now && now->width > collapsed.width ? " (expanded)" : " (not expanded yet)";
        return testing::AssertionSuccess();
      }
      case Moment::kInTray: {
        if (auto r = bar.WaitForWindow(); !r) return r;
        ToolbarLayout layout;
        if (auto r = ProbeToolbarLayout(&layout); !r) return r;
        const Point strip{layout.client.x + 20, layout.client.y + 4};
        if (!MovePointer(strip.x, strip.y) || !ClickPointer(3)) return testing::AssertionFailure() << "xdotool";
        PopupMenu menu;
        if (auto r = WaitForPopupMenu(bar, strip, 4, &menu); !r) return r;
        if (auto r = ChooseMenuItem(menu, 2); !r) return r;  // "Tray"
        if (!MovePointer(kAway.x, kAway.y)) return testing::AssertionFailure() << "xdotool";
        if (!WaitUntil([&] { return !bar.CurrentWindow() && TrayIconShown(); }, Millis(15000), Millis(50)))
          return testing::AssertionFailure() << "the bar did not go into the tray";
        const int delay = Between(0, 1500);
        *scene = std::to_string(delay) + " ms after the bar went into the tray";
        std::this_thread::sleep_for(Millis(delay));
        return testing::AssertionSuccess();
      }
    }
    return testing::AssertionFailure() << "unknown moment";
  }

  // What the probe sees of the bar's window, and what becomes of a WM_CLOSE that it sends itself.
  std::string Diagnose(BarSession& bar) {
    const std::string probe = WinBuildDir() + "/fixtures/closeprobe_prog.exe";
    std::ostringstream out;
    const std::vector<std::string> before = Phases(bar);
    out << "the program's phases: " << Joined(before) << " (last: " << (before.empty() ? "none" : before.back())
        << ")";
    const RunResult look = RunWine({probe}, Millis(20000));
    out << "; the probe finds: " << OneLine(look.out.empty() ? look.Describe() : look.out);
    const RunResult sent = RunWine({probe, "send"}, Millis(20000));
    out << "; the probe's own WM_CLOSE: " << OneLine(sent.out.empty() ? sent.Describe() : sent.out);
    std::this_thread::sleep_for(Millis(1000));
    out << "; phases after it: " << Joined(Phases(bar)) << "; process "
        << (bar.Running() ? "still runs" : "ended");
    return out.str();
  }

  // One start and close; adds a failure naming the side at fault when the bar did not end.
  void RunOnce(int run, Moment moment) {
    SCOPED_TRACE(std::string("run ") + std::to_string(run) + ", " + NameOf(moment) + ", seed " +
                 std::to_string(seed_));
    BarSession bar;
    bar.SetEnv("WINEDEBUG", "-all,+debugstr");
    ASSERT_TRUE(bar.WriteSettings(Settings(run)));
    ASSERT_TRUE(MovePointer(kAway.x, kAway.y));
    if (moment == Moment::kStarting) {
      // A fresh Wine session: the server of the last run ends (a few seconds after its last
      // program) before this one starts.
      SpawnOptions options;
      options.env = WineEnv();
      ASSERT_FALSE(e2e::Run({"wineserver", "-w"}, Millis(30000), options).timed_out);
    }
    ASSERT_TRUE(bar.Start());
    std::string scene;
    ASSERT_TRUE(Prepare(bar, moment, &scene)) << "the scene of the run could not be set";
    const std::string label = std::string(NameOf(moment)) + ", " + scene;
    ++figures_.runs[NameOf(moment)];

    // The request, again until one reaches a window (or the bar has ended by itself meanwhile,
    // which is a fault of its own). A request is delivered for certain when the bar had made its
    // window before taskkill began; one made earlier may have found no window of the program, which
    // Wine's taskkill does not tell (it answers "Close message sent" all the same): when the bar
    // does not take such a request within kSaveLimit, it was not delivered and is made again.
    RunResult request;
    std::string first_answer;  // of the first request that was not delivered
    int attempts = 0;
    const auto first_request = Clock::now();
    for (;;) {
      ASSERT_TRUE(bar.Running()) << "pelmora.exe ended before it was closed (" << label << "); " << bar.WineLog();
      const bool had_window = Has(Phases(bar), "window created");
      request = RunWine({"taskkill", "/IM", "pelmora.exe"}, Millis(20000));
      ++attempts;
      if (Delivered(request)) {
        if (had_window) break;
        if (WaitUntil([&] { return Has(Phases(bar), "close request") || !bar.Running(); }, kSaveLimit, kPoll)) break;
      }
      if (first_answer.empty())
        first_answer = (had_window ? "" : "no window reported yet; ") + std::string("taskkill: ") +
                       OneLine(request.out + request.err) + " (exit " + std::to_string(request.exit_code) + ")";
      ASSERT_LT(MsSince(first_request), kDeliveryLimit.count())
          << "no close request could be delivered (" << label << "): taskkill says " << OneLine(request.out)
          << OneLine(request.err) << "; phases: " << Joined(Phases(bar));
      std::this_thread::sleep_for(Millis(200));
    }
    const auto delivered_at = Clock::now();
    PhaseWatch watch(bar);
    const std::vector<std::string> at_delivery = watch.Now();
    if (attempts > 1) ++figures_.undelivered[NameOf(moment)];
    const std::string delivery =
        attempts > 1 ? "the first " + std::to_string(attempts - 1) +
                           " request(s) not delivered (" + first_answer + "), then delivered"
                     : "delivered";

    // The program's side: it saves within a second of the delivered request and ends as soon as its
    // window is gone.
    const bool saved_in_time = WaitUntil([&] { return watch.Reached("saved") || !bar.Running(); }, kSaveLimit, kPoll);
    if (!saved_in_time) {
      const std::string last = at_delivery.empty() ? "no phase yet" : at_delivery.back();
      if (WaitUntil([&] { return watch.Reached("close request") || !bar.Running(); }, kLateLimit, kPoll)) {
        ++figures_.late;
        ADD_FAILURE() << "the close request was " << delivery << " while the bar was at \"" << last
                      << "\", and the bar took it only " << watch.SeenAfter("close request", delivered_at)
                      << " ms later (" << label << "): late, not lost; its thread was held meanwhile. Phases: "
                      << Joined(watch.Now());
        (void)WaitUntil([&] { return !bar.Running(); }, kProcessLimit, kPoll);
        return;
      }
      ++figures_.lost;
      ADD_FAILURE() << "the close request was " << delivery << " (taskkill: " << OneLine(request.out)
                    << ") but the bar had not saved " << kSaveLimit.count() << " ms later (" << label << "); "
                    << Diagnose(bar);
      return;
    }
    const long long save_ms = MsSince(delivered_at);
    figures_.slowest_save_ms = std::max<long long>(figures_.slowest_save_ms, save_ms);
    const bool ended = WaitUntil([&] { return Ended(watch.Now()) || !bar.Running(); },
                                 kEndLimit - std::chrono::duration_cast<Millis>(Clock::now() - delivered_at),
                                 kPoll);
    if (!ended) {
      ADD_FAILURE() << "the close request was " << delivery << " (taskkill: " << OneLine(request.out)
                    << ") and the bar saved, but it had not ended " << kEndLimit.count() << " ms after the request ("
                    << label << "); " << Diagnose(bar);
      return;
    }
    const long long end_ms = MsSince(delivered_at);
    figures_.slowest_end_ms = std::max<long long>(figures_.slowest_end_ms, end_ms);
    std::printf("[ e2e ] run %2d (%s): %s while at \"%s\"; saved %lld ms, ended %lld ms after it\n", run,
                label.c_str(), delivery.c_str(), at_delivery.empty() ? "no phase yet" : at_delivery.back().c_str(),
                save_ms, end_ms);
    ASSERT_TRUE(WaitUntil([&] { return !bar.Running() && FindProcesses("pelmora.exe", bar.Folder()).empty(); },
                          kProcessLimit, Millis(50)))
        << "the bar ended its message loop but its process still runs " << kProcessLimit.count()
        << " ms later (" << label << "); phases: " << Joined(Phases(bar)) << "; " << Diagnose(bar);

    // Saved once, into the file that was planted.
    const std::vector<std::string> phases = Phases(bar);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "saved"), 1)
        << "(" << label << ") phases: " << Joined(phases);
    // One close request taken, or one per request made when an early one did reach the bar after all.
    const auto taken = std::count(phases.begin(), phases.end(), "close request");
    EXPECT_GE(taken, 1) << "(" << label << ") phases: " << Joined(phases);
    EXPECT_LE(taken, attempts) << "(" << label << ") phases: " << Joined(phases);
    const std::optional<IniDocument> saved = bar.ReadSettings();
    ASSERT_TRUE(saved.has_value()) << "(" << label << ") the settings file is gone";
    EXPECT_EQ(saved->Get("main", "CloseMark"), "run" + std::to_string(run)) << "(" << label << ")";
    EXPECT_EQ(saved->Get("main", "Sound"), "1") << "(" << label << ") the close did not save";
    EXPECT_EQ(saved->Get("entry" + std::to_string(kEntries + 1), "Srcpath"), PathOf(kEntries + 1)) << "(" << label << ")";
  }

  unsigned seed_ = 0;
  std::mt19937 random_;
  Figures figures_;
};

TEST_F(CloseStress, ACloseRequestAtAnyMomentEndsTheBarWithinASecondHavingSavedOnce) {
  std::vector<Moment> order;
  for (int i = 0; i < kRunsPerMoment; ++i)
    for (Moment m : {Moment::kStarting, Moment::kFirstPoll, Moment::kExpanded, Moment::kInTray}) order.push_back(m);
  std::shuffle(order.begin(), order.end(), random_);
  for (size_t i = 0; i < order.size(); ++i) {
    RunOnce(static_cast<int>(i + 1), order[i]);
    if (HasFatalFailure()) break;
  }
  std::printf("[ e2e ] close stress: %zu runs;", order.size());
  for (const auto& [moment, count] : figures_.runs)
    std::printf(" %s %d (%d first request not delivered);", moment.c_str(), count, figures_.undelivered[moment]);
  std::printf(" after a delivered request, the slowest save: %lld ms, the slowest end: %lld ms; taken late: %d, "
              "never taken: %d\n",
              figures_.slowest_save_ms, figures_.slowest_end_ms, figures_.late, figures_.lost);
}

}  // namespace
}  // namespace pelmora::e2e
