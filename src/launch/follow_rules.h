// The rules by which the bar follows the programs it started with "ReturnHome" 1 and decides when
// the temporary display mode may go back to the home mode.
//
// Each followed launch runs inside a job. Its live total is the job's count of active processes plus
// the hand-off programs adopted for it. When the total drops to 0 soon after the launch (within
// kHandOffMs) the program most likely handed over to another one outside the job (a stub that starts
// the real program and exits): the launch then waits up to kHandOffFollowMs for the bar to find and
// adopt that program. When the total drops to 0 later, or the wait runs out, the launch has ended.
// The mode is held while any launch has not ended; the caller returns home when ModeHeld() turns
// false.
//
// Times are milliseconds of one steady clock; every call after Begin passes the time it happens.
// Calls for an id that has ended (or was never given) change nothing.
#pragma once
#include <cstdint>
#include <map>
#include <optional>

namespace pelmora {

inline constexpr std::int64_t kHandOffMs = 10'000;        // a job that empties this soon after its launch handed over
inline constexpr std::int64_t kHandOffFollowMs = 30'000;  // how long a hand-off is waited for

// How long after its launch an emptied job counts as a hand-off, and how long a hand-off is waited
// for.
struct HandOffTimes {
  std::int64_t hand_off_ms = kHandOffMs;
  std::int64_t follow_ms = kHandOffFollowMs;
};

class FollowBook {
 public:
  FollowBook() = default;
  // Other times than the usual ones (the Win32 tests follow short-lived programs with short times).
  explicit FollowBook(HandOffTimes times) : times_(times) {}
  // A followed launch starts now; gives its id (> 0), counts as 1 running process.
  int Begin(std::int64_t now_ms);
  // A launch whose program cannot be followed: it holds the mode until Clear().
  int BeginUnfollowable();
  // The job's count of active processes, read after any job message. The count decides, not the
  // message kind, so a lost message is made good by the next one. A count below 0 is taken as 0.
  void JobCount(int id, int active, std::int64_t now_ms);
  // A hand-off program (the "WaitFor" program or a window's program from the entry's folder) is
  // followed from now.
  void Adopt(int id, std::int64_t now_ms);
  // One adopted program ended.
  void AdoptedEnded(int id, std::int64_t now_ms);
  // Time passed: a hand-off wait whose time is over (now at or after its deadline) ends its launch.
  void Tick(std::int64_t now_ms);

  // The job emptied within kHandOffMs of the launch and nothing is followed: the bar looks for a
  // hand-off program.
  bool AwaitingHandOff(int id) const;
  bool AnyAwaitingHandOff() const;
  // The earliest end of a hand-off wait, if any launch awaits one.
  std::optional<std::int64_t> NextDeadline() const;
  // Unknown ids count as ended.
  bool Ended(int id) const;
  // Any launch not ended (followed or unfollowable).
  bool ModeHeld() const;
  // Every launch dropped ("Return Dfault", the hotkey). Ids are never given again, so late events
  // for a dropped launch are ignored.
  void Clear();

 private:
  struct Launch {
    std::int64_t begin_ms = 0;
    int job_count = 1;     // the job's active processes, as last read
    int adopted = 0;       // adopted hand-off programs still running
    bool followable = true;
    std::optional<std::int64_t> hand_off_deadline;  // set while the launch awaits a hand-off
  };

  int NewId();
  // The launch behind id when it is known, followable and not ended; a hand-off wait whose time is
  // over by now ends the launch first (as Tick would have), giving nullptr.
  Launch* Followed(int id, std::int64_t now_ms);
  // Applies the rules after the launch's total changed at now_ms.
  void Settle(int id, std::int64_t now_ms);

  HandOffTimes times_;
  std::map<int, Launch> launches_;  // launches not ended; an ended launch is removed
  int next_id_ = 1;
};

}  // namespace pelmora
