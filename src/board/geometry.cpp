// board/geometry.cpp — direction, target and ray tables, square conversions and piece characters.
#include <cstring>
#include "board/board.h"

const int16_t knightOffsets[8] = {33, 31, -31, -33, 18, -14, 14, -18};
const int16_t bishopDirections[4] = {17, 15, -15, -17};
const int16_t rookDirections[4] = {16, -16, 1, -1};
const int16_t pawnCaptureDirections[2][2] = {{-15, -17}, {17, 15}};

uint16_t knightTargets[SquareCount][8];
uint16_t diagonalRays[SquareCount][4][13];
uint16_t straightRays[SquareCount][4][14];
PawnPush pawnPushes[2][SquareCount];
uint16_t pawnCaptures[2][SquareCount][2];
uint64_t knightBits[SquareCount];
uint64_t kingBits[SquareCount];
uint64_t pawnAttackerBits[2][SquareCount];
uint64_t diagonalLineBits[SquareCount];
uint64_t straightLineBits[SquareCount];
uint64_t betweenBits[64][64];
uint64_t rayBits[SquareCount][8];
uint64_t sliderStepBits[8][SquareCount];

uint8_t squareIndex[SquareCount];
uint16_t indexSquare[64];
uint8_t promotionPieces[4];
uint8_t promotionIndex[128];
uint8_t moveKinds[8];
uint8_t moveKindIndex[64];
char pieceChar[256];

namespace {
// On the empty board that ClearBoard leaves, exactly the playable squares hold 0.
bool OnBoard(int s) { return s > 0 && s < BoardSize && position.board[s] == Empty; }

template <int Length>
void BuildRays(uint16_t (&rays)[SquareCount][4][Length], const int16_t* directions) {
  memset(rays, 0, sizeof(rays));
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      int s = SquareOf(file, rank);
      for (int k = 0; k < 4; k++) {
        int n = 0;
        for (int t = s + directions[k]; OnBoard(t); t += directions[k]) rays[s][k][n++] = uint16_t(t);
      }
    }
}
}  // namespace

namespace {
// The bit sets, from the square tables built before them.
void BuildBitTables() {
  memset(knightBits, 0, sizeof(knightBits));
  memset(kingBits, 0, sizeof(kingBits));
  memset(pawnAttackerBits, 0, sizeof(pawnAttackerBits));
  memset(diagonalLineBits, 0, sizeof(diagonalLineBits));
  memset(straightLineBits, 0, sizeof(straightLineBits));
  memset(betweenBits, 0, sizeof(betweenBits));
  memset(rayBits, 0, sizeof(rayBits));
  memset(sliderStepBits, 0, sizeof(sliderStepBits));
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      const int s = SquareOf(file, rank);
      for (int i = 0; i < 8 && knightTargets[s][i]; i++) knightBits[s] |= SquareBit(knightTargets[s][i]);
      for (int c = 0; c < 2; c++)
        for (int i = 0; i < 2; i++)
          if (pawnCaptures[1 - c][s][i]) pawnAttackerBits[c][s] |= SquareBit(pawnCaptures[1 - c][s][i]);
      for (int k = 0; k < 4; k++) {
        if (straightRays[s][k][0]) kingBits[s] |= SquareBit(straightRays[s][k][0]);
        if (diagonalRays[s][k][0]) kingBits[s] |= SquareBit(diagonalRays[s][k][0]);
        if (straightRays[s][k][0]) sliderStepBits[Rook >> 3][s] |= SquareBit(straightRays[s][k][0]);
        if (diagonalRays[s][k][0]) sliderStepBits[Bishop >> 3][s] |= SquareBit(diagonalRays[s][k][0]);
        sliderStepBits[Queen >> 3][s] = kingBits[s];
        uint64_t passed = 0;
        for (const uint16_t* t = straightRays[s][k]; *t; ++t) {
          straightLineBits[s] |= SquareBit(*t);
          rayBits[s][k] |= SquareBit(*t);
          betweenBits[BitOf(s)][BitOf(*t)] = passed;
          passed |= SquareBit(*t);
        }
        passed = 0;
        for (const uint16_t* t = diagonalRays[s][k]; *t; ++t) {
          diagonalLineBits[s] |= SquareBit(*t);
          rayBits[s][4 + k] |= SquareBit(*t);
          betweenBits[BitOf(s)][BitOf(*t)] = passed;
          passed |= SquareBit(*t);
        }
      }
    }
}
}  // namespace

// Must run directly after ClearBoard: it reads the empty board to know the edges.
void InitMoveTables() {
  memset(knightTargets, 0, sizeof(knightTargets));
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      int s = SquareOf(file, rank), n = 0;
      for (int offset : knightOffsets)
        if (OnBoard(s + offset)) knightTargets[s][n++] = uint16_t(s + offset);
    }
  BuildRays(diagonalRays, bishopDirections);
  BuildRays(straightRays, rookDirections);

  memset(pawnPushes, 0, sizeof(pawnPushes));
  for (int rank = 1; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      int s = SquareOf(file, rank);
      pawnPushes[White][s].single = uint16_t(s + 16);
      pawnPushes[Black][s].single = uint16_t(s - 16);
      if (rank == 2) pawnPushes[White][s].dbl = uint16_t(s + 32);
      if (rank == 7) pawnPushes[Black][s].dbl = uint16_t(s - 32);
    }

  memset(pawnCaptures, 0, sizeof(pawnCaptures));
  for (int rank = 1; rank <= 7; rank++)
    for (int file = 1; file <= 8; file++) {
      int s = SquareOf(file, rank);
      pawnCaptures[White][s][0] = OnBoard(s + 17) ? uint16_t(s + 17) : 0;
      pawnCaptures[White][s][1] = OnBoard(s + 15) ? uint16_t(s + 15) : 0;
    }
  for (int rank = 2; rank <= 8; rank++)
    for (int file = 1; file <= 8; file++) {
      int s = SquareOf(file, rank);
      pawnCaptures[Black][s][0] = OnBoard(s - 15) ? uint16_t(s - 15) : 0;
      pawnCaptures[Black][s][1] = OnBoard(s - 17) ? uint16_t(s - 17) : 0;
    }
  BuildBitTables();
}

void InitSquareTables() {
  for (int code = 0; code < 128; code++)
    promotionIndex[code] = (code & Knight) ? 0 : (code & Bishop) ? 1 : (code & Rook) ? 2 : (code & Queen) ? 3 : 0;
  promotionPieces[0] = Knight;
  promotionPieces[1] = Bishop;
  promotionPieces[2] = Rook;
  promotionPieces[3] = Queen;
  memset(squareIndex, 0, sizeof(squareIndex));
  for (int file = 1; file <= 8; file++)
    for (int rank = 1; rank <= 8; rank++) {
      int s = SquareOf(file, rank), index = 8 * (file - 1) + (rank - 1);
      squareIndex[s] = uint8_t(index);
      indexSquare[index] = uint16_t(s);
    }
  static const uint8_t kinds[8] = {0, 1, 2, 4, 24, 16, 32, 48};
  memset(moveKindIndex, 0, sizeof(moveKindIndex));
  for (int i = 0; i < 8; i++) {
    moveKinds[i] = kinds[i];
    moveKindIndex[kinds[i]] = uint8_t(i);
  }
}

void InitPieceChars() {
  memset(pieceChar, '#', sizeof(pieceChar));
  for (int code : {2, 3, 4, 5, 8, 9, 16, 17, 32, 33, 64, 65}) pieceChar[code] = ' ';
}
