// tests/board/geometry_test.cpp — knight targets, rays, pawn steps, bit sets, square conversions and piece characters.
#include <gtest/gtest.h>
#include <vector>
#include "board/board.h"
#include "support/engine_fixture.h"

namespace {

// Checks the precomputed board tables against values written out by hand or derived again from
// file and rank arithmetic. Squares are numbers on a padded board, 16 apart per rank and 1 apart
// per file, with h8 at 152 and therefore a1 at 33, while the bit sets number the 64 squares from
// 0. Names such as e4 are turned into square numbers first, and table rows are copied into vectors
// so that their unused slots are compared as well. The tests only read the tables, so they do not
// depend on each other's order.
constexpr int Sq(const char* name) { return SquareOf(name[0] - 'a' + 1, name[1] - '0'); }

// N is deduced from the array itself, so trailing zeros take part in the comparison and a row of
// another length fails instead of being cut short.
template <size_t N>
std::vector<int> Entries(const uint16_t (&slots)[N]) {
  return std::vector<int>(slots, slots + N);
}

bool Playable(int file, int rank) { return file >= 1 && file <= 8 && rank >= 1 && rank <= 8; }

// Offsets that leave the board are skipped and the rest move up, so the first 0 ends a row. From
// a1 only +33 and +18 stay on the board: c2 lands in slot 1, although its offset stands fifth in
// the full e4 row.
TEST(Geometry, KnightTargetsPackedInOffsetOrder) {
  EXPECT_EQ(Entries(knightTargets[a1]), (std::vector<int>{Sq("b3"), Sq("c2"), 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Entries(knightTargets[Sq("e4")]),
            (std::vector<int>{Sq("f6"), Sq("d6"), Sq("f2"), Sq("d2"), Sq("g5"), Sq("g3"), Sq("c5"), Sq("c3")}));
  EXPECT_EQ(Entries(knightTargets[h8]), (std::vector<int>{Sq("g6"), Sq("f7"), 0, 0, 0, 0, 0, 0}));
}

// Every ray runs from the square to the edge, nearest first, and ends with 0.
TEST(Geometry, RaysReachTheEdgeAndStop) {
  const int diagonal[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};  // bishopDirections 17, 15, -15, -17
  const int straight[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};    // rookDirections 16, -16, 1, -1
  for (int file = 1; file <= 8; file++)
    for (int rank = 1; rank <= 8; rank++) {
      const int s = SquareOf(file, rank);
      for (int k = 0; k < 4; k++) {
        // Both vectors have the full row length and start as zeros. A ray has at most 7 squares,
        // so the comparison also demands that the slots behind the last square are 0.
        std::vector<int> expectDiagonal(13, 0), expectStraight(14, 0);
        int n = 0;
        for (int f = file + diagonal[k][0], r = rank + diagonal[k][1]; Playable(f, r);
             f += diagonal[k][0], r += diagonal[k][1])
          expectDiagonal[n++] = SquareOf(f, r);
        n = 0;
        for (int f = file + straight[k][0], r = rank + straight[k][1]; Playable(f, r);
             f += straight[k][0], r += straight[k][1])
          expectStraight[n++] = SquareOf(f, r);
        ASSERT_EQ(Entries(diagonalRays[s][k]), expectDiagonal) << "square " << s << " direction " << k;
        ASSERT_EQ(Entries(straightRays[s][k]), expectStraight) << "square " << s << " direction " << k;
      }
    }
  EXPECT_EQ(diagonalRays[a1][0][6], h8);
  // This direction leaves the board at the first step, so the ray is empty and its terminating 0
  // is already in slot 0.
  EXPECT_EQ(diagonalRays[a1][1][0], 0);
  EXPECT_EQ(straightRays[a1][0][6], a8);
  EXPECT_EQ(straightRays[a1][2][6], h1);
}

TEST(Geometry, PawnPushesAndCaptures) {
  // A missing push is stored as 0. The double step exists only from the colour's own home rank: a
  // black pawn on e2 has the single step e1 and no double step.
  auto push = [](int colour, const char* from) {
    return std::vector<int>{pawnPushes[colour][Sq(from)].single, pawnPushes[colour][Sq(from)].dbl};
  };
  EXPECT_EQ(push(White, "e2"), (std::vector<int>{Sq("e3"), Sq("e4")}));
  EXPECT_EQ(push(White, "e3"), (std::vector<int>{Sq("e4"), 0}));
  EXPECT_EQ(push(Black, "e7"), (std::vector<int>{Sq("e6"), Sq("e5")}));
  EXPECT_EQ(push(Black, "e2"), (std::vector<int>{Sq("e1"), 0}));

  // Unlike the knight rows, these are not packed: slot 0 is the capture towards the h-file and
  // slot 1 the one towards the a-file, for both colours. A white pawn on h2 gives 0 and then g3,
  // so a reader must not stop at the first 0.
  EXPECT_EQ(Entries(pawnCaptures[White][Sq("a2")]), (std::vector<int>{Sq("b3"), 0}));
  EXPECT_EQ(Entries(pawnCaptures[White][Sq("h2")]), (std::vector<int>{0, Sq("g3")}));
  EXPECT_EQ(Entries(pawnCaptures[White][Sq("d4")]), (std::vector<int>{Sq("e5"), Sq("c5")}));
  EXPECT_EQ(Entries(pawnCaptures[Black][Sq("d4")]), (std::vector<int>{Sq("e3"), Sq("c3")}));
  EXPECT_EQ(Entries(pawnCaptures[Black][Sq("a7")]), (std::vector<int>{Sq("b6"), 0}));
  EXPECT_EQ(Entries(pawnCaptures[Black][Sq("h7")]), (std::vector<int>{0, Sq("g6")}));
  for (int file = 1; file <= 8; file++) {
    EXPECT_EQ(Entries(pawnCaptures[White][SquareOf(file, 8)]), (std::vector<int>{0, 0}));
    EXPECT_EQ(Entries(pawnCaptures[Black][SquareOf(file, 1)]), (std::vector<int>{0, 0}));
  }
}

// The bit sets, derived here from files and ranks alone: knight and king neighbours, the
// first steps of sliders, the lines and rays, pawn attackers and the squares between two squares.
TEST(Geometry, BitSetsMatchFilesAndRanks) {
  auto sign = [](int d) { return (d > 0) - (d < 0); };
  for (int a = 0; a < 64; a++) {
    const int s = SquareOfBit(a), file = FileOf(s), rank = RankOf(s);
    uint64_t knight = 0, king = 0, diagonal = 0, straight = 0, pawnBy[2] = {0, 0};
    for (int b = 0; b < 64; b++) {
      const int t = SquareOfBit(b), df = FileOf(t) - file, dr = RankOf(t) - rank;
      const int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
      const uint64_t bit = uint64_t(1) << b;
      // The product is 2 only for distances of 1 by 2 or 2 by 1, which are the knight's jumps.
      if (adf * adr == 2) knight |= bit;
      if (a != b && adf <= 1 && adr <= 1) king |= bit;
      if (a != b && adf == adr) diagonal |= bit;
      if (a != b && (df == 0 || dr == 0)) straight |= bit;
      // A pawn attacks the two squares diagonally ahead of it.
      if (adf == 1 && dr == -1) pawnBy[White] |= bit;
      // The set is looked up by the attacked square, so a black attacker stands one rank above it
      // and a white one a rank below. Ranks are not filtered: for a target on rank 2 the white set
      // holds squares of rank 1.
      if (adf == 1 && dr == 1) pawnBy[Black] |= bit;
      // Stays empty for neighbours and for squares that share no line. The alignment test also
      // keeps the walk finite, since from a1 towards c2 it would pass b2 and c3 and miss its end.
      // From a1 (33) to d4 (84) the step is 17 and collects b2 (50) and c3 (67).
      uint64_t between = 0;
      if (a != b && (adf == adr || df == 0 || dr == 0))
        for (int u = s + 16 * sign(dr) + sign(df); u != t; u += 16 * sign(dr) + sign(df)) between |= SquareBit(u);
      ASSERT_EQ(betweenBits[a][b], between) << "squares " << s << " and " << t;
    }
    EXPECT_EQ(knightBits[s], knight) << s;
    EXPECT_EQ(kingBits[s], king) << s;
    EXPECT_EQ(diagonalLineBits[s], diagonal) << s;
    EXPECT_EQ(straightLineBits[s], straight) << s;
    EXPECT_EQ(pawnAttackerBits[White][s], pawnBy[White]) << s;
    EXPECT_EQ(pawnAttackerBits[Black][s], pawnBy[Black]) << s;
    // The shift turns the piece's type bit into a small index; the queen, code 32, is found at 4.
    EXPECT_EQ(sliderStepBits[Bishop >> 3][s], king & diagonal) << s;
    EXPECT_EQ(sliderStepBits[Rook >> 3][s], king & straight) << s;
    EXPECT_EQ(sliderStepBits[Queen >> 3][s], king) << s;
    // The four straight rays come first and the diagonal ones follow at 4 to 7. Walking a ray
    // relies on the 0 that ends it.
    for (int k = 0; k < 4; k++) {
      uint64_t straightRay = 0, diagonalRay = 0;
      for (const uint16_t* t = straightRays[s][k]; *t; ++t) straightRay |= SquareBit(*t);
      for (const uint16_t* t = diagonalRays[s][k]; *t; ++t) diagonalRay |= SquareBit(*t);
      EXPECT_EQ(rayBits[s][k], straightRay) << s;
      EXPECT_EQ(rayBits[s][4 + k], diagonalRay) << s;
    }
  }
}

// The index is (file - 1) * 8 + (rank - 1), so a step up a file adds 1 and a step to the next file
// adds 8; e4 gives 4 * 8 + 3 = 35.
TEST(Geometry, SquareIndexIsFileMajorAndInverted) {
  EXPECT_EQ(squareIndex[a1], 0);
  EXPECT_EQ(squareIndex[Sq("a2")], 1);
  EXPECT_EQ(squareIndex[b1], 8);
  EXPECT_EQ(squareIndex[h8], 63);
  for (int i = 0; i < 64; i++) EXPECT_EQ(squareIndex[indexSquare[i]], i);
  EXPECT_EQ(indexSquare[63], 152);
}

TEST(Geometry, MoveKindAndPromotionEncodings) {
  const int kinds[8] = {0, 1, 2, 4, 24, 16, 32, 48};
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(moveKinds[i], kinds[i]);
    EXPECT_EQ(moveKindIndex[kinds[i]], i);
  }
  // Flag values outside the list fall back to index 0, the index of plain flags 0 as well, so 0
  // alone does not prove that no flag was set.
  for (int flags : {8, 3, 40, 63}) EXPECT_EQ(moveKindIndex[flags], 0) << flags;

  for (int colour : {White, Black}) {
    EXPECT_EQ(promotionIndex[Knight | colour], 0);
    EXPECT_EQ(promotionIndex[Bishop | colour], 1);
    EXPECT_EQ(promotionIndex[Rook | colour], 2);
    EXPECT_EQ(promotionIndex[Queen | colour], 3);
  }
  // No promotion shares index 0 with the knight, so the index cannot tell the two apart.
  EXPECT_EQ(promotionIndex[0], 0);
  for (int i = 0; i < 4; i++) EXPECT_EQ(promotionIndex[promotionPieces[i] | White], i);
  EXPECT_EQ(promotionPieces[3] | 1, 33);
}

// The table covers every byte value. The twelve blank codes are six type bits, each with colour
// bit 0 or 1; mixtures such as 6 and the bare values 0 and 1 give '#'.
TEST(Geometry, PieceCharsAreBlankForPiecesOnly) {
  const int pieces[] = {2, 3, 4, 5, 8, 9, 16, 17, 32, 33, 64, 65};
  int blanks = 0;
  for (int code = 0; code < 256; code++) {
    bool piece = false;
    for (int p : pieces) piece |= code == p;
    EXPECT_EQ(pieceChar[code], piece ? ' ' : '#') << code;
    blanks += pieceChar[code] == ' ';
  }
  EXPECT_EQ(blanks, 12);
}

}  // namespace
