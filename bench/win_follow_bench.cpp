// What following a launched program costs the bar while it waits: the bar's window thread should
// not be woken at all (no timer, no polling), and the follower's worker thread should stay blocked
// on its completion port until a job message comes.
//
//   bench_win_follow_bench [SECONDS]     (each phase's length; else PELMORA_BENCH_PHASE_SECONDS,
//                                         else 20)
//
// A hidden window stands for the bar (as tests/win32/test_follow.cpp drives a Launcher) and runs
// the message loop that is measured, one phase after another:
//   1. idle: nothing followed;
//   2. following one program: the fixture lifetime_prog.exe copied as game.exe (runs SECONDS + 15
//      seconds), started by an entry with "ReturnHome" 1 and another colour depth than the one in
//      use, so that the display is switched for now;
//   3. waiting for a hand-off: launcher_prog.exe copied as stub.exe exits at once, and its entry's
//      "WaitFor" names a program that never starts; the hand-off times are set so that the wait
//      outlasts the phase, with the window hook installed and the one-shot timer set meanwhile.
// Two controls: an idle phase of 1 s, whose switches are those of a phase's start and end alone,
// and a phase with a window timer of 1 s, which shows what a timer looks like in these figures.
// Each measured phase starts a few seconds after its launch, once the launch's own messages have
// come (they are printed apart). The phase ends with a waitable timer that the loop waits on beside
// the thread's input: MsgWaitForMultipleObjects(INFINITE) returning for that timer ends the phase
// and is not counted.
//
// Figures of each phase:
//   wake-ups: the loop's returns for input, with the messages it then took out of the queue by
//     message number; "empty" wake-ups took none (sent messages, or Wine's internal ones, which the
//     window procedure counts when they are for the window).
//   window thread CPU: GetThreadTimes (Wine reads it from /proc in 10 ms ticks), and the run time
//     of /proc/<pid>/task/<tid>/schedstat in nanoseconds.
//   context switches of the window thread and of every thread of the process, voluntary and
//     involuntary, from /proc/<pid>/task/<tid>/status. Under Wine a thread blocked in a wait is
//     blocked in the kernel, so a thread that is never woken shows no switch. Each server request
//     of a thread that is awake costs it about one switch too, so the window thread shows a few at
//     every phase: entering the wait and being woken at the phase's end. The idle phase is that
//     floor. A thread that ends during a phase is lost from the sum (the thread counts show it).
//   The Linux ids come from the kernel itself (getpid and gettid), which only works under Wine on
//   Linux; elsewhere the /proc figures are left out. The /proc files are opened before a phase and
//   read again through the same handles, which costs no server request.
// Prints figures; judges nothing. The display mode and the two switches an entry sets are put back
// at the end, and the programs started have ended.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "launch/home_record_win.h"
#include "launch/launcher_win.h"
#include "platform/handles_win.h"
// The guards' definitions are built into the tests' support library, which links the test
// framework; the benchmark takes the one file it needs.
#include "support/system_guards.cpp"
#include "support/system_guards.h"

namespace {

using pelmora::Launcher;
using pelmora::LaunchEntry;
using pelmora::UniqueFileHandle;
using pelmora::UniqueFindHandle;
using pelmora::UniqueKernelHandle;

constexpr int kSettleSeconds = 3;  // from a launch to the start of its phase
constexpr UINT_PTR kControlTimer = 77;  // the control phase's timer (the launcher's own is 2)

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of("\\/") + 1); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// ---------------------------------------------------------------------------------------------
// Linux's counters, under Wine on Linux

bool OnWineLinux() {
  using HostVersion = void(CDECL*)(const char** sysname, const char** release);
  const auto host = reinterpret_cast<HostVersion>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_host_version")));
  if (!host) return false;
  const char* sysname = nullptr;
  const char* release = nullptr;
  host(&sysname, &release);
  return sysname && std::strcmp(sysname, "Linux") == 0;
}

// A Linux system call without arguments. Wine runs Windows code as an ordinary Linux thread, so the
// kernel answers it directly; only ever called under Wine on Linux.
long LinuxCall(long number) {
#if defined(__x86_64__)
  long result = number;
  asm volatile("syscall" : "+a"(result) : : "rcx", "r11", "memory");
  return result;
#else
  static_cast<void>(number);
  return -1;
#endif
}
constexpr long kLinuxGetPid = 39;
constexpr long kLinuxGetTid = 186;

struct ThreadSample {
  long long run_ns = 0;
  long long voluntary = 0;
  long long involuntary = 0;
};

struct ThreadDelta {
  long tid = 0;
  std::string name;
  ThreadSample gained;
  bool born = false;  // started during the phase: its whole counts
};

// The threads of one Linux process, each with its status and schedstat files kept open.
class ProcessThreads {
 public:
  explicit ProcessThreads(long pid) : pid_(pid) {}

  // Opens the files of the threads not open yet.
  void OpenNew() {
    const std::string task = "Z:\\proc\\" + std::to_string(pid_) + "\\task\\";
    WIN32_FIND_DATAA found{};
    UniqueFindHandle find(::FindFirstFileA((task + "*").c_str(), &found));
    if (!find.valid()) return;
    do {
      const long tid = std::strtol(found.cFileName, nullptr, 10);
      if (tid <= 0 || open_.count(tid)) continue;
      Files files;
      files.status = Open(task + found.cFileName + "\\status");
      files.schedstat = Open(task + found.cFileName + "\\schedstat");
      if (!files.status.valid() || !files.schedstat.valid()) continue;
      std::string name = ReadAll(Open(task + found.cFileName + "\\comm").get());
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      files.name = name;
      open_.emplace(tid, std::move(files));
    } while (::FindNextFileA(find.get(), &found));
  }

  // The counters of every open thread that still runs.
  std::map<long, ThreadSample> Read() const {
    std::map<long, ThreadSample> samples;
    for (const auto& [tid, files] : open_) {
      const std::string status = ReadAll(files.status.get());
      const std::string sched = ReadAll(files.schedstat.get());
      if (status.empty() || sched.empty()) continue;  // the thread has ended
      ThreadSample s;
      s.run_ns = std::strtoll(sched.c_str(), nullptr, 10);
      s.voluntary = Field(status, "\nvoluntary_ctxt_switches:");
      s.involuntary = Field(status, "\nnonvoluntary_ctxt_switches:");
      samples[tid] = s;
    }
    return samples;
  }

  std::string Name(long tid) const {
    const auto found = open_.find(tid);
    return found == open_.end() ? std::string() : found->second.name;
  }

 private:
  struct Files {
    UniqueFileHandle status;
    UniqueFileHandle schedstat;
    std::string name;
  };

  static UniqueFileHandle Open(const std::string& path) {
    return UniqueFileHandle(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  // The file from its start: the kernel makes a /proc file's text afresh at each read from 0.
  static std::string ReadAll(HANDLE file) {
    std::string text;
    char buffer[4096];
    for (;;) {
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(text.size());
      DWORD got = 0;
      if (!::ReadFile(file, buffer, sizeof buffer, &got, &at) || got == 0) break;
      text.append(buffer, got);
    }
    return text;
  }
  static long long Field(const std::string& text, const char* key) {
    const size_t at = text.find(key);
    return at == std::string::npos ? -1 : std::strtoll(text.c_str() + at + std::strlen(key), nullptr, 10);
  }

  long pid_;
  std::map<long, Files> open_;
};

// ---------------------------------------------------------------------------------------------
// The bar's window and its message loop

// What reached the window thread during a phase.
struct Tally {
  int wakeups = 0;        // returns of the wait for input
  int empty_wakeups = 0;  // of them, those that took no message out of the queue
  std::map<UINT, int> taken;          // messages taken out of the queue, by number
  std::map<UINT, int> window_calls;   // the window procedure's calls, sent messages included
  std::map<LPARAM, int> follow_kinds; // the follower's messages, by what they tell
  ULONGLONG last_follow_tick = 0;     // when the last of them came
};

Tally* g_tally = nullptr;

// A bar as the launch sees it: a hidden window that hands the follower's messages to the launcher.
class BenchBar : public pelmora::LaunchHost {
 public:
  explicit BenchBar(pelmora::HandOffTimes times) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "PelmoraFollowBenchBar";
    ::RegisterClassA(&wc);
    hwnd_ = ::CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    launcher.SetHandOffTimes(times);
    launcher.Attach(*this);
  }
  ~BenchBar() { ::DestroyWindow(hwnd_); }

  HWND hwnd() const override { return hwnd_; }
  pelmora::EntryTable& Entries() override { return table; }
  bool Unloaded() const override { return false; }
  void PlayCue(int) override {}
  void RefreshButtons() override {}
  void CheckMePos() override {}

  Launcher launcher;
  pelmora::EntryTable table;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (g_tally) {
      ++g_tally->window_calls[m];
      if (m == Launcher::kFollowMessage) {
        ++g_tally->follow_kinds[lp];
        g_tally->last_follow_tick = ::GetTickCount64();
      }
    }
    auto* self = reinterpret_cast<BenchBar*>(::GetWindowLongPtrA(w, GWLP_USERDATA));
    if (self && self->launcher.HandleMessage(m, wp, lp)) return 0;
    return ::DefWindowProcA(w, m, wp, lp);
  }
  HWND hwnd_ = nullptr;
};

// Takes every queued message out and dispatches it; gives how many.
int Drain(Tally& tally) {
  int taken = 0;
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ++taken;
    ++tally.taken[msg.message];
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return taken;
}

// Runs the thread's messages until `done` answers true or `limit_ms` has passed (not measured:
// waits with a time-out).
bool PumpUntil(Tally& tally, const std::function<bool()>& done, DWORD limit_ms) {
  g_tally = &tally;
  const ULONGLONG end = ::GetTickCount64() + limit_ms;
  bool met = false;
  for (;;) {
    Drain(tally);
    if (done()) {
      met = true;
      break;
    }
    const ULONGLONG now = ::GetTickCount64();
    if (now >= end) break;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50)),
                                QS_ALLINPUT);
  }
  g_tally = nullptr;
  return met;
}

double ThreadCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return -1;
  auto ticks = [](const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
}

struct PhaseResult {
  std::string name;
  Tally tally;
  double window_cpu_ms = 0;
  bool have_linux = false;
  ThreadDelta window;                 // the window thread's gains
  std::vector<ThreadDelta> threads;   // every thread's gains
  int threads_before = 0;
  int threads_after = 0;
  int threads_lost = 0;  // ended during the phase
};

struct LinuxIds {
  bool on = false;
  long pid = 0;
  long window_tid = 0;
  std::unique_ptr<ProcessThreads> threads;
};

// One measured phase of `seconds`: the loop waits for input without a time-out, and for the
// phase's end on a waitable timer.
PhaseResult Measure(const std::string& name, int seconds, LinuxIds& linux_ids) {
  PhaseResult r;
  r.name = name;
  UniqueKernelHandle end(::CreateWaitableTimerA(nullptr, TRUE, nullptr));
  LARGE_INTEGER due;
  due.QuadPart = -static_cast<LONGLONG>(seconds) * 10'000'000;
  ::SetWaitableTimer(end.get(), &due, 0, nullptr, nullptr, FALSE);
  // GetThreadTimes asks the Wine server, so it is read outside the /proc readings.
  const double cpu0 = ThreadCpuMs();
  std::map<long, ThreadSample> before;
  if (linux_ids.on) {
    linux_ids.threads->OpenNew();
    // The first read of a file just opened asks the Wine server for its descriptor: done once
    // here, so that the reading that starts the phase asks nothing.
    static_cast<void>(linux_ids.threads->Read());
    before = linux_ids.threads->Read();
  }
  g_tally = &r.tally;
  const HANDLE wait_on = end.get();
  for (;;) {
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &wait_on, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) break;
    if (woke != WAIT_OBJECT_0 + 1) {
      std::printf("  (the wait failed: %lu, error %lu)\n", woke, ::GetLastError());
      break;
    }
    ++r.tally.wakeups;
    if (Drain(r.tally) == 0) ++r.tally.empty_wakeups;
  }
  g_tally = nullptr;
  std::map<long, ThreadSample> after;
  if (linux_ids.on) after = linux_ids.threads->Read();
  r.window_cpu_ms = ThreadCpuMs() - cpu0;
  if (!linux_ids.on) return r;

  // Threads born during the phase count whole.
  linux_ids.threads->OpenNew();
  for (const auto& [tid, sample] : linux_ids.threads->Read())
    if (!before.count(tid) && !after.count(tid)) after[tid] = sample;
  r.have_linux = true;
  r.threads_before = static_cast<int>(before.size());
  r.threads_after = static_cast<int>(after.size());
  for (const auto& [tid, was] : before)
    if (!after.count(tid)) ++r.threads_lost;
  for (const auto& [tid, now] : after) {
    ThreadDelta d;
    d.tid = tid;
    d.name = linux_ids.threads->Name(tid);
    const auto was = before.find(tid);
    d.born = was == before.end();
    const ThreadSample base = d.born ? ThreadSample{} : was->second;
    d.gained = {now.run_ns - base.run_ns, now.voluntary - base.voluntary, now.involuntary - base.involuntary};
    if (tid == linux_ids.window_tid) r.window = d;
    r.threads.push_back(d);
  }
  return r;
}

// ---------------------------------------------------------------------------------------------
// Report

std::string MessageName(UINT m) {
  static const std::map<UINT, const char*> kNames = {
      {WM_TIMER, "WM_TIMER"},
      {Launcher::kFollowMessage, "the follower's message"},
      {WM_DISPLAYCHANGE, "WM_DISPLAYCHANGE"},
      {WM_SETTINGCHANGE, "WM_SETTINGCHANGE"},
      {WM_PAINT, "WM_PAINT"},
      {WM_NCPAINT, "WM_NCPAINT"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"},
      {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"},
      {WM_DEVMODECHANGE, "WM_DEVMODECHANGE"},
  };
  char number[16];
  std::snprintf(number, sizeof number, "0x%04X", m);
  const auto found = kNames.find(m);
  return found == kNames.end() ? std::string(number) : std::string(number) + " " + found->second;
}

std::string FollowKindName(LPARAM what) {
  switch (what) {
    case JOB_OBJECT_MSG_NEW_PROCESS: return "job: new process";
    case JOB_OBJECT_MSG_EXIT_PROCESS: return "job: process exited";
    case JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS: return "job: process exited abnormally";
    case JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO: return "job: no active process";
    case pelmora::kFollowedProcessEnded: return "followed process ended";
    case pelmora::kAdoptedProcessEnded: return "adopted program ended";
    default: return "job message " + std::to_string(static_cast<long long>(what));
  }
}

void PrintMessages(const char* indent, const Tally& t) {
  if (t.taken.empty() && t.window_calls.empty()) {
    std::printf("%snone\n", indent);
    return;
  }
  for (const auto& [m, n] : t.taken) std::printf("%staken from the queue: %s x%d\n", indent, MessageName(m).c_str(), n);
  for (const auto& [m, n] : t.window_calls)
    std::printf("%sthe window procedure: %s x%d\n", indent, MessageName(m).c_str(), n);
  for (const auto& [what, n] : t.follow_kinds)
    std::printf("%s  the follower's: %s x%d\n", indent, FollowKindName(what).c_str(), n);
}

int PhaseSeconds(int argc, char** argv) {
  const char* given = argc > 1 ? argv[1] : std::getenv("PELMORA_BENCH_PHASE_SECONDS");
  const int seconds = given ? std::atoi(given) : 20;
  return seconds > 0 ? seconds : 20;
}

int Depth() { return static_cast<int>(pelmora::test::CurrentMode().dmBitsPerPel); }

// The fixture program's process id from the first line of its log.
DWORD GamePid(const std::string& log) {
  const size_t at = log.find("start pid=");
  return at == std::string::npos ? 0 : static_cast<DWORD>(std::strtoul(log.c_str() + at + 10, nullptr, 10));
}

// The top-level window of class `class_name` that process `pid` owns (other programs of the same
// Wine prefix may show the same fixture).
HWND WindowOf(DWORD pid, const char* class_name) {
  struct Search {
    DWORD pid;
    const char* class_name;
    HWND found;
  } search{pid, class_name, nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM lp) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        char name[64] = {};
        ::GetClassNameA(window, name, sizeof name);
        if (owner != s.pid || std::strcmp(name, s.class_name) != 0) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return pid ? search.found : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = PhaseSeconds(argc, argv);
  pelmora::test::DisplayModeGuard display;
  pelmora::test::RegistryValueGuard saver(HKEY_CURRENT_USER, "Control Panel\\Desktop", "ScreenSaveActive");
  pelmora::test::RegistryValueGuard autorun(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom",
                                            "AutoRun");

  // The programs, in a folder of their own.
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  const std::string fixtures = Folder(self) + "..\\fixtures\\";
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "pelmora-follow-bench-" + std::to_string(::GetCurrentProcessId()) + "\\";
  ::CreateDirectoryA(folder.c_str(), nullptr);
  if (!::CopyFileA((fixtures + "lifetime_prog.exe").c_str(), (folder + "game.exe").c_str(), FALSE) ||
      !::CopyFileA((fixtures + "launcher_prog.exe").c_str(), (folder + "stub.exe").c_str(), FALSE)) {
    std::printf("missing %slifetime_prog.exe or launcher_prog.exe: build the targets lifetime_prog and launcher_prog\n",
                fixtures.c_str());
    return 1;
  }
  const int game_ms = (seconds + 15) * 1000;
  WriteText(folder + "game.txt", std::to_string(game_ms) + "\r\n");
  WriteText(folder + "stub.txt", "# exits at once, handing over to nothing\r\n");

  // An emptied job counts as a hand-off within 5 s of its launch (the stub ends within a second;
  // the game runs far longer), and a hand-off is waited for well past the phase's end.
  const pelmora::HandOffTimes times{5000, (kSettleSeconds + seconds + 15) * 1000LL};
  BenchBar bar(times);
  const int home_depth = Depth();
  const int other_depth = home_depth == 16 ? 32 : 16;
  LaunchEntry home;
  home.ColorD = home_depth;
  home.ScreenSaver = 1;
  bar.table.Append(home);
  LaunchEntry game;
  game.Srcpath = folder + "game.exe";
  game.ColorD = other_depth;
  game.Smd = 1;
  game.ReturnHome = 1;
  bar.table.Append(game);
  LaunchEntry stub = game;
  stub.Srcpath = folder + "stub.exe";
  stub.WaitFor = "absent.exe";
  bar.table.Append(stub);

  LinuxIds linux_ids;
  linux_ids.on = OnWineLinux();
  if (linux_ids.on) {
    linux_ids.pid = LinuxCall(kLinuxGetPid);
    linux_ids.window_tid = LinuxCall(kLinuxGetTid);
    linux_ids.threads = std::make_unique<ProcessThreads>(linux_ids.pid);
    linux_ids.threads->OpenNew();
    linux_ids.on = linux_ids.pid > 0 && !linux_ids.threads->Read().empty();
  }

  std::vector<PhaseResult> results;
  std::vector<std::string> notes;
  Tally settle_idle, settle_game, settle_stub, after_game;

  // 1. Idle.
  PumpUntil(settle_idle, [] { return false; }, 1000);
  results.push_back(Measure("idle, nothing followed", seconds, linux_ids));
  // Control: what a phase's own start and end cost, which a shorter idle phase shows alike.
  results.push_back(Measure("control: idle 1 s", 1, linux_ids));

  // 2. Following game.exe.
  std::set<long> threads_before_launch;
  if (linux_ids.on)
    for (const ThreadDelta& t : results.back().threads) threads_before_launch.insert(t.tid);
  g_tally = &settle_game;  // the launch runs pending messages itself
  bar.launcher.Click(2);
  PumpUntil(settle_game, [] { return false; }, kSettleSeconds * 1000);
  const bool following = bar.launcher.Following();
  const int switched_depth = Depth();
  const std::string game_log = ReadText(folder + "game.log");
  results.push_back(Measure("following game.exe", seconds, linux_ids));
  const std::string game_log_after = ReadText(folder + "game.log");
  notes.push_back(std::string("following game.exe: ") + (following ? "followed" : "NOT followed") + ", depth " +
                  std::to_string(home_depth) + " -> " + std::to_string(switched_depth) + ", the program " +
                  (GamePid(game_log) ? "started" : "DID NOT START") + " and " +
                  (game_log_after.find("end pid=") == std::string::npos ? "still ran at the phase's end"
                                                                        : "HAD ENDED before the phase's end"));
  // The program is asked to close; the return home follows its end.
  const ULONGLONG asked = ::GetTickCount64();
  if (const HWND window = WindowOf(GamePid(game_log), "PelmoraLifetimeFixture")) ::PostMessageA(window, WM_CLOSE, 0, 0);
  ULONGLONG logged_end = 0;  // when game.exe's log first showed its end
  bool returned = PumpUntil(after_game, [&] {
    if (!logged_end && ReadText(folder + "game.log").find("end pid=") != std::string::npos)
      logged_end = ::GetTickCount64();
    return !bar.launcher.Following();
  }, 10000);
  const ULONGLONG return_ms = ::GetTickCount64() - asked;
  if (ReadText(folder + "game.log").find("end pid=") == std::string::npos) {
    UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, GamePid(game_log)));
    if (process) {
      ::TerminateProcess(process.get(), 1);
      ::WaitForSingleObject(process.get(), 5000);
    }
    notes.push_back("game.exe did not close when asked and was ended");
  }
  if (!returned) {
    bar.launcher.End();
    notes.push_back("the return home did not come within 10 s of the close request; ended by Launcher::End");
  } else {
    notes.push_back("game.exe closed when asked; it logged its end " +
                    (logged_end ? std::to_string(logged_end - asked) + " ms later" : std::string("never")) +
                    ", its job's last message came " +
                    std::to_string(after_game.last_follow_tick ? after_game.last_follow_tick - asked : 0) +
                    " ms later, the return home " + std::to_string(return_ms) + " ms later, depth now " +
                    std::to_string(Depth()));
  }

  // 3. Waiting for a hand-off that never comes.
  g_tally = &settle_stub;
  bar.launcher.Click(3);
  PumpUntil(settle_stub, [] { return false; }, kSettleSeconds * 1000);
  const bool waiting = bar.launcher.Following() && ReadText(folder + "stub.log").find("exit") != std::string::npos;
  results.push_back(Measure("waiting for a hand-off", seconds, linux_ids));
  const bool still_waiting = bar.launcher.Following();
  notes.push_back(std::string("waiting for a hand-off: the stub ") + (waiting ? "had ended and the launch waited" :
                  "DID NOT END, or the launch was not followed") + " at the phase's start, " +
                  (still_waiting ? "still waited at its end" : "HAD STOPPED WAITING before its end"));
  bar.launcher.End();
  notes.push_back(std::string("after Launcher::End: ") + (bar.launcher.Following() ? "STILL FOLLOWING" : "nothing followed") +
                  ", depth " + std::to_string(Depth()));

  // Control: a window timer of one second, which must show as one wake-up and one WM_TIMER a second.
  ::SetTimer(bar.hwnd(), kControlTimer, 1000, nullptr);
  results.push_back(Measure("control: a 1 s window timer", seconds, linux_ids));
  ::KillTimer(bar.hwnd(), kControlTimer);

  // Report.
  std::printf("Following a launched program (bench_win_follow_bench): the bar's hidden window, %d s a phase.\n",
              seconds);
  std::printf("wake-ups: returns of MsgWaitForMultipleObjects(INFINITE) for input (the phase's own end not counted);\n"
              "window CPU: GetThreadTimes; run: schedstat run time; switches: context switches, voluntary/involuntary.\n");
  std::printf("  %-30s %9s %7s %10s %10s %12s %14s %11s %8s\n", "", "wake-ups", "empty", "window CPU", "window run",
              "window", "process", "process run", "threads");
  std::printf("  %-30s %9s %7s %10s %10s %12s %14s %11s %8s\n", "", "", "", "ms", "ms", "switches", "switches", "ms",
              "");
  for (const PhaseResult& r : results) {
    char window_sw[32] = "-", process_sw[32] = "-", window_run[32] = "-", process_run[32] = "-", threads[32] = "-";
    if (r.have_linux) {
      long long v = 0, n = 0, run = 0;
      for (const ThreadDelta& t : r.threads) {
        v += t.gained.voluntary;
        n += t.gained.involuntary;
        run += t.gained.run_ns;
      }
      std::snprintf(window_sw, sizeof window_sw, "%lld (%lld/%lld)", r.window.gained.voluntary + r.window.gained.involuntary,
                    r.window.gained.voluntary, r.window.gained.involuntary);
      std::snprintf(process_sw, sizeof process_sw, "%lld (%lld/%lld)", v + n, v, n);
      std::snprintf(window_run, sizeof window_run, "%.3f", r.window.gained.run_ns / 1e6);
      std::snprintf(process_run, sizeof process_run, "%.3f", run / 1e6);
      std::snprintf(threads, sizeof threads, "%d-%d", r.threads_before, r.threads_after);
    }
    std::printf("  %-30s %9d %7d %10.1f %10s %12s %14s %11s %8s\n", r.name.c_str(), r.tally.wakeups,
                r.tally.empty_wakeups, r.window_cpu_ms, window_run, window_sw, process_sw, process_run, threads);
  }
  std::printf("\nMessages of each phase:\n");
  for (const PhaseResult& r : results) {
    std::printf("  %s:\n", r.name.c_str());
    PrintMessages("    ", r.tally);
  }
  if (linux_ids.on) {
    std::printf("\nThreads of the process (Linux pid %ld): switches (voluntary/involuntary), run ms:\n", linux_ids.pid);
    for (const PhaseResult& r : results) {
      std::printf("  %s:%s\n", r.name.c_str(),
                  r.threads_lost ? (" " + std::to_string(r.threads_lost) + " thread(s) ended meanwhile, not counted").c_str()
                                 : "");
      for (const ThreadDelta& t : r.threads) {
        std::string role;
        if (t.tid == linux_ids.window_tid) role = "the window thread";
        else if (!threads_before_launch.empty() && !threads_before_launch.count(t.tid)) role = "born at or after the first launch";
        if (t.born) role += role.empty() ? "born during the phase" : ", born during the phase";
        std::printf("    tid %-8ld %-16s %5lld/%-5lld %9.3f  %s\n", t.tid, t.name.c_str(), t.gained.voluntary,
                    t.gained.involuntary, t.gained.run_ns / 1e6, role.c_str());
      }
    }
  } else {
    std::printf("\n(not under Wine on Linux: no /proc figures)\n");
  }
  std::printf("\nThe launches' own messages, before their phases (%d s each; not measured):\n", kSettleSeconds);
  std::printf("  game.exe launched:\n");
  PrintMessages("    ", settle_game);
  std::printf("  game.exe closed, until the return home:\n");
  PrintMessages("    ", after_game);
  std::printf("  stub.exe launched:\n");
  PrintMessages("    ", settle_stub);
  std::printf("\nChecks:\n");
  for (const std::string& note : notes) std::printf("  %s\n", note.c_str());

  for (const char* name : {"game.exe", "game.txt", "game.log", "stub.exe", "stub.txt", "stub.log"})
    ::DeleteFileA((folder + name).c_str());
  ::RemoveDirectoryA(folder.c_str());
  return 0;
}
