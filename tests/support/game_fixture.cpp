// tests/support/game_fixture.cpp — a game on the engine's own board, for the tests of the game itself.
#include "support/game_fixture.h"
#include <gtest/gtest.h>

void StartGameAt(const char* fen) {
  StartGame();
  EmptyTransTable();
  ASSERT_TRUE(SetupFen(gameBoard, fen)) << fen;
}

std::vector<Move> LegalMoves() { return LegalMoves(gameBoard); }

Move FindMove(const char* coordinates) { return FindMove(gameBoard, coordinates); }

void ResetEngine(uint32_t seed) { InitEngineTables(seed, TestTableBits); }

void SetUpFen(const char* fen, uint32_t seed) {
  ResetEngine(seed);
  ASSERT_TRUE(SetupFen(gameBoard, fen)) << fen;
}
