/*
 * Tests FollowBook, which follows launches through job counts, adopted programs and hand-off
 * waits, and reports whether the mode is still held. Each scenario is a list of steps fed in order
 * into a fresh book. After every step the runner checks the named launch's state, ModeHeld, and
 * that a deadline is pending exactly when some launch awaits a hand-off. Separate tests check that
 * NextDeadline is the earliest pending wait, that unknown ids read as ended, and that ids are not
 * given again after Clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/follow_rules.h"

namespace pelmora {
namespace {

// Each value maps to one FollowBook call in RunScenario. kTick and kClear act on the whole book,
// but their steps still carry a launch index, which only picks the launch whose state is checked
// afterwards.
enum class Op { kBegin, kBeginUnfollowable, kCount, kAdopt, kAdoptedEnded, kTick, kClear };
// The three states a launch can read as, derived by StateOf from Ended and AwaitingHandOff.
enum class Is { kRunning, kAwaiting, kEnded };
// One-letter aliases keep the scenario tables in aligned columns.
constexpr Is R = Is::kRunning, A = Is::kAwaiting, E = Is::kEnded;
constexpr bool kHeld = true, kHome = false;  // ModeHeld() after the step

// One event and what the book says after it: the state of the launch the step names (0 = the first
// launch begun in the scenario, 1 = the second) and whether the mode is still held.
struct Step {
  Op op;
  // An index into the ids begun so far in this scenario, not a FollowBook id. For kBegin it must
  // equal the number of launches already begun, since the check after the step reads
  // ids.at(step.launch).
  int launch;
  // Passed to the call as the current time: Begin takes it as the launch's begin time, while
  // BeginUnfollowable and Clear ignore it.
  std::int64_t at_ms;
  int count;  // the job's active count, for kCount
  Is expect;
  bool held;
};
struct Scenario {
  const char* what;
  std::vector<Step> steps;
};

// Ended is checked first, so an ended launch reads E whatever AwaitingHandOff says. A launch that
// is neither ended nor awaiting reads as running.
Is StateOf(const FollowBook& book, int id) {
  if (book.Ended(id)) return E;
  return book.AwaitingHandOff(id) ? A : R;
}

// A fresh book per scenario, so no launch or wait leaks from one scenario into the next; ids holds
// the book's ids in begin order.
void RunScenario(const Scenario& scenario) {
  SCOPED_TRACE(scenario.what);
  FollowBook book;
  std::vector<int> ids;
  for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
    const Step& step = scenario.steps[i];
    // The trace names the step's index and time, so a failure points at one row of the table.
    SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(step.at_ms) + " ms");
    switch (step.op) {
      case Op::kBegin:
        ids.push_back(book.Begin(step.at_ms));
        break;
      case Op::kBeginUnfollowable:
        ids.push_back(book.BeginUnfollowable());
        break;
      case Op::kCount:
        // ids.at throws for a launch not yet begun, which fails the test instead of reading past
        // the vector.
        book.JobCount(ids.at(step.launch), step.count, step.at_ms);
        break;
      case Op::kAdopt:
        book.Adopt(ids.at(step.launch), step.at_ms);
        break;
      case Op::kAdoptedEnded:
        book.AdoptedEnded(ids.at(step.launch), step.at_ms);
        break;
      case Op::kTick:
        book.Tick(step.at_ms);
        break;
      case Op::kClear:
        book.Clear();
        break;
    }
    // Checked after every op, including kTick and kClear. After kClear, the ids of dropped
    // launches must read as ended.
    const int id = ids.at(step.launch);
    // The scenarios rely on ids being positive; 0 and -1 appear among the unknown ids tested
    // further down.
    EXPECT_GT(id, 0);
    EXPECT_EQ(StateOf(book, id), step.expect);
    EXPECT_EQ(book.ModeHeld(), step.held);
    // The invariant tying the two queries: NextDeadline has a value exactly when some launch
    // awaits a hand-off.
    EXPECT_EQ(book.AnyAwaitingHandOff(), book.NextDeadline().has_value());
  }
}

// Launches begin at 0 ms unless a step says otherwise; a hand-off wait that starts at t ends at
// t + 30,000 ms.
TEST(FollowRules, ScenariosOfAFollowedLaunch) {
  // Worked numbers: a job empty before 10,000 ms after its launch's begin awaits, while one empty
  // at 10,000 ms or later ends at once. A count of 0 at 2,000 awaits until 32,000, so a Tick at
  // 31,999 still reads A and one at 32,000 reads E. A launch begun at 500,000 that empties at
  // 505,000 is still inside its own 10,000 ms and awaits. An adopted program ending at 5,000
  // starts a new wait that ends at 35,000.
  const Scenario scenarios[] = {
      {"stub exits with the child alive: the mode is kept until the child ends",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 300, 2, R, kHeld},      // the stub started the real program
        {Op::kCount, 0, 800, 1, R, kHeld},      // the stub exits early, the child runs on
        {Op::kTick, 0, 60'000, 0, R, kHeld},    // no wait is pending, time alone ends nothing
        {Op::kCount, 0, 120'000, 0, E, kHome}}},
      {"the child exits with the stub alive",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 300, 2, R, kHeld},
        {Op::kCount, 0, 40'000, 1, R, kHeld},
        {Op::kCount, 0, 90'000, 0, E, kHome}}},
      {"a self-restart: 1 -> 2 -> 1, never 0",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 100, 1, R, kHeld},
        {Op::kCount, 0, 20'000, 2, R, kHeld},
        {Op::kCount, 0, 20'050, 1, R, kHeld},
        {Op::kTick, 0, 200'000, 0, R, kHeld},
        {Op::kCount, 0, 300'000, 0, E, kHome}}},
      {"a hand-off to an adopted program that later ends",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 2'000, 0, A, kHeld},        // the launcher stub handed over and left
        {Op::kTick, 0, 20'000, 0, A, kHeld},
        {Op::kAdopt, 0, 25'000, 0, R, kHeld},       // the "WaitFor" program was found
        {Op::kTick, 0, 40'000, 0, R, kHeld},        // past the old deadline: the wait is over
        {Op::kAdoptedEnded, 0, 100'000, 0, E, kHome}}},
      {"the hand-off program never appears: ends exactly at the follow time, not before",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 2'000, 0, A, kHeld},
        {Op::kTick, 0, 31'999, 0, A, kHeld},
        {Op::kTick, 0, 32'000, 0, E, kHome}}},
      {"a lost end message: no zero message, a count 0 read after another message decides",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 100, 3, R, kHeld},
        // two exits and the zero message were lost; the count read after the last exit is 0
        {Op::kCount, 0, 70'000, 0, E, kHome}}},
      {"a lost zero message early on: the count read after the next message starts the wait",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 400, 2, R, kHeld},
        {Op::kCount, 0, 3'000, 0, A, kHeld},
        {Op::kTick, 0, 33'000, 0, E, kHome}}},
      {"two launches at once: held until the last ends",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kBegin, 1, 1'000, 0, R, kHeld},
        {Op::kCount, 0, 20'000, 0, E, kHeld},       // the first ends, the second still runs
        {Op::kCount, 1, 50'000, 0, E, kHome}}},
      {"two launches at once, the first awaiting a hand-off that never comes",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 2'000, 0, A, kHeld},
        {Op::kBegin, 1, 3'000, 0, R, kHeld},
        {Op::kTick, 0, 32'000, 0, E, kHeld},
        {Op::kTick, 1, 32'000, 0, R, kHeld},
        {Op::kCount, 1, 40'000, 0, E, kHome}}},
      {"an empty job at exactly the hand-off time ends at once",
       {{Op::kBegin, 0, 0, 0, R, kHeld}, {Op::kCount, 0, 10'000, 0, E, kHome}}},
      {"an empty job just inside the hand-off time awaits",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 9'999, 0, A, kHeld},
        {Op::kTick, 0, 39'998, 0, A, kHeld},
        {Op::kTick, 0, 39'999, 0, E, kHome}}},
      {"the hand-off time counts from the launch's own begin",
       {{Op::kBegin, 0, 500'000, 0, R, kHeld}, {Op::kCount, 0, 505'000, 0, A, kHeld}}},
      {"a count above 0 while awaiting returns the launch to running",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 1'000, 0, A, kHeld},
        {Op::kCount, 0, 2'000, 1, R, kHeld},
        {Op::kTick, 0, 40'000, 0, R, kHeld},
        {Op::kCount, 0, 50'000, 0, E, kHome}}},
      {"a repeated zero while awaiting does not lengthen the wait",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 1'000, 0, A, kHeld},
        {Op::kCount, 0, 5'000, 0, A, kHeld},
        {Op::kTick, 0, 31'000, 0, E, kHome}}},
      {"an event after the deadline finds the wait over even without a Tick between",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 1'000, 0, A, kHeld},
        {Op::kAdopt, 0, 31'000, 0, E, kHome}}},
      {"counts below 0 are taken as 0",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 2'000, -1, A, kHeld},
        {Op::kCount, 0, 3'000, 1, R, kHeld},
        {Op::kCount, 0, 20'000, -7, E, kHome}}},
      {"a count below 0 does not cancel an adopted program",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kAdopt, 0, 1'000, 0, R, kHeld},
        {Op::kCount, 0, 2'000, -1, R, kHeld},
        {Op::kAdoptedEnded, 0, 30'000, 0, E, kHome}}},
      {"an adopted program keeps the launch running after its job empties",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kAdopt, 0, 5'000, 0, R, kHeld},
        {Op::kCount, 0, 20'000, 0, R, kHeld},
        {Op::kAdoptedEnded, 0, 30'000, 0, E, kHome}}},
      {"two adopted programs: held until both end",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 1'000, 0, A, kHeld},
        {Op::kAdopt, 0, 3'000, 0, R, kHeld},
        {Op::kAdopt, 0, 4'000, 0, R, kHeld},
        {Op::kAdoptedEnded, 0, 50'000, 0, R, kHeld},
        {Op::kAdoptedEnded, 0, 60'000, 0, E, kHome}}},
      {"an adopted program that ends within the hand-off time starts a new wait",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 1'000, 0, A, kHeld},
        {Op::kAdopt, 0, 2'000, 0, R, kHeld},
        {Op::kAdoptedEnded, 0, 5'000, 0, A, kHeld},
        {Op::kTick, 0, 34'999, 0, A, kHeld},
        {Op::kTick, 0, 35'000, 0, E, kHome}}},
      {"an adopted end without an adoption changes nothing",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kAdoptedEnded, 0, 500, 0, R, kHeld},
        {Op::kTick, 0, 60'000, 0, R, kHeld},
        {Op::kCount, 0, 70'000, 0, E, kHome}}},
      {"events for an ended launch are ignored",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 20'000, 0, E, kHome},
        {Op::kCount, 0, 20'001, 1, E, kHome},
        {Op::kAdopt, 0, 20'002, 0, E, kHome},
        {Op::kAdoptedEnded, 0, 20'003, 0, E, kHome}}},
      {"Clear drops every launch, running or awaiting",
       {{Op::kBegin, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 1'000, 0, A, kHeld},
        {Op::kBegin, 1, 2'000, 0, R, kHeld},
        {Op::kClear, 0, 3'000, 0, E, kHome},
        {Op::kTick, 1, 3'000, 0, E, kHome},
        {Op::kCount, 1, 3'500, 2, E, kHome},        // a late message for a dropped launch
        {Op::kAdopt, 0, 4'000, 0, E, kHome}}},
      {"an unfollowable launch holds the mode until Clear",
       {{Op::kBeginUnfollowable, 0, 0, 0, R, kHeld},
        {Op::kCount, 0, 50'000, 0, R, kHeld},       // no job: counts for it change nothing
        {Op::kAdoptedEnded, 0, 50'000, 0, R, kHeld},
        {Op::kTick, 0, 10'000'000, 0, R, kHeld},
        {Op::kClear, 0, 10'000'001, 0, E, kHome}}},
      {"an unfollowable launch outlives a followed one",
       {{Op::kBeginUnfollowable, 0, 0, 0, R, kHeld},
        {Op::kBegin, 1, 0, 0, R, kHeld},
        {Op::kCount, 1, 2'000, 0, A, kHeld},
        {Op::kTick, 1, 32'000, 0, E, kHeld},
        {Op::kTick, 0, 32'000, 0, R, kHeld}}},
  };
  // Each scenario runs on its own book, and its text is carried into any failure by SCOPED_TRACE.
  for (const Scenario& scenario : scenarios) RunScenario(scenario);
}

// The second launch empties at 4,000, so its deadline is 34,000. The first empties at 6,000,
// giving 36,000. Adopting the second leaves only 36,000.
TEST(FollowRules, NextDeadlineIsTheEarliestPendingWait) {
  FollowBook book;
  EXPECT_FALSE(book.NextDeadline());
  EXPECT_FALSE(book.AnyAwaitingHandOff());

  const int first = book.Begin(0);
  const int second = book.Begin(1'000);
  EXPECT_FALSE(book.NextDeadline());  // running launches have no deadline

  book.JobCount(second, 0, 4'000);
  EXPECT_EQ(book.NextDeadline(), 34'000);
  book.JobCount(first, 0, 6'000);
  EXPECT_EQ(book.NextDeadline(), 34'000);  // the earlier of 34,000 and 36,000
  EXPECT_TRUE(book.AnyAwaitingHandOff());

  book.Adopt(second, 8'000);
  EXPECT_EQ(book.NextDeadline(), 36'000);
  // A Tick exactly at the deadline ends the wait, the same as in the scenarios. The second launch
  // stays running because it has adopted a program.
  book.Tick(36'000);
  EXPECT_FALSE(book.NextDeadline());
  EXPECT_FALSE(book.AnyAwaitingHandOff());
  EXPECT_TRUE(book.Ended(first));
  EXPECT_FALSE(book.Ended(second));
}

// On an empty book no id is known, so 1 and 999 are as unknown as 0 and -1. Events for them must
// neither create a launch nor hold the mode.
TEST(FollowRules, UnknownIdsCountAsEndedAndStartNothing) {
  FollowBook book;
  for (const int id : {0, -1, 1, 999}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(book.Ended(id));
    EXPECT_FALSE(book.AwaitingHandOff(id));
    book.JobCount(id, 3, 0);
    book.Adopt(id, 0);
    EXPECT_TRUE(book.Ended(id));
    EXPECT_FALSE(book.ModeHeld());
  }
}

// Clear drops both launches. The late messages for their old ids must not reach the new launch.
TEST(FollowRules, IdsAreNeverGivenTwiceSoLateEventsMissTheNewLaunch) {
  FollowBook book;
  const int old_id = book.Begin(0);
  const int unfollowable = book.BeginUnfollowable();
  EXPECT_NE(old_id, unfollowable);
  book.Clear();

  const int new_id = book.Begin(100'000);
  EXPECT_GT(new_id, 0);
  EXPECT_NE(new_id, old_id);
  EXPECT_NE(new_id, unfollowable);
  // If this count reached the new launch, it would end it: 120,000 is 20,000 ms after its begin at
  // 100,000, past the 10,000 ms hand-off time.
  book.JobCount(old_id, 0, 120'000);  // the dropped launch's job empties late
  book.JobCount(unfollowable, 0, 120'000);
  EXPECT_FALSE(book.Ended(new_id));
  EXPECT_TRUE(book.ModeHeld());
}

}  // namespace
}  // namespace pelmora
