// tests/xboard/game_search_test.cpp — the game's searches as the xboard front end shows them: announcements, thinking lines, the line played.
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include <string>
#include "config/config.h"
#include "table/table.h"
#include "search/search.h"
#include "xboard/xboard.h"
#include "support/game_fixture.h"

namespace {

constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void QuietSearchState() {
  showThinking = 0;
  settings.showHashStats = 0;
  analyzeMode = 0;
  icsMode = 0;
  positionEdited = 0;
}

// The engine's side and force mode are the game's, and these searches change them: each test puts them
// back for the tests after it.
class GameSearchTest : public ::testing::Test {
 protected:
  void TearDown() override {
    engineSide = side;
    forceMode = forced;
  }
  const uint8_t side = engineSide;
  const int32_t forced = forceMode;
};

// A search of the game's position to `depth` within the game clock's limits, with thinking lines and
// announcements as the xboard front end writes them.
SearchResult ThinkTo(int depth, bool analysis = false) {
  SearchLimits limits = LimitsForMove(gameClock);
  limits.depth = depth;
  limits.analysis = analysis;
  engineSide = position.sideToMove;
  return Think(gameWorker, limits, &xboardReporter);
}

TEST_F(GameSearchTest, AnnouncesMateAndStalemateAtTheRoot) {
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
    StartGameAt(c.fen);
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

TEST_F(GameSearchTest, FirstIterationRunsEvenWithoutTimeBudget) {
  StartGameAt("6k1/5ppp/2p5/3r4/8/7P/1q1Q1PP1/6K1 w - - 0 1");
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

// The line handed back is the last one shown, move for move; a search that shows nothing hands back none.
TEST_F(GameSearchTest, ResultHoldsTheLastLineShown) {
  for (const char* fen : {kKiwipete, "6k1/5ppp/2p5/3r4/8/7P/1q1Q1PP1/6K1 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    StartGameAt(fen);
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

}  // namespace
