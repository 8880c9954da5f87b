// tests/support/game_fixture.cpp — a game on the engine's own board, for the tests of the game itself.
#include "support/game_fixture.h"
#include <gtest/gtest.h>

void StartGameAt(const char* fen) {
  StartGame();
  EmptyTransTable();
  if (fen) ASSERT_TRUE(SetupFen(gameBoard, fen)) << fen;
}

std::vector<Move> LegalMoves() { return LegalMoves(gameBoard); }

Move FindMove(const char* coordinates) { return FindMove(gameBoard, coordinates); }
