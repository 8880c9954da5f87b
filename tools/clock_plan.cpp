// tools/clock_plan.cpp — the plan of a move on a running clock, for tools that judge how a game's clock was spent.
#include <cstdio>
#include "engine/engine.h"

// Reads "CLOCK_MS INCREMENT_MS MOVES_TO_GO" lines (0 moves to go: no control ahead) and answers each
// with "TARGET_MS HARD_LIMIT_MS", the limits the engine plans for that move.
int main() {
  long long clockMs = 0, incrementMs = 0;
  int movesToGo = 0;
  while (scanf("%lld %lld %d", &clockMs, &incrementMs, &movesToGo) == 3) {
    ResetClockForNewGame();
    AllotClock(clockMs, int32_t(incrementMs), movesToGo);
    const SearchLimits limits = LimitsForMove(gameClock);
    printf("%lld %lld\n", static_cast<long long>(limits.targetMs), static_cast<long long>(limits.hardLimitMs));
  }
  return 0;
}
