// hash/hash.h — Zobrist keys and the transposition table.
#pragma once
#include <cstdint>
#include "board/board.h"

extern uint64_t pawnHashTable[2][153], knightHashTable[2][153], bishopHashTable[2][153],
    rookHashTable[2][153], queenHashTable[2][153], kingHashTable[2][153];
extern uint64_t enPassantHashTable[9];
extern uint64_t castlingHashTable[2][2];
extern uint64_t movedHash;

// Key table for every piece code (nullptr for codes without a type bit).
extern const uint64_t* hashTableOf[256];
const uint64_t* BadHashTable(uint8_t code);
// Key table [153] of a piece's type and colour, or nullptr after the error line.
inline const uint64_t* GetHashTable(uint8_t code) {
  const uint64_t* table = hashTableOf[code];
  return table ? table : BadHashTable(code);
}

// The 48-bit linear congruential generator of drand48.
void SeedRandom48(uint32_t seed);
double NextRandom48();

void InitHashKeys();
// Draws the keys from a fixed seed (bench, tests); InitHashKeys uses the calendar time.
void InitHashKeysWithSeed(uint32_t seed);
void CheckHashKeys();

// --- transposition table ---
extern int nrTtBits;
extern bool memoryCommandAllowed;

enum KeepMethod { KeepNew = 0, KeepOld = 1, KeepDeep = 2, KeepBig1 = 3, KeepBigAll = 4 };
extern bool transpo, ref, twoLevelTable, ttValue, ttMove, useFlag, timeStamp;
extern int keepMethod;
extern int ageLimit;
extern uint32_t ttReads, ttHits, ttWrites, ttCollisions;

struct TtEntry {
  uint32_t word[5];
};

struct TtProbe {
  int depth;  // -1: no entry
  int16_t value;
  uint8_t flag;
  uint32_t size;
  Move move;
};

extern TtEntry* transTable;
extern int ttIndexBits;  // b: each level holds 2^b entries

void InitTransTable();
// The options and an empty table of 2^n entries, without the listing (tools and tests).
void SetTableOptions();
void AllocateTransTable(int n);
bool ProbeTransTable(TtProbe& result);
// Starts loading both entries a key maps to, so that a later probe finds them in the cache.
inline void PrefetchTransTable(uint64_t key) {
  if (!transTable) return;
  const uint32_t i = uint32_t(key) & ((1u << ttIndexBits) - 1);
  __builtin_prefetch(&transTable[i]);
  __builtin_prefetch(&transTable[i + (1u << ttIndexBits)]);
}
void StoreTransTable(int depth, int flag, const Move& move, int16_t value, uint32_t size);
void AgeTransTable();
uint32_t CountUsedEntries();
double FillPercentage();
int FillPermille();
// The largest table that fits in a size in megabytes, the size taken into 1..MaxTableMegabytes.
constexpr int32_t MaxTableMegabytes = 1024;
// Each level needs at least 2^7 entries: word 0 keeps the bits above the index beside depth and flag.
constexpr int MinTableBits = 8;
int TableBitsForMegabytes(int32_t megabytes);
uint32_t ExpectedCollisions(uint32_t keys);
void ReleaseTransTable();
