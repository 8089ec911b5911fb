/*
 * Runs one copy of the bar under Wine for an end-to-end test and watches it from the Linux side.
 * The constructor checks for an X display, the Wine prefix and the built pelmora.exe, and copies
 * the program into a fresh temporary folder; any failure is kept in setup_error_ and reported by
 * Start. Start spawns wine from that folder. The Wait methods poll the bar's X windows every 100
 * ms until a condition holds or a limit passes, and Close and WaitForExit poll for the end of the
 * process. The destructor kills what still runs and removes the folder.
 */
#include "bar_session.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <signal.h>

namespace pelmora::e2e {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
constexpr const char* kExeName = "pelmora.exe";
constexpr const char* kWindowTitle = "Pelmora";
}  // namespace

BarSession::BarSession() {
  std::string error;
  if (EnsureDisplay(&error).empty()) {
    setup_error_ = "no X display: " + error;
    return;
  }
  if (!EnsureWinePrefix(&error)) {
    setup_error_ = error;
    return;
  }
  const std::string exe = WinBuildDir() + "/" + kExeName;
  if (!fs::exists(exe)) {
    setup_error_ = exe + " does not exist: build the Windows build first (PELMORA_WIN_BUILD_DIR=" + WinBuildDir() + ")";
    return;
  }
  root_ = MakeTempFolder("pelmora-e2e");
  if (root_.empty()) {
    setup_error_ = "cannot make a temporary folder";
    return;
  }
  folder_ = root_ + "/bar";
  std::error_code ec;
  fs::create_directory(folder_, ec);
  // The copy runs only when the folder was made; ec then holds whichever step failed, for the one
  // message.
  if (!ec) fs::copy_file(exe, folder_ + "/" + kExeName, ec);
  if (ec) setup_error_ = "cannot copy " + exe + " into " + folder_ + ": " + ec.message();
}

BarSession::~BarSession() {
  // A child already reaped is not signalled again.
  if (pid_ > 0 && !exited_) {
    KillChild(pid_);
    exited_ = true;
  }
  if (!folder_.empty()) {
    // Whatever Wine started from this folder under another pid goes too.
    for (pid_t p : FindProcesses(kExeName, folder_)) kill(p, SIGKILL);
  }
  const char* keep = std::getenv("PELMORA_E2E_KEEP");
  if (!root_.empty()) {
    // PELMORA_E2E_KEEP=1 keeps the whole temporary root, wine.out and wine.err included; any other
    // value, or none, removes it.
    if (keep != nullptr && std::string(keep) == "1") {
      std::printf("[ e2e ] kept the bar's folder %s\n", folder_.c_str());
    } else {
      std::error_code ec;
      fs::remove_all(root_, ec);
    }
  }
}

bool BarSession::WriteFile(const std::string& name, const std::string& bytes) const {
  return !folder_.empty() && WriteFileBytes(PathOf(name), bytes);
}

std::optional<std::string> BarSession::ReadFile(const std::string& name) const {
  if (folder_.empty()) return std::nullopt;
  return ReadFileBytes(PathOf(name));
}

std::optional<IniDocument> BarSession::ReadSettings() const {
  std::optional<std::string> bytes = ReadSettingsBytes();
  if (!bytes) return std::nullopt;
  return IniDocument::Parse(*bytes);
}

std::string BarSession::InstallFixture(const std::string& exe_name) const {
  const std::string source = WinBuildDir() + "/fixtures/" + exe_name;
  // An empty result means no session, an unbuilt fixture or a failed copy; an existing copy is
  // overwritten, so a second install refreshes it.
  if (root_.empty() || !fs::exists(source)) return "";
  std::error_code ec;
  fs::create_directories(AppsFolder(), ec);
  const std::string target = AppsFolder() + "/" + exe_name;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  return ec ? "" : target;
}

std::map<std::string, std::string> BarSession::Env() const {
  std::map<std::string, std::string> env = WineEnv();
  // Variables set for this session win over Wine's own variables of the same name.
  for (const auto& [name, value] : extra_env_) env[name] = value;
  return env;
}

testing::AssertionResult BarSession::Start() {
  if (!Ready()) return testing::AssertionFailure() << "the session could not be set up: " << setup_error_;
  if (Running()) return testing::AssertionFailure() << "the bar was started already and still runs";
  // Here pid_ > 0 means an earlier run of this session whose wine has ended; if its pelmora.exe
  // still runs in the folder, the start is refused.
  if (pid_ > 0 && !FindProcesses(kExeName, folder_).empty())
    return testing::AssertionFailure() << "a pelmora.exe of the last run still runs in " << folder_;
  // The last run's state is cleared before anything can fail, so a failed start leaves no old exit
  // code or window rectangle behind.
  pid_ = -1;
  exited_ = false;
  exit_code_ = -1;
  window_ = Rect{};
  // Taken before the spawn, so the image shows the screen without the bar.
  background_ = CaptureScreen();
  if (!background_) return testing::AssertionFailure() << "cannot capture the screen before the start";
  SpawnOptions options;
  options.env = Env();
  options.cwd = folder_;
  options.stdout_path = root_ + "/wine.out";
  options.stderr_path = root_ + "/wine.err";
  std::string error;
  pid_ = Spawn({"wine", folder_ + "/" + kExeName}, options, &error);
  if (pid_ < 0) return testing::AssertionFailure() << "cannot start wine: " << error;
  return testing::AssertionSuccess();
}

void BarSession::Reap() {
  if (pid_ <= 0 || exited_) return;
  // A zero wait only asks whether the child has ended; once it has, exited_ stops any further wait
  // on the pid.
  if (auto code = WaitChild(pid_, Millis(0))) {
    exited_ = true;
    exit_code_ = *code;
  }
}

bool BarSession::Running() {
  Reap();
  return pid_ > 0 && !exited_;
}

std::optional<XWindowInfo> BarSession::FindMainWindow() const {
  // Wine gives each X window the Linux pid of its process (_NET_WM_PID), and the pid of `wine
  // pelmora.exe` is the program's own. Of the program's windows (Wine adds a 1x1 "Default IME"),
  // the main window is the visible one titled "Pelmora", else the largest visible one.
  std::optional<XWindowInfo> best;
  for (const XWindowInfo& w : FindXWindows(kExeName)) {
    if (!w.viewable || w.pid != pid_) continue;
    if (w.name == kWindowTitle) return w;
    // When two windows have the same area, the one found first is kept.
    if (!best || w.rect.width * w.rect.height > best->rect.width * best->rect.height) best = w;
  }
  // A fallback of 1x1 or smaller, such as the IME window alone, does not count as the main window.
  if (best && best->rect.width > 1 && best->rect.height > 1) return best;
  return std::nullopt;
}

std::vector<XWindowInfo> BarSession::ProcessXWindows() const {
  std::vector<XWindowInfo> own;
  // Hidden windows count here too, unlike in FindMainWindow.
  for (const XWindowInfo& w : FindXWindows(kExeName))
    if (w.pid == pid_) own.push_back(w);
  return own;
}

std::optional<Rect> BarSession::CurrentWindow() const {
  std::optional<XWindowInfo> w = FindMainWindow();
  if (!w) return std::nullopt;
  return w->rect;
}

testing::AssertionResult BarSession::WaitForWindow(Millis limit) {
  if (pid_ <= 0) return testing::AssertionFailure() << "the bar was not started";
  const auto start = Clock::now();
  while (Clock::now() - start < limit) {
    if (std::optional<XWindowInfo> w = FindMainWindow()) {
      window_ = w->rect;
      return testing::AssertionSuccess();
    }
    // A process that has ended fails the wait at once, with Wine's output, rather than waiting out
    // the limit.
    if (!Running()) {
      return testing::AssertionFailure() << "pelmora.exe ended (exit " << exit_code_
                                         << ") before its window appeared; " << WineLog();
    }
    std::this_thread::sleep_for(Millis(100));
  }
  return testing::AssertionFailure() << "no visible \"" << kWindowTitle << "\" window of pelmora.exe (pid " << pid_
                                     << ") within " << limit.count() << " ms; " << WineLog();
}

testing::AssertionResult BarSession::WaitForWindowRect(const std::function<bool(const Rect&)>& accept, Millis limit,
                                                       Rect* last, const std::string& what) {
  const auto start = Clock::now();
  std::optional<Rect> seen;
  // At least one look is taken even with a zero limit, and `last` gets each rectangle seen, so a
  // caller learns the final one on failure too.
  for (;;) {
    seen = CurrentWindow();
    if (seen) {
      if (last != nullptr) *last = *seen;
      if (accept(*seen)) {
        window_ = *seen;
        return testing::AssertionSuccess();
      }
    }
    if (Clock::now() - start >= limit) break;
    std::this_thread::sleep_for(Millis(100));
  }
  return testing::AssertionFailure() << "the bar's window did not become " << what << " within " << limit.count()
                                     << " ms; last seen: " << (seen ? seen->Describe() : std::string("not visible"));
}

testing::AssertionResult BarSession::WaitForStableWindow(Millis settle, Millis limit) {
  const auto start = Clock::now();
  std::optional<Rect> held;
  auto held_since = Clock::now();
  while (Clock::now() - start < limit) {
    std::optional<Rect> now = CurrentWindow();
    // A vanished window, or any change of place or size, restarts the settle clock: with settle
    // 500 ms, one rectangle must be seen on polls at least 500 ms apart.
    if (!now) {
      held.reset();
    } else if (!held || now->x != held->x || now->y != held->y || now->width != held->width ||
               now->height != held->height) {
      held = now;
      held_since = Clock::now();
    } else if (Clock::now() - held_since >= settle) {
      window_ = *held;
      return testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(Millis(100));
  }
  return testing::AssertionFailure() << "the bar's window did not keep one place and size for " << settle.count()
                                     << " ms within " << limit.count() << " ms; last seen: "
                                     << (held ? held->Describe() : std::string("not visible"));
}

testing::AssertionResult BarSession::Close(Millis limit) {
  if (pid_ <= 0) return testing::AssertionFailure() << "the bar was not started";
  if (!Running()) {
    return testing::AssertionFailure() << "pelmora.exe had already ended (exit " << exit_code_
                                       << ") before it was closed; " << WineLog();
  }
  const auto start = Clock::now();
  // taskkill without /F sends a close request by image name rather than forcing an end; the limit
  // covers both the taskkill run and the wait after it.
  RunResult kill = RunWine({"taskkill", "/IM", kExeName}, limit);
  if (kill.exit_code != 0) {
    return testing::AssertionFailure() << "wine taskkill /IM " << kExeName << " failed: " << kill.Describe();
  }
  while (Clock::now() - start < limit) {
    // Success needs the spawned wine gone, no pelmora.exe left in the folder and an exit status of
    // 0.
    if (!Running() && FindProcesses(kExeName, folder_).empty()) {
      if (exit_code_ != 0) {
        return testing::AssertionFailure() << "pelmora.exe ended with exit status " << exit_code_
                                           << " after the close request; " << WineLog();
      }
      return testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(Millis(50));
  }
  return testing::AssertionFailure() << "pelmora.exe still runs " << limit.count()
                                     << " ms after `wine taskkill /IM pelmora.exe`; " << WineLog();
}

testing::AssertionResult BarSession::WaitForExit(Millis limit) {
  if (pid_ <= 0) return testing::AssertionFailure() << "the bar was not started";
  const auto start = Clock::now();
  while (Clock::now() - start < limit) {
    if (!Running() && FindProcesses(kExeName, folder_).empty()) {
      if (exit_code_ != 0) {
        return testing::AssertionFailure() << "pelmora.exe ended with exit status " << exit_code_ << "; "
                                           << WineLog();
      }
      return testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(Millis(50));
  }
  return testing::AssertionFailure() << "pelmora.exe did not end within " << limit.count() << " ms; " << WineLog();
}

std::string BarSession::Screenshot(const std::string& name, bool window_only) const {
  const std::string path = ArtifactDir() + "/" + name + ".png";
  std::optional<Rect> region;
  if (window_only) {
    const std::optional<Rect> screen = ScreenRect();
    if (!screen) return "";
    std::optional<Rect> w = CurrentWindow();
    // When the window cannot be found now, the rectangle the last wait accepted is used.
    Rect r = w ? *w : window_;
    const int margin = 20;
    Rect g;
    // A 20-pixel margin is added and clipped to the screen: a window at x 10 and 100 wide on a
    // 1024-wide screen gives x 0 and width 130.
    g.x = std::max(0, r.x - margin);
    g.y = std::max(0, r.y - margin);
    g.width = std::min(screen->width, r.Right() + margin) - g.x;
    g.height = std::min(screen->height, r.Bottom() + margin) - g.y;
    if (g.width > 0 && g.height > 0) region = g;
  }
  return SaveScreenshot(path, region) ? path : "";
}

std::string BarSession::WineLog() const {
  std::string out = ReadFileBytes(root_ + "/wine.out").value_or("");
  std::string err = ReadFileBytes(root_ + "/wine.err").value_or("");
  std::string all = out + err;
  if (all.empty()) return "Wine printed nothing";
  // Only the last 1500 characters are kept, marked with a leading "...".
  if (all.size() > 1500) all = "..." + all.substr(all.size() - 1500);
  return "Wine's output: " + all;
}

std::vector<std::string> RecorderLog(const BarSession& bar) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFileBytes(bar.AppsFolder() + "/recorder.log").value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    // Windows line ends lose their '\r', and empty lines are dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace pelmora::e2e
