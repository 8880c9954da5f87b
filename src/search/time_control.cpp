// search/time_control.cpp — the time budget from the clock commands, and the clock tests.
#include <sys/time.h>
#include <climits>
#include <cstdint>
#include "config/config.h"
#include "search/search.h"

int32_t timeBudget = 0, movesPerControl = 40, levelBase = 0, opponentTime = 0, clockLead = 0, controlExtra = 0;
double searchStart;
int64_t searchStartMs;
int budgetKind = BudgetNone;
int32_t movesPlayed = 0;
int8_t maxDepth = 80;
int32_t lastClockMs = 0;
bool clockReported = false;
int64_t hardLimitMs = -1;
bool depthLimitGiven = false;
int32_t nodesPerSecond = 0;

namespace {
// A running search under a clock stops at this share of the remaining time.
constexpr int HardLimitDivisor = 6;
constexpr int64_t HardLimitMarginMs = 20, HardLimitFloorMs = 5;
// "sd" alone: about 9.3 hours, so that the depth decides.
constexpr int32_t FixedDepthBudget = 33554432;

void ReadClock(int64_t& seconds, int64_t& milliseconds) {
  timeval now;
  gettimeofday(&now, nullptr);
  seconds = now.tv_sec;
  milliseconds = now.tv_usec / 1000;
}

// Clock values and settings can be anything a 32-bit number holds: compute wide, keep 32 bits.
int32_t Clamp32(int64_t v) { return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

int32_t Allot(int32_t t, int64_t factor) { return Clamp32(int64_t(t) * int64_t(Clamp32(factor)) / 600); }
}  // namespace

int64_t NowMs() {
  int64_t s, ms;
  ReadClock(s, ms);
  return s * 1000 + ms;
}

void StartClock() {
  int64_t s, ms;
  ReadClock(s, ms);
  searchStartMs = s * 1000 + ms;
  searchStart = double(s) + double(ms) / 1000.0;
  hardLimitMs = -1;
  if (searchLimits.analysis) return;
  if (budgetKind == BudgetClock) {
    int64_t share = int64_t(lastClockMs) / HardLimitDivisor - HardLimitMarginMs;
    hardLimitMs = share < HardLimitFloorMs ? HardLimitFloorMs : share;
  } else if (budgetKind == BudgetFixedTime) {
    hardLimitMs = timeBudget < 0 ? 0 : timeBudget;
    // Under a fixed time per move the clock reported is that move's own time: keep inside it.
    if (clockReported) {
      const int64_t clock = int64_t(lastClockMs) - HardLimitMarginMs;
      const int64_t bound = clock < HardLimitFloorMs ? HardLimitFloorMs : clock;
      if (bound < hardLimitMs) hardLimitMs = bound;
    }
  }
}

int64_t SearchUsedMs() {
  // Under "nps" the engine's clock runs on nodes: the rate given is one second.
  if (nodesPerSecond > 0) return int64_t(nodeCount) * 1000 / nodesPerSecond;
  return NowMs() - searchStartMs;
}

bool TimeIsUp() {
  if (searchLimits.analysis) return false;
  return SearchUsedMs() >= timeBudget;
}

double ElapsedSeconds() {
  int64_t s, ms;
  ReadClock(s, ms);
  return double(s) + double(ms) / 1000.0 - searchStart;
}

int32_t ElapsedCentiseconds() { return int32_t(ElapsedSeconds() * 100); }

void SetLevel(int32_t moves, int32_t base) {
  movesPerControl = moves == 0 ? 40 : moves;
  levelBase = base;
  // A time control ends a fixed time per move; the clock reports that follow set the budget.
  if (budgetKind == BudgetFixedTime) {
    budgetKind = depthLimitGiven ? BudgetFixedDepth : BudgetNone;
    timeBudget = depthLimitGiven ? FixedDepthBudget : 0;
  }
}

void SetOpponentTime(int32_t centiseconds) { opponentTime = int32_t(int64_t(centiseconds) * 10 / 60); }

void AllotTime(int32_t t) {
  lastClockMs = Clamp32(int64_t(t) * 10 < 0 ? 0 : int64_t(t) * 10);
  clockReported = true;
  // A fixed time per move stays; the clock only bounds it.
  if (budgetKind == BudgetFixedTime) return;
  budgetKind = BudgetClock;
  if (levelBase > 1) {
    const int64_t own = int64_t(t) * 10 / 60;
    clockLead = own > opponentTime ? Clamp32((own - opponentTime) / 180) : 0;
    if (movesPlayed < movesPerControl) {
      controlExtra = Clamp32(2 * int64_t(movesPerControl) - movesPlayed + clockLead);
      timeBudget = Allot(t, int64_t(clockLead) + timeAdjust + controlExtra);
    } else if (movesPlayed == movesPerControl) {
      timeBudget = Allot(t, int64_t(clockLead) + timeAdjust + 10 + controlExtra);
      timeAdjust = Clamp32(int64_t(timeAdjust) + 10);
    } else {
      timeBudget = Allot(t, int64_t(clockLead) + timeAdjust + controlExtra);
    }
  } else {
    if (levelBase == 1) controlExtra = clockLead = 0;
    timeBudget = Allot(t, int64_t(timeAdjust) + controlExtra + clockLead);
  }
}

void SetNodesPerSecond(int32_t rate) { nodesPerSecond = rate > 0 ? rate : 0; }

void SetFixedTime(int32_t milliseconds) {
  budgetKind = BudgetFixedTime;
  timeBudget = milliseconds;
}

void SetFixedDepth(int depth) {
  maxDepth = int8_t(depth);
  depthLimitGiven = true;
  // A clock or a fixed time per move, when given, still bounds the search.
  if (budgetKind == BudgetClock || budgetKind == BudgetFixedTime) return;
  budgetKind = BudgetFixedDepth;
  timeBudget = FixedDepthBudget;
}


void ResetClockForNewGame() {
  budgetKind = BudgetNone;
  timeBudget = 0;
  controlExtra = 0;
  lastClockMs = 0;
  clockReported = false;
  depthLimitGiven = false;
  nodesPerSecond = 0;
  maxDepth = 80;
  movesPerControl = 40;
  levelBase = 0;
  opponentTime = 0;
  clockLead = 0;
}
