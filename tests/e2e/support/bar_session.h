// BarSession: one run of pelmora.exe as a user starts it. A fresh folder holds a copy of the
// program (the bar keeps pelmora.ini and its sound files beside its executable); the program runs
// under Wine on the test display, and the session closes it as Windows does at log-off.
//
//   BarSession bar;
//   ASSERT_TRUE(bar.WriteSettings("[main]\r\nentry=1\r\n"));
//   ASSERT_TRUE(bar.Start());
//   ASSERT_TRUE(bar.WaitForWindow());
//   ... bar.Window(), MovePointer(...), bar.ReadSettings() ...
//   ASSERT_TRUE(bar.Close());
//
// The destructor kills a bar that still runs and removes the folder (kept when the environment
// holds PELMORA_E2E_KEEP=1, for a look after a failure).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "storage/ini_document.h"

namespace pelmora::e2e {

class BarSession {
 public:
  BarSession();
  ~BarSession();
  BarSession(const BarSession&) = delete;
  BarSession& operator=(const BarSession&) = delete;

  // Whether the folder, the display and the Wine prefix are ready; Start() reports the reason
  // when they are not.
  bool Ready() const { return setup_error_.empty(); }
  const std::string& SetupError() const { return setup_error_; }

  // The bar's folder (Unix path) and the same folder as the bar sees it (Z:\...).
  const std::string& Folder() const { return folder_; }
  std::string WinFolder() const { return WinePath(folder_); }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  // Files of the bar's folder.
  bool WriteFile(const std::string& name, const std::string& bytes) const;
  std::optional<std::string> ReadFile(const std::string& name) const;
  bool WriteSettings(const std::string& bytes) const { return WriteFile("pelmora.ini", bytes); }
  std::optional<std::string> ReadSettingsBytes() const { return ReadFile("pelmora.ini"); }
  // The settings file as the program's own engine reads it; nullopt when there is none.
  std::optional<IniDocument> ReadSettings() const;

  // Copies a program of <win build>/fixtures into a folder "apps" beside the bar's folder and
  // returns its Unix path (empty when the fixture is not built).
  std::string InstallFixture(const std::string& exe_name) const;
  std::string AppsFolder() const { return root_ + "/apps"; }

  // Adds a variable to the environment of the bar's Wine process (or replaces one of WineEnv()),
  // for the starts that follow: e.g. LC_ALL, from which Wine takes the ANSI code page.
  void SetEnv(const std::string& name, const std::string& value) { extra_env_[name] = value; }
  // The whole environment the bar's Wine process gets on top of this process's: WineEnv() and
  // what SetEnv() added. A check run with it sees the Windows the bar sees.
  std::map<std::string, std::string> Env() const;

  // Starts the bar: `wine <folder>/pelmora.exe` with the folder as working folder. A capture of
  // the screen is taken first, so that later checks can tell the bar's pixels from what lies
  // under it. Once a run has ended (Close()), Start() starts the bar again in the same folder, as
  // a user starts it the next day.
  testing::AssertionResult Start();

  // Waits (at most `limit`) until the bar's main window is mapped and visible; its rectangle is
  // then Window().
  testing::AssertionResult WaitForWindow(Millis limit = Millis(30000));
  const Rect& Window() const { return window_; }
  // The main window's rectangle now (nullopt when it is not visible).
  std::optional<Rect> CurrentWindow() const;
  // The main X window (its id, for watching it with XWindowById) while it is visible.
  std::optional<XWindowInfo> MainXWindow() const { return FindMainWindow(); }
  // Every X window of the bar's process, mapped or not: its main window, menus, tool tips.
  std::vector<XWindowInfo> ProcessXWindows() const;
  // Waits (at most `limit`) until the main window's rectangle satisfies `accept`; *last gets the
  // last rectangle seen.
  testing::AssertionResult WaitForWindowRect(const std::function<bool(const Rect&)>& accept, Millis limit,
                                             Rect* last, const std::string& what);

  // Waits (at most `limit`) until the main window has kept one rectangle for `settle`; that
  // rectangle is then Window().
  testing::AssertionResult WaitForStableWindow(Millis settle = Millis(600), Millis limit = Millis(15000));

  // The screen as it was just before Start() (a start that cannot capture it fails).
  const std::optional<Image>& Background() const { return background_; }

  pid_t Pid() const { return pid_; }
  bool Running();

  // Closes the bar as Windows does at log-off: `wine taskkill /IM pelmora.exe` (no /F), then waits
  // (at most `limit`) until the process has ended and no pelmora.exe of this folder is left.
  testing::AssertionResult Close(Millis limit = Millis(30000));

  // Waits (at most `limit`) until the bar has ended by itself (its "End" command) and no
  // pelmora.exe of this folder is left; fails when it ends with a status other than 0.
  testing::AssertionResult WaitForExit(Millis limit = Millis(30000));

  // Saves a PNG of the screen (of the bar's window and a margin when `window_only`) into the
  // artifact folder and returns its path (empty on failure).
  std::string Screenshot(const std::string& name, bool window_only = true) const;

  // The log of the Wine process (its stdout and stderr), for failure messages.
  std::string WineLog() const;

 private:
  std::optional<XWindowInfo> FindMainWindow() const;
  void Reap();

  std::string setup_error_;
  std::string root_;    // the session's temporary folder
  std::string folder_;  // root_/bar: the bar's folder
  pid_t pid_ = -1;
  bool exited_ = false;
  int exit_code_ = -1;
  Rect window_;
  std::optional<Image> background_;
  std::map<std::string, std::string> extra_env_;
};

// The lines the recorder fixture (recorder_prog.exe, installed with InstallFixture) wrote into
// recorder.log beside it, one per start, without empty lines.
std::vector<std::string> RecorderLog(const BarSession& bar);

}  // namespace pelmora::e2e
