// tests/protocol/capacity_test.cpp — long games: the per-ply history never overflows.
#include <gtest/gtest.h>
#include "support/engine_process.h"

namespace {
// Knights out and back: four plies that return to the start position.
std::vector<std::string> ShuffleKnights(int cycles) {
  std::vector<std::string> lines;
  // Each cycle adds four entries, so 225 cycles make 900 plies and 125 make 500.
  for (int i = 0; i < cycles; i++)
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) lines.push_back(move);
  return lines;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping occurrences would be counted
  // too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}
}  // namespace

TEST(Capacity, GameStopsAtItsPlyLimitAndTheEngineRefusesToSearchThere) {
  // Force mode keeps the engine from answering, so the listed moves are played for both sides.
  std::vector<std::string> lines{"xboard", "new", "force"};
  for (const std::string& move : ShuffleKnights(225)) lines.push_back(move);  // 900 plies
  // The limit is reached with 900 plies, so this one more move must be refused.
  lines.push_back("g1f3");
  lines.push_back("sd 2");
  lines.push_back("go");
  // A reply to this shows that the engine still handles commands after refusing to search.
  lines.push_back("ping 1");
  EngineRun run = RunEngine(lines);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  // Exactly one refusal means that the 900 moves before it were all accepted.
  EXPECT_EQ(Count(run.output, "Illegal move"), 1u) << run.output.substr(run.output.size() - 600);
  EXPECT_NE(run.output.find("Illegal move (game too long): g1f3\n"), std::string::npos);
  EXPECT_NE(run.output.find("tellusererror Game too long"), std::string::npos);
  EXPECT_EQ(run.output.find("\nmove "), std::string::npos);
  EXPECT_NE(run.output.find("pong 1\n"), std::string::npos);
  // Both counters at zero show that the refused search left no move list or path behind.
  EXPECT_NE(run.output.find("Allocated move lists: 0\nAllocated path moves: 0\n"), std::string::npos);
}

TEST(Capacity, SearchFarIntoAGameMeasuresFromTheCappedRoot) {
  std::vector<std::string> lines{"xboard", "new", "force"};
  for (const std::string& move : ShuffleKnights(125)) lines.push_back(move);  // 500 plies
  lines.push_back("sd 3");
  lines.push_back("go");
  EngineRun run = RunEngine(lines);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.status, 0);
  // At 500 plies the root ply is too large to be used as it is; the engine says so, yet still has
  // to search and produce a move.
  EXPECT_NE(run.output.find("Warning: startPly too big!\n"), std::string::npos);
  EXPECT_NE(run.output.find("\nmove "), std::string::npos);
  EXPECT_NE(run.output.find("Allocated move lists: 0\nAllocated path moves: 0\n"), std::string::npos);
}
