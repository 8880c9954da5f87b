// tests/support/engine_fixture.cpp — setting up the engine's global state for unit tests.
#include "support/engine_fixture.h"
#include <gtest/gtest.h>
#include "board/notation.h"
#include "eval/eval.h"
#include "engine/engine.h"
#include "search/search.h"

void ResetEngine(uint32_t seed) { InitEngineTables(seed, 16); }

std::unique_ptr<BoardContext> NewBoard(const char* fen) {
  auto board = std::make_unique<BoardContext>();
  SetPieceValues(*board);
  EXPECT_TRUE(SetupFen(*board, fen)) << fen;
  return board;
}

void SetUpFen(const char* fen, uint32_t seed) {
  ResetEngine(seed);
  ASSERT_TRUE(SetupFen(gameBoard, fen)) << fen;
}

std::vector<Move> LegalMoves(BoardContext& board) {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(board, list, n);
  std::vector<Move> moves(list, list + n);
  return moves;
}

std::vector<Move> LegalMoves() { return LegalMoves(gameBoard); }

std::string Coordinates(const Move& m) {
  char text[8];
  MoveToCoordinates(gameBoard, m, text);
  return text;
}

Move FindMove(const char* coordinates) {
  for (const Move& m : LegalMoves())
    if (Coordinates(m) == coordinates) return m;
  ADD_FAILURE() << "no legal move " << coordinates;
  return Move{};
}
