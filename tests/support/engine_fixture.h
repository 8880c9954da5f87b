// tests/support/engine_fixture.h — setting up the engine's global state for unit tests.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "board/board.h"
#include "search/game.h"

// Fresh engine state (fixed key seed, small table, initial position); no output.
void ResetEngine(uint32_t seed = 12345);
// Fresh engine state with the given position; fails the current test when the FEN is refused.
void SetUpFen(const char* fen, uint32_t seed = 12345);
// A board context of the test's own holding the FEN's position, at the piece values of the settings
// as they stand; the game's board and the process-wide tables are left as they are. Fails the current
// test when the FEN is refused.
std::unique_ptr<BoardContext> NewBoard(const char* fen);
// The legal moves of the board's position (the game's when none is given), in generator order.
std::vector<Move> LegalMoves(BoardContext& board);
std::vector<Move> LegalMoves();
// The move whose coordinate form (e2e4, e7e8n) is given; fails the test when there is none.
Move FindMove(const char* coordinates);
std::string Coordinates(const Move& m);
