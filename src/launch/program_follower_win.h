// ProgramFollower: starts a launched program so that the bar can tell when it has ended, and tells
// the bar's window about each change, without polling.
//
// Each followed launch gets a Job object tied to one completion port. One worker thread waits on
// the port and posts every job message to the bar's window; the window thread then reads the job's
// count of active processes, which decides (messages may be lost, the count is always right). The
// whole tree the program starts is in the job; a child that asks to leave it may
// (CREATE_BREAKAWAY_FROM_JOB), and closing the job never ends the programs in it. A program that
// cannot be put in a job (one that needs elevation) and programs adopted later are followed through
// their process handles with a wait of the system's thread pool.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/handles_win.h"

namespace pelmora {

// What the bar's window receives: WPARAM the launch's key, LPARAM one of these, or a job message
// number (JOB_OBJECT_MSG_...).
inline constexpr LPARAM kFollowedProcessEnded = 0x10000;  // the launch's own process (no job) ended
inline constexpr LPARAM kAdoptedProcessEnded = 0x10001;   // an adopted program ended

// The command line of the bar's helper process that opens a document inside the job: the
// executable, this switch, then the show command, the owner window, the folder and the path (the
// last three in hex, byte by byte, so that no character of theirs can change the command; "-" for
// an empty one).
inline constexpr const char* kOpenInJobSwitch = "--open-in-job";

class ProgramFollower {
 public:
  enum class How { kJob, kProcess, kNone };

  ProgramFollower() = default;
  // Stops the worker and lets go of every program; none is ended.
  ~ProgramFollower();
  ProgramFollower(const ProgramFollower&) = delete;
  ProgramFollower& operator=(const ProgramFollower&) = delete;

  // Where the follower posts (`message`, key, what happened).
  void SetNotify(HWND window, UINT message);

  // Starts `path` as a launch does (default verb, `show_command`, `folder`, on behalf of `owner`)
  // and follows it under `key`: an executable in a job of its own; one that needs elevation
  // through the shell and its process handle; a document through the bar's helper process started
  // in the job, so that the program the shell opens it with is in the job too. kNone when the start
  // could not be followed (the program was then started through the shell as an unfollowed launch
  // is, or could not be started at all).
  How Start(int key, const std::string& path, int show_command, const std::string& folder, HWND owner);

  // The count of active processes of the launch's job; for a launch followed through its process
  // handle 1 while that process runs, else 0.
  int ActiveCount(int key) const;
  // Follows an already running program for `key` (a program the launch handed over to) until it
  // ends; false when it cannot be opened or is followed already.
  bool Adopt(int key, DWORD pid);
  // Lets go of one launch, or of all: handles closed, waits cancelled, the programs keep running.
  void Drop(int key);
  void DropAll();

 public:
  // One wait of the thread pool on a process handle; its callback posts to the bar's window.
  struct Wait {
    UniqueKernelHandle process;
    HANDLE registration = nullptr;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM key = 0;
    LPARAM what = 0;
  };

 private:
  struct Launch {
    UniqueKernelHandle job;
    std::vector<DWORD> adopted;  // process ids adopted, so that none is followed twice
    std::vector<std::unique_ptr<Wait>> waits;
  };

  bool EnsureWorker();
  UniqueKernelHandle NewJob(int key);
  bool WatchHandle(Launch& launch, int key, UniqueKernelHandle process, LPARAM what);
  static void StopWaits(Launch& launch);

  HWND window_ = nullptr;
  UINT message_ = 0;
  UniqueKernelHandle port_;
  std::thread worker_;
  std::map<int, Launch> launches_;
};

// The helper process's work, for WinMain: when `command_line` (the part after the executable)
// starts with kOpenInJobSwitch, opens the document it names and gives the exit code; otherwise
// nullopt and the program starts as the bar.
std::optional<int> RunOpenInJobHelper(const char* command_line);

}  // namespace pelmora
