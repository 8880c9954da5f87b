// board/keys.cpp — the Zobrist key tables, their random generator and the uniqueness check.
#include <cstdio>
#include <ctime>
#include "board/keys.h"

// Fills the Zobrist tables with random 64-bit keys and can report any that are zero or repeated. A
// seed starts a 48-bit generator, two of its draws make one key, and the keys are written in a
// fixed order of squares, piece types and colours. KeyAfter in make_move.cpp XORs these keys into
// the position's key, so redrawing them while a position is in use leaves its stored keys stale.
// Lookup by piece code goes through a table of addresses into the same storage.
ZobristKeys zobrist;

namespace {
uint64_t random48State;

constexpr PieceKeyTables BuildPieceKeyTables() {
  const uint64_t(*const byType[6])[SquareCount] = {zobrist.pawnHashTable,   zobrist.knightHashTable,
                                                   zobrist.bishopHashTable, zobrist.rookHashTable,
                                                   zobrist.queenHashTable,  zobrist.kingHashTable};
  PieceKeyTables tables{};
  for (int code = 0; code < 256; code++) {
    const int type = TableTypeOf(code);
    // Bit 0 of the code picks the colour half, the same bit that indexes colourBits.
    tables.hashTableOf[code] = type < 0 ? nullptr : byType[type][code & 1];
  }
  return tables;
}

uint32_t DrawWord() {
  uint32_t word;
  // The draw is below 1, so the product truncates to at most 4294967294; a zero is drawn again.
  do word = uint32_t(NextRandom48() * 4294967295.0);
  while (word == 0);
  return word;
}

uint64_t DrawKey() {
  // The low half is drawn first, in its own statement, because swapping the draws would change
  // every key for a given seed.
  uint64_t low = DrawWord();
  uint64_t high = DrawWord();
  return (high << 32) | low;
}

// The twelve piece tables of one square, in the order they are drawn and checked.
uint64_t* PieceKeySlot(int i, int square) {
  static uint64_t(*const tables[6])[SquareCount] = {zobrist.pawnHashTable,   zobrist.knightHashTable,
                                                    zobrist.bishopHashTable, zobrist.rookHashTable,
                                                    zobrist.queenHashTable,  zobrist.kingHashTable};
  // For example, i = 7 gives tables[3], the rook table, for Black.
  return &tables[i / 2][i % 2 == 0 ? White : Black][square];
}

const char* const tableNames[6] = {"pawnHashTable", "knightHashTable", "bishopHashTable",
                                   "rookHashTable", "queenHashTable",  "kingHashTable"};
}  // namespace

constexpr PieceKeyTables pieceKeyTables = BuildPieceKeyTables();

const uint64_t* BadHashTable(uint8_t code) {
  Say("ERROR: wrong piece %d in GetHashTable\n", code);
  return nullptr;
}

void SeedRandom48(uint32_t seed) { random48State = (uint64_t(seed) << 16) | 0x330E; }

double NextRandom48() {
  // Unsigned wrap at 64 bits leaves the low 48 bits of the product exact, and the mask keeps just
  // those.
  random48State = (0x5DEECE66DULL * random48State + 0xB) & ((1ULL << 48) - 1);
  return double(random48State) / double(1ULL << 48);
}

void InitHashKeysWithSeed(uint32_t seed) {
  SeedRandom48(seed);
  for (int c = 0; c < 2; c++)
    for (int s = 0; s < SquareCount; s++)
      zobrist.pawnHashTable[c][s] = zobrist.knightHashTable[c][s] = zobrist.bishopHashTable[c][s] =
          zobrist.rookHashTable[c][s] = zobrist.queenHashTable[c][s] = zobrist.kingHashTable[c][s] = 0;
  // This draw order decides which key each slot gets from a seed. Slots outside the 64 squares
  // stay zero.
  for (int file = 1; file <= 8; file++) {
    for (int rank = 1; rank <= 8; rank++)
      for (int i = 0; i < 12; i++) *PieceKeySlot(i, SquareOf(file, rank)) = DrawKey();
    zobrist.enPassantHashTable[file] = DrawKey();
  }
  zobrist.movedHash = DrawKey();
  zobrist.castlingHashTable[White][0] = DrawKey();
  zobrist.castlingHashTable[White][1] = DrawKey();
  zobrist.castlingHashTable[Black][0] = DrawKey();
  zobrist.castlingHashTable[Black][1] = DrawKey();
}

// The clock counts whole seconds, so two calls within one second draw identical keys.
void InitHashKeys() { InitHashKeysWithSeed(uint32_t(time(nullptr))); }

void CheckHashKeys() {
  // All 781 keys in checking order, with the message each prints when it is not unique.
  uint64_t drawn[781];
  int n = 0;
  for (int file = 1; file <= 8; file++) {
    for (int rank = 1; rank <= 8; rank++)
      for (int i = 0; i < 12; i++) drawn[n++] = *PieceKeySlot(i, SquareOf(file, rank));
    drawn[n++] = zobrist.enPassantHashTable[file];
  }
  drawn[n++] = zobrist.movedHash;
  // Castling keys alternate colours here, unlike the drawing order; the final loop's messages rely
  // on it.
  drawn[n++] = zobrist.castlingHashTable[White][0];
  drawn[n++] = zobrist.castlingHashTable[Black][0];
  drawn[n++] = zobrist.castlingHashTable[White][1];
  drawn[n++] = zobrist.castlingHashTable[Black][1];

  auto unique = [&](uint64_t key) {
    if (key == 0) return false;
    int equal = 0;
    for (int i = 0; i < n; i++) equal += drawn[i] == key;
    // The key matches itself once, so a duplicated pair is reported at both places.
    return equal == 1;
  };
  int i = 0;
  for (int file = 1; file <= 8; file++) {
    for (int rank = 1; rank <= 8; rank++)
      for (int t = 0; t < 12; t++, i++)
        if (!unique(drawn[i]))
          Say("ERROR: %s[ %s ][ %c%d ] not unique\n", tableNames[t / 2], t % 2 == 0 ? "White" : "Black", 'a' + file - 1,
              rank);
    if (!unique(drawn[i++])) Say("ERROR: enPassantHashTable[ %c ] not unique\n", 'A' + file - 1);
  }
  if (!unique(drawn[i++])) Say("ERROR: movedHash not unique\n");
  for (int side = 0; side < 2; side++) {
    if (!unique(drawn[i++])) Say("ERROR: castlingHashTable[ White ][ %d ] not unique\n", side);
    if (!unique(drawn[i++])) Say("ERROR: castlingHashTable[ Black ][ %d ] not unique\n", side);
  }
}
