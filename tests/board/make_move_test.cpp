// tests/board/make_move_test.cpp — what single moves do to the board, rights, key, sums and move texts.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "board/board.h"
#include "eval/eval.h"
#include "table/table.h"
#include "support/engine_fixture.h"

namespace {

// Plays single moves on small positions and compares the result with squares, rights and sums
// worked out by hand. A test sets up a board, looks a move up by its coordinate text, makes it and
// often takes it back, reading the live position in between. Rights and keys are stored per ply
// and must be read at the current ply, while material and positional sums are running totals per
// colour. The tests of the positional sum build the evaluation tables first, because their
// expected differences are read from those tables.
constexpr int Sq(const char* name) { return SquareOf(name[0] - 'a' + 1, name[1] - '0'); }

// Names one square and the piece code, colour included, that must stand there after the move;
// Empty checks that a square was vacated.
struct Placed {
  const char* square;
  int piece;
};

TEST(MakeMove, CastlingEnPassantAndPromotionsRearrangeTheBoard) {
  struct Row {
    const char* fen;
    const char* move;
    std::vector<Placed> after;
    // A sum of bits: 1 and 2 are White's king-side and queen-side rights, 4 and 8 are Black's. The
    // capture h1h8 removes 1 and 4 from 15 and leaves 10, while a8a1 removes 8 and 2 and leaves 5.
    int rightsAfter;
  };
  const Row rows[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       "e1g1",
       {{"e1", Empty}, {"f1", Rook | White}, {"g1", King | White}, {"h1", Empty}, {"a1", Rook | White}},
       12},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
       "e1c1",
       {{"a1", Empty}, {"b1", Empty}, {"c1", King | White}, {"d1", Rook | White}, {"e1", Empty}},
       12},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
       "e8g8",
       {{"e8", Empty}, {"f8", Rook | Black}, {"g8", King | Black}, {"h8", Empty}},
       3},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
       "e8c8",
       {{"a8", Empty}, {"c8", King | Black}, {"d8", Rook | Black}, {"e8", Empty}},
       3},
      // a capture on a corner takes the right of the captured rook as well as the mover's
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h8", {{"h1", Empty}, {"h8", Rook | White}}, 10},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", {{"a8", Empty}, {"a1", Rook | Black}}, 5},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", {{"e5", Empty}, {"d5", Empty}, {"d6", Pawn | White}}, 0},
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3", {{"d4", Empty}, {"e4", Empty}, {"e3", Pawn | Black}}, 0},
      {"r3k2r/1P6/8/8/8/8/8/4K3 w kq - 0 1", "b7a8n", {{"b7", Empty}, {"a8", Knight | White}}, 4},
      {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", "a2b1r", {{"a2", Empty}, {"b1", Rook | Black}}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fen) + " " + row.move);
    auto board = NewBoard(row.fen);
    // The entries are stored in the order of the colour values, Black 0 and White 1, because the
    // array is indexed by colour below.
    const int32_t materialBefore[2] = {board->position.material[Black], board->position.material[White]};
    const Move m = FindMove(*board, row.move);
    MakeMove(*board, m);
    for (const Placed& p : row.after) EXPECT_EQ(board->position.board[Sq(p.square)], p.piece) << p.square;
    EXPECT_EQ(board->position.castlingRights[board->position.ply], row.rightsAfter);
    EXPECT_TRUE(PositionIsConsistent(*board));
    EXPECT_EQ(board->position.hashKey[board->position.ply], ComputeKeyFromScratch(*board));
    // The move has already passed the turn, so the mover is the side that is not to move now. Both
    // stay valid after the unmake because they are computed only once.
    const int s = 1 - board->position.sideToMove, o = board->position.sideToMove;
    // A promotion swaps the pawn's value for that of the new piece on the mover's side; any other
    // move leaves the mover's material as it was.
    const int32_t promotionGain = m.promotion ? board->terms.pieceValue[m.promotion] - board->terms.pieceValue[Pawn | s]
                                              : 0;
    EXPECT_EQ(board->position.material[s], materialBefore[s] + promotionGain);
    // Without a capture the captured code is 0, so this also relies on the value table holding 0
    // for it. In en passant the code is the pawn's although the target square was empty.
    EXPECT_EQ(board->position.material[o], materialBefore[o] - board->terms.pieceValue[m.captured]);
    UnmakeMove(*board);
    if (m.promotion) {
      EXPECT_EQ(board->position.board[m.from], Pawn | s) << "a promoted pawn comes back as a pawn";
    }
    EXPECT_EQ(board->position.material[s], materialBefore[s]);
    EXPECT_EQ(board->position.material[o], materialBefore[o]);
  }
}

// Castling rewards the castling side by 80 (king side) or 40 (queen side) on top of the table values.
TEST(MakeMove, CastlingAddsTheIncentiveToThePositionalSum) {
  struct Row {
    const char* move;
    // The rook's corner and the square where it lands, needed because the move itself only names
    // the king's squares.
    int rook, rookTo;
    int incentive;
  };
  const Row rows[] = {{"e1g1", h1, f1, 80}, {"e1c1", a1, d1, 40}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.move);
    auto board = NewBoard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    BuildEvalTables(*board);
    const Move m = FindMove(*board, row.move);
    // Read after the tables are built, since the sum is made of their values.
    const int16_t before = board->position.positionalSum[White];
    MakeMove(*board, m);
    // Castling moves two pieces, so the change in table values is the king's difference plus the
    // rook's. Leaving out the rook would attribute its gain or loss to the incentive.
    const int tableDelta = board->terms.kingEvalTable[White][m.to] - board->terms.kingEvalTable[White][e1] +
                           board->terms.rookEvalTable[White][row.rookTo] - board->terms.rookEvalTable[White][row.rook];
    EXPECT_EQ(board->position.positionalSum[White] - before, row.incentive + tableDelta);
    UnmakeMove(*board);
    EXPECT_EQ(board->position.positionalSum[White], before);
  }
}

// A non-en-passant capture costs the loser its table value plus the exchange bonus; en passant only the value.
TEST(MakeMove, CapturesChargeTheExchangeBonusExceptEnPassant) {
  auto board = NewBoard("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  BuildEvalTables(*board);
  const int16_t before = board->position.positionalSum[Black];
  MakeMove(*board, FindMove(*board, "e5d6"));
  // The value lost is that of d5, where the captured pawn stood, not of the target square d6.
  EXPECT_EQ(board->position.positionalSum[Black], before - board->terms.pawnEvalTable[Black][Sq("d5")]);
  UnmakeMove(*board);

  board = NewBoard("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  // The tables belong to the board, so the new one needs them built again before its sums mean
  // anything.
  BuildEvalTables(*board);
  const int16_t beforeCapture = board->position.positionalSum[Black];
  MakeMove(*board, FindMove(*board, "e4d5"));
  EXPECT_EQ(board->position.positionalSum[Black],
            beforeCapture - board->terms.pawnEvalTable[Black][Sq("d5")] - board->terms.exchangeBonus);
  EXPECT_EQ(board->terms.exchangeBonus, 30) << "before the first census";
}

// A right goes once: the first rook move from h1 takes its key out, later ones change nothing.
TEST(MakeMove, CornerRightIsRemovedFromTheKeyOnce) {
  // The pawn on a7 gives Black moves that touch neither king nor rooks, so only White's king-side
  // right can change: 15 - 1 = 14.
  auto board = NewBoard("r3k2r/p7/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const uint64_t rook = zobrist.rookHashTable[White][h1] ^ zobrist.rookHashTable[White][Sq("h2")];
  uint64_t key = board->position.hashKey[board->position.ply];
  MakeMove(*board, FindMove(*board, "h1h2"));
  EXPECT_EQ(board->position.hashKey[board->position.ply],
            key ^ rook ^ zobrist.castlingHashTable[White][0] ^ zobrist.movedHash);
  EXPECT_EQ(board->position.castlingRights[board->position.ply], 14);
  // The rook returns to h1 without getting its right back. The key is read again here so that the
  // next comparison covers only the second departure.
  for (const char* m : {"a7a6", "h2h1", "a6a5"}) MakeMove(*board, FindMove(*board, m));
  key = board->position.hashKey[board->position.ply];
  MakeMove(*board, FindMove(*board, "h1h2"));
  EXPECT_EQ(board->position.hashKey[board->position.ply], key ^ rook ^ zobrist.movedHash);
  EXPECT_EQ(board->position.castlingRights[board->position.ply], 14);
}

// The text of a move made again at the same ply is kept; another move there is formatted anew.
TEST(MakeMove, MoveTextIsFormattedOncePerPly) {
  auto board = NewStartBoard();
  MakeMove(*board, FindMove(*board, "e2e4"));
  EXPECT_STREQ(board->position.moveText[0], " e2-e4 ");
  MakeMove(*board, FindMove(*board, "e7e5"));
  // Taking moves back does not lower this count, which is what lets a repeated move find its text
  // again.
  EXPECT_EQ(board->position.cachedPlies, 2);
  UnmakeMove(*board);
  UnmakeMove(*board);
  // Overwriting the stored text makes a new formatting visible: had the move been formatted again,
  // the marker would be gone. The marker is shorter than the text it replaces, so it fits the
  // buffer.
  strcpy(board->position.moveText[0], "marker");
  MakeMove(*board, FindMove(*board, "e2e4"));
  EXPECT_STREQ(board->position.moveText[0], "marker") << "the same move at the same ply re-uses its text";
  EXPECT_EQ(board->position.cachedPlies, 2);
  UnmakeMove(*board);
  MakeMove(*board, FindMove(*board, "d2d4"));
  EXPECT_STREQ(board->position.moveText[0], " d2-d4 ");
  // The text at ply 1 belonged to the line after e2e4, so a different first move invalidates it
  // and only one ply remains cached.
  EXPECT_EQ(board->position.cachedPlies, 1);
  EXPECT_EQ(board->position.moveHistory[0].from, Sq("d2"));
}

TEST(MakeMove, UnmakeRestoresLastToSquare) {
  auto board = NewStartBoard();
  MakeMove(*board, FindMove(*board, "g1f3"));
  MakeMove(*board, FindMove(*board, "b8c6"));
  EXPECT_EQ(board->position.lastToSquare, Sq("c6"));
  UnmakeMove(*board);
  // The square now comes from the move that still stands, g1f3; with no move left it is 0.
  EXPECT_EQ(board->position.lastToSquare, Sq("f3"));
  UnmakeMove(*board);
  EXPECT_EQ(board->position.lastToSquare, 0);
}

}  // namespace
