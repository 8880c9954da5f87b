// tests/uci/uci_threads_test.cpp — every form of go on several threads: one legal bestmove each, limits kept.
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include "support/engine_fixture.h"
#include "support/engine_process.h"

namespace {
// The moves of the "bestmove" lines, in order.
std::vector<std::string> BestMoves(const std::string& out) { return Captures(out, std::regex(R"(\nbestmove (\S+))")); }
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const Kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const MateInOne = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1";

// An engine searching on `threads` threads.
class UciThreads : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        engine.Converse({"uci", "setoption name Threads value " + std::to_string(GetParam()), "isready"}, "readyok"));
  }
  void TearDown() override {
    engine.Send("quit");
    EXPECT_TRUE(engine.ReadToEnd());
    EXPECT_EQ(engine.Wait(), 0);
    // The thread sanitizer build writes any race it sees here.
    EXPECT_EQ(engine.Errors(), "");
  }
  // Sends the position and the go, waits for the answer; the output from the go on.
  std::string Search(const char* fen, const std::string& go) {
    const size_t from = engine.Output().size();
    EXPECT_TRUE(engine.Converse({std::string("position fen ") + fen, go}, "\nbestmove ")) << go;
    EXPECT_TRUE(engine.WaitFor("\n", engine.Output().find("\nbestmove ", from) + 1)) << go;
    return engine.Output().substr(from);
  }
  EngineProcess engine;
};

// The searches that end by themselves: depth, nodes, time, clock, mate, root moves. Each answers once,
// with a legal move of its position.
TEST_P(UciThreads, EachGoAnswersOnceWithALegalMove) {
  struct Case {
    const char* fen;
    const char* go;
    std::set<std::string> moves;  // the answer is one of these; empty: any legal move
  };
  const Case cases[] = {{Kiwipete, "go depth 5", {}},
                        {StartFen, "go nodes 100000", {}},
                        {Kiwipete, "go movetime 200", {}},
                        {StartFen, "go wtime 2000 btime 2000 winc 20 binc 20", {}},
                        {Kiwipete, "go wtime 300 btime 300 movestogo 1", {}},
                        {MateInOne, "go mate 1", {"d1d8"}},
                        {MateInOne, "go depth 6", {"d1d8"}},
                        {StartFen, "go depth 4 searchmoves a2a3 h2h3", {"a2a3", "h2h3"}},
                        {Kiwipete, "go depth 1", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go);
    const std::vector<std::string> moves = BestMoves(Search(c.fen, c.go));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_TRUE(IsLegalIn(c.fen, moves[0])) << moves[0];
    if (!c.moves.empty()) EXPECT_EQ(c.moves.count(moves[0]), 1u) << moves[0];
  }
  EXPECT_EQ(BestMoves(engine.Output()).size(), sizeof(cases) / sizeof(cases[0]));
}

// Infinite searches and ponders wait for stop or ponderhit, and isready is answered while they run.
TEST_P(UciThreads, StopPonderhitAndIsreadyActAtOnce) {
  for (const char* go : {"go infinite", "go ponder wtime 2000 btime 2000"}) {
    SCOPED_TRACE(go);
    const size_t from = engine.Output().size();
    ASSERT_TRUE(engine.Converse({std::string("position fen ") + Kiwipete, go}, "info depth 4 "));
    ASSERT_TRUE(engine.Converse({"isready"}, "readyok"));
    EXPECT_EQ(engine.Output().find("bestmove", from), std::string::npos);
    ASSERT_TRUE(engine.Converse({std::string(go) == "go infinite" ? "stop" : "ponderhit"}, "\nbestmove "));
    ASSERT_TRUE(engine.WaitFor("\n", engine.Output().find("\nbestmove ", from) + 1));
    const std::vector<std::string> moves = BestMoves(engine.Output().substr(from));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_TRUE(IsLegalIn(Kiwipete, moves[0])) << moves[0];
  }
}

// Several lines: each depth shows as many lines as asked for, each with its own first move.
TEST_P(UciThreads, MultiPvShowsDistinctLines) {
  ASSERT_TRUE(engine.Converse({"setoption name MultiPV value 3", "isready"}, "readyok"));
  const std::string out = Search(Kiwipete, "go depth 4");
  static const std::regex pattern(R"(info depth 4 seldepth \d+ multipv (\d) .* pv (\S+))");
  std::set<std::string> firsts;
  std::set<int> lines;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), pattern); it != std::sregex_iterator(); ++it) {
    lines.insert(std::stoi((*it)[1]));
    firsts.insert((*it)[2]);
  }
  EXPECT_EQ(lines, (std::set<int>{1, 2, 3})) << out;
  EXPECT_EQ(firsts.size(), 3u) << out;
  const std::vector<std::string> moves = BestMoves(out);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_TRUE(IsLegalIn(Kiwipete, moves[0]));
}

INSTANTIATE_TEST_SUITE_P(ThreadCounts, UciThreads, ::testing::Values(2, 4));
}  // namespace
