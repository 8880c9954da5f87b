// The clock's plan (target, hard limit, reserve), the iteration-start rule, fixed time and depth, "nps".
#include <gtest/gtest.h>
#include <algorithm>
#include "search/search.h"
#include "engine/engine.h"

namespace {

// A control further off is planned as if the clock had to last this many moves; one clock for the
// whole game, as if it had to last SuddenDeathMoves. A nearer control is planned as if a few more
// moves than those to go were to come, the last move before it excepted.
constexpr int PlannedMoves = 24;
constexpr int SuddenDeathMoves = 40;
constexpr int SpareMoves = 3;
int SpreadOver(int movesToGo) {
  return movesToGo == 1 ? 1 : movesToGo + SpareMoves < PlannedMoves ? movesToGo + SpareMoves : PlannedMoves;
}

class TimeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMoves = gameClock.movesPlayed;
    savedAdjust = gameClock.timeAdjust;
    ResetClockForNewGame();
    gameClock.movesPlayed = 0;
    gameClock.timeAdjust = 60;
  }
  void TearDown() override {
    ResetClockForNewGame();
    gameClock.movesPlayed = savedMoves;
    gameClock.timeAdjust = savedAdjust;
    searchShared.limits = SearchLimits{};
    gameWorker.nodeCount = 0;
  }
  // The limits the clock gives the next move.
  static SearchLimits Plan() { return LimitsForMove(gameClock); }
  // A search starts under them, as Think starts one, on the game's worker: its nodes are the clock
  // under "nps".
  static void Start() {
    searchShared.limits = Plan();
    searchShared.mainWorker = &gameWorker;
    StartClock();
  }
  int32_t savedMoves = 0, savedAdjust = 60;
};

// Under one clock for the whole game no move may take more than 8% of the clock it had, the GUI's
// share included; the target is a small share of it, and the hard limit lies above the target at 7%.
TEST_F(TimeControlTest, SuddenDeathTargetAndHardLimitAreSharesOfTheClock) {
  for (int64_t clock : {300000, 60000, 10000, 2000, 500}) {
    SCOPED_TRACE(clock);
    AllotClock(clock, 0, 0);
    EXPECT_EQ(gameClock.budgetKind, BudgetClock);
    const SearchLimits plan = Plan();
    EXPECT_GE(plan.targetMs, clock / (SuddenDeathMoves + 5));
    EXPECT_LE(plan.targetMs, clock / SuddenDeathMoves);
    EXPECT_GT(plan.hardLimitMs, plan.targetMs);
    EXPECT_LE(plan.hardLimitMs, clock * 7 / 100);
    EXPECT_TRUE(plan.clockShare);
  }
}

TEST_F(TimeControlTest, IncrementsRaiseTheTargetButNeverPastTheClock) {
  AllotClock(10000, 0, 0);
  const int64_t without = Plan().targetMs;
  AllotClock(10000, 100, 0);
  const int64_t with = Plan().targetMs;
  EXPECT_GT(with, without + 100);
  // The increments still to come are counted on, this move's own is not: 100 ms more per move
  // raises the target by a little less than 100 ms.
  AllotClock(10000, 200, 0);
  EXPECT_GT(Plan().targetMs, with + 80);
  EXPECT_LT(Plan().targetMs, with + 100);
  // A large increment on a short clock: no move takes more than a fifth of the clock, however much
  // the increments to come would give: the next moves need them.
  for (int64_t clock : {1000, 640, 200, 60}) {
    for (int64_t increment : {600, 5000}) {
      SCOPED_TRACE(testing::Message() << clock << " + " << increment);
      AllotClock(clock, int32_t(increment), 0);
      EXPECT_GT(Plan().targetMs, 0);
      EXPECT_LE(Plan().hardLimitMs, std::max<int64_t>(clock / 5, 5));
    }
  }
}

// A repeating control spreads the clock over the moves left and a few more, at most PlannedMoves; the last
// move before the refill uses most of the clock, but never more than 80% of it: a slow GUI would
// make it lose on time.
TEST_F(TimeControlTest, MovesToGoSpreadTheClock) {
  for (int32_t movesToGo : {40, PlannedMoves, 8, 3}) {
    SCOPED_TRACE(movesToGo);
    AllotClock(60000, 0, movesToGo);
    const int32_t share = SpreadOver(movesToGo);
    EXPECT_GE(Plan().targetMs, 60000 / share * 9 / 10);
    EXPECT_LE(Plan().targetMs, 60000 / share);
    EXPECT_LE(Plan().hardLimitMs, 60000 / 5 > Plan().targetMs ? 60000 / 5 : Plan().targetMs);
  }
  // Two moves to go: the move before the last leaves it more than half.
  AllotClock(10000, 0, 2);
  EXPECT_GE(Plan().targetMs, 10000 / SpreadOver(2) * 9 / 10);
  EXPECT_LE(Plan().hardLimitMs, 10000 / 4);
  for (int64_t clock : {300000, 5000, 1000, 200}) {
    SCOPED_TRACE(clock);
    AllotClock(clock, 0, 1);
    EXPECT_GE(Plan().targetMs, clock * 78 / 100);
    EXPECT_LE(Plan().hardLimitMs, clock * 80 / 100);
  }
}

// The reserve: however short the clock, a running search stops inside it; an empty or overdrawn
// clock still gets a (first-iteration) move at once.
TEST_F(TimeControlTest, ShortClocksKeepAReserve) {
  for (int64_t clock : {5000, 1000, 300, 100, 50}) {
    SCOPED_TRACE(clock);
    for (int32_t movesToGo : {0, 1, 5}) {
      AllotClock(clock, 0, movesToGo);
      EXPECT_LE(Plan().hardLimitMs + 30, clock);
      EXPECT_LE(Plan().targetMs, Plan().hardLimitMs);
    }
  }
  for (int64_t clock : {0, -500}) {
    AllotClock(clock, 0, 0);
    EXPECT_EQ(Plan().targetMs, 0);
    EXPECT_LE(Plan().hardLimitMs, 5);
  }
}

// Both clocks at zero with an increment to come (a control of increment only, or a GUI that keeps its own
// clock and sends zeros): each move plans on its increment. An own clock run down while the opponent's
// still runs is no time at all.
TEST_F(TimeControlTest, EmptyClocksWithAnIncrementPlanOnTheIncrement) {
  struct Case {
    const char* what;
    void (*report)();
  };
  const Case cases[] = {
      {"go wtime 0 btime 0 winc 2000", [] { SetOpponentTime(0), AllotClock(0, 2000, 0); }},
      {"... movestogo 1", [] { SetOpponentTime(0), AllotClock(0, 2000, 1); }},
      {"... movestogo 9", [] { SetOpponentTime(0), AllotClock(0, 2000, 9); }},
      {"level 40 0 2, no time", [] { SetLevel(40, 0, 2000); }},
      {"level 0 0 2, time 0, otim 0", [] { SetLevel(0, 0, 2000), SetOpponentTime(0), AllotTime(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetClockForNewGame();
    c.report();
    EXPECT_GE(Plan().targetMs, 2000 / 2);
    EXPECT_LE(Plan().hardLimitMs, 2000);
  }
  ResetClockForNewGame();
  SetOpponentTime(500);
  AllotClock(0, 2000, 0);
  EXPECT_EQ(Plan().targetMs, 0);
  EXPECT_LE(Plan().hardLimitMs, 5);
  ResetClockForNewGame();
  SetOpponentTime(0);
  AllotClock(0, 0, 0);
  EXPECT_EQ(Plan().targetMs, 0);
}

// The settings file's time_adjust scales the target: 60 is the plan unchanged.
TEST_F(TimeControlTest, TimeAdjustScalesTheTarget) {
  AllotClock(60000, 0, 0);
  const int64_t plain = Plan().targetMs;
  gameClock.timeAdjust = 30;
  AllotClock(60000, 0, 0);
  EXPECT_NEAR(Plan().targetMs, plain / 2, 1);
  gameClock.timeAdjust = 600;  // never past the clock's reserve
  AllotClock(60000, 0, 0);
  EXPECT_LT(Plan().hardLimitMs, 60000 * 96 / 100);
  gameClock.timeAdjust = -60;  // a move after the first iteration
  AllotClock(60000, 0, 0);
  EXPECT_LT(Plan().targetMs, 0);
}

// However far time_adjust scales the target, a move keeps within the caps of its clock: a fifth of it,
// 7% of a clock for the whole game. Only the plan of the last moves before a refill goes past them,
// as it does at 60. The target never lies beyond the hard limit.
TEST_F(TimeControlTest, TimeAdjustNeverBreaksTheCaps) {
  struct Case {
    const char* name;
    void (*allot)();
    int64_t cap;
  } cases[] = {
      {"level 40 1 0, time 6000",
       [] {
         SetLevel(40, 60000, 0);
         AllotTime(6000);
       },
       12000},
      {"one clock for the game", [] { AllotClock(60000, 0, 0); }, 4200},
      {"increment", [] { AllotClock(60000, 1000, 0); }, 12000},
      {"three moves to go", [] { AllotClock(60000, 0, 3); }, 12000},
  };
  for (const Case& c : cases)
    for (int32_t adjust : {120, 600, 6000, INT32_MAX}) {
      SCOPED_TRACE(testing::Message() << c.name << ", time_adjust " << adjust);
      ResetClockForNewGame();
      gameClock.timeAdjust = 60;
      c.allot();
      const SearchLimits plain = Plan();
      gameClock.timeAdjust = adjust;
      const SearchLimits scaled = Plan();
      EXPECT_LE(scaled.hardLimitMs, std::max(c.cap, plain.hardLimitMs));
      EXPECT_LE(scaled.targetMs, scaled.hardLimitMs);
      EXPECT_GE(scaled.targetMs, plain.targetMs);
      EXPECT_GE(scaled.hardLimitMs, plain.hardLimitMs);
    }
}

// "level 40 0:30 0" reaches the core as 30 seconds; before any "time" the base is the clock.
TEST_F(TimeControlTest, LevelBaseIsTheClockUntilATimeReport) {
  SetLevel(40, 30000, 0);
  EXPECT_EQ(gameClock.budgetKind, BudgetClock);
  EXPECT_EQ(gameClock.levelMoves, 40);
  EXPECT_GE(Plan().targetMs, 30000 / PlannedMoves * 9 / 10);
  EXPECT_LE(Plan().targetMs, 30000 / PlannedMoves);
  AllotTime(600);  // "time 600": 6 s
  EXPECT_LE(Plan().targetMs, 6000 / PlannedMoves);
  SetLevel(0, 120000, 2000);  // "level 0 2 2": moves 0 means 40, and the whole game under one clock
  EXPECT_EQ(gameClock.movesPerControl, 40);
  EXPECT_EQ(gameClock.levelMoves, 0);
  EXPECT_EQ(gameClock.levelBase, 2);
  EXPECT_EQ(gameClock.levelIncrementMs, 2000);
}

// In a repeating control the moves to go count from the game's start, for either colour. They are
// counted as the search starts: xboard sends "time" before the opponent's move the engine answers.
TEST_F(TimeControlTest, RepeatingControlCountsTheMovesToGo) {
  SetLevel(40, 300000, 0);
  struct Case {
    int32_t plies;
    int32_t share;  // the clock is spread over this many moves; 1: the last move before the refill
  } cases[] = {{0, PlannedMoves}, {1, PlannedMoves}, {60, SpreadOver(10)}, {61, SpreadOver(10)}, {76, SpreadOver(2)},
               {78, 1},           {79, 1},           {80, PlannedMoves}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plies);
    gameClock.movesPlayed = c.plies > 0 ? c.plies - 1 : 0;
    AllotTime(30000);
    gameClock.movesPlayed = c.plies;
    const SearchLimits plan = Plan();
    const int64_t planned = c.share == 1 ? 300000 * 80 / 100 : 300000 / c.share;
    EXPECT_GE(plan.targetMs, planned * 9 / 10);
    EXPECT_LE(plan.targetMs, planned);
  }
}

// Iteration lengths in the test are node counts: under "nps 1000000" a node is a microsecond. An
// iteration starts while half the target is left, however long the last one took: the hard limit stops
// one that runs long, and what it proved by then is played.
TEST_F(TimeControlTest, AnIterationStartsWhileHalfTheTargetIsLeft) {
  SetNodesPerSecond(1000000);
  for (int32_t movesToGo : {0, 1, 10}) {
    SCOPED_TRACE(movesToGo);
    AllotClock(3000000, 0, movesToGo);
    const int64_t targetUs = Plan().targetMs * 1000;
    ASSERT_GT(targetUs, 50000);
    Start();
    gameWorker.nodeCount = 1000;
    ASSERT_TRUE(IterationMayStart());
    gameWorker.nodeCount = uint64_t(targetUs / 2 - 10);  // the last iteration grew far beyond fourfold
    EXPECT_TRUE(IterationMayStart());
    gameWorker.nodeCount = uint64_t(targetUs / 2 + 1000);
    EXPECT_FALSE(IterationMayStart());
  }
}

TEST_F(TimeControlTest, FixedTimeAndFixedDepth) {
  SetFixedTime(5000);  // "st 5"
  EXPECT_EQ(Plan().targetMs, 5000);
  EXPECT_EQ(Plan().hardLimitMs, 5000);
  SetFixedDepth(6);  // "sd 6" keeps the fixed time
  EXPECT_EQ(Plan().targetMs, 5000);
  EXPECT_EQ(Plan().depth, 6);
  ResetClockForNewGame();
  SetFixedDepth(6);  // "sd 6" alone: the depth decides
  EXPECT_EQ(Plan().targetMs, 33554432);
  EXPECT_EQ(Plan().hardLimitMs, NoTimeLimit);
  Start();
  EXPECT_FALSE(TimeIsUp());
  EXPECT_TRUE(IterationMayStart());
}

// The way a GUI runs "-st 2": "st 2" once, then "time" with the move's own time before every move.
TEST_F(TimeControlTest, FixedTimeSurvivesClockReportsUntilLevelOrNewGame) {
  SetFixedTime(2000);
  SetOpponentTime(200);
  AllotTime(200);
  EXPECT_EQ(gameClock.budgetKind, BudgetFixedTime);
  EXPECT_EQ(Plan().targetMs, 2000);
  EXPECT_EQ(Plan().hardLimitMs, 2000 - 20);  // inside the clock the GUI reported
  AllotTime(5000);                           // a clock larger than the fixed time does not lengthen it
  EXPECT_EQ(Plan().hardLimitMs, 2000);
  // A time control ends it.
  SetLevel(40, 300000, 0);
  AllotTime(30000);
  EXPECT_EQ(gameClock.budgetKind, BudgetClock);
  EXPECT_LE(Plan().targetMs, 300000 / 16);
  SetFixedTime(1000);
  ResetClockForNewGame();
  EXPECT_EQ(gameClock.budgetKind, BudgetNone);
  EXPECT_EQ(Plan().targetMs, 0);
}

TEST_F(TimeControlTest, DepthLimitSurvivesClockReportsAndTheClockStillBounds) {
  SetFixedDepth(8);
  AllotTime(30000);
  EXPECT_EQ(Plan().depth, 8);
  EXPECT_EQ(gameClock.budgetKind, BudgetClock);
  const int64_t target = Plan().targetMs;
  SetFixedDepth(4);  // after a clock report as well
  EXPECT_EQ(Plan().depth, 4);
  EXPECT_EQ(Plan().targetMs, target);
}

TEST_F(TimeControlTest, NodesPerSecondMakesNodesTheClock) {
  SetNodesPerSecond(1000);
  SetFixedTime(2000);  // 2000 nodes
  Start();
  gameWorker.nodeCount = 1999;
  EXPECT_FALSE(TimeIsUp());
  gameWorker.nodeCount = 2000;
  EXPECT_TRUE(TimeIsUp());
  EXPECT_EQ(SearchUsedMs(), 2000);
  searchShared.searchStartMs -= 1000000;  // wall time does not count
  gameWorker.nodeCount = 10;
  EXPECT_FALSE(TimeIsUp());
  ResetClockForNewGame();
  EXPECT_EQ(gameClock.nodesPerSecond, 0);
}

// "nps 10000000" and "st 500": the move may take five billion nodes, past what 32 bits count. The
// node clock reads the whole count, and the search stops on its budget, not one wrap of the count early
// or never.
TEST_F(TimeControlTest, NodeTimePastFourBillionNodes) {
  auto* const watch = searchInputWatch;
  searchInputWatch = nullptr;
  SetNodesPerSecond(10000000);
  SetFixedTime(500000);
  Start();
  const uint64_t budget = 5000000000ull;
  struct Case {
    uint64_t nodes;
    int64_t usedMs;
    bool stops;
  } cases[] = {
      {(1ull << 32) + 10000000, 430496, false},
      {budget - 10000, 499999, false},
      {budget, 500000, true},
      {budget + 123456789, 512345, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nodes);
    searchShared.stopSearch = searchShared.searchInterrupted = searchShared.moveNowRequested = false;
    gameWorker.currentDepth = 2;  // the first root move is searched: a move may be played at once
    gameWorker.nodeCount = c.nodes;
    EXPECT_EQ(SearchUsedMs(), c.usedMs);
    EXPECT_EQ(TimeIsUp(), c.stops);
    PollDuringSearch(gameWorker);
    EXPECT_EQ(searchShared.stopSearch, c.stops);
  }
  searchShared.stopSearch = searchShared.searchInterrupted = searchShared.moveNowRequested = false;
  gameWorker.currentDepth = 0;
  searchInputWatch = watch;
}

// A ponder search carries the hard limit of its move but runs on past it; once it becomes the timed
// search (the analysis ends) the limit binds. Under "nps" the hard limit is a node count.
TEST_F(TimeControlTest, TheHardLimitBindsOnceTheAnalysisEnds) {
  auto* const watch = searchInputWatch;
  searchInputWatch = nullptr;
  SetNodesPerSecond(1000);
  SetFixedTime(100);  // 100 nodes
  Start();
  searchShared.limits.analysis = true;
  searchShared.stopSearch = searchShared.searchInterrupted = searchShared.moveNowRequested = false;
  gameWorker.currentDepth = 2;  // the first root move is searched: a move may be played at once
  gameWorker.nodeCount = 5000;
  PollDuringSearch(gameWorker);
  EXPECT_FALSE(searchShared.stopSearch);
  EXPECT_FALSE(searchShared.moveNowRequested);
  EndAnalysis();
  PollDuringSearch(gameWorker);
  EXPECT_TRUE(searchShared.stopSearch);
  EXPECT_TRUE(searchShared.searchInterrupted);
  EXPECT_FALSE(searchShared.searchAborted);  // the move is played
  searchShared.stopSearch = searchShared.searchInterrupted = searchShared.moveNowRequested = false;
  gameWorker.currentDepth = 0;
  searchInputWatch = watch;
}

TEST_F(TimeControlTest, ClockTestAgainstTheBudget) {
  Start();
  searchShared.limits.targetMs = 0;
  EXPECT_TRUE(TimeIsUp());
  searchShared.limits.targetMs = -100;
  EXPECT_TRUE(TimeIsUp());
  searchShared.limits.targetMs = 60000;
  EXPECT_FALSE(TimeIsUp());
  searchShared.limits.analysis = true;       // an analysis
  searchShared.searchStartMs -= 1000000000;  // however long ago the search started
  EXPECT_FALSE(TimeIsUp());
  EXPECT_TRUE(IterationMayStart());
  searchShared.limits.analysis = false;
  searchShared.limits.targetMs = NoTimeLimit;  // no time limit at all
  EXPECT_FALSE(TimeIsUp());
}

}  // namespace
