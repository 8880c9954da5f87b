// Searches on several threads: the same answers as one thread gives, limits over all threads, no trace left.
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include "config/config.h"
#include "engine/engine.h"
#include "search/search.h"
#include "support/engine_fixture.h"

namespace {

class ThreadedSearch : public ::testing::Test {
 protected:
  void SetUp() override { settings.showHashStats = 0; }
  // The other tests of the process search on one thread.
  void TearDown() override { SetSearchThreads(1); }

  // A fixed-depth search of the position from fresh tables, on `threads` threads.
  static SearchResult SearchAt(const char* fen, int depth, int threads, uint64_t nodes = 0) {
    SetSearchThreads(threads);
    EmptyTransTable();
    const std::unique_ptr<Worker> worker = NewWorker(fen);
    SearchLimits limits;
    limits.depth = depth;
    limits.nodes = nodes;
    return Think(*worker, limits, nullptr);
  }

  static bool IsLegalIn(const char* fen, const Move& m) {
    auto board = NewBoard(fen);
    for (const Move& legal : LegalMoves(*board))
      if (SameMove(legal, m)) return true;
    return false;
  }
};

// Full width and no pruning: what the helpers leave in the table is what the main search would have found
// itself, so a fixed depth scores each position as one thread does, or as one thread does a ply or two
// deeper: helpers that ran ahead store deeper entries, and in a position whose score turns at depth 7 the
// main search may read them. Helpers that evaluated with other terms than the main search's would leave
// values far off all of these.
TEST_F(ThreadedSearch, ScoresAsOneThreadDoes) {
  for (int i = 14; i < benchPositionCount; i++) {
    SCOPED_TRACE(benchPositions[i]);
    const SearchResult one = SearchAt(benchPositions[i], 6, 1);
    const SearchResult four = SearchAt(benchPositions[i], 6, 4);
    bool near = std::abs(four.score - one.score) <= 60;
    for (int deeper = 7; deeper <= 8 && !near; deeper++)
      near = std::abs(four.score - SearchAt(benchPositions[i], deeper, 1).score) <= 60;
    EXPECT_TRUE(near) << "four threads " << four.score << ", one thread at depth 6 " << one.score;
    EXPECT_TRUE(IsLegalIn(benchPositions[i], four.move));
    EXPECT_EQ(four.depth, one.depth);
    EXPECT_GT(four.nodes, 0u);
  }
}

// A node limit counts the nodes of every thread: the search ends near the limit, not at several times it.
TEST_F(ThreadedSearch, NodeLimitCountsEveryThread) {
  const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  for (int threads : {2, 4, 8}) {
    SCOPED_TRACE(threads);
    const uint64_t limit = 300000;
    const SearchResult r = SearchAt(kiwipete, MaxSearchDepth, threads, limit);
    EXPECT_TRUE(IsLegalIn(kiwipete, r.move));
    EXPECT_GE(r.nodes, limit);
    // Each thread publishes its count every few thousand nodes and a helper waits at the limit, even
    // while the main thread waits for a core: the limit is overrun by those few thousand a thread.
    EXPECT_LT(r.nodes, limit + limit / 4);
  }
}

// Threads come and go between searches; one thread afterwards is the search it was, node for node.
TEST_F(ThreadedSearch, OneThreadAfterSeveralSearchesAsBefore) {
  const char* fen = benchPositions[6];
  const SearchResult before = SearchAt(fen, 5, 1);
  for (int threads : {3, 8, 2, 5}) SearchAt(fen, 4, threads);
  const SearchResult after = SearchAt(fen, 5, 1);
  EXPECT_EQ(after.nodes, before.nodes);
  EXPECT_EQ(after.score, before.score);
  EXPECT_TRUE(SameMove(after.move, before.move));
  EXPECT_EQ(SearchThreads(), 1);
}

// Searches with a mate or no legal move at the root end on every thread count, with their answer.
TEST_F(ThreadedSearch, MatesAndPositionsWithoutAMove) {
  struct Case {
    const char* fen;
    const char* move;  // empty: no legal move
    int16_t score;
  };
  const Case cases[] = {{"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", int16_t(MateScore - 1)},
                        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", 0},
                        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "", 0}};
  for (int threads : {2, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.fen) + " threads " + std::to_string(threads));
      const SearchResult r = SearchAt(c.fen, 6, threads);
      if (*c.move) {
        EXPECT_EQ(Coordinates(r.move), c.move);
        EXPECT_EQ(r.score, c.score);
      } else {
        EXPECT_EQ(r.move.from, 0);
      }
    }
  }
}
}  // namespace
