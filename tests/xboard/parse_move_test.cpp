// tests/xboard/parse_move_test.cpp — move words from the GUI matched against the legal moves.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "board/board.h"
#include "xboard/xboard.h"
#include "support/game_fixture.h"

namespace {

const char* const startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const castleWhite = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
const char* const castleBlack = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";

// Runs ParseMove on a copy of the word and returns what it printed.
std::string Parse(const char* word) {
  char buffer[256];
  snprintf(buffer, sizeof(buffer), "%s", word);
  testing::internal::CaptureStdout();
  ParseMove(buffer);
  return testing::internal::GetCapturedStdout();
}

TEST(ParseMove, WordsPlayTheMatchingMoveOrAreRefused) {
  struct Row {
    const char* fen;
    int engine, force;
    const char* word;
    const char* played;  // coordinates of the move made, nullptr when refused
  };
  const Row rows[] = {
      {startFen, Black, 0, "e2e4", "e2e4"},
      {startFen, Black, 0, "g1f3", "g1f3"},
      {startFen, Black, 0, "e2-e4", "e2e4"},  // typed with a hyphen, compared as typed
      {startFen, Black, 1, "e2e4", "e2e4"},
      // only a whole move is a move
      {startFen, Black, 0, "e2e", nullptr},
      {startFen, Black, 0, "e2", nullptr},
      {startFen, Black, 0, "e2e4e5", nullptr},
      {startFen, Black, 0, "e2e4q", nullptr},
      {startFen, Black, 0, "e2e5", nullptr},
      {startFen, Black, 0, "e7e5", nullptr},  // not the side to move
      // the opponent's castling, both colours and both sides
      {castleWhite, Black, 0, "e1g1", "e1g1"},
      {castleWhite, Black, 0, "e1c1", "e1c1"},
      {castleBlack, White, 0, "e8g8", "e8g8"},
      {castleBlack, White, 0, "e8c8", "e8c8"},
      // the engine's own colour in force mode: the words become 0-0 and 0-0-0
      {castleWhite, White, 1, "e1g1", "e1g1"},
      {castleWhite, White, 1, "e1c1", "e1c1"},
      {castleBlack, Black, 1, "e8g8", "e8g8"},
      {castleBlack, Black, 1, "e8c8", "e8c8"},
      // ... but only with a king on the origin square
      {"3k4/8/8/8/8/8/7K/4R3 w - - 0 1", White, 1, "e1g1", "e1g1"},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", White, 1, "e1g1", nullptr},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", Black, 0, "e1g1", nullptr},
      // promotions keep their letter; without one the queen is meant
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", Black, 0, "e7e8n", "e7e8n"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", Black, 0, "e7e8N", "e7e8n"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", Black, 0, "e7e8b", "e7e8b"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", Black, 0, "e7e8", "e7e8q"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", Black, 0, "e7e8=N", "e7e8n"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", Black, 0, "e7e8=r", "e7e8r"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", Black, 0, "e7e8=", nullptr},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", Black, 0, "e7e8k", nullptr},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", Black, 0, "e7e8nn", nullptr},
      {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", Black, 1, "a2b1r", "a2b1r"},
      {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", Black, 1, "a2a1", "a2a1q"},
      {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", White, 0, "a2b1q", "a2b1q"},
  };
  const uint8_t side = engineSide;
  const int32_t forced = forceMode;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fen << " engine " << row.engine << " force " << row.force << " word "
                                    << row.word);
    StartGameAt(row.fen);
    engineSide = uint8_t(row.engine);
    forceMode = row.force;
    gameClock.movesPlayed = 0;
    const uint64_t key = position.hashKey[0];
    uint8_t before[BoardSize];
    memcpy(before, position.board, sizeof(position.board));

    const std::string output = Parse(row.word);
    if (row.played) {
      EXPECT_EQ(output, "");
      ASSERT_EQ(position.ply, 1);
      EXPECT_EQ(Coordinates(position.moveHistory[0]), row.played);
      EXPECT_EQ(gameClock.movesPlayed, 1);
    } else {
      EXPECT_EQ(output, "Illegal move: " + std::string(row.word) + "\n");
      EXPECT_EQ(position.ply, 0);
      EXPECT_EQ(gameClock.movesPlayed, 0);
      EXPECT_EQ(position.hashKey[0], key);
      EXPECT_EQ(memcmp(before, position.board, sizeof(position.board)), 0);
    }
  }
  // The engine's side and force mode are the game's: the tests after this one find them as they were.
  engineSide = side;
  forceMode = forced;
}

TEST(ParseMove, FirstEmptyWordAfterStartIsIgnored) {
  StartGameAt();
  suppressEmptyMoveError = 1;
  EXPECT_EQ(Parse(""), "");
  EXPECT_EQ(suppressEmptyMoveError, 0);
  EXPECT_EQ(Parse(""), "Error: (move required)\n");
  EXPECT_EQ(position.ply, 0);
}

}  // namespace
