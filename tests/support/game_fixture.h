// tests/support/game_fixture.h — a game on the engine's own board, for the tests of the game itself.
#pragma once
#include <vector>
#include "board/board.h"
#include "search/game.h"
#include "engine/engine.h"
#include "support/engine_fixture.h"

// A new game as the engine starts one: the game's state through the engine's own entry and an empty
// transposition table, as the engine's set-up leaves it; then the FEN, when one is given, set up on the
// game's board instead of the initial position. Fails the current test when the FEN is refused.
void StartGameAt(const char* fen = nullptr);
// The legal moves of the game's position, in generator order.
std::vector<Move> LegalMoves();
// The game's legal move whose coordinate form is given; fails the test when there is none.
Move FindMove(const char* coordinates);
