// search/time_control.cpp — the time budget from the clock commands, and the clock tests.
#include <sys/time.h>
#include <climits>
#include <cstdint>
#include "config/config.h"
#include "search/search.h"
#include "shell/shell.h"

int32_t timeBudget = 0, movesPerControl = 40, levelBase = 0, opponentTime = 0, clockLead = 0, controlExtra = 0;
double searchStart;
int64_t searchStartMs;
int budgetKind = BudgetNone;
int32_t lastClockMs = 0;
int64_t hardLimitMs = -1;

namespace {
// A running search under a clock stops at this share of the remaining time.
constexpr int HardLimitDivisor = 6;
constexpr int64_t HardLimitMarginMs = 20, HardLimitFloorMs = 5;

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
  if (budgetKind == BudgetClock) {
    int64_t share = int64_t(lastClockMs) / HardLimitDivisor - HardLimitMarginMs;
    hardLimitMs = share < HardLimitFloorMs ? HardLimitFloorMs : share;
  } else if (budgetKind == BudgetFixedTime) {
    hardLimitMs = timeBudget;
  }
}

bool TimeIsUp() {
  if (timeBudget == NoTimeLimit) return false;
  return NowMs() - searchStartMs >= timeBudget;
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
}

void SetOpponentTime(int32_t centiseconds) { opponentTime = int32_t(int64_t(centiseconds) * 10 / 60); }

void AllotTime(int32_t t) {
  budgetKind = BudgetClock;
  lastClockMs = Clamp32(int64_t(t) * 10 < 0 ? 0 : int64_t(t) * 10);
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

void SetFixedTime(int32_t milliseconds) {
  budgetKind = BudgetFixedTime;
  timeBudget = milliseconds;
}

void SetFixedDepth(int depth) {
  budgetKind = BudgetFixedDepth;
  maxDepth = int8_t(depth);
  timeBudget = 33554432;
}

void SetNoTimeLimit() {
  budgetKind = BudgetAnalysis;
  timeBudget = NoTimeLimit;
}

void ResetClockForNewGame() {
  budgetKind = BudgetNone;
  timeBudget = 0;
  controlExtra = 0;
  lastClockMs = 0;
  maxDepth = 80;
  movesPerControl = 40;
  levelBase = 0;
  opponentTime = 0;
  clockLead = 0;
}
