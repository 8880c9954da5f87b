// Root search: tactical positions at fixed depth, mate and stalemate at the root, stops, determinism.
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"
#include "xboard/xboard.h"
#include "support/engine_fixture.h"

namespace {

struct SearchOutcome {
  Move move;
  int16_t score;
  std::string output;
};

void QuietSearchState() {
  showThinking = 0;
  settings.showHashStats = 0;
  analyzeMode = 0;
  icsMode = 0;
  positionEdited = 0;
}

// A search to `depth` within the game clock's limits, with thinking lines and announcements as the
// xboard front end writes them.
SearchResult ThinkTo(int depth, bool analysis = false) {
  SearchLimits limits = LimitsForMove(gameClock);
  limits.depth = depth;
  limits.analysis = analysis;
  engineSide = position.sideToMove;
  return Think(gameWorker, limits, &xboardReporter);
}

// Sets up the position and searches it to the given depth, capturing what the search prints.
SearchOutcome SearchToDepth(const char* fen, int depth, uint32_t seed = 12345, bool post = false) {
  SetUpFen(fen, seed);
  QuietSearchState();
  showThinking = post;
  SetFixedDepth(depth);
  SearchOutcome r{Move{}, 0, ""};
  testing::internal::CaptureStdout();
  const SearchResult result = ThinkTo(depth);
  r.move = result.move;
  r.score = result.score;
  r.output = testing::internal::GetCapturedStdout();
  showThinking = 0;
  return r;
}

bool IsLegalHere(const Move& m) {
  for (const Move& legal : LegalMoves())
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
    SearchOutcome r = SearchToDepth(c.fen, c.depth, 12345, true);
    EXPECT_EQ(Coordinates(r.move), c.best);
    EXPECT_EQ(r.score, MateScore - c.plies);
    // The search ends with the iteration that proves the shortest mate, and its last line shows it.
    EXPECT_NE(r.output.find("# --> Shortest mate found, stop searching\n"), std::string::npos) << r.output;
    std::istringstream in(r.output);
    std::string text, last;
    int deepest = 0;
    while (std::getline(in, text))
      if (!text.empty() && text[0] != '#') {
        deepest = std::max(deepest, std::stoi(text));
        last = text;
      }
    EXPECT_EQ(deepest, c.plies) << r.output;
    EXPECT_NE(last.find(" " + std::to_string(100000 + (c.plies + 1) / 2) + " "), std::string::npos) << r.output;
  }
}

TEST(ThinkTest, TakesTheUndefendedQueenNotTheDefendedRook) {
  // Qxd5 cxd5 loses the queen; Qxb2 wins it for a rook.
  for (int depth = 1; depth <= 4; depth++) {
    SCOPED_TRACE(depth);
    SearchOutcome r = SearchToDepth("6k1/5ppp/2p5/3r4/8/7P/1q1Q1PP1/6K1 w - - 0 1", depth);
    EXPECT_EQ(Coordinates(r.move), "d2b2");
    EXPECT_GT(r.score, 2 * 140);
  }
}

TEST(ThinkTest, FarAheadDoesNotStalemateTheOpponent) {
  // Rxb1 wins the knight but leaves Black without a move.
  for (int depth = 1; depth <= 4; depth++) {
    SCOPED_TRACE(depth);
    SearchOutcome r = SearchToDepth("7k/5K1p/7P/8/8/8/3PB3/1n1R4 w - - 0 1", depth);
    EXPECT_NE(Coordinates(r.move), "d1b1");
    EXPECT_GT(r.score, 2 * 140);
  }
}

TEST(ThinkTest, AnnouncesMateAndStalemateAtTheRoot) {
  struct Case {
    const char* fen;
    int analysing;
    const char* output;
    int forced;
  } cases[] = {
      {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 0, "# [Mirvane] Mate\n1-0 {White mates}\n", 1},
      {"6k1/5ppp/8/8/8/8/5PPP/r5K1 w - - 0 1", 0, "# [Mirvane] Mate\n0-1 {Black mates}\n", 1},
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 0, "# [Mirvane] Stalemate\ngame is a draw\n1/2-1/2 {Stalemate}\n", 1},
      {"R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 1, "# [Mirvane] Mate\n", 0},
      {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 1, "# [Mirvane] Stalemate\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    SetUpFen(c.fen);
    QuietSearchState();
    forceMode = 0;  // the engine playing: only a game's end puts it into force mode
    analyzeMode = c.analysing;
    SetFixedDepth(4);
    testing::internal::CaptureStdout();
    const SearchResult result = ThinkTo(4, c.analysing);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    EXPECT_EQ(result.move.from, 0);
    EXPECT_EQ(result.score, 0);
    EXPECT_EQ(forceMode, c.forced);
    TtProbe probe{-1, 0, 0, 0, {}};
    EXPECT_FALSE(ProbeTransTable(gameBoard, probe));  // nothing searched, nothing stored
    analyzeMode = 0;
  }
}

TEST(ThinkTest, FirstIterationRunsEvenWithoutTimeBudget) {
  SetUpFen("6k1/5ppp/2p5/3r4/8/7P/1q1Q1PP1/6K1 w - - 0 1");
  QuietSearchState();
  showThinking = 1;
  ResetClockForNewGame();  // budget 0, as right after "new"
  testing::internal::CaptureStdout();
  const Move best = ThinkTo(80).move;
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Coordinates(best), "d2b2");
  EXPECT_EQ(out.rfind(" 1 ", 0), 0u) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  showThinking = 0;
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
      SetUpFen(fen);
      QuietSearchState();
      SetFixedDepth(depth);
      testing::internal::CaptureStdout();
      ThinkTo(depth);
      testing::internal::GetCapturedStdout();
      EXPECT_TRUE(PositionIsConsistent(gameBoard));
    }
  }
}

TEST(ThinkTest, ClockStopsPlayALegalMoveFromAConsistentPosition) {
  for (bool insideIteration : {false, true}) {
    SCOPED_TRACE(insideIteration ? "hard limit inside an iteration" : "budget spent between iterations");
    SetUpFen(kKiwipete);
    QuietSearchState();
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
    const SearchResult result = Think(gameWorker, limits, &xboardReporter);
    const Move best = result.move;
    testing::internal::GetCapturedStdout();
    // A search cut short plays the first move of the last line it showed.
    ASSERT_GT(result.lineLength, 0);
    EXPECT_TRUE(SameMove(result.line[0], best));
    EXPECT_TRUE(searchShared.stopSearch);
    if (insideIteration) EXPECT_TRUE(searchShared.searchInterrupted);
    EXPECT_LT(NowMs() - started, 3000);
    EXPECT_TRUE(IsLegalHere(best));
    EXPECT_TRUE(PositionIsConsistent(gameBoard));
  }
  ResetClockForNewGame();
}

// The line handed back is the last one shown, move for move; a search that shows nothing hands back none.
TEST(ThinkTest, ResultHoldsTheLastLineShown) {
  for (const char* fen : {kKiwipete, "6k1/5ppp/2p5/3r4/8/7P/1q1Q1PP1/6K1 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    SetUpFen(fen);
    QuietSearchState();
    showThinking = 1;
    SetFixedDepth(4);
    testing::internal::CaptureStdout();
    const SearchResult result = ThinkTo(4);
    const std::string out = testing::internal::GetCapturedStdout();
    showThinking = 0;
    // The moves of the last thinking line: what follows ply, score, time and nodes.
    std::istringstream in(out);
    std::string last, word, shown;
    for (std::string text; std::getline(in, text);)
      if (!text.empty() && text[0] != '#') last = text;
    std::istringstream fields(last);
    for (int i = 0; fields >> word; i++)
      if (i >= 4) shown += (shown.empty() ? "" : " ") + word;
    // The result's line in SAN, played out from the root as far as its moves are legal.
    std::string line;
    int played = 0;
    char san[16];
    for (; played < result.lineLength && MoveToSan(result.line[played], san, sizeof(san)); played++) {
      line += (line.empty() ? "" : " ") + std::string(san);
      MakeMove(gameBoard, result.line[played]);
    }
    for (; played > 0; played--) UnmakeMove(gameBoard);
    ASSERT_FALSE(shown.empty()) << out;
    EXPECT_EQ(line, shown) << out;
    EXPECT_TRUE(SameMove(result.line[0], result.move));
  }
  SearchLimits limits;
  limits.depth = 3;
  EXPECT_EQ(Think(gameWorker, limits, nullptr).lineLength, 0);
}

// Plain negamax over all legal moves with the engine's own leaf (quiescence) and draw rules:
// whatever the windows, lines and ordering do, the root score must come out the same.
int16_t Negamax(int depth) {
  const int last = position.lastIrreversible[position.ply];
  if (position.ply - last + (last == 0 ? position.setupHalfmoveClock : 0) >= 100) return 0;
  for (int q = position.ply - 2; q >= last; q -= 2)
    if (position.hashKey[q] == position.hashKey[position.ply]) return 0;
  if (depth == 0) {
    gameWorker.lineOfPly[position.ply].length = 0;
    return Quiesce(gameWorker, -ScoreInfinity, ScoreInfinity, NotProbed, 0, 0, 0);
  }
  const std::vector<Move> moves = LegalMoves();
  if (moves.empty())
    return IsAttacked(gameBoard, position.kingSquare[position.sideToMove], 1 - position.sideToMove)
               ? int16_t(position.ply - gameWorker.startPly - MateScore)
               : int16_t(0);
  int16_t best = -ScoreInfinity;
  for (const Move& m : moves) {
    MakeMove(gameBoard, m);
    best = std::max(best, int16_t(-Negamax(depth - 1)));
    UnmakeMove(gameBoard);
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
  for (const Case& c : cases) {
    for (int depth = 1; depth <= c.maxDepth; depth++) {
      SCOPED_TRACE(std::string(c.fen) + " depth " + std::to_string(depth));
      SetUpFen(c.fen);
      QuietSearchState();
      tableOptions.transpo = false;  // table cut-offs may legitimately bend values; the rest may not
      SetFixedDepth(depth);
      testing::internal::CaptureStdout();
      const SearchResult result = ThinkTo(depth);
      const Move best = result.move;
      const int16_t score = result.score;
      testing::internal::GetCapturedStdout();

      gameWorker.startPly = position.ply;
      searchShared.stopSearch = false;  // a found mate leaves Think's stop flag raised; the plain search needs it down
      BuildEvalTables(gameBoard);
      int16_t reference = -ScoreInfinity, ofBest = -ScoreInfinity;
      for (const Move& m : LegalMoves()) {
        MakeMove(gameBoard, m);
        const int16_t v = int16_t(-Negamax(depth - 1));
        UnmakeMove(gameBoard);
        reference = std::max(reference, v);
        if (SameMove(m, best)) ofBest = v;
      }
      EXPECT_EQ(score, reference);
      EXPECT_EQ(ofBest, reference) << Coordinates(best);
    }
  }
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
    SearchOutcome r = SearchToDepth(c.fen, c.depthLimit);
    const uint32_t allNodes = gameWorker.nodeCount + gameWorker.creditedNodes;
    TtProbe probe{-1, 0, 0, 0, {}};
    ASSERT_TRUE(ProbeTransTable(gameBoard, probe));
    EXPECT_EQ(probe.depth, c.storedDepth);
    EXPECT_EQ(probe.flag, 1);
    EXPECT_EQ(probe.value, r.score);
    EXPECT_TRUE(SameMove(probe.move, r.move));
    EXPECT_EQ(probe.size, allNodes);
  }
}

TEST(ThinkTest, IdenticalSearchesAfterResetAreIdentical) {
  for (const char* fen : {kStartFen, kKiwipete}) {
    SCOPED_TRACE(fen);
    SearchOutcome a = SearchToDepth(fen, 4, 4242);
    const uint32_t nodesA = gameWorker.nodeCount;
    SearchOutcome b = SearchToDepth(fen, 4, 4242);
    EXPECT_EQ(gameWorker.nodeCount, nodesA);
    EXPECT_GT(nodesA, 1000u);
    EXPECT_TRUE(SameMove(a.move, b.move));
    EXPECT_EQ(a.score, b.score);
  }
}

// Reporters for searches that must come out alike: one shows nothing, the other walks back to the
// root and generates the moves there, as a reporter writing the line in SAN does, and comes back.
bool ShowsNothing(const LineReport&) { return true; }
bool GeneratesAtTheRoot(const LineReport& line) {
  const bool rootMoveMade = gameWorker.position.ply > line.rootPly;
  if (rootMoveMade) UnmakeMove(gameWorker);
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(gameWorker, list, n);
  if (rootMoveMade) MakeMove(gameWorker, line.line->moves[0].move);
  return true;
}
void TellsNoMove(bool) {}

SearchResult SearchWithReporter(const char* fen, const SearchReporter& reporter) {
  SetUpFen(fen, 4242);
  QuietSearchState();
  SearchLimits limits;
  limits.depth = 5;
  return Think(gameWorker, limits, &reporter);
}

TEST(ThinkTest, AReporterGeneratingAtTheRootLeavesTheRootMovesAlone) {
  const SearchReporter quiet{ShowsNothing, ShowsNothing, ShowsNothing, TellsNoMove, ShowsNothing};
  const SearchReporter walking{GeneratesAtTheRoot, GeneratesAtTheRoot, GeneratesAtTheRoot, TellsNoMove,
                               GeneratesAtTheRoot};
  for (const char* fen : {kStartFen, kKiwipete}) {
    SCOPED_TRACE(fen);
    const SearchResult alone = SearchWithReporter(fen, quiet);
    const SearchResult walked = SearchWithReporter(fen, walking);
    EXPECT_EQ(walked.nodes, alone.nodes);
    EXPECT_TRUE(SameMove(walked.move, alone.move));
    EXPECT_EQ(walked.score, alone.score);
    EXPECT_EQ(position.ply, 0);
  }
}

}  // namespace
