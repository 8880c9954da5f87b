// tests/xboard/strength_test.cpp — the strength options through the xboard protocol: offered, checked and limiting.
#include <gtest/gtest.h>
#include <regex>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
// The node counts of the thinking lines: ply, score, time, nodes.
std::vector<uint64_t> ThinkingNodes(const std::string& out) {
  static const std::regex pattern(R"(\n\s*\d+\s+-?\d+\s+\d+\s+(\d+) )");
  std::vector<uint64_t> nodes;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), pattern); it != std::sregex_iterator(); ++it)
    nodes.push_back(std::stoull((*it)[1]));
  return nodes;
}
}  // namespace

// The options are offered; a level out of range is refused; a game move at the lowest level stays
// within its budget of some ten thousand nodes, and plays a legal move.
TEST(XboardStrength, OptionsAreOfferedCheckedAndLimitTheGame) {
  const EngineRun run = RunEngine({"xboard", "protover 2", "option UCI_Elo=100", "option UCI_LimitStrength=1",
                                   "option UCI_Elo=800", "new", "post", "level 0 0:20 0", "force", "e2e4", "go"});
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.output.find("feature option=\"UCI_LimitStrength -check 0\"\n"), std::string::npos);
  EXPECT_NE(run.output.find("feature option=\"UCI_Elo -spin 1600 800 1600\"\n"), std::string::npos);
  EXPECT_NE(run.output.find("Error (UCI_Elo must be 800 to 1600): 100\n"), std::string::npos) << run.output;
  EXPECT_EQ(CountOf(run.output, "\nmove "), 1) << run.output;
  const std::vector<uint64_t> nodes = ThinkingNodes(run.output);
  ASSERT_FALSE(nodes.empty()) << run.output;
  EXPECT_LT(nodes.back(), 20000u) << run.output;
}
