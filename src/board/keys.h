// board/keys.h — the Zobrist keys that make and unmake fold into the position's key.
#pragma once
#include <cstdint>
#include "board/board.h"

struct ZobristKeys {
  uint64_t pawnHashTable[2][SquareCount], knightHashTable[2][SquareCount], bishopHashTable[2][SquareCount],
      rookHashTable[2][SquareCount], queenHashTable[2][SquareCount], kingHashTable[2][SquareCount];
  uint64_t enPassantHashTable[9];
  uint64_t castlingHashTable[2][2];
  uint64_t movedHash;
};
extern ZobristKeys zobrist;

// The key of castling right `right` (bit number, as CastlingRuleIndex counts).
inline uint64_t CastlingKey(int right) { return zobrist.castlingHashTable[right < 2 ? White : Black][right & 1]; }

// The key table of every piece code inside zobrist (nullptr for codes without a type bit): fixed
// addresses, so the compiler fills it.
struct PieceKeyTables {
  const uint64_t* hashTableOf[256];
};
extern const PieceKeyTables pieceKeyTables;

const uint64_t* BadHashTable(uint8_t code);
// Key table [SquareCount] of a piece's type and colour, or nullptr after the error line.
inline const uint64_t* GetHashTable(uint8_t code) {
  const uint64_t* table = pieceKeyTables.hashTableOf[code];
  return table ? table : BadHashTable(code);
}

// The 48-bit linear congruential generator of drand48.
void SeedRandom48(uint32_t seed);
double NextRandom48();

void InitHashKeys();
// Draws the keys from a fixed seed (bench, tests); InitHashKeys uses the calendar time.
void InitHashKeysWithSeed(uint32_t seed);
void CheckHashKeys();
