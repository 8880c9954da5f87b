// A worker of its own: a second position searched in the same process, beside the game's.
#include <gtest/gtest.h>
#include <memory>
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"
#include "support/engine_fixture.h"
#include "support/game_fixture.h"

namespace {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct SearchCase {
  const char* fen;
  int depth;
};

class SecondWorker : public ::testing::TestWithParam<SearchCase> {};

// The same search on the game's worker and on a worker of the test's own, each over an empty table,
// finds the same move, score and node count; the game's position stays as it was set up.
TEST_P(SecondWorker, SearchesItsOwnPositionAsTheGameWorkerWould) {
  const SearchCase& c = GetParam();
  settings.showHashStats = 0;
  SearchLimits limits;
  limits.depth = c.depth;
  StartGameAt(c.fen);
  const SearchResult onGame = Think(gameWorker, limits, nullptr);

  StartGameAt(StartFen);
  const uint64_t gameKey = position.hashKey[position.ply];
  const uint16_t gamePly = position.ply;
  const auto own = NewWorker(c.fen);
  const SearchResult onOwn = Think(*own, limits, nullptr);

  EXPECT_TRUE(SameMove(onOwn.move, onGame.move));
  EXPECT_EQ(onOwn.score, onGame.score);
  EXPECT_EQ(onOwn.nodes, onGame.nodes);
  EXPECT_GT(onOwn.nodes, 0u);
  EXPECT_EQ(position.hashKey[position.ply], gameKey);
  EXPECT_EQ(position.ply, gamePly);
  EXPECT_TRUE(PositionIsConsistent(gameBoard));
  EXPECT_TRUE(PositionIsConsistent(*own));
}

// Setting up a worker of one's own leaves the game worker's history alone; setting up the game's
// board starts its history afresh.
TEST(WorkerHistory, OnlyTheGameBoardClearedClearsTheGameHistory) {
  StartGameAt(StartFen);
  const int from = SquareOf(7, 1), to = SquareOf(6, 3);  // Ng1-f3
  gameWorker.historyTable[White][from][to] = 500;
  auto own = std::make_unique<Worker>();
  SetPieceValues(*own);
  own->historyTable[White][from][to] = 700;
  ASSERT_TRUE(SetupFen(*own, StartFen));
  EXPECT_EQ(gameWorker.historyTable[White][from][to], 500);
  EXPECT_EQ(own->historyTable[White][from][to], 700) << "a worker's own board has no game history to clear";
  ASSERT_TRUE(SetupFen(gameBoard, StartFen));
  EXPECT_EQ(gameWorker.historyTable[White][from][to], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, SecondWorker,
    ::testing::Values(SearchCase{"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 4},
                      SearchCase{"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 3},
                      SearchCase{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3}));

}  // namespace
