// Root search: tactical positions at fixed depth, mate and stalemate at the root, stops, determinism.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"
#include "engine/engine.h"
#include "support/engine_fixture.h"

namespace {

// What the reporter was told of each line: its depth and score, in the order the search told them.
struct ReportedLine {
  int depth;
  int16_t score;
};
std::vector<ReportedLine> reported;

// A reporter that shows every line it is told of (so that a search cut short plays its line's move)
// and keeps its depth and score.
bool ShowsAndKeeps(const LineReport& line) {
  reported.push_back({line.depth, line.score});
  return true;
}
void TellsNoMove(bool) {}
const SearchReporter keeping{ShowsAndKeeps, ShowsAndKeeps, ShowsAndKeeps, TellsNoMove, ShowsAndKeeps};

struct SearchOutcome {
  Move move;
  int16_t score;
  std::string output;
};

// A worker of the test's own holding the position, and an empty table: what earlier searches stored
// would change the tree these tests look at.
std::unique_ptr<Worker> WorkerFor(const char* fen) {
  settings.showHashStats = 0;
  EmptyTransTable();
  return NewWorker(fen);
}

// A search of the worker's position to `depth`, capturing what the search prints.
SearchOutcome SearchToDepth(Worker& w, int depth) {
  SearchLimits limits;
  limits.depth = depth;
  reported.clear();
  SearchOutcome r{Move{}, 0, ""};
  testing::internal::CaptureStdout();
  const SearchResult result = Think(w, limits, &keeping);
  r.move = result.move;
  r.score = result.score;
  r.output = testing::internal::GetCapturedStdout();
  return r;
}

bool IsLegalHere(BoardContext& board, const Move& m) {
  for (const Move& legal : LegalMoves(board))
    if (SameMove(legal, m)) return true;
  return false;
}

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

struct MateCase {
  const char* fen;
  int depth;
  const char* best;
  int plies;  // the mate lands this many plies from the root
};

TEST(ThinkTest, FindsForcedMatesWithTheirDistance) {
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 4, "a1a8", 1},
      {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 4, "a8a1", 1},
      {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 6, "a1a6", 3},
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 6, "g2g1", 3},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 7, "f6a6", 5},
      {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", 7, "b1g6", 5},
  };
  for (const MateCase& c : cases) {
    SCOPED_TRACE(c.fen);
    const auto worker = WorkerFor(c.fen);
    SearchOutcome r = SearchToDepth(*worker, c.depth);
    EXPECT_EQ(Coordinates(r.move), c.best);
    EXPECT_EQ(r.score, MateScore - c.plies);
    // The search ends with the iteration that proves the shortest mate, and its last line shows it.
    EXPECT_NE(r.output.find("# --> Shortest mate found, stop searching\n"), std::string::npos) << r.output;
    ASSERT_FALSE(reported.empty());
    int deepest = 0;
    for (const ReportedLine& line : reported) deepest = std::max(deepest, line.depth);
    EXPECT_EQ(deepest, c.plies);
    EXPECT_EQ(reported.back().score, MateScore - c.plies);
  }
}

TEST(ThinkTest, TakesTheUndefendedQueenNotTheDefendedRook) {
  // Qxd5 cxd5 loses the queen; Qxb2 wins it for a rook.
  for (int depth = 1; depth <= 4; depth++) {
    SCOPED_TRACE(depth);
    const auto worker = WorkerFor("6k1/5ppp/2p5/3r4/8/7P/1q1Q1PP1/6K1 w - - 0 1");
    SearchOutcome r = SearchToDepth(*worker, depth);
    EXPECT_EQ(Coordinates(r.move), "d2b2");
    EXPECT_GT(r.score, 2 * 140);
  }
}

TEST(ThinkTest, FarAheadDoesNotStalemateTheOpponent) {
  // Rxb1 wins the knight but leaves Black without a move.
  for (int depth = 1; depth <= 4; depth++) {
    SCOPED_TRACE(depth);
    const auto worker = WorkerFor("7k/5K1p/7P/8/8/8/3PB3/1n1R4 w - - 0 1");
    SearchOutcome r = SearchToDepth(*worker, depth);
    EXPECT_NE(Coordinates(r.move), "d1b1");
    EXPECT_GT(r.score, 2 * 140);
  }
}

TEST(ThinkTest, EverySearchLeavesThePositionConsistent) {
  const char* fens[] = {kStartFen,
                        kKiwipete,
                        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                        "r3k2r/1P6/8/3pP3/8/8/2P5/R3K2R w KQkq d6 0 1",
                        "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1",
                        "k7/2Q5/1K6/8/8/8/8/8 b - - 0 1"};
  for (const char* fen : fens) {
    for (int depth = 0; depth <= 4; depth++) {
      SCOPED_TRACE(std::string(fen) + " depth " + std::to_string(depth));
      const auto worker = WorkerFor(fen);
      SearchToDepth(*worker, depth);
      EXPECT_TRUE(PositionIsConsistent(*worker));
    }
  }
}

TEST(ThinkTest, ClockStopsPlayALegalMoveFromAConsistentPosition) {
  for (bool insideIteration : {false, true}) {
    SCOPED_TRACE(insideIteration ? "hard limit inside an iteration" : "budget spent between iterations");
    const auto worker = WorkerFor(kKiwipete);
    ResetClockForNewGame();  // each case on a clock of its own: a fixed time would stay under a clock report
    SearchLimits limits;
    if (insideIteration) {
      AllotClock(450, 0, 0);  // 450 ms on the clock: the hard limit is a few tens of ms ...
      limits = LimitsForMove(gameClock);
      limits.targetMs = NoTimeLimit;  // ... and no iteration is refused, so only the hard limit can stop it
    } else {
      SetFixedTime(3);
      limits = LimitsForMove(gameClock);
    }
    limits.depth = MaxSearchDepth;
    const int64_t started = NowMs();
    testing::internal::CaptureStdout();
    const SearchResult result = Think(*worker, limits, &keeping);
    const Move best = result.move;
    testing::internal::GetCapturedStdout();
    // A search cut short plays the first move of the last line it showed.
    ASSERT_GT(result.lineLength, 0);
    EXPECT_TRUE(SameMove(result.line[0], best));
    EXPECT_TRUE(searchShared.stopSearch);
    if (insideIteration) EXPECT_TRUE(searchShared.searchInterrupted);
    EXPECT_LT(NowMs() - started, 3000);
    EXPECT_TRUE(IsLegalHere(*worker, best));
    EXPECT_TRUE(PositionIsConsistent(*worker));
  }
  ResetClockForNewGame();
}

// Plain negamax over all legal moves with the engine's own leaf (quiescence) and draw rules:
// whatever the windows, lines and ordering do, the root score must come out the same.
int16_t Negamax(Worker& w, int depth) {
  const Position& position = w.position;
  const int last = position.lastIrreversible[position.ply];
  if (position.ply - last + (last == 0 ? position.setupHalfmoveClock : 0) >= 100) return 0;
  for (int q = position.ply - 2; q >= last; q -= 2)
    if (position.hashKey[q] == position.hashKey[position.ply]) return 0;
  if (depth == 0) {
    w.lineOfPly[position.ply].length = 0;
    return Quiesce(w, -ScoreInfinity, ScoreInfinity, NotProbed, 0, 0, 0);
  }
  const std::vector<Move> moves = LegalMoves(w);
  if (moves.empty())
    return IsAttacked(w, position.kingSquare[position.sideToMove], 1 - position.sideToMove)
               ? int16_t(position.ply - w.startPly - MateScore)
               : int16_t(0);
  int16_t best = -ScoreInfinity;
  for (const Move& m : moves) {
    MakeMove(w, m);
    best = std::max(best, int16_t(-Negamax(w, depth - 1)));
    UnmakeMove(w);
  }
  return best;
}

TEST(ThinkTest, IterativeDeepeningAgreesWithPlainNegamax) {
  struct Case {
    const char* fen;
    int maxDepth;
  } cases[] = {
      {kStartFen, 3},
      {kKiwipete, 1},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
      {"6k1/5ppp/2p5/3r4/8/7P/1q1Q1PP1/6K1 w - - 0 1", 3},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 2},
      {"4k3/8/3q4/8/3P4/2N5/8/4K3 b - - 0 1", 4},
  };
  // The table is process-wide: the option goes back as it was for the tests after this one.
  const bool transpo = tableOptions.transpo;
  tableOptions.transpo = false;  // table cut-offs may legitimately bend values; the rest may not
  for (const Case& c : cases) {
    for (int depth = 1; depth <= c.maxDepth; depth++) {
      SCOPED_TRACE(std::string(c.fen) + " depth " + std::to_string(depth));
      const auto worker = WorkerFor(c.fen);
      const SearchOutcome result = SearchToDepth(*worker, depth);
      const Move best = result.move;
      const int16_t score = result.score;

      worker->startPly = worker->position.ply;
      searchShared.stopSearch = false;  // a found mate leaves Think's stop flag raised; the plain search needs it down
      BuildEvalTables(*worker);
      int16_t reference = -ScoreInfinity, ofBest = -ScoreInfinity;
      for (const Move& m : LegalMoves(*worker)) {
        MakeMove(*worker, m);
        const int16_t v = int16_t(-Negamax(*worker, depth - 1));
        UnmakeMove(*worker);
        reference = std::max(reference, v);
        if (SameMove(m, best)) ofBest = v;
      }
      EXPECT_EQ(score, reference);
      EXPECT_EQ(ofBest, reference) << Coordinates(best);
    }
  }
  tableOptions.transpo = transpo;
}

TEST(ThinkTest, RootResultIsStoredForTheNextSearch) {
  struct Case {
    const char* fen;
    int depthLimit, storedDepth;
  } cases[] = {
      {kKiwipete, 3, 3},                               // the loop ran out after iteration 3
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 5, 0},  // left during iteration 1 by the mate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const auto worker = WorkerFor(c.fen);
    SearchOutcome r = SearchToDepth(*worker, c.depthLimit);
    const uint32_t allNodes = worker->nodeCount + worker->creditedNodes;
    TtProbe probe{-1, 0, 0, 0, {}};
    ASSERT_TRUE(ProbeTransTable(*worker, probe));
    EXPECT_EQ(probe.depth, c.storedDepth);
    EXPECT_EQ(probe.flag, 1);
    EXPECT_EQ(probe.value, r.score);
    EXPECT_TRUE(SameMove(probe.move, r.move));
    EXPECT_EQ(probe.size, allNodes);
  }
}

// Two searches of one position, each on a fresh worker over an empty table, are the same search.
TEST(ThinkTest, IdenticalSearchesAfterResetAreIdentical) {
  for (const char* fen : {kStartFen, kKiwipete}) {
    SCOPED_TRACE(fen);
    const auto first = WorkerFor(fen);
    SearchOutcome a = SearchToDepth(*first, 4);
    const auto second = WorkerFor(fen);
    SearchOutcome b = SearchToDepth(*second, 4);
    EXPECT_EQ(second->nodeCount, first->nodeCount);
    EXPECT_GT(first->nodeCount, 1000u);
    EXPECT_TRUE(SameMove(a.move, b.move));
    EXPECT_EQ(a.score, b.score);
  }
}

// Reporters for searches that must come out alike: one shows nothing, the other walks back to the
// root and generates the moves there, as a reporter writing the line in SAN does, and comes back.
Worker* searching = nullptr;  // the worker the walking reporter walks on
bool ShowsNothing(const LineReport&) { return true; }
bool GeneratesAtTheRoot(const LineReport& line) {
  const bool rootMoveMade = searching->position.ply > line.rootPly;
  if (rootMoveMade) UnmakeMove(*searching);
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(*searching, list, n);
  if (rootMoveMade) MakeMove(*searching, line.line->moves[0].move);
  return true;
}

SearchResult SearchWithReporter(Worker& w, const SearchReporter& reporter) {
  searching = &w;
  SearchLimits limits;
  limits.depth = 5;
  const SearchResult result = Think(w, limits, &reporter);
  searching = nullptr;
  return result;
}

TEST(ThinkTest, AReporterGeneratingAtTheRootLeavesTheRootMovesAlone) {
  const SearchReporter quiet{ShowsNothing, ShowsNothing, ShowsNothing, TellsNoMove, ShowsNothing};
  const SearchReporter walking{GeneratesAtTheRoot, GeneratesAtTheRoot, GeneratesAtTheRoot, TellsNoMove,
                               GeneratesAtTheRoot};
  for (const char* fen : {kStartFen, kKiwipete}) {
    SCOPED_TRACE(fen);
    const auto alone = WorkerFor(fen);
    const SearchResult byQuiet = SearchWithReporter(*alone, quiet);
    const auto walked = WorkerFor(fen);
    const SearchResult byWalking = SearchWithReporter(*walked, walking);
    EXPECT_EQ(byWalking.nodes, byQuiet.nodes);
    EXPECT_TRUE(SameMove(byWalking.move, byQuiet.move));
    EXPECT_EQ(byWalking.score, byQuiet.score);
    EXPECT_EQ(walked->position.ply, 0);
  }
}

// What a reporter like the xboard one is told: a best move that changes inside an iteration is not
// shown until the iteration ends. Each call is kept with the nodes searched by then.
struct ToldLine {
  bool iterationDone;
  int depth;
  Move move;
  uint64_t nodes;
};
std::vector<ToldLine> told;
bool KeepsTold(const LineReport& line, bool iterationDone) {
  told.push_back({iterationDone, line.depth, line.line->moves[0].move, line.nodes});
  return iterationDone;
}
bool ShowsFinishedIterations(const LineReport& line) { return KeepsTold(line, true); }
bool KeepsChangedBestMoves(const LineReport& line) { return KeepsTold(line, false); }
const SearchReporter showsIterations{ShowsFinishedIterations, KeepsChangedBestMoves, ShowsFinishedIterations,
                                     TellsNoMove, ShowsFinishedIterations};

// The clock runs on nodes ("nps"), so a search stopped at its hard limit is the same search every time.
SearchResult SearchOnNodeClock(Worker& w, int depth, int64_t hardLimitMs) {
  SearchLimits limits;
  limits.depth = depth;
  limits.nodesPerSecond = 1000000;
  limits.hardLimitMs = hardLimitMs;
  limits.clockShare = true;
  told.clear();
  return Think(w, limits, &showsIterations);
}

// A search the hard limit stops just after a later root move proved better than the last iteration's
// best plays that move, not the older one it last showed.
TEST(ThinkTest, AHardLimitStopPlaysTheBestRootMoveFound) {
  bool found = false;
  for (const char* fen : {kKiwipete, "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
                          "r1bq1rk1/4bppp/p1np1n2/1p2p3/4P3/1BN2N1P/PPP2PP1/R1BQR1K1 w - - 0 10",
                          "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10"}) {
    for (int depth = 3; depth <= 5 && !found; depth++) {
      const auto full = WorkerFor(fen);
      SearchOnNodeClock(*full, depth, NoTimeLimit);
      const std::vector<ToldLine> run = told;
      // The last iteration's changes of mind, and the move the iteration before it ended with.
      Move before{};
      uint64_t iterationEnd = 0;
      for (const ToldLine& t : run)
        if (t.iterationDone && t.depth == depth - 1) before = t.move;
      for (const ToldLine& t : run)
        if (t.iterationDone && t.depth == depth) iterationEnd = t.nodes;
      for (size_t i = 0; i + 1 < run.size(); i++) {
        // The iteration's last change of mind (every root move that beats the best is told, once its
        // score is known), and a stop a millisecond of node time after it, well before the iteration ends.
        const ToldLine& t = run[i];
        const int64_t stopMs = int64_t(t.nodes / 1000) + 2;
        if (t.iterationDone || t.depth != depth || !run[i + 1].iterationDone || SameMove(t.move, before) ||
            uint64_t(stopMs + 2) * 1000 > iterationEnd)
          continue;
        SCOPED_TRACE(std::string(fen) + " depth " + std::to_string(depth) + " change to " + Coordinates(t.move));
        const auto cut = WorkerFor(fen);
        const SearchResult result = SearchOnNodeClock(*cut, depth, stopMs);
        EXPECT_LT(result.nodes, iterationEnd);
        EXPECT_TRUE(SameMove(result.move, t.move)) << Coordinates(result.move);
        found = true;
        break;
      }
    }
  }
  EXPECT_TRUE(found) << "no position changed its mind inside an iteration";
}

}  // namespace
