/*
 * Supplies the process, display, Wine and registry plumbing of the end-to-end tests. Commands run
 * through Spawn and Run, which fork and exec with a merged environment and collect output through
 * temporary files. EnsureDisplay settles one X display for the whole test program, either an
 * allowed existing one or a private Xvfb torn down at exit, and the X helpers and Wine calls call
 * it first. EnsureWinePrefix builds or reuses the prefix once per process, and RunWine starts
 * every Windows program through it. Window, pointer and screen queries run xdotool, xwininfo,
 * xprop, xdpyinfo and ImageMagick's import and parse their text.
 */
#include "harness.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pelmora::e2e {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Unset and empty variables both give the fallback, so setting one to "" does not override the
// built-in path.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? std::string(v) : fallback;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

// Splits on LF and drops one trailing CR per line, so CRLF output of Windows programs and LF
// output of X tools read alike; a last line without a newline is kept, and a final newline adds no
// empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Compares only the first prefix.size() bytes, ignoring case, so a value name matches whatever
// case the output shows it in.
bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

// Spawns with fork and exec: everything the child needs is prepared before the fork, and the child
// calls only async-signal-safe functions. `die_with_parent` makes the kernel end the child when
// this program dies (used for our own Xvfb, so that a crashed test leaves no display behind).
pid_t SpawnImpl(const std::vector<std::string>& argv, const SpawnOptions& options, bool die_with_parent,
                std::string* error) {
  if (argv.empty()) {
    if (error) *error = "empty command";
    return -1;
  }
  // The child's environment is this process's environment with options.env laid over it; building
  // it and the argument arrays before the fork keeps the child free of allocation.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) env[std::string(*e, static_cast<size_t>(eq - *e))] = std::string(eq + 1);
  }
  for (const auto& [k, v] : options.env) env[k] = v;
  std::vector<std::string> env_strings;
  env_strings.reserve(env.size());
  for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (auto& s : args) argp.push_back(s.data());
  argp.push_back(nullptr);
  // An empty path sends the stream to /dev/null; a given path is created or truncated by the
  // child.
  const std::string out_path = options.stdout_path.empty() ? "/dev/null" : options.stdout_path;
  const std::string err_path = options.stderr_path.empty() ? "/dev/null" : options.stderr_path;
  const std::string cwd = options.cwd;
  const pid_t parent = getpid();

  // The status pipe is close-on-exec: a successful exec closes the write end and the parent reads
  // 0 bytes, while a failure before or during exec writes {step, errno}, 8 bytes, so the parent
  // learns at once whether the start worked.
  int status_pipe[2];
  if (pipe2(status_pipe, O_CLOEXEC) != 0) {
    if (error) *error = std::string("pipe: ") + std::strerror(errno);
    return -1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    if (error) *error = std::string("fork: ") + std::strerror(errno);
    close(status_pipe[0]);
    close(status_pipe[1]);
    return -1;
  }
  if (pid == 0) {
    if (die_with_parent) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      // The parent may have died before prctl took effect; then getppid no longer matches and the
      // child quits instead of outliving it.
      if (getppid() != parent) _exit(127);
    }
    setpgid(0, 0);  // its own process group: a Ctrl-C of the test does not reach it twice
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // step records which stage failed (1 open, 2 dup2, 3 chdir, 4 exec), and the errno of that
    // stage goes along with it.
    int step = 0;
    if (in < 0 || out < 0 || err < 0) step = 1;
    if (step == 0 && (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)) step = 2;
    if (step == 0 && !cwd.empty() && chdir(cwd.c_str()) != 0) step = 3;
    if (step == 0) {
      execvpe(argp[0], argp.data(), envp.data());
      step = 4;
    }
    int code[2] = {step, errno};
    ssize_t ignored = write(status_pipe[1], code, sizeof code);
    (void)ignored;
    _exit(127);
  }
  close(status_pipe[1]);
  int code[2] = {0, 0};
  ssize_t got;
  do {
    got = read(status_pipe[0], code, sizeof code);
  } while (got < 0 && errno == EINTR);
  close(status_pipe[0]);
  // A full 8-byte read means the child reported a failure and is exiting with 127; it is reaped
  // here so it leaves no zombie, and -1 is returned.
  if (got == static_cast<ssize_t>(sizeof code)) {
    std::string what = code[0] == 1   ? "open of stdin/stdout/stderr"
                       : code[0] == 2 ? "dup2"
                       : code[0] == 3 ? "chdir to " + cwd
                                      : "exec";
    if (error) *error = "cannot start " + argv[0] + ": " + what + ": " + std::strerror(code[1]);
    int st;
    waitpid(pid, &st, 0);
    return -1;
  }
  return pid;
}

// Holds the display EnsureDisplay settled on; xvfb stays -1 when an existing display is reused, so
// the destructor tears down only a server this process started. EnsureWinePrefix sets used_wine.
struct OwnDisplay {
  pid_t xvfb = -1;
  std::string name;
  bool used_wine = false;
  ~OwnDisplay() {
    if (xvfb <= 0) return;
    // The Wine processes of the prefix drew on this display: end them before it goes away.
    if (used_wine) Run({"wineserver", "-k"}, Millis(20000), SpawnOptions{WineEnv()});
    kill(xvfb, SIGTERM);
    if (!WaitChild(xvfb, Millis(5000))) KillChild(xvfb);
  }
};
// Constructed on first use and destroyed at program exit, which runs the teardown once.
OwnDisplay& TheOwnDisplay() {
  static OwnDisplay d;
  return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string WinBuildDir() { return EnvOr("PELMORA_WIN_BUILD_DIR", PELMORA_WIN_BUILD_DIR); }
std::string WinePrefix() { return EnvOr("PELMORA_WINEPREFIX", WinBuildDir() + "/wineprefix"); }
std::string SourceDir() { return PELMORA_SOURCE_DIR; }
std::string NativeFixtureDir() { return EnvOr("PELMORA_NATIVE_FIXTURES_DIR", PELMORA_NATIVE_FIXTURES_DIR); }

// Creates the folder when needed, ignoring failure, and returns an absolute path so the result
// stays valid after a change of working folder.
std::string ArtifactDir() {
  std::string dir = EnvOr("PELMORA_E2E_ARTIFACTS", (fs::current_path() / "e2e-artifacts").string());
  std::error_code ec;
  fs::create_directories(dir, ec);
  return fs::absolute(dir).string();
}

std::string RunResult::Describe() const {
  std::ostringstream s;
  if (timed_out)
    s << "timed out";
  else
    s << "exit " << exit_code;
  std::string o = Trim(out), e = Trim(err);
  // Each stream is cut to 600 characters plus "..." so that a failure message stays readable.
  if (o.size() > 600) o = o.substr(0, 600) + "...";
  if (e.size() > 600) e = e.substr(0, 600) + "...";
  if (!o.empty()) s << "; stdout: " << o;
  if (!e.empty()) s << "; stderr: " << e;
  return s.str();
}

std::string Rect::Describe() const {
  std::ostringstream s;
  s << width << "x" << height << "+" << x << "+" << y;
  return s.str();
}

pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options, std::string* error) {
  return SpawnImpl(argv, options, false, error);
}

// Polls every 10 ms with WNOHANG. Gives the exit status for a normal exit, -1 for death by a
// signal or when waitpid fails, and nullopt when the limit passes with the child still running; a
// zero limit makes exactly one check.
std::optional<int> WaitChild(pid_t pid, Millis limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0 && errno != EINTR) return -1;  // not our child (already reaped)
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(Millis(10));
  }
}

// SIGKILL followed by a blocking waitpid, retried on EINTR, so the child is reaped before this
// returns.
void KillChild(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Output goes through two temporary files made by mkstemp: each is closed at once and reopened by
// the child under the same name; once the child has ended or been killed, both are read into the
// result and removed.
RunResult Run(const std::vector<std::string>& argv, Millis limit, const SpawnOptions& options) {
  RunResult result;
  char out_tpl[] = "/tmp/pelmora-e2e-out-XXXXXX";
  char err_tpl[] = "/tmp/pelmora-e2e-err-XXXXXX";
  const int out_fd = mkstemp(out_tpl);
  const int err_fd = mkstemp(err_tpl);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  SpawnOptions o = options;
  o.stdout_path = out_tpl;
  o.stderr_path = err_tpl;
  std::string error;
  const pid_t pid = Spawn(argv, o, &error);
  if (pid < 0) {
    result.err = error;
  } else if (auto code = WaitChild(pid, limit)) {
    result.exit_code = *code;
  } else {
    KillChild(pid);
    result.timed_out = true;
  }
  // Appending keeps a spawn error, when there is one, ahead of whatever the stderr file held.
  result.out += ReadFileBytes(out_tpl).value_or("");
  result.err += ReadFileBytes(err_tpl).value_or("");
  unlink(out_tpl);
  unlink(err_tpl);
  return result;
}

// ---------------------------------------------------------------------------------------------

std::optional<std::string> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Uses TMPDIR when it is set and not empty; mkdtemp fills in the XXXXXX and creates the folder. An
// empty result means failure.
std::string MakeTempFolder(const std::string& stem) {
  std::string tpl = EnvOr("TMPDIR", "/tmp") + "/" + stem + "-XXXXXX";
  std::vector<char> buf(tpl.begin(), tpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) return "";
  return std::string(buf.data());
}

// Wine maps Z: to the Unix root, so "/tmp/a/b" becomes "Z:\tmp\a\b"; the path is expected to be
// absolute.
std::string WinePath(const std::string& unix_path) {
  std::string p = "Z:" + unix_path;
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

// ---------------------------------------------------------------------------------------------

std::string EnsureDisplay(std::string* error) {
  OwnDisplay& own = TheOwnDisplay();
  // The first call decides for the whole process; later calls return the cached name.
  if (!own.name.empty()) return own.name;
  const char* current = std::getenv("DISPLAY");
  const char* allowed = std::getenv("PELMORA_USE_DISPLAY");
  // An existing DISPLAY is used only when PELMORA_USE_DISPLAY is exactly "1" and xdpyinfo can
  // reach it; otherwise a private server is started.
  if (current != nullptr && *current != '\0' && allowed != nullptr && std::string(allowed) == "1") {
    RunResult r = Run({"xdpyinfo", "-display", current}, Millis(10000));
    if (r.exit_code == 0) {
      own.name = current;
      return own.name;
    }
  }
  // No working display: an Xvfb of our own on the first free display number from 90 on.
  int n = 90;
  const auto deadline = Clock::now() + Millis(30000);
  // Each round skips numbers whose lock file or socket exists; the search ends after 30 s or at
  // display 400.
  while (Clock::now() < deadline && n < 400) {
    while (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
           fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
      ++n;
    const std::string name = ":" + std::to_string(n);
    std::string spawn_error;
    const pid_t pid = SpawnImpl({"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-ac"}, {},
                                true, &spawn_error);
    if (pid < 0) {
      if (error) *error = spawn_error;
      return "";
    }
    const auto started_by = Clock::now() + Millis(10000);
    bool up = false, died = false;
    while (Clock::now() < started_by) {
      // A zero-limit WaitChild checks once whether Xvfb has already exited, as it does when
      // another process took the same number between the lock check and the start.
      if (WaitChild(pid, Millis(0))) {
        died = true;  // someone took the same number at the same moment
        break;
      }
      if (Run({"xdpyinfo", "-display", name}, Millis(5000)).exit_code == 0) {
        up = true;
        break;
      }
      std::this_thread::sleep_for(Millis(100));
    }
    if (up) {
      own.xvfb = pid;
      own.name = name;
      // Exported so that later children, and the DISPLAY entry of WineEnv(), use the new server.
      setenv("DISPLAY", name.c_str(), 1);
      return own.name;
    }
    // A server that neither died nor answered within 10 s is killed, and the next number is tried.
    if (!died) KillChild(pid);
    ++n;
  }
  if (error) *error = "no Xvfb display could be started";
  return "";
}

namespace {
// The screen's size from the "dimensions:" line of xdpyinfo's output.
std::optional<Rect> ParseScreenDimensions(const std::string& xdpyinfo_output) {
  // "  dimensions:    1024x768 pixels (271x203 millimeters)"
  for (const std::string& line : Lines(xdpyinfo_output)) {
    const std::string t = Trim(line);
    if (t.rfind("dimensions:", 0) != 0) continue;
    int w = 0, h = 0;
    // For "1024x768 pixels" this reads w 1024 and h 768 and returns a rectangle at the origin;
    // sizes that are not positive are rejected.
    if (std::sscanf(t.c_str() + std::strlen("dimensions:"), " %dx%d pixels", &w, &h) == 2 && w > 0 && h > 0)
      return Rect{0, 0, w, h};
  }
  return std::nullopt;
}
}  // namespace

std::optional<Rect> ScreenRect(std::string* error) {
  const std::string display = EnsureDisplay(error);
  if (display.empty()) return std::nullopt;
  RunResult r = Run({"xdpyinfo", "-display", display}, Millis(10000));
  std::optional<Rect> screen = r.exit_code == 0 ? ParseScreenDimensions(r.out) : std::nullopt;
  if (!screen && error) *error = "xdpyinfo gave no screen size for " + display + ": " + r.Describe();
  return screen;
}

namespace {

// The rectangle, name and map state of one X window from `xwininfo -id`; nullopt when it is gone.
std::optional<XWindowInfo> ReadXWindow(const std::string& id) {
  RunResult info = Run({"xwininfo", "-id", id}, Millis(10000));
  if (info.exit_code != 0) return std::nullopt;
  XWindowInfo w;
  w.id = id;
  for (const std::string& line : Lines(info.out)) {
    const std::string t = Trim(line);
    // value(label) gives the integer after a matching label prefix, else nullopt, so each branch
    // below tests one label in turn.
    auto value = [&](const char* label) -> std::optional<int> {
      if (t.rfind(label, 0) != 0) return std::nullopt;
      return std::atoi(t.c_str() + std::strlen(label));
    };
    if (t.rfind("xwininfo: Window id:", 0) == 0) {
      // The name is the text between the first and the last double quote, so a name holding quotes
      // is kept whole; a line without two quotes leaves name empty.
      const size_t q1 = t.find('"'), q2 = t.rfind('"');
      if (q1 != std::string::npos && q2 > q1) w.name = t.substr(q1 + 1, q2 - q1 - 1);
    } else if (auto v = value("Absolute upper-left X:")) {
      w.rect.x = *v;
    } else if (auto v2 = value("Absolute upper-left Y:")) {
      w.rect.y = *v2;
    } else if (auto v3 = value("Width:")) {
      w.rect.width = *v3;
    } else if (auto v4 = value("Height:")) {
      w.rect.height = *v4;
    } else if (t.rfind("Map State:", 0) == 0) {
      w.viewable = t.find("IsViewable") != std::string::npos;
    }
  }
  return w;
}

std::vector<XWindowInfo> SearchXWindows(const std::string& how, const std::string& pattern) {
  EnsureDisplay();  // every X client and Wine process of the tests uses one display
  std::vector<XWindowInfo> found;
  RunResult ids = Run({"xdotool", "search", how, pattern}, Millis(10000));
  for (const std::string& raw : Lines(ids.out)) {
    const std::string id = Trim(raw);
    // Lines of xdotool's output that are not purely decimal ids are skipped.
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::optional<XWindowInfo> w = ReadXWindow(id);
    if (!w) continue;  // gone meanwhile
    // The pid comes from _NET_WM_PID; a window without that property keeps XWindowInfo's default
    // pid.
    RunResult prop = Run({"xprop", "-id", id, "_NET_WM_PID"}, Millis(10000));
    const size_t eq = prop.out.find(" = ");
    if (prop.exit_code == 0 && eq != std::string::npos) w->pid = std::atol(prop.out.c_str() + eq + 3);
    found.push_back(*w);
  }
  return found;
}

}  // namespace

std::vector<XWindowInfo> FindXWindows(const std::string& wm_class) { return SearchXWindows("--class", wm_class); }

std::vector<XWindowInfo> FindXWindowsByName(const std::string& name) { return SearchXWindows("--name", name); }

std::optional<XWindowInfo> XWindowById(const std::string& id) {
  EnsureDisplay();
  return ReadXWindow(id);
}

std::optional<std::uint32_t> XCardinalProperty(const std::string& id, const std::string& property) {
  EnsureDisplay();
  // "NAME(CARDINAL) = 2155905152", or "NAME:  not found." when the window lacks it.
  RunResult r = Run({"xprop", "-id", id, property}, Millis(10000));
  const std::string typed = property + "(CARDINAL) = ";
  const size_t at = r.out.find(typed);
  if (r.exit_code != 0 || at == std::string::npos) return std::nullopt;
  const char* digits = r.out.c_str() + at + typed.size();
  char* end = nullptr;
  const unsigned long long v = std::strtoull(digits, &end, 10);
  // Rejects output with no digits after the "=" and values above 32 bits.
  if (end == digits || v > 0xffffffffULL) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

bool MovePointer(int x, int y) {
  EnsureDisplay();
  // `mousemove --sync` waits for the pointer to move, which it never does when it is there already.
  if (PointerPosition() == std::make_pair(x, y)) return true;
  return Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}, Millis(5000)).exit_code == 0;
}

bool ClickPointer(int button) {
  EnsureDisplay();  // every X client and Wine process of the tests uses one display
  return Run({"xdotool", "click", std::to_string(button)}, Millis(5000)).exit_code == 0;
}

bool PressPointer(int button) {
  EnsureDisplay();
  return Run({"xdotool", "mousedown", std::to_string(button)}, Millis(5000)).exit_code == 0;
}

bool ReleasePointer(int button) {
  EnsureDisplay();
  return Run({"xdotool", "mouseup", std::to_string(button)}, Millis(5000)).exit_code == 0;
}

bool XdotoolSteps(const std::vector<std::string>& steps) {
  EnsureDisplay();
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), steps.begin(), steps.end());
  return Run(argv, Millis(10000)).exit_code == 0;
}

std::optional<std::pair<int, int>> PointerPosition() {
  EnsureDisplay();  // every X client and Wine process of the tests uses one display
  RunResult r = Run({"xdotool", "getmouselocation", "--shell"}, Millis(5000));
  if (r.exit_code != 0) return std::nullopt;
  std::optional<int> x, y;
  for (const std::string& line : Lines(r.out)) {
    if (line.rfind("X=", 0) == 0) x = std::atoi(line.c_str() + 2);
    if (line.rfind("Y=", 0) == 0) y = std::atoi(line.c_str() + 2);
  }
  // Both the X= and Y= lines of xdotool's shell-style output must be present.
  if (!x || !y) return std::nullopt;
  return std::make_pair(*x, *y);
}

Image::Pixel Image::At(int x, int y) const {
  // Pixels are stored row by row, three bytes each: (x 2, y 1) in a 4-wide image starts at byte
  // (1*4+2)*3 = 18.
  if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::optional<Image> CaptureScreen() {
  EnsureDisplay();  // every X client and Wine process of the tests uses one display
  char tpl[] = "/tmp/pelmora-e2e-capture-XXXXXX";
  const int fd = mkstemp(tpl);
  if (fd < 0) return std::nullopt;
  close(fd);
  const std::string path = tpl;
  RunResult r = Run({"import", "-window", "root", "-depth", "8", "ppm:" + path}, Millis(20000));
  std::optional<std::string> bytes = ReadFileBytes(path);
  unlink(path.c_str());
  if (r.exit_code != 0 || !bytes) return std::nullopt;
  // Binary PPM: "P6" width height maxval, each followed by one blank, then the pixels.
  std::istringstream in(*bytes);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  in >> magic >> w >> h >> maxval;
  // Only 8-bit P6 data is accepted; "-depth 8" asks import for maxval 255.
  if (magic != "P6" || w <= 0 || h <= 0 || maxval != 255) return std::nullopt;
  // Consumes the single whitespace byte after maxval so that reading starts at the first pixel
  // byte.
  in.get();
  Image img;
  img.width = w;
  img.height = h;
  img.rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
  // A truncated pixel block is rejected.
  if (in.gcount() != static_cast<std::streamsize>(img.rgb.size())) return std::nullopt;
  return img;
}

bool SaveImage(const Image& image, const std::string& ppm_path) {
  std::string bytes = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  bytes.append(reinterpret_cast<const char*>(image.rgb.data()), image.rgb.size());
  return WriteFileBytes(ppm_path, bytes);
}

bool SaveScreenshot(const std::string& png_path, const std::optional<Rect>& region) {
  EnsureDisplay();  // every X client and Wine process of the tests uses one display
  std::vector<std::string> argv = {"import", "-window", "root"};
  // With a region, -crop cuts out the rectangle and +repage resets the page offset so the PNG
  // starts at 0,0.
  if (region) {
    argv.push_back("-crop");
    argv.push_back(std::to_string(region->width) + "x" + std::to_string(region->height) + "+" +
                   std::to_string(region->x) + "+" + std::to_string(region->y));
    argv.push_back("+repage");
  }
  argv.push_back(png_path);
  // Succeeds only when import exits 0 and the file exists.
  return Run(argv, Millis(20000)).exit_code == 0 && fs::exists(png_path);
}

// ---------------------------------------------------------------------------------------------

std::map<std::string, std::string> WineEnv() {
  std::map<std::string, std::string> env = {
      {"WINEPREFIX", WinePrefix()},
      {"WINEDEBUG", "-all"},
      // As scripts/lib.sh sets it for every other Wine program of the tests.
      {"WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv=d"},
      {"WINEARCH", "win64"},
  };
  // DISPLAY is read at call time, so calls made after EnsureDisplay carry the display it exported.
  if (const char* d = std::getenv("DISPLAY")) env["DISPLAY"] = d;
  return env;
}

bool EnsureWinePrefix(std::string* error) {
  EnsureDisplay();  // every X client and Wine process of the tests uses one display
  // A per-process flag: once the prefix is known good, later calls return at once.
  static bool ready = false;
  if (ready) return true;
  OwnDisplay& own = TheOwnDisplay();
  if (own.xvfb > 0 && !own.used_wine) {
    // A Wine session of this prefix that lives on belongs to another display, maybe one that is
    // gone: its desktop process would not serve our display. End it before the first Wine program.
    Run({"wineserver", "-k"}, Millis(20000), SpawnOptions{WineEnv()});
    // -w waits until the ended server is gone, so the next Wine program starts a new one.
    Run({"wineserver", "-w"}, Millis(20000), SpawnOptions{WineEnv()});
  }
  own.used_wine = true;
  // The marker .pelmora-ready is what the setup script must leave behind: its presence skips the
  // setup, and its absence after the script ran counts as failure even with exit 0.
  if (fs::exists(WinePrefix() + "/.pelmora-ready")) {
    ready = true;
    return true;
  }
  // The source folder and the prefix go in as $1 and $2 of bash -c rather than being pasted into
  // the command text; the extra "bash" fills $0.
  RunResult r = Run({"bash", "-c", ". \"$1/scripts/lib.sh\" && pelmora_wine_env \"$2\"", "bash", SourceDir(),
                     WinePrefix()},
                    Millis(300000));
  if (r.exit_code != 0 || !fs::exists(WinePrefix() + "/.pelmora-ready")) {
    if (error) *error = "the Wine prefix " + WinePrefix() + " could not be made: " + r.Describe();
    return false;
  }
  ready = true;
  return true;
}

RunResult RunWine(const std::vector<std::string>& args, Millis limit, const std::string& cwd,
                  const std::optional<std::map<std::string, std::string>>& env) {
  EnsureDisplay();  // every X client and Wine process of the tests uses one display
  std::string error;
  if (!EnsureWinePrefix(&error)) {
    RunResult r;
    r.err = error;
    return r;
  }
  std::vector<std::string> argv = {"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
  SpawnOptions options;
  // An environment given by the caller replaces WineEnv() entirely instead of adding to it.
  options.env = env ? *env : WineEnv();
  options.cwd = cwd;
  return Run(argv, limit, options);
}

std::vector<pid_t> FindProcesses(const std::string& name, const std::string& cwd) {
  std::vector<pid_t> pids;
  RunResult r = Run({"pgrep", "-x", name}, Millis(5000));
  std::error_code ec;
  // The wanted folder is canonicalised once and each process's /proc/<pid>/cwd link is compared
  // with it; processes whose link cannot be read, such as ones that ended meanwhile, are skipped.
  // An empty cwd accepts every process of that exact name.
  const fs::path want = cwd.empty() ? fs::path() : fs::weakly_canonical(cwd, ec);
  for (const std::string& line : Lines(r.out)) {
    const pid_t pid = static_cast<pid_t>(std::atol(line.c_str()));
    if (pid <= 0) continue;
    if (!cwd.empty()) {
      const fs::path have = fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
      if (ec || have != want) continue;
    }
    pids.push_back(pid);
  }
  return pids;
}

std::optional<long> PeakMemoryKb(pid_t pid) {
  std::optional<std::string> status = ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
  if (!status) return std::nullopt;
  for (const std::string& line : Lines(*status)) {
    // VmHWM is the peak resident set size, reported by the kernel in kB.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

std::optional<std::uint32_t> RegValue::Dword() const {
  // data holds the decimal form ParseRegQueryOutput stores for REG_DWORD; other types give
  // nullopt.
  if (type != "REG_DWORD") return std::nullopt;
  return static_cast<std::uint32_t>(std::strtoul(data.c_str(), nullptr, 10));
}

std::optional<RegValue> ParseRegQueryOutput(const std::string& output, const std::string& name) {
  // "    <name>    <type>    <data>"; the data may hold blanks and may be empty.
  const std::string sep = "    ";
  for (const std::string& line : Lines(output)) {
    if (line.rfind(sep, 0) != 0) continue;
    const std::string rest = line.substr(sep.size());
    // reg shows the unnamed default value as "(Default)", so an empty name looks for that.
    const std::string shown_name = name.empty() ? "(Default)" : name;
    // The name must be followed by the separator and a REG_ type, so a search for "Size" does not
    // match a line for "SizeMax".
    if (!StartsWithNoCase(rest, shown_name + sep + "REG_")) continue;
    const std::string typed = rest.substr(shown_name.size() + sep.size());
    RegValue v;
    const size_t end_type = typed.find(sep);
    v.type = typed.substr(0, end_type);
    v.data = end_type == std::string::npos ? "" : typed.substr(end_type + sep.size());
    // reg shows a DWORD in hex such as "0x1f"; strtoul with base 16 accepts the 0x prefix, and
    // "31" is stored, the form Dword() reads.
    if (v.type == "REG_DWORD") v.data = std::to_string(std::strtoul(v.data.c_str(), nullptr, 16));
    return v;
  }
  return std::nullopt;
}

std::optional<RegValue> RegQuery(const std::string& key, const std::string& name) {
  RunResult r = RunWine({"reg", "query", key, "/v", name}, Millis(30000));
  // Any non-zero exit of reg gives nullopt without parsing.
  if (r.exit_code != 0) return std::nullopt;
  return ParseRegQueryOutput(r.out, name);
}

bool RegAddString(const std::string& key, const std::string& name, const std::string& data) {
  // /f overwrites an existing value without asking.
  return RunWine({"reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", data, "/f"}, Millis(30000)).exit_code == 0;
}

bool RegAddDword(const std::string& key, const std::string& name, std::uint32_t data) {
  return RunWine({"reg", "add", key, "/v", name, "/t", "REG_DWORD", "/d", std::to_string(data), "/f"},
                 Millis(30000))
             .exit_code == 0;
}

bool RegDelete(const std::string& key, const std::string& name) {
  if (RunWine({"reg", "delete", key, "/v", name, "/f"}, Millis(30000)).exit_code == 0) return true;
  // A failed delete still counts as success when the value is absent afterwards.
  return !RegQuery(key, name).has_value();
}

}  // namespace pelmora::e2e
