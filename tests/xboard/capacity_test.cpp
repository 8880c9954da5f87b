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

std::string After(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}
}  // namespace

// A legal game of any length is played on: moves in force mode past the per-ply arrays, then the
// engine's own moves, each side in turn, across the arrays' limit again.
TEST(Capacity, GamesGoOnPastThePerPlyCapacity) {
  std::vector<std::string> lines{"xboard", "new", "force"};
  for (const std::string& move : ShuffleKnights(300)) lines.push_back(move);  // 1200 plies
  for (const std::string& move : ShuffleKnights(174)) lines.push_back(move);  // 1896
  lines.push_back("sd 1");
  for (int i = 0; i < 10; i++) lines.push_back("go");  // plies 1897 to 1906
  lines.push_back("ping 1");
  EngineRun run = RunEngine(lines);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "Illegal move"), 0u) << run.output.substr(run.output.size() - 600);
  EXPECT_EQ(Count(run.output, "tellusererror"), 0u) << run.output.substr(run.output.size() - 600);
  EXPECT_EQ(Count(run.output, "\nmove "), 10u) << run.output.substr(run.output.size() - 600);
  EXPECT_NE(run.output.find("pong 1\n"), std::string::npos);
  EXPECT_NE(run.output.find("Allocated move lists: 0\nAllocated path moves: 0\n"), std::string::npos);
}

// Taking back in a long game: the moves it still keeps go back with the game's own move numbers, and a
// request for more than it keeps is refused in one line the GUI shows, with nothing taken back.
TEST(Capacity, UndoInALongGameGoesBackAsFarAsItKeeps) {
  std::vector<std::string> lines{"xboard", "new", "force"};
  for (const std::string& move : ShuffleKnights(250)) lines.push_back(move);  // 1000 plies
  lines.push_back("undo 1000");
  lines.push_back("ping 1");
  for (int i = 0; i < 100; i++) lines.push_back("undo");  // back to ply 900: the start position
  lines.push_back("g1f3");
  lines.push_back("ping 2");
  EngineRun run = RunEngine(lines);
  ASSERT_TRUE(run.ended);
  const std::string& out = run.output;
  const std::string refused = After(out, "tellusererror Cannot undo 1000 moves: only the last ");
  ASSERT_FALSE(refused.empty()) << out.substr(out.size() - 600);
  EXPECT_EQ(refused.find(" moves of this long game are kept\npong 1\n"), refused.find(' '))
      << "one line, nothing taken back";
  EXPECT_EQ(Count(out, "Undoing move"), 100u);
  EXPECT_NE(out.find("Undoing move 500..."), std::string::npos) << out.substr(out.size() - 600);
  EXPECT_NE(out.find("Undoing move 451."), std::string::npos);
  EXPECT_EQ(Count(out, "Undoing move 450"), 0u);
  EXPECT_EQ(Count(out, "Illegal move"), 0u);
  EXPECT_NE(out.find("pong 2\n"), std::string::npos);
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
