// tests/xboard/ponder_test.cpp — pondering on the opponent's time, "hint", and the order of answers after a stopped search.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>
#include "xboard/protocol_texts.h"
#include "xboard/san_referee.h"
#include "support/engine_fixture.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
// Lines written in one piece: the search sees them all at its first look at the input.
struct StoppedSearchCase {
  const char* name;
  std::vector<std::string> lines;
};

class PongAfterOwedMove : public testing::TestWithParam<StoppedSearchCase> {};
void PrintTo(const StoppedSearchCase& c, std::ostream* os) { *os << c.name; }
}  // namespace

// A command that stopped a search is handled, and the engine's turn comes before the lines after it:
// a "ping" sent after the engine was given its turn is answered after its move.
TEST_P(PongAfterOwedMove, PongFollowsTheMove) {
  std::vector<std::string> lines{"xboard", "protover 2", "new", "sd 3"};
  lines.insert(lines.end(), GetParam().lines.begin(), GetParam().lines.end());
  lines.push_back("ping 1");
  const EngineRun run = RunEngine(lines);
  ASSERT_TRUE(run.ended) << run.output;
  const size_t pong = run.output.find("pong 1\n");
  const size_t move = run.output.rfind("\nmove ");
  ASSERT_NE(pong, std::string::npos) << run.output;
  ASSERT_NE(move, std::string::npos) << run.output;
  EXPECT_LT(move, pong) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    StoppedSearches, PongAfterOwedMove,
    testing::Values(StoppedSearchCase{"ForceThenNewGame", {"go", "force", "new", "sd 3", "go"}},
                    StoppedSearchCase{"NewGameAlone", {"go", "new", "sd 3", "go"}},
                    StoppedSearchCase{"NewGameAsBlack", {"go", "force", "new", "sd 3", "e2e4"}},
                    StoppedSearchCase{"SetBoard",
                                      {"go", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "go"}},
                    StoppedSearchCase{"TwoStopsInARow", {"go", "force", "go", "force", "go"}}),
    [](const testing::TestParamInfo<StoppedSearchCase>& info) { return std::string(info.param.name); });
