// tests/board/notation_test.cpp — the 7-character move text and the coordinate form of moves.
#include <gtest/gtest.h>
#include <string>
#include "board/notation.h"
#include "support/engine_fixture.h"

namespace {

// Checks how a move becomes text, both the fixed-width form that depends on who plays the engine's
// side and the plain coordinate form. The same expected text is compared along three paths:
// FormatMoveText with an explicit view, MoveToText with the sides the board points at, and the
// text MakeMove stores. Moves are looked up by their coordinates in a fresh board for each row, so
// no row depends on the one before.
std::string Text(BoardContext& board, const Move& m) {
  // Seven characters and the terminating NUL.
  char text[8];
  MoveToText(board, m, text);
  return text;
}

TEST(MoveText, CaptureMarkCastlingAndPromotionLetter) {
  struct Row {
    const char* fen;
    const char* move;
    int engine, force;
    // The width stays at seven: a promotion letter takes the place of the trailing blank, as in "
    // e7-e8q" against " e2-e4 ", and "0-0" is padded with two blanks on each side.
    const char* text;
  };
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const char* capture = "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1";
  const char* castleWhite = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const char* castleBlack = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const Row rows[] = {
      {start, "e2e4", White, 0, " e2-e4 "},
      {start, "g1f3", Black, 0, " g1-f3 "},
      // 'x' only for the engine's own captures outside force mode
      {capture, "e4d5", White, 0, " e4xd5 "},
      {capture, "e4d5", Black, 0, " e4-d5 "},
      {capture, "e4d5", White, 1, " e4-d5 "},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", Black, 0, " e7-e8q"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", Black, 0, " e7-e8n"},
      {"3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8r", White, 0, " e7xd8r"},
      {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", "a2b1n", Black, 0, " a2xb1n"},
      {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", "a2a1b", White, 0, " a2-a1b"},
      // the engine's castling reads 0-0, the opponent's as king coordinates, force mode or not
      {castleWhite, "e1g1", White, 0, "  0-0  "},
      {castleWhite, "e1c1", White, 1, " 0-0-0 "},
      {castleWhite, "e1g1", Black, 0, " e1-g1 "},
      {castleWhite, "e1c1", Black, 1, " e1-c1 "},
      {castleBlack, "e8g8", Black, 0, "  0-0  "},
      {castleBlack, "e8c8", Black, 1, " 0-0-0 "},
      {castleBlack, "e8g8", White, 0, " e8-g8 "},
      {castleBlack, "e8c8", White, 0, " e8-c8 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fen) + " " + row.move);
    auto board = NewBoard(row.fen);
    const Move m = FindMove(*board, row.move);
    char text[8];
    FormatMoveText(board->position, m, MoveTextView{uint8_t(row.engine), row.force != 0}, text);
    EXPECT_STREQ(text, row.text);
    // The game's move text is read with the sides the board points at.
    const uint8_t side = uint8_t(row.engine);
    const int32_t forced = row.force;
    // The board gets pointers, not values, so side and forced must stay alive through both Text
    // and MakeMove below.
    board->textSides = {&side, &forced};
    EXPECT_EQ(Text(*board, m), row.text);
    MakeMove(*board, m);
    EXPECT_STREQ(board->position.moveText[0], row.text) << "MakeMove stores the text of the position before the move";
  }
}

TEST(MoveText, CoordinatesForMoveLines) {
  struct Row {
    const char* fen;
    const char* move;
  };
  const Row rows[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8"},
      {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q"},
      {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", "a2b1n"},
  };
  for (const Row& row : rows) {
    auto board = NewBoard(row.fen);
    int found = 0;
    // A match adds 1, so the total must be exactly 1: 0 means the move is missing, 2 that the text
    // is ambiguous. Without its last letter, e7e8q would read the same as e7e8n.
    for (const Move& m : LegalMoves(*board)) found += Coordinates(m) == row.move;
    EXPECT_EQ(found, 1) << row.fen << " " << row.move;
  }
  // the king's two-square step is the castling move itself
  auto board = NewBoard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  // The whole flags value is compared, so a castling move may carry no other flag.
  EXPECT_EQ(FindMove(*board, "e1g1").flags, MoveCastleShort);
  EXPECT_EQ(FindMove(*board, "e1c1").flags, MoveCastleLong);
}

}  // namespace
