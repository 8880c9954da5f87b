// tests/engine/strength_test.cpp — searches at a strength level: their node budget, their choice among lines.
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include "board/notation.h"
#include "engine/strength.h"
#include "support/engine_fixture.h"

namespace {
const char* const Start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// White takes a loose queen with the knight: every other move loses it.
const char* const LooseQueen = "4k3/8/8/3q4/8/4N3/8/4K3 w - - 0 1";

// From an empty table, on a worker of the test's own.
SearchResult SearchAtLevel(const char* fen, int32_t elo, int depth = MaxSearchDepth) {
  EmptyTransTable();
  const std::unique_ptr<Worker> worker = NewWorker(fen);
  SearchLimits limits;
  limits.depth = depth;
  return ThinkAtLevel(*worker, limits, nullptr, elo);
}
}  // namespace

// Every level below the top searches no more than its budget; the lower the level, the smaller it is.
TEST(StrengthLevel, SearchesWithinTheNodesOfItsLevel) {
  uint64_t above = UINT64_MAX;
  for (int32_t elo : {1500, 1200, 1000, MinElo}) {
    SCOPED_TRACE(elo);
    const LevelLimits level = LimitsForLevel(elo);
    ASSERT_GT(level.nodes, 0u);
    EXPECT_LT(level.nodes, above);
    above = level.nodes;
    const SearchResult result = SearchAtLevel(Start, elo);
    EXPECT_NE(result.move.from, 0);
    // The count stops the search at the next check of it, a few nodes past the budget.
    EXPECT_LE(result.nodes, level.nodes + level.nodes / 10 + 2000);
  }
}

// At the top level the search is the engine's own, node for node.
TEST(StrengthLevel, TheTopLevelIsTheFullSearch) {
  EmptyTransTable();
  const std::unique_ptr<Worker> worker = NewWorker(Start);
  SearchLimits limits;
  limits.depth = 5;
  const SearchResult full = Think(*worker, limits, nullptr);
  const SearchResult top = SearchAtLevel(Start, MaxElo, 5);
  EXPECT_EQ(top.nodes, full.nodes);
  EXPECT_TRUE(SameMove(top.move, full.move));
}

// The lowest level plays a lesser move now and then where moves are close, but never gives up a
// queen for it.
TEST(StrengthLevel, ChoosesAmongCloseLinesButNotALostQueen) {
  SeedLevelDraws(3);
  std::set<std::string> opening;
  for (int i = 0; i < 20; i++) opening.insert(Coordinates(SearchAtLevel(Start, MinElo).move));
  EXPECT_GE(opening.size(), 2u);
  for (int i = 0; i < 20; i++) EXPECT_EQ(Coordinates(SearchAtLevel(LooseQueen, MinElo).move), "e3d5");
}
