// tests/xboard/client_limits_test.cpp — search limits and stops as GUIs and client libraries drive them.
#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <regex>
#include "xboard/protocol_texts.h"
#include "xboard/san_referee.h"
#include "engine/engine.h"
#include "support/engine_fixture.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// The first move of a thinking line in coordinates, read in the test's own copy of the position.
std::string FirstMove(BoardContext& board, const ThinkingLine& line) {
  return SanToCoordinates(board, FirstWord(line.line));
}

// Plays one engine move in a running session and returns the output of that turn.
std::string Turn(EngineProcess& engine, const std::vector<std::string>& lines) {
  // From the newline that ends what came before, so that "\nmove " is found at the turn's start too.
  const size_t from = engine.Output().empty() ? 0 : engine.Output().size() - 1;
  for (const auto& line : lines) EXPECT_TRUE(engine.Send(line));
  EXPECT_TRUE(engine.WaitFor("\nmove ", from)) << engine.Output().substr(from);
  const size_t at = engine.Output().find("\nmove ", from);
  EXPECT_TRUE(engine.WaitFor("\n", at + 1));
  return engine.Output().substr(from);
}

}  // namespace

// A GUI's fixed time per move: "st" once, then "time" and "otim" with the move's own time before each move.
TEST(ProtocolLimits, FixedTimeSurvivesTheClockReports) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "protover 2", "new", "st 1", "post"}, "feature done=1\n"));
  const auto board = NewStartBoard();
  for (const char* reply : {"e2e4", "d2d4"}) {
    const auto start = std::chrono::steady_clock::now();
    const std::string out = Turn(engine, {"time 100", "otim 100", reply});
    MakeMove(*board, FindMove(*board, reply));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto lines = ThinkingLines(out);
    ASSERT_FALSE(lines.empty()) << out;
    // Most of the second is used: the search stops inside an iteration, not after a hundredth of it.
    EXPECT_GE(seconds, 0.6) << out;
    EXPECT_LE(lines.back().centiseconds, 100) << out;
    // Cut short, the move played is the one the last line showed.
    EXPECT_EQ(FirstMove(*board, lines.back()), MoveLines(out).back()) << out;
    MakeMove(*board, FindMove(*board, MoveLines(out).back().c_str()));
  }
}

TEST(ProtocolLimits, DepthLimitSurvivesTheClockReports) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "sd 3", "post"}, "depth set to 3\n"));
  for (const char* reply : {"e2e4", "d2d4"}) {
    const std::string out = Turn(engine, {"time 100000", "otim 100000", reply});
    EXPECT_EQ(Iterations(out), 3) << out;
  }
}

// However little time there is, the first root move is searched and its line shown before the move.
TEST(ProtocolLimits, NoTimeAtAllStillPlaysASearchedMove) {
  for (const char* st : {"st 0", "st 0.001"}) {
    EngineProcess engine;
    ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "force", std::string("setboard ") + Kiwipete, st}, ""));
    const std::string out = Turn(engine, {"go"});
    auto lines = ThinkingLines(out);
    ASSERT_FALSE(lines.empty()) << st << "\n" << out;
    EXPECT_EQ(Iterations(out), 1) << out;
    // A searched move: a real score and its quiescence line, not the 0 of a search stopped at once.
    EXPECT_NE(lines.back().score, 0) << out;
    EXPECT_GT(lines.back().nodes, 100u) << out;
    const auto board = NewBoard(Kiwipete);
    EXPECT_EQ(FirstMove(*board, lines.back()), MoveLines(out)[0]) << out;
  }
}

TEST(ProtocolLimits, MoveNowOnlyWhileThinking) {
  // Sent between searches, and after a mate announcement, "?" cuts no later search short.
  const std::string mated = "setboard R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1";
  const std::string start = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  EngineRun run = RunEngine({"xboard", "post", "new", "force", mated, "go", "?", start, "sd 3", "go"});
  EXPECT_NE(run.output.find("1-0 {White mates}\n"), std::string::npos) << run.output;
  EXPECT_EQ(Iterations(After(run.output, "1-0 {White mates}\n")), 3) << run.output;
  // While thinking it plays at once.
  EngineProcess engine;
  ASSERT_TRUE(
      engine.Converse({"xboard", "post", "new", "force", std::string("setboard ") + Kiwipete, "sd 60", "go"}, " 3 "));
  Turn(engine, {"?"});
  EXPECT_EQ(MoveLines(engine.Output()).size(), 1u);
}

TEST(ProtocolLimits, LeavingAnalysisRestoresTheGameLimits) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "sd 3", "force", "analyze"}, " 4 "));
  ASSERT_TRUE(engine.Converse({"exit", "ping 5"}, "pong 5\n"));
  const std::string out = Turn(engine, {"go"});
  EXPECT_EQ(Iterations(out), 3) << out;
}

TEST(ProtocolLimits, ASearchEndsWhenTheInputCloses) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "sd 60", "e2e4"}, " 3 "));
  engine.CloseInput();
  ASSERT_TRUE(engine.ReadToEnd(10.0)) << "still searching";
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(MoveLines(engine.Output()).size(), 1u);
  EXPECT_NE(engine.Output().find(Counters), std::string::npos);
}

// GUIs send "." for a status line all through an analysis, also when no search runs.
TEST(ProtocolLimits, StatusRequestsWithoutASearchAreIgnored) {
  EngineRun run = RunEngine(
      {"xboard", "post", "new", "force", "setboard 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "analyze", ".", "exit", "."});
  EXPECT_NE(run.output.find("[Mirvane] Stalemate\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Illegal move"), std::string::npos) << run.output;
}

TEST(ProtocolLimits, QuitEndsAnAnalysisAtOnce) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "post", "new", "force", "e2e4", "analyze"}, " 3 "));
  ASSERT_TRUE(engine.Send("quit"));
  ASSERT_TRUE(engine.ReadToEnd(10.0));
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_NE(engine.Output().find(Farewell), std::string::npos);
}

// python-chess's node limit: "nps N" and "st T" make N × T nodes the budget, whatever the wall clock says.
TEST(ProtocolLimits, NodesPerSecondCountsNodesAsTime) {
  EngineProcess engine;
  ASSERT_TRUE(
      engine.Converse({"xboard", "post", "new", "force", std::string("setboard ") + Kiwipete, "nps 2000", "st 5"}, ""));
  const std::string out = Turn(engine, {"go"});
  auto lines = ThinkingLines(out);
  ASSERT_FALSE(lines.empty()) << out;
  // The clock is looked at every 2048 nodes: 10000 nodes and at most one look more.
  EXPECT_LE(lines.back().nodes, 10000u + 2048u) << out;
  EXPECT_GE(lines.back().nodes, 2000u) << out;
}

// A node budget ("nps" and "st") is kept to within a few nodes: the statistics line counts them all.
TEST(ProtocolLimits, ANodeBudgetIsExact) {
  static const std::regex statistics(R"((\d+) nodes \(int:)");
  for (const std::string position : {std::string("setboard ") + Kiwipete, std::string("e2e4")})
    for (unsigned long n : {20000ul, 100000ul}) {
      TempDir dir;
      dir.WriteFile("mirvane.ini", "* show_hash_stats 1\n");
      EngineProcess engine({}, dir.Path());
      ASSERT_TRUE(
          engine.Converse({"xboard", "post", "new", "force", position, "nps " + std::to_string(n), "st 1"}, ""));
      const std::string out = Turn(engine, {"go"});
      std::smatch m;
      ASSERT_TRUE(std::regex_search(out, m, statistics)) << out;
      const unsigned long nodes = std::stoul(m[1]);
      const unsigned long margin = n / 100 > 2048 ? n / 100 : 2048;
      EXPECT_GE(nodes + margin, n) << position << " " << n;
      EXPECT_LE(nodes, n + 2048) << position << " " << n;
    }
}

// Only a whole move is a move; everything else is refused and changes nothing.
TEST(ProtocolLimits, OnlyCompleteWordsAreMoves) {
  EngineRun run = RunEngine({"xboard", "post", "new", "force", "e2", "e2e4e5", "e2e", "e2e4", "e7e5", "undo 3"});
  EXPECT_NE(run.output.find("Illegal move: e2\nIllegal move: e2e4e5\nIllegal move: e2e\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("# Undoing move 1... e7-e5 \n# Undoing move 1. e2-e4 \n"), std::string::npos);
  EngineRun promotion = RunEngine({"xboard", "post", "new", "force", "setboard 8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8=N",
                                   "undo", "a7a8=Q", "undo", "a7a8=K"});
  EXPECT_NE(promotion.output.find("# Undoing move 1. a7-a8n\n# Undoing move 1. a7-a8q\nIllegal move: a7a8=K\n"),
            std::string::npos)
      << promotion.output;
}

namespace {
// One engine move from Kiwipete under the given clock commands, with the clock running on nodes
// ("nps 100000": a millisecond is 100 nodes), so that the rules are seen without timing noise.
std::vector<ThinkingLine> NodeClockMove(const std::vector<std::string>& clock) {
  EngineProcess engine;
  std::vector<std::string> setup{"xboard", "post", "new", "force", std::string("setboard ") + Kiwipete, "nps 100000"};
  setup.insert(setup.end(), clock.begin(), clock.end());
  EXPECT_TRUE(engine.Converse(setup, ""));
  const std::string out = Turn(engine, {"go"});
  auto lines = ThinkingLines(out);
  EXPECT_FALSE(lines.empty()) << out;
  return lines;
}
}  // namespace

// "level 40 0:30 0" is a clock of 30 seconds, not 0 minutes (one iteration) nor 30 minutes.
TEST(ProtocolLimits, LevelBaseReadsMinutesAndSeconds) {
  const auto none = NodeClockMove({"level 40 0 0"});
  const auto half = NodeClockMove({"level 40 0:30 0"});
  ASSERT_FALSE(none.empty());
  ASSERT_FALSE(half.empty());
  EXPECT_EQ(none.back().depth, 1);
  EXPECT_GT(half.back().depth, 2);
  // At most 8% of 30 s in node time, and a look at the clock every 2048 nodes.
  EXPECT_LE(half.back().nodes, 30000u * 8 / 100 * 100 + 2048);
}

// A level of increment only, with no clock reported (Knights sends "level 40 0 2" and never "time"):
// each move has the increment. A clock run down while the opponent's runs still moves at once.
TEST(ProtocolLimits, IncrementOnlyLevelThinksWithinTheIncrement) {
  const auto increment = NodeClockMove({"level 40 0 1"});
  const auto runDown = NodeClockMove({"level 40 0 1", "time 0", "otim 3000"});
  ASSERT_FALSE(increment.empty());
  ASSERT_FALSE(runDown.empty());
  EXPECT_GT(increment.back().depth, 2);
  EXPECT_LE(increment.back().nodes, 100000u + 2048);  // one second in node time
  EXPECT_EQ(runDown.back().depth, 1);
}

// The third number of "level" is the increment: it raises the target, so the search goes deeper.
TEST(ProtocolLimits, IncrementRaisesTheTarget) {
  const auto without = NodeClockMove({"level 0 0:03 0", "time 300"});
  const auto with = NodeClockMove({"level 0 0:03 2", "time 300"});
  ASSERT_FALSE(without.empty());
  ASSERT_FALSE(with.empty());
  EXPECT_GT(with.back().nodes, 2 * without.back().nodes);
  EXPECT_GT(with.back().depth, without.back().depth);
}

// Short clocks in real time: no move takes more than 8% of the clock it had, its hard limit.
TEST(ProtocolLimits, NoMoveOverItsHardLimit) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "protover 2", "new", "post", "level 0 0:04 0"}, "feature done=1\n"));
  for (int clock : {400, 250, 150, 80, 40}) {  // centiseconds
    const auto start = std::chrono::steady_clock::now();
    const std::string out = Turn(engine,
                                 {"force", std::string("setboard ") + Kiwipete, "time " + std::to_string(clock), "go"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto lines = ThinkingLines(out);
    ASSERT_FALSE(lines.empty()) << out;
    EXPECT_LE(lines.back().centiseconds, clock * 8 / 100 + 1) << clock << "\n" << out;
    // A little more for the pipes and the output.
    EXPECT_LE(seconds, clock * 0.08 / 100 + 0.1) << clock << "\n" << out;
  }
}
