// table/table.h — the transposition table.
#pragma once
#include <cstdint>
#include "board/board.h"
#include "board/keys.h"

// --- transposition table ---
enum KeepMethod { KeepNew = 0, KeepOld = 1, KeepDeep = 2, KeepBig1 = 3, KeepBigAll = 4 };

// How the table is used: its size and what it stores, probes and keeps.
struct TableOptions {
  int bits = 0;             // the next table holds 2^bits entries; 0: the default
  bool sizeLocked = false;  // chosen at start-up: the memory command may not change it
  int keep = KeepNew;       // which entry gives way when both are taken
  bool transpo, ref, twoLevel, value, move, useFlag, timeStamp;
  int ageLimit = 720;
};
extern TableOptions tableOptions;

// The size of the next table, 2^bits entries (0: the default); the one writer of tableOptions.bits.
void SetTableBits(int bits);
// A size chosen at start-up (settings file, command line) that the memory command may not change.
void LockTableSize(int bits);

// Kinds of stored value: exact, at most (the search failed low) or at least (it failed high).
enum BoundKind : uint8_t { BoundNone = 0, BoundExact = 1, BoundUpper = 2, BoundLower = 3 };
// Table ageing measures root plies up to here; mate distances count from any root ply.
constexpr int MaxStartPly = 455;
// The ply of the search's root, from which entries are aged and mate distances counted.
void SetTableRoot(uint16_t rootPly);

// 16 bytes: the two entries of a slot lie side by side in 32 bytes, in one cache line of the table.
struct TtEntry {
  uint32_t word[4];
};
static_assert(sizeof(TtEntry) == 16, "a slot's two entries fill half a cache line");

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
// An empty table of 2^n entries; false when that cannot be had: the table there then stays, emptied, or
// without one the largest smaller one that can be had is taken, and the next table is of its size.
bool AllocateTransTable(int n);
bool ProbeTransTable(BoardContext& ctx, TtProbe& result);
// `size` is the subtree's node count; the entry keeps 32 bits of it, a larger one as UINT32_MAX.
void StoreTransTable(BoardContext& ctx, int depth, int flag, const Move& move, int16_t value, uint64_t size);
void AgeTransTable();
uint32_t CountUsedEntries();
double FillPercentage();
int FillPermille();
// The largest table that fits in a size in megabytes, the size taken into 1..MaxTableMegabytes.
constexpr int32_t MaxTableMegabytes = 1024;
// Each level needs at least 2^7 entries: the index gives the key's low 7 bits, whose place in word 0 the
// flag and the depth take.
constexpr int MinTableBits = 8;
int TableBitsForMegabytes(int32_t megabytes);
// A size in megabytes buys the table it always has: 20 bytes are counted an entry, 16 for the entry
// and the rest left to the engine beside it, so that the whole engine stays within the memory it is given.
constexpr int EntryBudgetBytes = 20;
// The megabytes a table of 2^bits entries is counted at, at least 1: the size that gives it back.
int32_t MegabytesForTableBits(int bits);
uint32_t ExpectedCollisions(uint32_t keys);
void ReleaseTransTable();
// Where the table lies, for a search to start loading entries ahead of its probes.
KeyPrefetch TableLocation();
