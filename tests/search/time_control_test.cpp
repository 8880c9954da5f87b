// Time allotment from level/otim/time, fixed time and depth, the clock test and the hard limit.
#include <gtest/gtest.h>
#include "config/config.h"
#include "search/search.h"
#include "shell/shell.h"

namespace {

class TimeControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedAdjust = timeAdjust;
    savedMoves = movesPlayed;
    ResetClockForNewGame();
    timeAdjust = 60;
    movesPlayed = 0;
  }
  void TearDown() override {
    ResetClockForNewGame();
    timeAdjust = savedAdjust;
    movesPlayed = savedMoves;
  }
  int32_t savedAdjust = 60, savedMoves = 0;
};

TEST_F(TimeControlTest, FortyMovesInFiveMinutesGivesSevenSeconds) {
  SetLevel(40, 5);
  SetOpponentTime(30000);
  AllotTime(30000);
  EXPECT_EQ(controlExtra, 80);
  EXPECT_EQ(clockLead, 0);
  EXPECT_EQ(timeBudget, 7000);
  EXPECT_EQ(budgetKind, BudgetClock);
}

TEST_F(TimeControlTest, WithoutLevelAHundredthOfTheClock) {
  AllotTime(30000);
  EXPECT_EQ(timeBudget, 3000);
  AllotTime(12345);
  EXPECT_EQ(timeBudget, 1234);  // 12345 * 60 / 600, truncated
}

TEST_F(TimeControlTest, LeadOverTheOpponentCountsTwice) {
  // own 30000 cs -> 5000, opponent 24000 cs -> 4000: a lead of 1000 gives 5.
  SetLevel(40, 5);
  SetOpponentTime(24000);
  AllotTime(30000);
  EXPECT_EQ(clockLead, 5);
  EXPECT_EQ(controlExtra, 85);
  EXPECT_EQ(timeBudget, 30000 * (5 + 60 + 85) / 600);
  // Behind on the clock there is no bonus.
  SetOpponentTime(36000);
  AllotTime(30000);
  EXPECT_EQ(clockLead, 0);
  EXPECT_EQ(timeBudget, 7000);
}

TEST_F(TimeControlTest, FortiethMoveAddsTenAndRaisesTimeAdjust) {
  SetLevel(40, 5);
  SetOpponentTime(30000);
  movesPlayed = 39;
  AllotTime(30000);
  ASSERT_EQ(controlExtra, 41);
  movesPlayed = 40;
  AllotTime(30000);
  EXPECT_EQ(timeBudget, 30000 * (60 + 10 + 41) / 600);
  EXPECT_EQ(controlExtra, 41);
  EXPECT_EQ(timeAdjust, 70);
  movesPlayed = 41;
  AllotTime(30000);
  EXPECT_EQ(timeBudget, 30000 * (70 + 41) / 600);
  EXPECT_EQ(timeAdjust, 70);
}

TEST_F(TimeControlTest, LevelOfOneMinuteDropsTheTermsAndZeroKeepsThem) {
  SetLevel(40, 5);
  SetOpponentTime(24000);
  AllotTime(30000);
  ASSERT_EQ(controlExtra, 85);
  ASSERT_EQ(clockLead, 5);
  SetLevel(0, 0);  // moves 0 means 40; base 0 keeps the terms of the last clock report
  EXPECT_EQ(movesPerControl, 40);
  AllotTime(30000);
  EXPECT_EQ(timeBudget, 30000 * (60 + 85 + 5) / 600);
  SetLevel(40, 1);
  AllotTime(30000);
  EXPECT_EQ(controlExtra, 0);
  EXPECT_EQ(clockLead, 0);
  EXPECT_EQ(timeBudget, 3000);
  SetLevel(0, 2);
  EXPECT_EQ(movesPerControl, 40);
  EXPECT_EQ(levelBase, 2);
}

TEST_F(TimeControlTest, FixedTimeAndFixedDepth) {
  SetFixedTime(5000);  // "st 5"
  EXPECT_EQ(timeBudget, 5000);
  StartClock();
  EXPECT_EQ(hardLimitMs, 5000);
  SetFixedDepth(6);  // "sd 6" keeps the fixed time
  EXPECT_EQ(timeBudget, 5000);
  EXPECT_EQ(maxDepth, 6);
  ResetClockForNewGame();
  SetFixedDepth(6);  // "sd 6" alone: the depth decides
  EXPECT_EQ(timeBudget, 33554432);
  StartClock();
  EXPECT_EQ(hardLimitMs, -1);
  EXPECT_FALSE(TimeIsUp());
}

// The way a GUI runs "-st 2": "st 2" once, then "time" with the move's own time before every move.
TEST_F(TimeControlTest, FixedTimeSurvivesClockReportsUntilLevelOrNewGame) {
  SetFixedTime(2000);
  SetOpponentTime(200);
  AllotTime(200);
  EXPECT_EQ(budgetKind, BudgetFixedTime);
  EXPECT_EQ(timeBudget, 2000);
  StartClock();
  EXPECT_EQ(hardLimitMs, 2000 - 20);  // inside the clock the GUI reported
  AllotTime(5000);                    // a clock larger than the fixed time does not lengthen it
  StartClock();
  EXPECT_EQ(hardLimitMs, 2000);
  // A time control ends it.
  SetLevel(40, 5);
  SetOpponentTime(30000);
  AllotTime(30000);
  EXPECT_EQ(budgetKind, BudgetClock);
  EXPECT_EQ(timeBudget, 7000);
  SetFixedTime(1000);
  ResetClockForNewGame();
  EXPECT_EQ(budgetKind, BudgetNone);
  EXPECT_EQ(timeBudget, 0);
}

TEST_F(TimeControlTest, DepthLimitSurvivesClockReportsAndTheClockStillBounds) {
  SetFixedDepth(8);
  AllotTime(30000);
  EXPECT_EQ(maxDepth, 8);
  EXPECT_EQ(timeBudget, 3000);
  StartClock();
  EXPECT_EQ(hardLimitMs, 300000 / 6 - 20);
  SetFixedDepth(4);  // after a clock report as well
  EXPECT_EQ(maxDepth, 4);
  EXPECT_EQ(timeBudget, 3000);
}

TEST_F(TimeControlTest, NodesPerSecondMakesNodesTheClock) {
  SetNodesPerSecond(1000);
  SetFixedTime(2000);  // 2000 nodes
  StartClock();
  nodeCount = 1999;
  EXPECT_FALSE(TimeIsUp());
  nodeCount = 2000;
  EXPECT_TRUE(TimeIsUp());
  EXPECT_EQ(SearchUsedMs(), 2000);
  searchStartMs -= 1000000;  // wall time does not count
  nodeCount = 10;
  EXPECT_FALSE(TimeIsUp());
  ResetClockForNewGame();
  EXPECT_EQ(nodesPerSecond, 0);
  nodeCount = 0;
}

TEST_F(TimeControlTest, ClockHardLimitIsASixthLessTwentyMilliseconds) {
  AllotTime(30000);  // 300 s left
  StartClock();
  EXPECT_EQ(hardLimitMs, 300000 / 6 - 20);
  AllotTime(10);  // 100 ms left: the floor
  StartClock();
  EXPECT_EQ(hardLimitMs, 5);
}

TEST_F(TimeControlTest, ClockTestAgainstTheBudget) {
  timeBudget = 0;
  StartClock();
  EXPECT_TRUE(TimeIsUp());
  timeBudget = -100;
  EXPECT_TRUE(TimeIsUp());
  timeBudget = 60000;
  EXPECT_FALSE(TimeIsUp());
  searchLimits.analysis = true;  // an analysis
  searchStartMs -= 1000000000;   // however long ago the search started
  EXPECT_FALSE(TimeIsUp());
  searchLimits.analysis = false;
}

}  // namespace
