// tests/xboard/cores_test.cpp — xboard's "cores": searches on several threads, one legal move each.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>
#include "support/engine_fixture.h"
#include "support/engine_process.h"

namespace {
// The moves of the "move" lines, in order.
std::vector<std::string> EngineMoves(const std::string& out) { return Captures(out, std::regex(R"(\nmove (\S+))")); }
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

class XboardCores : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.Converse({"xboard", "protover 2"}, "feature done=1"));
    ASSERT_TRUE(engine.Converse({"cores " + std::to_string(GetParam()), "ping 1"}, "pong 1"));
  }
  void TearDown() override {
    engine.Send("quit");
    EXPECT_TRUE(engine.ReadToEnd());
    EXPECT_EQ(engine.Wait(), 0);
    EXPECT_EQ(engine.Errors(), "");
  }
  // The engine's one move after `lines`, from the position `fen`; empty when there is none or several.
  std::string MoveAfter(const char* fen, const std::vector<std::string>& lines) {
    const size_t from = engine.Output().size();
    std::vector<std::string> all{"new", "force", std::string("setboard ") + fen};
    all.insert(all.end(), lines.begin(), lines.end());
    EXPECT_TRUE(engine.Converse(all, "\nmove "));
    EXPECT_TRUE(engine.Converse({"force", "ping 2"}, "pong 2", 30.0));
    const std::vector<std::string> moves = EngineMoves(engine.Output().substr(from));
    EXPECT_EQ(moves.size(), 1u) << engine.Output().substr(from);
    return moves.size() == 1 ? moves[0] : "";
  }
  EngineProcess engine;
};

// Fixed depth, fixed time cut short by "?", a game clock and a node clock: one legal move each.
TEST_P(XboardCores, EverySearchPlaysOneLegalMove) {
  struct Case {
    const char* fen;
    std::vector<std::string> lines;
  };
  const Case cases[] = {{Kiwipete, {"sd 5", "go"}},
                        {StartFen, {"level 40 0:05 0", "time 500", "otim 500", "go"}},
                        {Kiwipete, {"st 30", "post", "go", "?"}},
                        {StartFen, {"nps 200000", "st 1", "go"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    const std::string move = MoveAfter(c.fen, c.lines);
    EXPECT_TRUE(IsLegalIn(c.fen, move)) << move;
  }
}

// Analysis on several threads: status requests answered, no move played, and "exit" ends it.
TEST_P(XboardCores, AnalysisShowsLinesAndPlaysNothing) {
  const size_t from = engine.Output().size();
  ASSERT_TRUE(engine.Converse({"new", "force", std::string("setboard ") + Kiwipete, "post", "analyze"}, "\n 4 "));
  ASSERT_TRUE(engine.Converse({"."}, "stat01: "));
  ASSERT_TRUE(engine.Converse({"exit", "ping 3"}, "pong 3"));
  EXPECT_TRUE(EngineMoves(engine.Output().substr(from)).empty()) << engine.Output().substr(from);
}

INSTANTIATE_TEST_SUITE_P(ThreadCounts, XboardCores, ::testing::Values(2, 4));
}  // namespace
