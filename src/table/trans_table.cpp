// table/trans_table.cpp — the two-level transposition table with its five keep methods.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"

TableOptions tableOptions;
TtEntry* transTable = nullptr;

namespace {
uint16_t tableRootPly;
}  // namespace

void SetTableRoot(uint16_t rootPly) { tableRootPly = rootPly; }

void SetTableBits(int bits) { tableOptions.bits = bits; }

// The lock is only recorded here: SetTableBits itself does not test it, so a caller that must
// respect it has to look first.
void LockTableSize(int bits) {
  tableOptions.sizeLocked = true;
  SetTableBits(bits);
}
int ttIndexBits = 0;

// Word 0: bound flag in bits 0-1, depth in bits 2-6, age stamp in bits 7-14, and above them the key's
// low word from bit KeyShift() up (the bits the index does not already give).
// Word 1: the key's high word XOR words 0, 2 and 3, so that an entry whose words two searches wrote
// at once fails the key test instead of lending one position's move to another.
// Word 2: value + ScoreInfinity in bits 0-14, move kind 15-17, promotion 18-19, to 20-25, from 26-31.
// Word 3: the subtree's node count.
// Several threads probe and store without a lock: each word is loaded and stored whole, and an entry
// is read into a copy first, so that a test and the decoding read the same words.
namespace {
inline uint32_t LoadWord(const uint32_t& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }
inline void StoreWord(uint32_t& word, uint32_t value) { __atomic_store_n(&word, value, __ATOMIC_RELAXED); }
inline TtEntry Load(const TtEntry& e) {
  return {{LoadWord(e.word[0]), LoadWord(e.word[1]), LoadWord(e.word[2]), LoadWord(e.word[3])}};
}
inline void Store(TtEntry& e, const TtEntry& c) {
  for (int i = 0; i < 4; i++) StoreWord(e.word[i], c.word[i]);
}
inline uint32_t DataCheck(const TtEntry& e) { return e.word[0] ^ e.word[2] ^ e.word[3]; }

const char* const keepNames[5] = {"New", "Old", "Deep", "Big1", "BigAll"};
const char* YesNo(bool on) { return on ? "true" : "false"; }

inline uint32_t LowWord(uint64_t key) { return uint32_t(key); }
inline uint32_t HighWord(uint64_t key) { return uint32_t(key >> 32); }
inline uint32_t IndexMask() { return (1u << ttIndexBits) - 1; }
constexpr int StampShift = 7, StampBits = 8;
// Word 0 keeps the key's low word from here up: the bits above the index, and above the stamp too when
// the index is short (a table of under 2^16 entries then checks a few key bits fewer, 49 at least).
inline int KeyShift() { return ttIndexBits > StampShift + StampBits ? ttIndexBits : StampShift + StampBits; }
inline uint32_t KeyBits(uint32_t word) { return word >> KeyShift(); }
inline int Flag(const TtEntry& e) { return e.word[0] & 3; }  // a BoundKind
inline int Depth(const TtEntry& e) { return (e.word[0] >> 2) & 31; }
inline int Stamp(const TtEntry& e) { return (e.word[0] >> StampShift) & ((1 << StampBits) - 1); }
// The two levels of a slot lie side by side, so that one probe's second look finds its entry in the
// cache line the first one loaded.
inline TtEntry& Entry(uint32_t index, int level) { return transTable[2 * size_t(index) + level]; }

inline bool Matches(const TtEntry& e, uint64_t key) {
  return Flag(e) != BoundNone && (e.word[1] ^ DataCheck(e)) == HighWord(key) &&
         KeyBits(e.word[0]) == KeyBits(LowWord(key));
}

// The stamp keeps 8 bits only, so the age is measured against a root ply of at most MaxStartPly:
// deeper into a long game the stamps would wrap and fresh entries would look old.
inline bool IsOld(const TtEntry& e) {
  const int root = tableRootPly > MaxStartPly ? MaxStartPly : int(tableRootPly);
  return Stamp(e) + tableOptions.ageLimit < root;
}

inline int Distance(BoardContext& ctx) { return int(ctx.position.ply) - int(tableRootPly); }

// Mate scores are kept counted from the node that stores them.
inline int ToStored(BoardContext& ctx, int v) {
  return v >= MateThreshold ? v + Distance(ctx) : v <= -MateThreshold ? v - Distance(ctx) : v;
}
inline int FromStored(BoardContext& ctx, int s) {
  return s >= MateThreshold ? s - Distance(ctx) : s <= -MateThreshold ? s + Distance(ctx) : s;
}

void Write(BoardContext& ctx, TtEntry& slot, uint64_t key, int depth, int flag, const Move& m, int16_t value,
           uint64_t size) {
  if (depth > 31) depth = 31;
  if (depth < 0) depth = 0;
  TtEntry e;
  const uint32_t stamp = tableRootPly & ((1u << StampBits) - 1);
  e.word[0] = KeyBits(LowWord(key)) << KeyShift() | stamp << StampShift | uint32_t(depth) << 2 | uint32_t(flag & 3);
  uint32_t packedValue = uint32_t(ToStored(ctx, value) + ScoreInfinity) & 0x7FFF;
  e.word[2] = packedValue | uint32_t(moveKindIndex[m.flags & 63]) << 15 |
              uint32_t(m.promotion ? promotionIndex[m.promotion & 127] : 0) << 18 |
              uint32_t(squareIndex[m.to < SquareCount ? m.to : 0]) << 20 |
              uint32_t(squareIndex[m.from < SquareCount ? m.from : 0]) << 26;
  // A subtree past 2^32 nodes is kept as the largest size the word holds, never as its low bits.
  e.word[3] = size < UINT32_MAX ? uint32_t(size) : UINT32_MAX;
  e.word[1] = HighWord(key) ^ DataCheck(e);
  Store(slot, e);
}

void Decode(BoardContext& ctx, const TtEntry& e, TtProbe& r) {
  r.depth = Depth(e);
  r.flag = uint8_t(Flag(e));
  r.value = int16_t(FromStored(ctx, int(e.word[2] & 0x7FFF) - ScoreInfinity));
  r.size = e.word[3];
  const uint32_t w = e.word[2];
  Move& m = r.move;
  m.from = indexSquare[(w >> 26) & 63];
  m.to = indexSquare[(w >> 20) & 63];
  m.flags = moveKinds[(w >> 15) & 7];
  m.promotion = (m.flags & MovePromotion) ? uint8_t(promotionPieces[(w >> 18) & 3] | ctx.position.sideToMove) : 0;
  if (m.flags & MoveCapture)
    m.captured = (m.flags & MoveEnPassant) ? uint8_t((1 - ctx.position.sideToMove) | Pawn) : ctx.position.board[m.to];
  else
    m.captured = 0;
}

// The first setting that is on wins, in this order: with both useNew and useDeep on, the method is
// New. With none on, the earlier choice stays.
void ChooseKeepMethod() {
  if (settings.useNew)
    tableOptions.keep = KeepNew;
  else if (settings.useBig1)
    tableOptions.keep = KeepBig1;
  else if (settings.useBigAll)
    tableOptions.keep = KeepBigAll;
  else if (settings.useDeep)
    tableOptions.keep = KeepDeep;
  else if (settings.useOld)
    tableOptions.keep = KeepOld;
}
}  // namespace

KeyPrefetch TableLocation() {
  if (!transTable) return {nullptr, 0, 0};
  return {reinterpret_cast<const char*>(transTable), (1u << ttIndexBits) - 1, uint32_t(2 * sizeof(TtEntry))};
}

void ReleaseTransTable() {
  free(transTable);
  transTable = nullptr;
}

// The chosen size and its lock are left alone, so a size set before this call still reaches
// InitTransTable.
void SetTableOptions() {
  tableOptions.transpo = tableOptions.ref = tableOptions.twoLevel = tableOptions.value = tableOptions.move =
      tableOptions.useFlag = tableOptions.timeStamp = true;
  tableOptions.ageLimit = 720;
  ChooseKeepMethod();
}

namespace {
// An empty table of 2^n entries, or nullptr when the memory cannot be had.
TtEntry* NewTable(int n) {
  // Probes land anywhere in the table: on 2 MB pages they miss the address cache far less often.
  const size_t page = size_t(2) << 20, bytes = ((size_t(sizeof(TtEntry)) << n) + page - 1) / page * page;
  TtEntry* table = static_cast<TtEntry*>(aligned_alloc(page, bytes));
  if (!table) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(table, bytes, MADV_HUGEPAGE);
#endif
  memset(table, 0, sizeof(TtEntry) << n);
  return table;
}

void InstallTable(TtEntry* table, int n) {
  ReleaseTransTable();
  transTable = table;
  ttIndexBits = n - 1;
}
}  // namespace

bool AllocateTransTable(int n) {
  // A table of the size asked for is emptied where it stands: no second one is needed beside it.
  if (transTable && n == ttIndexBits + 1) {
    memset(transTable, 0, sizeof(TtEntry) << n);
    return true;
  }
  if (TtEntry* table = NewTable(n)) {
    InstallTable(table, n);
    return true;
  }
  // Refused: the table there stays, emptied; without one the largest smaller one that can be had.
  if (transTable) {
    memset(transTable, 0, sizeof(TtEntry) << (ttIndexBits + 1));
  } else {
    TtEntry* table = nullptr;
    int bits = n - 1;
    for (; !table && bits >= MinTableBits; bits--) table = NewTable(bits);
    if (!table) FatalOutOfMemory();
    InstallTable(table, bits + 1);
  }
  // The next table is the one there, until a size is asked for again.
  SetTableBits(ttIndexBits + 1);
  return false;
}

constexpr int DefaultTableBits = 19;

void InitTransTable() {
  // The options come from the settings file and the front end; 2^19 entries when neither sized it.
  SetTableOptions();
  const int n = tableOptions.bits ? tableOptions.bits : DefaultTableBits;
  // What the table will do, listed as the settings file names it.
  Say("Choosing default transpo %d\n", 1);
  Say("Choosing default ref %d\n", 1);
  Say("Choosing default nrTtBits %d\n", n);
  Say("Choosing default twoLevelTable %d\n", 1);
  Say("Choosing default ttValue %d\n", 1);
  Say("Choosing default ttMove %d\n", 1);
  Say("Choosing default timeStamp %d\n", 1);
  Say("Choosing default useFlag %d\n", 1);
  Say("\nSettings\n");
  Say("--------\n");
  Say("Refutation table   : %s\n", YesNo(tableOptions.ref));
  Say("Transposition table: %s\n", YesNo(tableOptions.transpo));
  if (tableOptions.transpo) {
    Say("\nClearing entries with age %d ply\n", tableOptions.ageLimit + 1);
    Say("Keepmethod   : %s\n", keepNames[tableOptions.keep]);
    Say("TwoLevelTable: %s\n", YesNo(tableOptions.twoLevel));
    Say("UseTtValue   : %s\n", YesNo(tableOptions.value));
    Say("UseTtMove    : %s\n", YesNo(tableOptions.move));
    Say("useFlag      : %s\n", YesNo(tableOptions.useFlag));
    Say("timeStamp    : %s\n", YesNo(tableOptions.timeStamp));
  }
  // The table itself, allocated and empty; its size line is written once the allocation is done, so
  // that no message of a failed one can land in the middle of it.
  const unsigned long entries = 1ul << n;
  const bool sized = AllocateTransTable(n);
  Say("Initializing transposition table (%lu entries * %d) --> %lu bytes\n", entries, int(sizeof(TtEntry)),
      entries * sizeof(TtEntry));
  if (!sized) {
    const unsigned long kept = 2ul << ttIndexBits;
    Say("# %lu entries cannot be allocated: the table keeps %lu entries (%lu bytes)\n", entries, kept,
        kept * sizeof(TtEntry));
  }
  if (ttIndexBits < 7) {
    Say("\nERROR: nrTtBits must be at least %d.\n", 7);
    exit(0);
  }
}

bool ProbeTransTable(BoardContext& ctx, TtProbe& r) {
  const uint64_t key = ctx.position.hashKey[ctx.position.ply];
  const uint32_t i = LowWord(key) & IndexMask();
  ctx.tableStats.reads++;
  TtEntry e = Load(Entry(i, 0));
  if (Flag(e) == BoundNone) return false;
  if (!Matches(e, key)) {
    if (!tableOptions.twoLevel) return false;
    ctx.tableStats.reads++;
    e = Load(Entry(i, 1));
    if (!Matches(e, key)) return false;
  }
  ctx.tableStats.hits++;
  Decode(ctx, e, r);
  return true;
}

void StoreTransTable(BoardContext& ctx, int depth, int flag, const Move& m, int16_t value, uint64_t size) {
  const uint64_t key = ctx.position.hashKey[ctx.position.ply];
  const uint32_t i = LowWord(key) & IndexMask();
  TtEntry& firstSlot = Entry(i, 0);
  const TtEntry first = Load(firstSlot);
  ctx.tableStats.writes++;
  if (Flag(first) == BoundNone || Matches(first, key)) {
    Write(ctx, firstSlot, key, depth, flag, m, value, size);
    return;
  }
  if (tableOptions.twoLevel) {
    TtEntry& second = Entry(i, 1);
    if (tableOptions.timeStamp && IsOld(first)) {
      Store(second, first);
      Write(ctx, firstSlot, key, depth, flag, m, value, size);
      return;
    }
    ctx.tableStats.collisions++;
    bool replaceFirst = false;
    if (tableOptions.keep == KeepDeep)
      replaceFirst = depth >= Depth(first);
    else if (tableOptions.keep == KeepBig1 || tableOptions.keep == KeepBigAll)
      replaceFirst = size >= first.word[3];
    if (replaceFirst) {
      Store(second, first);
      Write(ctx, firstSlot, key, depth, flag, m, value, size);
    } else {
      Write(ctx, second, key, depth, flag, m, value, size);
    }
    return;
  }
  if (tableOptions.timeStamp && IsOld(first)) {
    Write(ctx, firstSlot, key, depth, flag, m, value, size);
    return;
  }
  ctx.tableStats.collisions++;
  if (tableOptions.useFlag && flag == BoundExact && Flag(first) != BoundExact) {
    Write(ctx, firstSlot, key, depth, flag, m, value, size);
    return;
  }
  bool write = false;
  switch (tableOptions.keep) {
    case KeepNew: write = true; break;
    case KeepDeep: write = depth >= Depth(first); break;
    case KeepBig1:
    case KeepBigAll: write = size >= first.word[3]; break;
    default: break;
  }
  if (write) Write(ctx, firstSlot, key, depth, flag, m, value, size);
}

namespace {
int Levels() { return tableOptions.twoLevel ? 2 : 1; }
uint32_t Capacity() { return uint32_t(Levels()) << ttIndexBits; }
bool Used(const TtEntry& e) { return (LoadWord(e.word[0]) & 3) != 0; }
// Entries of the levels in use in the first `slots` slots.
uint32_t CountUsedIn(uint32_t slots) {
  uint32_t used = 0;
  for (uint32_t i = 0; i < slots; i++)
    for (int level = 0; level < Levels(); level++) used += Used(Entry(i, level));
  return used;
}
}  // namespace

void AgeTransTable() {
  for (uint32_t i = 0, slots = 1u << ttIndexBits; i < slots; i++)
    for (int level = 0; level < Levels(); level++) {
      TtEntry& e = Entry(i, level);
      if (Flag(e) != BoundNone && IsOld(e)) e.word[0] = 0;
    }
}

uint32_t CountUsedEntries() { return CountUsedIn(1u << ttIndexBits); }

double FillPercentage() { return CountUsedEntries() * 100.0 / Capacity(); }

// Keys minus the slots they are expected to fill when spread evenly at random: 524288 keys in as
// many slots give about 192874.
uint32_t ExpectedCollisions(uint32_t keys) {
  const double c = Capacity(), k = keys;
  return uint32_t(k - c * (1.0 - std::exp(-k / c)));
}

// The largest table of 2^bits entries that fits in the megabytes (2^20 bytes each) a GUI allows it, each
// entry counted at EntryBudgetBytes.
int TableBitsForMegabytes(int32_t megabytes) {
  const int64_t allowed = int64_t(megabytes < 1                   ? 1
                                  : megabytes > MaxTableMegabytes ? MaxTableMegabytes
                                                                  : megabytes)
                          << 20;
  int bits = MinTableBits;
  while ((int64_t(EntryBudgetBytes) << (bits + 1)) <= allowed) bits++;
  return bits;
}

// Thousandths of the table in use, from a sample of its first 1000 entries.
int FillPermille() {
  const uint32_t n = Capacity() < 1000 ? Capacity() : 1000;
  return n ? int(CountUsedIn(n / Levels()) * 1000 / n) : 0;
}

int32_t MegabytesForTableBits(int bits) {
  const int64_t megabytes = (int64_t(EntryBudgetBytes) << bits) >> 20;
  return megabytes < 1 ? 1 : int32_t(megabytes);
}
