// board/geometry.cpp — the geometry tables, computed by the compiler from the board's layout.
#include "board/board.h"

namespace {
// The 64 playable squares of the 16 x 12 board: files 1..8 of rows 2..9.
constexpr bool OnBoard(int s) {
  return s > 0 && s < BoardSize && FileOf(s) >= 1 && FileOf(s) <= 8 && RankOf(s) >= 1 && RankOf(s) <= 8;
}

// Each ray runs from the square to the edge, nearest square first, and ends in 0.
template <int Length>
constexpr void BuildRays(uint16_t (&rays)[SquareCount][4][Length], const int16_t (&directions)[4]) {
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const int s = SquareOf(file, rank);
      for (int k = 0; k < 4; k++) {
        int n = 0;
        for (int t = s + directions[k]; OnBoard(t); t += directions[k]) rays[s][k][n++] = uint16_t(t);
      }
    }
}

// Knight jumps in the order of knightOffsets, packed to the front; pawn steps and captures.
constexpr void BuildTargets(BoardGeometry& g) {
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const int s = SquareOf(file, rank);
      int n = 0;
      for (int offset : knightOffsets)
        if (OnBoard(s + offset)) g.knightTargets[s][n++] = uint16_t(s + offset);
      g.pawnPushes[White][s].single = uint16_t(s + 16);
      g.pawnPushes[Black][s].single = uint16_t(s - 16);
      if (rank == 2) g.pawnPushes[White][s].dbl = uint16_t(s + 32);
      if (rank == 7) g.pawnPushes[Black][s].dbl = uint16_t(s - 32);
      // A pawn on its last rank takes nothing: it has already promoted.
      if (rank <= 7) {
        g.pawnCaptures[White][s][0] = OnBoard(s + 17) ? uint16_t(s + 17) : 0;
        g.pawnCaptures[White][s][1] = OnBoard(s + 15) ? uint16_t(s + 15) : 0;
      }
      if (rank >= 2) {
        g.pawnCaptures[Black][s][0] = OnBoard(s - 15) ? uint16_t(s - 15) : 0;
        g.pawnCaptures[Black][s][1] = OnBoard(s - 17) ? uint16_t(s - 17) : 0;
      }
    }
  BuildRays(g.diagonalRays, bishopDirections);
  BuildRays(g.straightRays, rookDirections);
}

// The squares of one ray into its line and ray sets, and what lies between the square and each of them.
constexpr void AddRay(BoardGeometry& g, int s, const uint16_t* ray, uint64_t& line, uint64_t& raySet) {
  uint64_t passed = 0;
  for (const uint16_t* t = ray; *t; ++t) {
    line |= SquareBit(*t);
    raySet |= SquareBit(*t);
    g.betweenBits[BitOf(s)][BitOf(*t)] = passed;
    passed |= SquareBit(*t);
  }
}

// The bit sets, from the square tables built before them.
constexpr void BuildBitTables(BoardGeometry& g) {
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const int s = SquareOf(file, rank);
      for (int i = 0; i < 8 && g.knightTargets[s][i]; i++) g.knightBits[s] |= SquareBit(g.knightTargets[s][i]);
      // A pawn of colour c attacks s from the squares a pawn of the other colour on s would take.
      for (int c = 0; c < 2; c++)
        for (int i = 0; i < 2; i++)
          if (g.pawnCaptures[1 - c][s][i]) g.pawnAttackerBits[c][s] |= SquareBit(g.pawnCaptures[1 - c][s][i]);
      for (int k = 0; k < 4; k++) {
        if (g.straightRays[s][k][0]) {
          g.kingBits[s] |= SquareBit(g.straightRays[s][k][0]);
          g.sliderStepBits[Rook >> 3][s] |= SquareBit(g.straightRays[s][k][0]);
        }
        if (g.diagonalRays[s][k][0]) {
          g.kingBits[s] |= SquareBit(g.diagonalRays[s][k][0]);
          g.sliderStepBits[Bishop >> 3][s] |= SquareBit(g.diagonalRays[s][k][0]);
        }
        AddRay(g, s, g.straightRays[s][k], g.straightLineBits[s], g.rayBits[s][k]);
        AddRay(g, s, g.diagonalRays[s][k], g.diagonalLineBits[s], g.rayBits[s][4 + k]);
      }
      g.sliderStepBits[Queen >> 3][s] = g.kingBits[s];
    }
}

// The packed forms of squares, promotions and move kinds that the transposition table stores.
constexpr void BuildEncodings(BoardGeometry& g) {
  for (int code = 0; code < 128; code++)
    g.promotionIndex[code] = (code & Knight) ? 0 : (code & Bishop) ? 1 : (code & Rook) ? 2 : (code & Queen) ? 3 : 0;
  const uint8_t pieces[4] = {Knight, Bishop, Rook, Queen};
  for (int i = 0; i < 4; i++) g.promotionPieces[i] = pieces[i];
  for (int file = 1; file <= 8; file++)
    for (int rank = 1; rank <= 8; rank++) {
      const int s = SquareOf(file, rank), index = 8 * (file - 1) + (rank - 1);
      g.squareIndex[s] = uint8_t(index);
      g.indexSquare[index] = uint16_t(s);
    }
  // Every flag combination the generators produce; any other packs as 0.
  const uint8_t kinds[8] = {0, 1, 2, 4, 24, 16, 32, 48};
  for (int i = 0; i < 8; i++) {
    g.moveKinds[i] = kinds[i];
    g.moveKindIndex[kinds[i]] = uint8_t(i);
  }
}

// Blank for the twelve piece codes, '#' for every code that is no piece.
constexpr void BuildPieceChars(BoardGeometry& g) {
  for (char& c : g.pieceChar) c = '#';
  for (int code : {2, 3, 4, 5, 8, 9, 16, 17, 32, 33, 64, 65}) g.pieceChar[code] = ' ';
}

constexpr BoardGeometry BuildGeometry() {
  BoardGeometry g{};
  BuildTargets(g);
  BuildBitTables(g);
  BuildEncodings(g);
  BuildPieceChars(g);
  return g;
}
}  // namespace

constexpr BoardGeometry geometry = BuildGeometry();
