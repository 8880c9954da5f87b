// tests/xboard/analysis_lines_test.cpp — xboard analysis with several lines and with root moves left out.
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
// White mates with Ra8 or wins the queen with Nxd4; after any other move Black's queen gets away.
const char* const MateBesideQueen = "6k1/5ppp/3p4/8/3q4/5N2/5PPP/R5K1 w - - 0 1";

// The first move of each thinking line of depth `depth` the analysis printed after `from`, in order.
std::vector<std::string> FirstMovesAt(const std::string& output, size_t from, int depth) {
  std::vector<std::string> moves;
  for (const ThinkingLine& t : ThinkingLines(output.substr(from)))
    if (t.depth == depth) {
      const size_t start = t.line.find_first_not_of(' ');
      moves.push_back(start == std::string::npos ? "" : t.line.substr(start, t.line.find(' ', start) - start));
    }
  return moves;
}

// Sends the lines to a running analysis and returns where the analysis that follows them begins, once
// it has printed its depth-5 lines. The "ping" stops what ran before: after its answer only the new
// analysis speaks.
size_t Analyse(EngineProcess& engine, std::vector<std::string> lines) {
  static int token = 100;
  const std::string pong = "pong " + std::to_string(++token) + "\n";
  lines.push_back("ping " + std::to_string(token));
  const size_t sent = engine.Output().size();
  EXPECT_TRUE(engine.Converse(lines, pong)) << engine.Output().substr(sent);
  const size_t from = engine.Output().find(pong, sent) + pong.size();
  EXPECT_TRUE(engine.WaitFor("\n 5 ", from)) << engine.Output().substr(from);
  return from;
}
}  // namespace

TEST(XboardAnalysisLines, MultiPvShowsTheBestMovesInOrderAndExcludeLeavesMovesOut) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "protover 2", "new", "post", "option MultiPV=3",
                               std::string("setboard ") + MateBesideQueen, "ping 1"},
                              "pong 1\n"));
  // Each step's depth-4 lines, as the analysis after its commands prints them.
  struct Step {
    std::vector<std::string> lines;
    std::vector<std::string> firstMoves;  // of the depth-4 lines, best first; "" : any other move
    std::vector<std::string> allowed;     // when given, the only moves a line may begin with
    std::string leftOut;                  // a move no line may begin with
  } steps[] = {
      {{"analyze"}, {"Ra8#", "Nxd4", ""}, {}, ""},
      {{"exclude a1a8"}, {"Nxd4", "", ""}, {}, "Ra8#"},
      {{"exclude all", "include h2h3", "include g1f1"}, {"", ""}, {"h3", "Kf1"}, ""},
      {{"include all", "exclude f3d4"}, {"Ra8#", "", ""}, {}, "Nxd4"},
      {{"option MultiPV=1"}, {"Ra8#"}, {}, "Nxd4"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.lines.front());
    const size_t from = Analyse(engine, step.lines);
    const std::string shown = engine.Output().substr(from);
    const std::vector<std::string> moves = FirstMovesAt(engine.Output(), from, 4);
    ASSERT_EQ(moves.size(), step.firstMoves.size()) << shown;
    for (size_t k = 0; k < moves.size(); k++) {
      if (!step.firstMoves[k].empty()) EXPECT_EQ(moves[k], step.firstMoves[k]) << shown;
      for (size_t j = 0; j < k; j++) EXPECT_NE(moves[j], moves[k]) << shown;
      if (!step.allowed.empty())
        EXPECT_NE(std::find(step.allowed.begin(), step.allowed.end(), moves[k]), step.allowed.end()) << shown;
      EXPECT_NE(moves[k], step.leftOut) << shown;
    }
  }
  // A new position has every move back; the set is only for the position it was made in.
  size_t from = Analyse(engine, {"option MultiPV=2", "exclude a1a8", "exclude f3d4"});
  for (const std::string& m : FirstMovesAt(engine.Output(), from, 4)) EXPECT_TRUE(m != "Ra8#" && m != "Nxd4") << m;
  from = Analyse(engine, {"g1f1", "undo"});
  EXPECT_EQ(FirstMovesAt(engine.Output(), from, 4), (std::vector<std::string>{"Ra8#", "Nxd4"}))
      << engine.Output().substr(from);
  // Nothing to analyse with every move left out; an included move starts it again.
  from = engine.Output().size();
  ASSERT_TRUE(engine.Converse({"exclude all", "ping 2"}, "pong 2\n"));
  ASSERT_TRUE(engine.Converse({"ping 3"}, "pong 3\n"));
  const std::string idle = engine.Output().substr(engine.Output().find("pong 2\n", from));
  EXPECT_EQ(ThinkingLines(idle).size(), 0u) << idle;
  from = Analyse(engine, {"include f3d4"});
  EXPECT_EQ(FirstMovesAt(engine.Output(), from, 4), std::vector<std::string>{"Nxd4"}) << engine.Output().substr(from);
  ASSERT_TRUE(engine.Converse({"exit", "quit"}, "mirvane terminating!"));
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(engine.Errors(), "");
}

TEST(XboardAnalysisLines, BadOptionsAndMovesAreReportedAsErrors) {
  EngineRun run = RunEngine({"xboard", "new", "option MultiPV=0", "option MultiPV=65", "option MultiPV=x",
                             "option MultiPV", "option Hash=3", "exclude e2e5", "include k1k2", "exclude e2e4"});
  EXPECT_EQ(run.status, 0);
  for (const char* error :
       {"Error (MultiPV must be 1 to 64): MultiPV=0\n", "Error (MultiPV must be 1 to 64): MultiPV=65\n",
        "Error (MultiPV must be 1 to 64): MultiPV=x\n", "Error (MultiPV must be 1 to 64): MultiPV\n",
        "Error (unknown option): Hash\n", "Error (no such move): e2e5\n", "Error (no such move): k1k2\n"})
    EXPECT_EQ(CountOf(run.output, error), 1) << error << "\n" << run.output;
  EXPECT_EQ(CountOf(run.output, "Error"), 7) << run.output;
}

// A search stopped by a command is thrown away: no line of it may follow the command, since its
// moves belong to the position before it (after a ponder miss such a line showed moves illegal on
// the real board). A stopped search used to print its line when the stop came while the first root
// move was searched: with one legal move there, that is nearly all the time.
TEST(XboardAnalysisLines, AnAnalysisStoppedByACommandPrintsNoLineAfterIt) {
  const char* const OnlyNxe2 = "r3k2r/p1pp1pb1/bn2pnp1/3PN3/Qp2P3/2N4p/PPPBqPPP/R3K2R w KQkq - 0 1";
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"xboard", "protover 2", "new", "post", std::string("setboard ") + OnlyNxe2, "analyze"},
                              "\n 6 "));
  for (const char* command : {"c3e2", "undo", "c3e2", "undo"}) {
    SCOPED_TRACE(command);
    // From the end of the last whole line: the new analysis may begin right after it.
    const size_t sent = engine.Output().rfind('\n');
    ASSERT_TRUE(engine.Send(command));
    ASSERT_TRUE(engine.WaitFor("\n 1 ", sent)) << engine.Output().substr(sent);
    const size_t fresh = engine.Output().find("\n 1 ", sent);
    EXPECT_TRUE(ThinkingLines(engine.Output().substr(sent, fresh + 1 - sent)).empty())
        << engine.Output().substr(sent, fresh + 1 - sent);
    ASSERT_TRUE(engine.WaitFor("\n 6 ", fresh)) << engine.Output().substr(fresh);
    // The line of depth 6 is whole before the next command is sent.
    ASSERT_TRUE(engine.WaitFor("\n", engine.Output().find("\n 6 ", fresh) + 1));
  }
  engine.Send("quit");
  EXPECT_EQ(engine.Wait(), 0);
}
