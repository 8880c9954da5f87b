// tests/support/engine_fixture.h — boards and workers of a test's own, over the tables the program sets up once.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "board/board.h"

struct Worker;

// Before its first test the program sets up the process-wide tables once: the keys from this seed, the
// evaluation's values and tables at the settings' values, a transposition table of 2^16 entries, and the
// game at its start. A test that changes one of them puts it back; one that needs an empty table
// empties it.
constexpr uint32_t TestKeySeed = 12345;
constexpr int TestTableBits = 16;
// The keys drawn again from the test seed, for a test that drew others.
void DrawTestKeys();
// The transposition table emptied where it stands, at its size.
void EmptyTransTable();

// A board context of the test's own holding the FEN's position, at the piece values of the settings
// as they stand; the game's board is left as it is. Fails the current test when the FEN is refused.
std::unique_ptr<BoardContext> NewBoard(const char* fen);
// A board context of the test's own at the initial position as InitBoard sets it up for a new game:
// its piece lists in the order a game from the start has them, which a FEN would not give.
std::unique_ptr<BoardContext> NewStartBoard();
// A search worker of the test's own (on the heap: it is large) holding the FEN's position, with an
// empty history; fails the current test when the FEN is refused.
std::unique_ptr<Worker> NewWorker(const char* fen);
// The legal moves of the board's position, in generator order.
std::vector<Move> LegalMoves(BoardContext& board);
// The move whose coordinate form (e2e4, e7e8n) is given; fails the test when there is none.
Move FindMove(BoardContext& board, const char* coordinates);
std::string Coordinates(const Move& m);
// Whether the move in coordinate form (e2e4, e7e8q) is legal in the FEN's position.
bool IsLegalIn(const char* fen, const std::string& coordinates);
