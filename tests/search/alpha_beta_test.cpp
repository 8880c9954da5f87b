// Tree search nodes: repetition and fifty-move draws, mated and stalemated nodes, table cut-offs.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"
#include "support/engine_fixture.h"

namespace {

// A queen up, with no pawns and no captures, so only the draw rules can bring the score to 0.
constexpr const char* kQueenUp = "4k1n1/8/8/8/8/8/8/Q3K1N1 w - - 0 1";

class AlphaBetaTest : public ::testing::Test {
 protected:
  // A worker of the test's own holding the position, and an empty table: these tests count the nodes
  // and generator calls of searches that entries an earlier search stored would cut short.
  void SetUpPosition(const char* fen) {
    worker = NewWorker(fen);
    EmptyTransTable();
  }
  // Prepares a search rooted at the current ply, as Think does.
  void StartSearchHere() {
    worker->startPly = worker->position.ply;
    searchShared.mainWorker = worker.get();
    searchShared.stopSearch = false;
    searchShared.searchInterrupted = false;
    searchShared.moveNowRequested = false;
    worker->currentDepth = 0;
    searchShared.limits = SearchLimits{};
    worker->nodeCount = worker->leafNodes = worker->interiorNodes = worker->quiesceNodes = worker->creditedNodes =
        worker->illegalTtMoves = 0;
    BuildEvalTables(*worker);
    ClearHistoryTable(*worker);
  }

  int16_t Search(int depth, int16_t alpha = -ScoreInfinity, int16_t beta = ScoreInfinity) {
    PathLine& line = worker->lineOfPly[worker->position.ply];
    line.length = 0;
    testing::internal::CaptureStdout();
    const int16_t v = AlphaBeta(*worker, depth, alpha, beta);
    output = testing::internal::GetCapturedStdout();
    lastLine = line.length > 0 ? std::string(line.moves[0].text) : std::string();
    return v;
  }

  void Play(const char* move) { MakeMove(*worker, FindMove(*worker, move)); }

  std::string output, lastLine;
  std::unique_ptr<Worker> worker;
};

TEST_F(AlphaBetaTest, RepeatedPositionScoresZeroWithoutSearch) {
  SetUpPosition(kQueenUp);
  StartSearchHere();
  ASSERT_GT(Search(2), 600) << "a queen up must score well before any repetition";

  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) Play(m);
  StartSearchHere();
  const uint32_t calls = worker->moveCounters.generatorCalls;
  EXPECT_EQ(Search(4), 0);
  EXPECT_EQ(worker->nodeCount, 1u);
  EXPECT_EQ(worker->leafNodes, 1u);
  EXPECT_EQ(worker->moveCounters.generatorCalls, calls);
  EXPECT_EQ(lastLine, "");

  // Two plies on, the side to move meets the other side's position only: no repetition yet.
  SetUpPosition(kQueenUp);
  Play("g1f3");
  Play("g8f6");
  StartSearchHere();
  EXPECT_GT(Search(2), 600);
}

TEST_F(AlphaBetaTest, RepetitionInsideTheTreeIsADraw) {
  // Black, a queen down, can only save itself by bringing the knight back to g8, which repeats
  // the position of the game's start: the search finds that way to the draw.
  SetUpPosition("4k1n1/8/8/8/8/8/8/Q3K1N1 b - - 0 1");
  StartSearchHere();
  ASSERT_LT(Search(2), -600) << "without the game history Black is simply lost";

  SetUpPosition(kQueenUp);
  for (const char* m : {"g1f3", "g8f6", "f3g1"}) Play(m);
  StartSearchHere();
  EXPECT_EQ(Search(2), 0);
  EXPECT_EQ(lastLine, " f6-g8 ");
}

TEST_F(AlphaBetaTest, FiftyMoveRuleCountsTheSetupClock) {
  struct Case {
    int clock;
    int depth;
    bool drawn;
  } cases[] = {
      {100, 0, true}, {100, 3, true},  // drawn at the node itself
      {99, 0, false},                  // one short: the evaluation stands
      {99, 1, true},                   // every reply makes it 100
      {98, 1, false},                  // the replies reach only 99
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clock " << c.clock << " depth " << c.depth);
    const std::string fen = "4k3/8/8/8/8/8/8/Q3K3 w - - " + std::to_string(c.clock) + " 80";
    SetUpPosition(fen.c_str());
    StartSearchHere();
    const int16_t v = Search(c.depth);
    if (c.drawn)
      EXPECT_EQ(v, 0);
    else
      EXPECT_GT(v, 600);
  }
  // A pawn move starts the count again, whatever the setup clock said.
  SetUpPosition("4k3/8/8/8/8/8/P7/Q3K3 w - - 99 80");
  Play("a2a3");
  StartSearchHere();
  EXPECT_LT(Search(1), -600);  // Black to move, still a queen and a pawn down
}

TEST_F(AlphaBetaTest, NodesWithoutMovesScoreMateByDistanceOrZero) {
  // Black is mated after Ra8; searched two plies below the root the score counts those plies.
  SetUpPosition("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  const uint16_t root = worker->position.ply;
  Play("g1h1");
  Play("g8h8");
  Play("a1a8");
  StartSearchHere();
  worker->startPly = uint16_t(root + 1);
  EXPECT_EQ(Search(2), 2 - MateScore);
  worker->startPly = root;
  EXPECT_EQ(Search(1), 3 - MateScore);

  SetUpPosition("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1");
  StartSearchHere();
  EXPECT_EQ(Search(3), 0);
}

TEST_F(AlphaBetaTest, ExactTableEntryCutsTheNodeOffWithItsMove) {
  SetUpPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  StartSearchHere();
  const Move stored = FindMove(*worker, "e2e4");
  worker->tableStats.reads = worker->tableStats.hits = worker->tableStats.writes = 0;
  StoreTransTable(*worker, 6, 1, stored, 321, 5000);
  const uint32_t calls = worker->moveCounters.generatorCalls;
  EXPECT_EQ(Search(4), 321);
  EXPECT_EQ(worker->moveCounters.generatorCalls, calls);
  EXPECT_EQ(lastLine, std::string(" e2-e4 "));

  // An upper bound at or below alpha cuts off too; one above alpha does not.
  StoreTransTable(*worker, 6, 2, stored, -50, 5000);
  EXPECT_EQ(Search(4, -50, 100), -50);
  EXPECT_EQ(worker->moveCounters.generatorCalls, calls);
  Search(4, -60, 100);
  EXPECT_GT(worker->moveCounters.generatorCalls, calls);
}

TEST_F(AlphaBetaTest, ImplausibleTableMoveIsReportedAndIgnored) {
  SetUpPosition("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  StartSearchHere();
  Move bogus{uint16_t(SquareOf(1, 1)), uint16_t(SquareOf(1, 2)), 0, 0, 0};  // a1-a2: a1 is empty
  StoreTransTable(*worker, 6, 1, bogus, 999, 10);
  const int16_t v = Search(1);
  EXPECT_NE(v, 999);
  char text[8];
  MoveToText(*worker, bogus, text);
  EXPECT_EQ(output, std::string("# Illegal move: ") + text + "\n# Error (Illegal move): " + text + "\n");
  EXPECT_EQ(worker->illegalTtMoves, 1u);
}

// A node of a search beside other threads puts last the moves they are searching, and still searches
// them: its score is the one the node has with every move in its place.
TEST_F(AlphaBetaTest, MovesOtherThreadsSearchAreSearchedLast) {
  const char* kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  SetUpPosition(kiwipete);
  StartSearchHere();
  const int16_t alone = Search(5);
  const std::string aloneLine = lastLine;

  // Every reply to every root move is marked as another thread's.
  SetUpPosition(kiwipete);
  std::vector<uint64_t> busy;
  for (const Move& m : LegalMoves(*worker)) {
    MakeMove(*worker, m);
    for (const Move& reply : LegalMoves(*worker)) busy.push_back(MoveKey(*worker, reply));
    UnmakeMove(*worker);
  }
  for (uint64_t key : busy) StartMoveSearch(key);
  worker->sharesTree = true;
  StartSearchHere();
  const int16_t shared = Search(5);
  for (uint64_t key : busy) EndMoveSearch(key);

  EXPECT_GT(worker->deferredOfPly[1].size(), 0u) << "no reply was put last";
  EXPECT_EQ(shared, alone);
  EXPECT_EQ(lastLine, aloneLine);
}

}  // namespace
