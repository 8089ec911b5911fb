// The end-to-end tests' view of the machine: child processes with bounded waits, the X display
// (an Xvfb of our own, or the test script's), the build's Wine prefix, the registry through
// `wine reg`, the pointer through xdotool and screen captures through ImageMagick's import.
//
// Every child is started with fork and exec from an argument vector (no shell parses a path), and
// every wait has a limit; a helper that gives up says what it waited for.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace pelmora::e2e {

using Millis = std::chrono::milliseconds;

// Asks `done` every `step` until it answers true (true) or `limit` has passed (false).
template <typename F>
bool WaitUntil(F done, Millis limit, Millis step = Millis(100)) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() - start >= limit) return false;
    std::this_thread::sleep_for(step);
  }
}

// ---- Paths of the build under test ----

// The Windows build folder: env PELMORA_WIN_BUILD_DIR, else the folder this harness was configured
// with.
std::string WinBuildDir();
// The Wine prefix: env PELMORA_WINEPREFIX, else <win build>/wineprefix.
std::string WinePrefix();
// The source tree (for scripts/lib.sh).
std::string SourceDir();
// The native helper programs built beside the tests (xdnd_drop): env PELMORA_NATIVE_FIXTURES_DIR,
// else the folder this harness was configured with.
std::string NativeFixtureDir();
// A folder under the native build for files a person may want to look at (screenshots); made on
// first use.
std::string ArtifactDir();

// ---- Child processes ----

struct RunResult {
  int exit_code = -1;   // the exit status, or -1 when the child was killed or did not start
  bool timed_out = false;
  std::string out;      // standard output
  std::string err;      // standard error
  std::string Describe() const;  // one line for failure messages
};

struct SpawnOptions {
  std::map<std::string, std::string> env;  // added to (or replacing in) this process's environment
  std::string cwd;                         // empty: this process's folder
  std::string stdout_path;                 // empty: /dev/null
  std::string stderr_path;                 // empty: /dev/null
};

// Starts argv[0] (looked up in PATH) with the options; returns its pid, or -1 with *error set.
pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options, std::string* error);

// Waits for a child of ours to end, at most `limit`. Returns its exit status (-1 when it was
// killed by a signal), or nullopt when it still runs.
std::optional<int> WaitChild(pid_t pid, Millis limit);

// Kills a child of ours (SIGKILL) and reaps it.
void KillChild(pid_t pid);

// Runs a program to its end, at most `limit` (then it is killed and timed_out is set).
RunResult Run(const std::vector<std::string>& argv, Millis limit, const SpawnOptions& options = {});

// ---- Files ----

std::optional<std::string> ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// A new empty folder under $TMPDIR (or /tmp).
std::string MakeTempFolder(const std::string& stem);
// Path in Wine's form (Z: maps to the Unix root): /tmp/a/b.exe -> Z:\tmp\a\b.exe
std::string WinePath(const std::string& unix_path);

// ---- Display ----

// Makes sure DISPLAY names a working X display for the tests: an Xvfb of our own on a free display
// number (1024x768x24), stopped when this program ends (together with the Wine processes that used
// it). The display DISPLAY names is used instead only when PELMORA_USE_DISPLAY=1 allows it (the
// test script sets it for the Xvfb it started): the tests move the pointer and switch the colour
// depth, which must never happen to a desktop's own display. Returns the display name, or empty
// with *error.
std::string EnsureDisplay(std::string* error = nullptr);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  std::string Describe() const;
};

// The size of the test display's screen in pixels (x and y are 0), as the X server reports it;
// nullopt with *error when it cannot be read.
std::optional<Rect> ScreenRect(std::string* error = nullptr);

struct XWindowInfo {
  std::string id;     // X window id as xdotool prints it (decimal)
  std::string name;   // WM_NAME
  Rect rect;          // absolute position and size on the screen
  bool viewable = false;
  long pid = 0;       // _NET_WM_PID (the Linux process of a Wine program), 0 when absent
};

// The X windows whose WM_CLASS matches `wm_class` (an xdotool regex).
std::vector<XWindowInfo> FindXWindows(const std::string& wm_class);
// The X windows whose WM_NAME matches `name` (an xdotool regex), e.g. "^Wine System Tray$".
std::vector<XWindowInfo> FindXWindowsByName(const std::string& name);
// One X window as it is now, from a single xwininfo call (no _NET_WM_PID), quick enough to watch
// a window change from one moment to the next; nullopt when the window is gone.
std::optional<XWindowInfo> XWindowById(const std::string& id);
// A CARDINAL property of an X window, such as _NET_WM_WINDOW_OPACITY; nullopt when the window
// does not have it (or is gone).
std::optional<std::uint32_t> XCardinalProperty(const std::string& id, const std::string& property);

// xdotool: the pointer to an absolute screen position (waits until it is there); a click of a
// mouse button (1 left, 3 right) where the pointer is; a button held down and let go again (a
// drag is a press, moves and a release).
bool MovePointer(int x, int y);
bool ClickPointer(int button = 1);
bool PressPointer(int button = 1);
bool ReleasePointer(int button = 1);
std::optional<std::pair<int, int>> PointerPosition();
// One xdotool command of several steps, e.g. {"mousemove", "10", "20", "click", "3"}: the steps
// reach the display one right after the other, before any program could answer the first.
bool XdotoolSteps(const std::vector<std::string>& steps);

// A capture of the whole screen.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, row after row
  struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
  };
  Pixel At(int x, int y) const;
  bool Valid() const { return width > 0 && height > 0; }
};
std::optional<Image> CaptureScreen();
// Saves a PNG of the whole screen (or of one region of it) for a person to look at.
bool SaveScreenshot(const std::string& png_path, const std::optional<Rect>& region = std::nullopt);
// Writes a capture as a binary PPM (for a look at exactly what a check saw).
bool SaveImage(const Image& image, const std::string& ppm_path);

// ---- Wine ----

// The environment every Wine program of the tests gets: the prefix, quiet debug output, the
// DLL overrides of scripts/lib.sh and the display.
std::map<std::string, std::string> WineEnv();
// Makes sure the prefix exists (scripts/lib.sh's pelmora_wine_env, run once per test program);
// false with *error when it could not be made.
bool EnsureWinePrefix(std::string* error = nullptr);
// Runs a Windows program (or a Wine builtin such as "reg") under Wine to its end, with WineEnv()
// or, when `env` is given, that environment instead (e.g. a BarSession's Env()).
RunResult RunWine(const std::vector<std::string>& args, Millis limit, const std::string& cwd = "",
                  const std::optional<std::map<std::string, std::string>>& env = std::nullopt);

// Linux processes whose command name is exactly `name` (pgrep -x), optionally only those whose
// current folder is `cwd`.
std::vector<pid_t> FindProcesses(const std::string& name, const std::string& cwd = "");
// VmHWM (peak resident set) of a Linux process, in kB; nullopt when it cannot be read.
std::optional<long> PeakMemoryKb(pid_t pid);

// ---- Registry, through `wine reg` ----

struct RegValue {
  std::string type;  // "REG_SZ", "REG_DWORD", ...
  std::string data;  // REG_SZ: the text; REG_DWORD: the number in decimal
  std::optional<std::uint32_t> Dword() const;
};
// key like "HKCU\\Control Panel\\Desktop". nullopt when the key or value does not exist.
std::optional<RegValue> RegQuery(const std::string& key, const std::string& name);
bool RegAddString(const std::string& key, const std::string& name, const std::string& data);
bool RegAddDword(const std::string& key, const std::string& name, std::uint32_t data);
// Removes a value; true also when it did not exist.
bool RegDelete(const std::string& key, const std::string& name);

// Parses the output of `wine reg query KEY /v NAME` (exposed for the harness's own checks).
std::optional<RegValue> ParseRegQueryOutput(const std::string& output, const std::string& name);

}  // namespace pelmora::e2e
