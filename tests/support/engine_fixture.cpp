// tests/support/engine_fixture.cpp — boards and workers of a test's own, over the tables the program sets up once.
#include "support/engine_fixture.h"
#include <gtest/gtest.h>
#include "board/keys.h"
#include "board/notation.h"
#include "eval/eval.h"
#include "table/table.h"
#include "engine/engine.h"
#include "search/search.h"

namespace {
// Once for the whole program, before its first test; the game's board is set up at its start too.
class EngineTables : public testing::Environment {
 public:
  void SetUp() override { InitEngineTables(TestKeySeed, TestTableBits); }
};
// The static initialiser registers the environment before main runs the tests; GoogleTest takes
// ownership of it and deletes it.
testing::Environment* const engineTables = testing::AddGlobalTestEnvironment(new EngineTables);
}  // namespace

void DrawTestKeys() { InitHashKeysWithSeed(TestKeySeed); }

// One more bit than the index, because the two levels double the entries: an index of 15 bits
// belongs to a table of 2^16.
void EmptyTransTable() { AllocateTransTable(ttIndexBits + 1); }

std::unique_ptr<BoardContext> NewBoard(const char* fen) {
  auto board = std::make_unique<BoardContext>();
  SetPieceValues(*board);
  // EXPECT, since ASSERT cannot be used in a function that returns a value; after a refused FEN
  // the caller still receives a board.
  EXPECT_TRUE(SetupFen(*board, fen)) << fen;
  return board;
}

std::unique_ptr<BoardContext> NewStartBoard() {
  auto board = std::make_unique<BoardContext>();
  SetPieceValues(*board);
  ClearBoard(*board);
  InitBoard(*board);
  return board;
}

std::unique_ptr<Worker> NewWorker(const char* fen) {
  auto worker = std::make_unique<Worker>();
  SetPieceValues(*worker);
  EXPECT_TRUE(SetupFen(*worker, fen)) << fen;
  return worker;
}

std::vector<Move> LegalMoves(BoardContext& board) {
  Move* list = nullptr;
  int n = 0;
  GenerateMoves(board, list, n);
  // The generator hands back a pointer into storage this function does not own, so the moves are
  // copied out for the caller.
  std::vector<Move> moves(list, list + n);
  return moves;
}

std::string Coordinates(const Move& m) {
  // Room for the longest form, five characters such as e7e8q, and the terminator.
  char text[8];
  MoveToCoordinates(gameBoard, m, text);
  return text;
}

Move FindMove(BoardContext& board, const char* coordinates) {
  for (const Move& m : LegalMoves(board))
    if (Coordinates(m) == coordinates) return m;
  // This records the failure without stopping the test, so the caller goes on with a zeroed move.
  ADD_FAILURE() << "no legal move " << coordinates;
  return Move{};
}

bool IsLegalIn(const char* fen, const std::string& coordinates) {
  auto board = NewBoard(fen);
  for (const Move& m : LegalMoves(*board))
    if (Coordinates(m) == coordinates) return true;
  return false;
}
