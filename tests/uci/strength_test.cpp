// tests/uci/strength_test.cpp — UCI_LimitStrength and UCI_Elo through the binary: offered, checked and limiting.
#include <gtest/gtest.h>
#include <regex>
#include "xboard/protocol_texts.h"
#include "support/engine_process.h"

using namespace protocol;

namespace {
// Sends the lines, waits for the "bestmove" of their one "go", and quits.
std::string Search(const std::vector<std::string>& lines) {
  EngineProcess engine;
  EXPECT_TRUE(engine.Converse(lines, "bestmove ")) << engine.Output();
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
  EXPECT_EQ(engine.Errors(), "");
  return engine.Output();
}

// The node count of the last info line.
uint64_t LastNodes(const std::string& out) {
  static const std::regex pattern(R"( nodes (\d+))");
  uint64_t nodes = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), pattern); it != std::sregex_iterator(); ++it)
    nodes = std::stoull((*it)[1]);
  return nodes;
}
}  // namespace

// The options are listed; a level out of range is refused with a line and the level stays.
TEST(UciStrength, OptionsAreListedAndCheckedAgainstTheirRange) {
  const std::string out = Search({"uci", "setoption name UCI_Elo value 700", "setoption name UCI_Elo value 1601",
                                  "setoption name UCI_LimitStrength value maybe", "position startpos", "go depth 1"});
  EXPECT_NE(out.find("option name UCI_LimitStrength type check default false\n"), std::string::npos);
  EXPECT_NE(out.find("option name UCI_Elo type spin default 1600 min 800 max 1600\n"), std::string::npos);
  EXPECT_NE(out.find("info string UCI_Elo must be a number from 800 to 1600; it stays 1600\n"), std::string::npos)
      << out;
  EXPECT_EQ(CountOf(out, "info string UCI_Elo must be"), 2);
  EXPECT_NE(out.find("info string UCI_LimitStrength must be true or false; it stays false\n"), std::string::npos);
}

// On a clock, a low level stops at its small budget where the full engine uses its time; off, and at
// the top level, the search is the full one.
TEST(UciStrength, ALevelLimitsTheSearchOnlyWhileSwitchedOn) {
  struct Case {
    std::vector<std::string> options;
    bool limited;
  } cases[] = {
      {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 800"}, true},
      {{"setoption name UCI_Elo value 800"}, false},
      {{"setoption name UCI_LimitStrength value true"}, false},  // the top level
      {{"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 800",
        "setoption name UCI_LimitStrength value false"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    std::vector<std::string> lines = {"uci"};
    lines.insert(lines.end(), c.options.begin(), c.options.end());
    lines.insert(lines.end(), {"position startpos moves e2e4 e7e5", "go movetime 400"});
    const std::string out = Search(lines);
    const uint64_t nodes = LastNodes(out);
    // 800 has a budget of some ten thousand nodes; 400 ms of search visit hundreds of thousands.
    if (c.limited)
      EXPECT_LT(nodes, 20000u) << out;
    else
      EXPECT_GT(nodes, 50000u) << out;
  }
}

// An analysis is at full strength whatever the level.
TEST(UciStrength, AnalysisIsAtFullStrength) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Converse({"uci", "setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 800",
                               "position startpos", "go infinite"},
                              "info depth 8 "))
      << engine.Output();
  EXPECT_TRUE(engine.Converse({"stop"}, "bestmove "));
  engine.Send("quit");
  EXPECT_TRUE(engine.ReadToEnd());
  EXPECT_EQ(engine.Wait(), 0);
}
