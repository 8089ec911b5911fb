#include "launch/follow_rules.h"

#include <algorithm>
#include <limits>

namespace pelmora {

int FollowBook::NewId() {
  // Ids only grow, so an event that arrives for a launch dropped by Clear() never reaches a newer
  // launch. After the last int (more launches than a session makes) they start again at 1, skipping
  // the ids still in use.
  for (;;) {
    const int id = next_id_;
    next_id_ = next_id_ == std::numeric_limits<int>::max() ? 1 : next_id_ + 1;
    if (!launches_.contains(id)) return id;
  }
}

int FollowBook::Begin(std::int64_t now_ms) {
  const int id = NewId();
  launches_[id] = Launch{now_ms, 1, 0, true, std::nullopt};
  return id;
}

int FollowBook::BeginUnfollowable() {
  const int id = NewId();
  launches_[id] = Launch{0, 0, 0, false, std::nullopt};
  return id;
}

FollowBook::Launch* FollowBook::Followed(int id, std::int64_t now_ms) {
  const auto it = launches_.find(id);
  if (it == launches_.end() || !it->second.followable) return nullptr;
  // The wait ended at its deadline even when no Tick came between: whatever arrives later is for an
  // ended launch.
  if (it->second.hand_off_deadline && now_ms >= *it->second.hand_off_deadline) {
    launches_.erase(it);
    return nullptr;
  }
  return &it->second;
}

void FollowBook::Settle(int id, std::int64_t now_ms) {
  const auto it = launches_.find(id);
  Launch& launch = it->second;
  if (launch.job_count + launch.adopted > 0) {
    launch.hand_off_deadline.reset();  // running (again)
    return;
  }
  if (launch.hand_off_deadline) return;  // still awaiting: a repeated zero does not lengthen the wait
  if (now_ms - launch.begin_ms < times_.hand_off_ms) {
    launch.hand_off_deadline = now_ms + times_.follow_ms;
  } else {
    launches_.erase(it);
  }
}

void FollowBook::JobCount(int id, int active, std::int64_t now_ms) {
  Launch* launch = Followed(id, now_ms);
  if (!launch) return;
  launch->job_count = std::max(active, 0);
  Settle(id, now_ms);
}

void FollowBook::Adopt(int id, std::int64_t now_ms) {
  Launch* launch = Followed(id, now_ms);
  if (!launch) return;
  ++launch->adopted;
  Settle(id, now_ms);
}

void FollowBook::AdoptedEnded(int id, std::int64_t now_ms) {
  Launch* launch = Followed(id, now_ms);
  if (!launch || launch->adopted == 0) return;  // an end without an adoption changes nothing
  --launch->adopted;
  Settle(id, now_ms);
}

void FollowBook::Tick(std::int64_t now_ms) {
  std::erase_if(launches_, [now_ms](const auto& entry) {
    const Launch& launch = entry.second;
    return launch.hand_off_deadline && now_ms >= *launch.hand_off_deadline;
  });
}

bool FollowBook::AwaitingHandOff(int id) const {
  const auto it = launches_.find(id);
  return it != launches_.end() && it->second.hand_off_deadline.has_value();
}

bool FollowBook::AnyAwaitingHandOff() const { return NextDeadline().has_value(); }

std::optional<std::int64_t> FollowBook::NextDeadline() const {
  std::optional<std::int64_t> earliest;
  for (const auto& [id, launch] : launches_) {
    if (launch.hand_off_deadline && (!earliest || *launch.hand_off_deadline < *earliest))
      earliest = launch.hand_off_deadline;
  }
  return earliest;
}

bool FollowBook::Ended(int id) const { return !launches_.contains(id); }

bool FollowBook::ModeHeld() const { return !launches_.empty(); }

void FollowBook::Clear() { launches_.clear(); }

}  // namespace pelmora
