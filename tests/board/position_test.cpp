// tests/board/position_test.cpp — the empty and the initial position, the order of the piece lists, the bit sets.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "board/board.h"
#include "eval/eval.h"
#include "table/table.h"
#include "support/engine_fixture.h"

namespace {

// Checks the board's redundant records against each other: the square array, the piece list of
// each colour with its index back from square to slot, the king squares, the material and
// positional sums, the hash key and the bit sets. The cases clear, fill and place pieces directly,
// then play a capture and take it back, because these operations must update all the records
// together. Entry is a plain copy of one list slot, which lets whole lists be compared in slot
// order.
struct Entry {
  int square;
  int piece;
  bool operator==(const Entry& o) const { return square == o.square && piece == o.piece; }
};
// Lets GoogleTest print the square and piece of each slot when two lists differ.
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << "{" << e.square << "," << e.piece << "}"; }

std::vector<Entry> List(const Position& position, int colour) {
  std::vector<Entry> list;
  // Only slots below pieceCount are in use. The result is a copy, so it can serve as a snapshot
  // while the board plays on.
  for (int i = 0; i < position.pieceCount[colour]; i++)
    list.push_back({position.pieceList[colour][i].square, position.pieceList[colour][i].piece});
  return list;
}

TEST(Position, ClearBoardEmptiesThePlayableSquaresOnly) {
  auto board = NewStartBoard();
  BuildEvalTables(*board);
  ASSERT_NE(board->position.positionalSum[White], 0) << "sums that the clearing must take back";
  ClearBoard(*board);
  for (int s = 0; s < BoardSize; s++) {
    // Both conditions are needed: the border columns beside the files also have numbers between a1
    // and h8, so the range alone would take them for playable.
    const bool playable = FileOf(s) >= 1 && FileOf(s) <= 8 && s >= a1 && s <= h8;
    EXPECT_EQ(board->position.board[s], playable ? Empty : OffBoard) << "square " << s;
  }
  EXPECT_EQ(board->position.sideToMove, White);
  EXPECT_EQ(board->position.ply, 0);
  EXPECT_EQ(board->position.pieceCount[White] + board->position.pieceCount[Black], 0);
  EXPECT_EQ(board->position.kingSquare[White] + board->position.kingSquare[Black], 0);
  EXPECT_EQ(board->position.enPassantSquare[0], NoSquare);
  EXPECT_EQ(board->position.castlingRights[0], 0);
  EXPECT_EQ(board->position.hashKey[0], 0u);
  EXPECT_EQ(board->position.material[White] + board->position.material[Black], 0);
  // Checked one colour at a time, since two sums of opposite sign could cancel in a total.
  EXPECT_EQ(board->position.positionalSum[White], 0);
  EXPECT_EQ(board->position.positionalSum[Black], 0);
  EXPECT_EQ(board->position.lastToSquare, 0);
}

// Move generation walks the lists in slot order, so this order decides the order of the moves.
TEST(Position, InitBoardListsKnightsBishopsRooksQueenKingThenPawns) {
  auto board = NewStartBoard();
  for (int colour : {White, Black}) {
    SCOPED_TRACE(colour == White ? "White" : "Black");
    const int home = colour == White ? 1 : 8, pawns = colour == White ? 2 : 7;
    // Knights hold slots 0 and 1 and the pawns slots 8 to 15 from file a to h. That is why the
    // knight moves lead the list in the initial position, and the capture test below relies on b8
    // being slot 0 and the h-pawn slot 15.
    const std::vector<Entry> expected = {{SquareOf(2, home), Knight | colour}, {SquareOf(7, home), Knight | colour},
                                         {SquareOf(3, home), Bishop | colour}, {SquareOf(6, home), Bishop | colour},
                                         {SquareOf(1, home), Rook | colour},   {SquareOf(8, home), Rook | colour},
                                         {SquareOf(4, home), Queen | colour},  {SquareOf(5, home), King | colour},
                                         {SquareOf(1, pawns), Pawn | colour},  {SquareOf(2, pawns), Pawn | colour},
                                         {SquareOf(3, pawns), Pawn | colour},  {SquareOf(4, pawns), Pawn | colour},
                                         {SquareOf(5, pawns), Pawn | colour},  {SquareOf(6, pawns), Pawn | colour},
                                         {SquareOf(7, pawns), Pawn | colour},  {SquareOf(8, pawns), Pawn | colour}};
    EXPECT_EQ(List(board->position, colour), expected);
  }
  EXPECT_EQ(board->position.kingSquare[White], e1);
  EXPECT_EQ(board->position.kingSquare[Black], e8);
  EXPECT_EQ(board->position.castlingRights[0], 15);
  EXPECT_EQ(board->position.sideToMove, White);
  EXPECT_EQ(board->position.enPassantSquare[0], NoSquare);
  // Each term is a count times a piece value, the king included, which makes 8460 for a side.
  EXPECT_EQ(board->position.material[White], 8 * 140 + 2 * 400 + 2 * 470 + 2 * 600 + 1200 + 3200);
  EXPECT_EQ(board->position.material[Black], board->position.material[White]);
  EXPECT_TRUE(PositionIsConsistent(*board));
}

TEST(Position, PlacePieceAppendsAndTracksTheKing) {
  auto board = NewStartBoard();
  ClearBoard(*board);
  PlacePiece(*board, King | Black, SquareOf(4, 5));
  PlacePiece(*board, Rook | Black, SquareOf(1, 1));
  PlacePiece(*board, Queen | White, SquareOf(8, 8));
  EXPECT_EQ(board->position.kingSquare[Black], SquareOf(4, 5));
  // Slots are numbered per colour: the black rook follows the black king into slot 1, while the
  // white queen, placed third, starts White's list at slot 0.
  EXPECT_EQ(board->position.pieceIndex[SquareOf(1, 1)], 1);
  EXPECT_EQ(board->position.pieceIndex[SquareOf(8, 8)], 0);
  EXPECT_EQ(board->position.material[Black], 3200 + 600);
  // The key is the XOR of one number per piece and square, starting from the 0 that ClearBoard
  // leaves, so the order of placing does not matter.
  EXPECT_EQ(board->position.hashKey[0], zobrist.kingHashTable[Black][SquareOf(4, 5)] ^
                                            zobrist.rookHashTable[Black][a1] ^ zobrist.queenHashTable[White][h8]);
  // A square's bit is 8 * (rank - 1) + (file - 1): h8 gives 8 * 7 + 7 = 63, a1 gives 0, and the
  // king on d5 gives 8 * 4 + 3 = 35.
  EXPECT_EQ(board->position.pieceBits[Queen | White], uint64_t(1) << 63);
  EXPECT_EQ(board->position.pieceBits[Rook | Black], uint64_t(1));
  EXPECT_EQ(board->position.colourBits[Black], (uint64_t(1) << (8 * 4 + 3)) | 1);
  EXPECT_EQ(board->position.colourBits[White], uint64_t(1) << 63);
}

// The bit sets must follow the board: a piece missing from them, or one too many, is noticed.
TEST(Position, ConsistencyCheckNoticesBitSetsOutOfStep) {
  auto board = NewStartBoard();
  ASSERT_TRUE(PositionIsConsistent(*board));
  board->position.pieceBits[Knight | White] ^= SquareBit(b1);
  EXPECT_FALSE(PositionIsConsistent(*board));
  // The same XOR puts the knight's bit back, so the next check sees a single mismatch, this time
  // an extra bit on the empty square e4.
  board->position.pieceBits[Knight | White] ^= SquareBit(b1);
  board->position.colourBits[Black] |= SquareBit(SquareOf(5, 4));
  EXPECT_FALSE(PositionIsConsistent(*board));
  board->position.colourBits[Black] &= ~SquareBit(SquareOf(5, 4));
  EXPECT_TRUE(PositionIsConsistent(*board));
}

// Capturing slot 0 moves the last entry into it; the take-back appends the captured piece.
TEST(Position, CaptureAndTakeBackOfSlotZeroReordersTheList) {
  auto board = NewStartBoard();
  // None of these moves captures, so Black's slots keep their order and only the squares in them
  // change: the h-pawn is still in slot 15 when it reaches h4.
  for (const char* m : {"b1c3", "e7e6", "c3b5", "h7h6", "b5d4", "h6h5", "d4c6", "h5h4"})
    MakeMove(*board, FindMove(*board, m));
  const std::vector<Entry> before = List(board->position, Black);
  ASSERT_EQ(before.size(), 16u);
  ASSERT_EQ(before[0], (Entry{b8, Knight | Black}));
  ASSERT_EQ(before[15], (Entry{SquareOf(8, 4), Pawn | Black}));

  MakeMove(*board, FindMove(*board, "c6b8"));
  EXPECT_EQ(board->position.pieceCount[Black], 15);
  // The list has no gaps, so the pawn from slot 15 fills the hole the knight left, and its
  // pieceIndex must change with it.
  EXPECT_EQ(board->position.pieceList[Black][0].square, SquareOf(8, 4));
  EXPECT_EQ(board->position.pieceIndex[SquareOf(8, 4)], 0);
  UnmakeMove(*board);

  // The take-back restores the pieces but not their slots: the pawn stays in slot 0 and the knight
  // returns in slot 15. Moves generated from the same position can therefore come in a different
  // order afterwards.
  std::vector<Entry> expected = before;
  expected[0] = before[15];
  expected[15] = before[0];
  EXPECT_EQ(List(board->position, Black), expected);
  EXPECT_EQ(board->position.pieceIndex[b8], 15);
  EXPECT_EQ(board->position.pieceIndex[SquareOf(8, 4)], 0);
  EXPECT_TRUE(PositionIsConsistent(*board));
}

}  // namespace
