// The launch from start to end: what a click on a button of the bar does, the following of a
// program started by an entry with "ReturnHome" 1, and the return to the home mode when it has
// ended, when "Return Dfault" or the return key asks for it, when the bar ends, or at the next
// start after a crash of the bar.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "entries/launch_entry.h"
#include "launch/follow_rules.h"
#include "launch/home_record.h"
#include "launch/program_follower_win.h"

namespace pelmora {

// What a launch needs of the bar that hosts it. FormMain implements it.
class LaunchHost {
 public:
  virtual HWND hwnd() const = 0;
  virtual EntryTable& Entries() = 0;
  // True once the bar has saved and ended (a close may arrive while pending events run).
  virtual bool Unloaded() const = 0;
  virtual void PlayCue(int cue) = 0;
  // Redraws the toolbar.
  virtual void RefreshButtons() = 0;
  // Pulls the bar back inside a screen that the new display mode may have made smaller.
  virtual void CheckMePos() = 0;

 protected:
  ~LaunchHost() = default;
};

class Launcher {
 public:
  // The bar window's message from the follower, and its one-shot timer for the end of a hand-off
  // wait.
  static constexpr UINT kFollowMessage = WM_APP + 2;
  static constexpr UINT_PTR kHandOffTimer = 2;

  Launcher() = default;
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // The bar the launches belong to; its window receives the follower's messages.
  void Attach(LaunchHost& bar);

  // At start-up, before the bar takes the mode in use as "Return Dfault"'s: a home record left by
  // a bar that no longer runs means the display may still be switched. The recorded mode and
  // switches are put back (one attempt) and the record removed; gives the record, whose mode is
  // then "Return Dfault"'s. A torn or foreign record is removed; one whose writer runs is left.
  std::optional<HomeRecord> RecoverHome();

  // A click on button `index` (1-based): the click cue, the entry's display mode and switches,
  // then (for every button but "Return Dfault") its program; the toolbar redrawn and the bar
  // pulled back inside the screen. An entry with "ReturnHome" 1 switches for now and is followed.
  void Click(int index);
  // "Return Dfault" without its cue (the return key): entry 1's mode and switches, and any
  // following ended.
  void ReturnDfault();
  // The follower's messages and the hand-off timer; false for any other message.
  bool HandleMessage(UINT message, WPARAM wp, LPARAM lp);
  // The bar ends: a temporary switch in force goes home first; the programs keep running.
  void End();

  // Whether a temporary switch is in force (a home record is held), and whether any launch holds it.
  bool HoldsHome() const { return home_.has_value(); }
  bool Following() const { return book_.ModeHeld(); }

  // Other hand-off times than the usual 10 and 30 seconds, for tests; only before the first launch.
  void SetHandOffTimes(HandOffTimes times) { book_ = FollowBook(times); }

  // For the window hook: a window appeared in process `pid`.
  void WindowAppeared(DWORD pid);

 private:
  struct Followed {
    int book_id = 0;
    std::string wait_for;     // the file name of the program to wait for, empty for none
    std::string folder;       // the folder of the entry's file: windows from it are a hand-off
    bool searched = false;    // the running programs were searched for the hand-off once
  };

  void ClickReturning(int index);
  // The mode, switches and record of home_ put back; nothing followed any more.
  void ReturnHome(bool check_position);
  void StopFollowing();
  // Nothing to return to any more: following stopped and the home record removed.
  void ForgetHome();
  // After any change of the follow book: ended launches let go, the hand-off search and its
  // window hook, the timer, and the return when nothing holds the mode any more.
  void Settle();
  bool IsHandOff(const Followed& launch, const std::string& image_path) const;
  void AdoptRunning(int key, Followed& launch);
  void UpdateWindowHook();

  LaunchHost* bar_ = nullptr;
  FollowBook book_;
  ProgramFollower follower_;
  std::optional<HomeRecord> home_;
  std::map<int, Followed> launches_;  // by the follower's key
  int next_key_ = 1;
  HWINEVENTHOOK window_hooks_[2] = {};  // windows made, windows shown
};

}  // namespace pelmora
