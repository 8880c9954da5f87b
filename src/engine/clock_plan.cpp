// engine/clock_plan.cpp — the game's clock as the clock commands set it, and the limits of the move it plans.
#include <climits>
#include <cstdint>
#include "engine/engine.h"

GameClock gameClock;

namespace {
// What the GUI, the pipes and the process switch take of each move beyond the search itself.
constexpr int64_t MoveOverheadMs = 30;
// A twentieth of the clock is never planned for: mispredicted iterations and a busy machine eat into it.
constexpr int ReserveDivisor = 20;
// A search spends about its target: an iteration starts while half of it is left and may run on to the
// hard limit. An increment or a count of moves to the control further off than this is planned as if
// the clock had to last this many moves; the share per move shrinks with the clock, so the clock never
// runs out however long the game lasts. At 10+0.1, 100 games each against the clock that spent a third
// of its plan: planned for 16 moves 53%, for 24 50%, for 32 49.5%; the clock left at move 40 was 9%,
// 20% and 30%. 24 keeps a reserve for long games at no measurable cost.
constexpr int PlannedMovesLeft = 24;
// With no increment the clock only shrinks, and a game may last 100 moves and more. At 30+0 against
// the old clock, planned for 30 moves: 52.3% in 86 games, 28% of the clock left at move 40, 0.77 s at
// the lowest; planned for 40: 52.7% in 94 games, 38% left, 1.36 s at the lowest.
constexpr int SuddenDeathMovesLeft = 40;
// The last move before a refill may use what it leaves unused, but not all of it: a slow GUI or a
// busy machine could make it lose on time.
constexpr int LastMoveClockPercent = 80;
// A running iteration stops a little after the target, and never past a fifth of the clock. Under
// one clock for the whole game no move may cost more than 8% of it, the GUI's and the pipes' share
// included: the hard limit stays at 7%.
constexpr int HardLimitNum = 13, HardLimitDen = 10, HardLimitClockDivisor = 5;
constexpr int SuddenDeathHardLimitPercent = 7;
constexpr int64_t HardLimitMarginMs = 20, HardLimitFloorMs = 5;
constexpr int64_t DefaultTimeAdjust = 60;
// "sd" alone: about 9.3 hours, so that the depth decides.
constexpr int32_t FixedDepthBudget = 33554432;

// A move spends about its target, often more, and each move before a refill is planned on what the
// moves before it left: planned for exactly the moves to go, the clock of a 40/60 control ran down to
// 0.35 s before the refill in 6 games; planned as if three more moves were to come, to 0.88 s in 4.
constexpr int ControlSpareMoves = 3;

// The moves the clock is spread over.
int64_t MovesToPlanFor(int32_t movesToGo, bool suddenDeath) {
  if (suddenDeath) return SuddenDeathMovesLeft;
  if (movesToGo <= 0 || movesToGo + ControlSpareMoves > PlannedMovesLeft) return PlannedMovesLeft;
  return movesToGo == 1 ? 1 : movesToGo + ControlSpareMoves;
}

// Clock values and settings can be anything a 32-bit number holds: compute wide, keep 32 bits.
int32_t Clamp32(int64_t v) { return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// The plan of a move on a running clock: the target, and the hard limit of a running iteration.
void PlanClock(int64_t clockMs, int64_t incrementMs, int32_t movesToGo, int64_t timeAdjust, SearchLimits& limits) {
  const int64_t clock = clockMs < 0 ? 0 : clockMs > INT32_MAX ? INT32_MAX : clockMs;
  const int64_t increment = incrementMs < 0 ? 0 : incrementMs > INT32_MAX ? INT32_MAX : incrementMs;
  const bool suddenDeath = increment == 0 && movesToGo <= 0;
  const int64_t movesLeft = MovesToPlanFor(movesToGo, suddenDeath);
  int64_t usable = clock - MoveOverheadMs - clock / ReserveDivisor;
  if (movesToGo == 1 && usable > clock * LastMoveClockPercent / 100) usable = clock * LastMoveClockPercent / 100;
  if (usable < 0) usable = 0;
  // The increments of the moves after this one come before they are needed.
  int64_t planned = (usable + increment * (movesLeft - 1)) / movesLeft;
  if (planned > usable) planned = usable;
  // The settings file's "time_adjust" scales it: 60 is the plan as it stands.
  int64_t target = planned * timeAdjust / DefaultTimeAdjust;
  if (target > usable) target = usable;
  int64_t hard = target * HardLimitNum / HardLimitDen;
  if (hard > clock / HardLimitClockDivisor) hard = clock / HardLimitClockDivisor;
  if (suddenDeath && hard > clock * SuddenDeathHardLimitPercent / 100) hard = clock * SuddenDeathHardLimitPercent / 100;
  // The last moves before a refill may plan past the caps: what they leave is lost. With increments
  // alone nothing is lost: past a fifth of a clock run low, a move spent the next moves' increments and
  // left the clock a slow GUI away from a loss (94% of a 0.64 s clock at 60+0.6). Within the caps the
  // clock settles at about five increments. The scaling of the settings never takes a move past
  // them; the target then gives way to the hard limit.
  const int64_t uncapped = target < planned ? target : planned;
  if (movesToGo > 0 && hard < uncapped) hard = uncapped;
  if (hard > usable) hard = usable;
  if (target > hard) target = hard;
  limits.targetMs = Clamp32(target);
  limits.hardLimitMs = hard < HardLimitFloorMs ? HardLimitFloorMs : hard;
  limits.clockShare = true;
}

// Under "level" and "time" the moves to the control come from the game's plies, counted as the
// search starts: xboard sends "time" before the opponent's move that the engine answers.
int32_t MovesToGoInControl(const GameClock& clock) {
  // Each side's move numbers are the game's plies halved.
  return clock.levelMoves > 0 ? clock.levelMoves - (clock.movesPlayed / 2) % clock.levelMoves : 0;
}

// A fixed time per move; when a clock was reported it is that move's own time: keep inside it.
void PlanFixedTime(const GameClock& clock, SearchLimits& limits) {
  limits.targetMs = clock.fixedTimeMs;
  limits.hardLimitMs = clock.fixedTimeMs < 0 ? 0 : clock.fixedTimeMs;
  if (!clock.clockReported) return;
  const int64_t remaining = int64_t(clock.lastClockMs) - HardLimitMarginMs;
  const int64_t bound = remaining < HardLimitFloorMs ? HardLimitFloorMs : remaining;
  if (bound < limits.hardLimitMs) limits.hardLimitMs = bound;
}

// Both clocks at zero with an increment to come: a control of increment only, or a GUI that keeps its
// own clock and reports none (Knights sends "go wtime 0 btime 0 winc 2000", or "level 40 0 2" and no
// "time"). Each move then has its increment, as the last move before its own refill. A clock run down
// in play has the opponent's beside it, and is left as it is: a move at once.
bool IncrementIsTheClock(const GameClock& clock, int64_t incrementMs) {
  return clock.lastClockMs == 0 && clock.opponentClockMs <= 0 && incrementMs > 0;
}
}  // namespace

SearchLimits LimitsForMove(const GameClock& clock) {
  SearchLimits limits;
  limits.depth = clock.maxDepth;
  limits.nodesPerSecond = clock.nodesPerSecond;
  if (clock.budgetKind == BudgetClock) {
    const int64_t increment = clock.levelClock ? clock.levelIncrementMs : clock.clockIncrementMs;
    const int32_t movesToGo = clock.levelClock ? MovesToGoInControl(clock) : clock.clockMovesToGo;
    if (IncrementIsTheClock(clock, increment))
      PlanClock(increment, increment, 1, clock.timeAdjust, limits);
    else
      PlanClock(clock.lastClockMs, increment, movesToGo, clock.timeAdjust, limits);
  } else if (clock.budgetKind == BudgetFixedTime) {
    PlanFixedTime(clock, limits);
  } else if (clock.budgetKind == BudgetFixedDepth) {
    limits.targetMs = FixedDepthBudget;
  } else {
    // No time control was given: the first iteration's move is played.
    limits.targetMs = 0;
  }
  return limits;
}

void SetLevel(int32_t moves, int64_t baseMs, int32_t incrementMs) {
  gameClock.movesPerControl = moves == 0 ? 40 : moves;
  gameClock.levelMoves = moves > 0 ? moves : 0;
  if (baseMs < 0) baseMs = 0;
  gameClock.levelBase = Clamp32(baseMs / 60000);
  gameClock.levelIncrementMs = incrementMs > 0 ? incrementMs : 0;
  // A time control ends a fixed time per move. Until a clock report comes, the clock is the base.
  gameClock.budgetKind = BudgetClock;
  if (!gameClock.clockReported) gameClock.lastClockMs = Clamp32(baseMs);
  gameClock.levelClock = true;
}

void SetOpponentTime(int32_t centiseconds) { gameClock.opponentClockMs = Clamp32(int64_t(centiseconds) * 10); }

void AllotClock(int64_t clockMs, int32_t incrementMs, int32_t movesToGo) {
  gameClock.lastClockMs = Clamp32(clockMs < 0 ? 0 : clockMs);
  gameClock.clockReported = true;
  gameClock.clockIncrementMs = incrementMs;
  gameClock.clockMovesToGo = movesToGo;
  gameClock.levelClock = false;
  // A fixed time per move stays; the clock only bounds it.
  if (gameClock.budgetKind != BudgetFixedTime) gameClock.budgetKind = BudgetClock;
}

void AllotTime(int32_t t) {
  // The increment and the moves to the control are the level's, counted as the move is planned.
  AllotClock(int64_t(t) * 10, 0, 0);
  gameClock.levelClock = true;
}

void SetNodesPerSecond(int32_t rate) { gameClock.nodesPerSecond = rate > 0 ? rate : 0; }

void SetFixedTime(int32_t milliseconds) {
  gameClock.budgetKind = BudgetFixedTime;
  gameClock.fixedTimeMs = milliseconds;
}

void SetFixedDepth(int depth) {
  gameClock.maxDepth = int8_t(depth);
  // A clock or a fixed time per move, when given, still bounds the search.
  if (gameClock.budgetKind == BudgetClock || gameClock.budgetKind == BudgetFixedTime) return;
  gameClock.budgetKind = BudgetFixedDepth;
}

// The clock's adjustment stays: it belongs to the game, not to its clock commands.
void ResetClockForNewGame() {
  const int32_t timeAdjust = gameClock.timeAdjust;
  const int32_t movesPlayed = gameClock.movesPlayed;
  gameClock = GameClock{};
  gameClock.timeAdjust = timeAdjust;
  gameClock.movesPlayed = movesPlayed;
}
