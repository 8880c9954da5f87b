// tests/xboard/capacity_test.cpp — long games: the per-ply history never overflows.
#include <gtest/gtest.h>
#include "support/engine_process.h"

namespace {
// Knights out and back: four plies that return to the start position.
std::vector<std::string> ShuffleKnights(int cycles) {
  std::vector<std::string> lines;
  for (int i = 0; i < cycles; i++)
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) lines.push_back(move);
  return lines;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}
}  // namespace

TEST(Capacity, GameStopsAtItsPlyLimitAndTheEngineRefusesToSearchThere) {
  std::vector<std::string> lines{"xboard", "post", "new", "force"};
  for (const std::string& move : ShuffleKnights(225)) lines.push_back(move);  // 900 plies
  lines.push_back("g1f3");
  lines.push_back("sd 2");
  lines.push_back("go");
  lines.push_back("ping 1");
  EngineRun run = RunEngine(lines);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "Illegal move"), 1u) << run.output.substr(run.output.size() - 600);
  EXPECT_NE(run.output.find("Illegal move (game too long): g1f3\n"), std::string::npos);
  EXPECT_NE(run.output.find("tellusererror Game too long"), std::string::npos);
  EXPECT_EQ(run.output.find("\nmove "), std::string::npos);
  EXPECT_NE(run.output.find("pong 1\n"), std::string::npos);
  EXPECT_NE(run.output.find("Allocated move lists: 0\nAllocated path moves: 0\n"), std::string::npos);
}

TEST(Capacity, MatesFarIntoAGameAreMatesAsEarlyOn) {
  // Close to 600 plies: knights shuffle, a pawn move of each side now and then keeps the fifty-move
  // rule away, then the scholar's mate is set up with White to play Qxf7#.
  std::vector<std::string> lines{"xboard", "post", "new", "force"};
  const char* pawns[][2] = {{"a2a3", "a7a6"}, {"a3a4", "a6a5"}, {"b2b3", "b7b6"},
                            {"b3b4", "b6b5"}, {"h2h3", "h7h6"}, {"h3h4", "d7d6"}};
  for (const auto& pair : pawns) {
    for (const std::string& move : ShuffleKnights(24)) lines.push_back(move);
    lines.push_back(pair[0]);
    lines.push_back(pair[1]);
  }
  for (const char* move : {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6"}) lines.push_back(move);
  ASSERT_EQ(lines.size(), 4u + 594u);
  // Played: the shortest-mate stop ends the search at once.
  std::vector<std::string> play = lines;
  play.push_back("sd 4");
  play.push_back("go");
  EngineRun run = RunEngine(play);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "Illegal move"), 0u);
  EXPECT_NE(run.output.find("--> Shortest mate found, stop searching\n"), std::string::npos)
      << run.output.substr(run.output.size() - 600);
  EXPECT_NE(run.output.find("\nmove h5f7\n"), std::string::npos);
  EXPECT_NE(run.output.find("Allocated move lists: 0\nAllocated path moves: 0\n"), std::string::npos);
  // Analysed: the mate is shown as a mate in one.
  EngineProcess engine;
  lines.push_back("analyze");
  ASSERT_TRUE(engine.Converse(lines, " 100001 ")) << engine.Output().substr(engine.Output().size() - 600);
  ASSERT_TRUE(engine.Converse({"exit", "quit"}, "mirvane terminating!"));
  EXPECT_NE(engine.Output().find("\n 2 100001 "), std::string::npos);
}
