// Transposition table: store/probe round trips, mate-score distance, the keep methods, ageing.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include "config/say.h"
#include "table/table.h"
#include "search/search.h"
#include "support/engine_fixture.h"

namespace {

// Three keys with one index (the low 15 bits of the low word agree) that never match each other.
constexpr uint64_t kKeyA = 0xA5A5A5A500001234ull;
constexpr uint64_t kKeyB = 0x5A5A5A5A00011234ull;
constexpr uint64_t kKeyC = 0x0F0F0F0F00021234ull;
// Same low word as A, different high word: same index, and still another position.
constexpr uint64_t kKeyD = 0x1111111100001234ull;

class TransTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh();
    ASSERT_EQ(ttIndexBits, 15);
  }
  // The table's options as the engine sets them, an empty table of 2^16 entries (two levels of 2^15)
  // and zero counters.
  void Fresh() {
    SetTableOptions();
    AllocateTransTable(TestTableBits);
    board->position.ply = 0;
    SetTableRoot(0);
    board->tableStats.reads = board->tableStats.hits = board->tableStats.writes = board->tableStats.collisions = 0;
  }
  // The table is process-wide: the options these tests change and the entries they store go, so that
  // the tests after them find the table as the program set it up.
  void TearDown() override {
    SetTableOptions();
    AllocateTransTable(TestTableBits);
  }

  static Move Quiet(int from, int to) { return Move{uint16_t(from), uint16_t(to), 0, 0, 0}; }

  // Stores for the given key; the value doubles as a tag telling the positions apart.
  void StoreAt(uint64_t key, int depth, int flag, int16_t value, uint32_t size) {
    board->position.hashKey[board->position.ply] = key;
    StoreTransTable(*board, depth, flag, Quiet(SquareOf(2, 1), SquareOf(3, 3)), value, size);
  }

  // The probe result for the key, and how many reads it took (1: first level, 2: second).
  TtProbe ProbeAt(uint64_t key, int* reads = nullptr) {
    board->position.hashKey[board->position.ply] = key;
    TtProbe r{-1, 0, 0, 0, {}};
    const uint32_t before = board->tableStats.reads;
    if (!ProbeTransTable(*board, r)) r.depth = -1;
    if (reads) *reads = int(board->tableStats.reads - before);
    return r;
  }

  // The probe result for the key after the table is aged at a root ply.
  TtProbe AgedAt(uint16_t rootPly, uint64_t key) {
    SetTableRoot(rootPly);
    AgeTransTable();
    return ProbeAt(key);
  }

  // The board whose key the stores and probes go by.
  std::unique_ptr<BoardContext> board = NewBoard("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
};

TEST_F(TransTableTest, StoreThenProbeReturnsEveryField) {
  board = NewBoard("r3k2r/1P6/8/3pP3/8/8/2P5/R3K2R w KQkq d6 0 1");
  SetTableRoot(0);
  const std::vector<Move> moves = LegalMoves(*board);
  // Promotions with and without capture, en passant, both castlings, double push, quiet moves.
  bool seen[64] = {};
  for (const Move& m : moves) seen[m.flags] = true;
  const int kinds[] = {0,
                       MoveDoublePush,
                       MoveCastleShort,
                       MoveCastleLong,
                       MoveCapture,
                       MoveCapture | MoveEnPassant,
                       MovePromotion,
                       MovePromotion | MoveCapture};
  for (int flags : kinds) ASSERT_TRUE(seen[flags]) << flags;

  bool first = true;
  int depth = 0;
  for (const Move& m : moves) {
    SCOPED_TRACE(Coordinates(m));
    board->tableStats.reads = board->tableStats.hits = board->tableStats.writes = board->tableStats.collisions = 0;
    const int flag = 1 + depth % 3;
    const int16_t value = int16_t(depth * 37 - 500);
    StoreTransTable(*board, depth, flag, m, value, 100000u + uint32_t(depth));
    TtProbe r{-1, 0, 0, 0, {}};
    ASSERT_TRUE(ProbeTransTable(*board, r));
    EXPECT_TRUE(SameMove(r.move, m));
    EXPECT_EQ(r.depth, depth);
    EXPECT_EQ(r.flag, flag);
    EXPECT_EQ(r.value, value);
    EXPECT_EQ(r.size, 100000u + uint32_t(depth));
    if (first) {
      EXPECT_EQ(board->tableStats.writes, 1u);
      EXPECT_EQ(board->tableStats.reads, 1u);
      EXPECT_EQ(board->tableStats.hits, 1u);
      EXPECT_EQ(board->tableStats.collisions, 0u);
      first = false;
    }
    depth = (depth + 1) % 32;
  }
  // The same for Black, whose promotions decode with Black's colour.
  board = NewBoard("r3k2r/8/8/8/3pP3/8/1p6/R3K2R b KQkq e3 0 1");
  SetTableRoot(0);
  for (const Move& m : LegalMoves(*board)) {
    SCOPED_TRACE(Coordinates(m));
    StoreTransTable(*board, 7, 3, m, -42, 9);
    TtProbe r{-1, 0, 0, 0, {}};
    ASSERT_TRUE(ProbeTransTable(*board, r));
    EXPECT_TRUE(SameMove(r.move, m));
  }
}

void WriteToStderr(const char* text) { fputs(text, stderr); }

// Under an address space of what is in use and one megabyte, no table on 2 MB pages fits.
void AllocateWithNoRoomLeft() {
  outputSink = WriteToStderr;
  ReleaseTransTable();
  long pages = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (!statm || fscanf(statm, "%ld", &pages) != 1) exit(3);
  fclose(statm);
  const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (1u << 20);
  const rlimit space{limit, limit};
  if (setrlimit(RLIMIT_AS, &space) != 0) exit(4);
  AllocateTransTable(MinTableBits + 2);
  exit(0);
}

// With no table and no memory for even the smallest one, the engine ends: its error line, on a line of
// its own, and a failure status.
TEST(TransTableMemory, NoTableAtAllEndsTheEngineWithAnError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(AllocateWithNoRoomLeft(), testing::ExitedWithCode(1), "^ERROR: malloc van ptr mislukt\n$");
}

// A subtree past 2^32 nodes is kept as the largest size an entry holds, never as the low bits of its count.
TEST_F(TransTableTest, SubtreeSizesPastTheWordSaturate) {
  const uint64_t wrap = 1ull << 32;
  struct Case {
    uint64_t size;
    uint32_t kept;
  } cases[] = {
      {UINT32_MAX - 1, UINT32_MAX - 1}, {UINT32_MAX, UINT32_MAX},   {wrap, UINT32_MAX},
      {wrap + 5, UINT32_MAX},           {5 * wrap + 3, UINT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    board->position.hashKey[board->position.ply] = kKeyA;
    StoreTransTable(*board, 3, BoundExact, Quiet(SquareOf(2, 1), SquareOf(3, 3)), 7, c.size);
    EXPECT_EQ(ProbeAt(kKeyA).size, c.kept);
  }
}

TEST_F(TransTableTest, DepthAboveThirtyOneIsKeptAsThirtyOne) {
  StoreAt(kKeyA, 40, 1, 5, 1);
  EXPECT_EQ(ProbeAt(kKeyA).depth, 31);
  StoreAt(kKeyA, 31, 1, 5, 1);
  EXPECT_EQ(ProbeAt(kKeyA).depth, 31);
}

TEST_F(TransTableTest, MateScoresCountFromTheStoringNode) {
  struct Case {
    int16_t stored;
    int storeDistance, probeDistance;
    int16_t found;
  } cases[] = {
      {MateScore - 5, 3, 1, MateScore - 3},                 // our mate, seen from nearer the node
      {MateScore - 5, 3, 3, MateScore - 5},                 // unchanged at the same distance
      {int16_t(-(MateScore - 4)), 2, 5, -(MateScore - 7)},  // being mated, seen from further away
      {9900, 3, 1, 9902},
      {9899, 3, 1, 9899},  // not a mate score
      {-9899, 3, 1, -9899},
      {-321, 4, 0, -321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " at " << c.storeDistance << " from " << c.probeDistance);
    board->position.ply = 13;
    SetTableRoot(uint16_t(board->position.ply - c.storeDistance));
    StoreAt(kKeyA, 4, 1, c.stored, 10);
    SetTableRoot(uint16_t(board->position.ply - c.probeDistance));
    EXPECT_EQ(ProbeAt(kKeyA).value, c.found);
  }
}

TEST_F(TransTableTest, NewPutsTheCollidingPositionOnTheSecondLevel) {
  tableOptions.keep = KeepNew;
  StoreAt(kKeyA, 5, 1, 11, 100);
  StoreAt(kKeyB, 2, 2, 22, 1);
  EXPECT_EQ(board->tableStats.collisions, 1u);
  int reads = 0;
  EXPECT_EQ(ProbeAt(kKeyA, &reads).value, 11);
  EXPECT_EQ(reads, 1);
  const TtProbe b = ProbeAt(kKeyB, &reads);
  EXPECT_EQ(b.value, 22);
  EXPECT_EQ(b.flag, 2);
  EXPECT_EQ(reads, 2);
  // A third position replaces the second level; the key's high word separates same-index keys.
  StoreAt(kKeyC, 1, 1, 33, 1);
  EXPECT_EQ(ProbeAt(kKeyC).value, 33);
  EXPECT_EQ(ProbeAt(kKeyB).depth, -1);
  EXPECT_EQ(ProbeAt(kKeyD).depth, -1);
  EXPECT_EQ(ProbeAt(kKeyA, &reads).value, 11);
  EXPECT_EQ(reads, 1);
  // Storing a position again overwrites its own entry without a collision.
  const uint32_t collisions = board->tableStats.collisions;
  StoreAt(kKeyA, 9, 3, 44, 7);
  EXPECT_EQ(board->tableStats.collisions, collisions);
  EXPECT_EQ(ProbeAt(kKeyA).value, 44);
}

TEST_F(TransTableTest, DeepAndBigMethodsMoveTheFirstOccupantDown) {
  struct Case {
    int method;
    int depthB;
    uint32_t sizeB;
    bool bTakesFirstLevel;
  } cases[] = {
      {KeepDeep, 6, 1, true},    {KeepDeep, 5, 1, true},     {KeepDeep, 4, 99999, false}, {KeepBig1, 1, 2000, true},
      {KeepBig1, 1, 1000, true}, {KeepBig1, 30, 999, false}, {KeepBigAll, 1, 2000, true}, {KeepBigAll, 30, 999, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << " depth " << c.depthB << " size " << c.sizeB);
    Fresh();
    tableOptions.keep = c.method;
    StoreAt(kKeyA, 5, 1, 11, 1000);
    StoreAt(kKeyB, c.depthB, 1, 22, c.sizeB);
    int readsA = 0, readsB = 0;
    EXPECT_EQ(ProbeAt(kKeyA, &readsA).value, 11);
    EXPECT_EQ(ProbeAt(kKeyB, &readsB).value, 22);
    EXPECT_EQ(readsA, c.bTakesFirstLevel ? 2 : 1);
    EXPECT_EQ(readsB, c.bTakesFirstLevel ? 1 : 2);
  }
}

TEST_F(TransTableTest, OneLevelTableKeepMethods) {
  struct Case {
    int method;
    bool useFlagOn;
    int flagA, flagB, depthB;
    uint32_t sizeB;
    bool bReplacesA;
  } cases[] = {
      {KeepNew, true, 2, 2, 1, 1, true},       {KeepOld, true, 2, 2, 30, 9999, false},  // the first occupant stays
      {KeepOld, true, 2, 1, 1, 1, true},                                                // an exact result beats a bound
      {KeepOld, true, 1, 1, 1, 1, false},      {KeepOld, false, 2, 1, 1, 1, false},
      {KeepDeep, true, 1, 1, 4, 1, false},     {KeepDeep, true, 1, 1, 5, 1, true},
      {KeepBig1, true, 1, 1, 30, 999, false},  {KeepBig1, true, 1, 1, 1, 1000, true},
      {KeepBigAll, true, 3, 3, 1, 1001, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << " flags " << c.flagA << "/" << c.flagB << " depth "
                                    << c.depthB << " size " << c.sizeB);
    Fresh();
    tableOptions.twoLevel = false;
    tableOptions.useFlag = c.useFlagOn;
    tableOptions.keep = c.method;
    StoreAt(kKeyA, 5, c.flagA, 11, 1000);
    StoreAt(kKeyB, c.depthB, c.flagB, 22, c.sizeB);
    EXPECT_EQ(board->tableStats.collisions, 1u);
    int reads = 0;
    const TtProbe a = ProbeAt(kKeyA, &reads), b = ProbeAt(kKeyB);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(a.depth == -1, c.bReplacesA);
    EXPECT_EQ(b.depth != -1, c.bReplacesA);
  }
}

TEST_F(TransTableTest, OldEntriesAreSweptOrReplaced) {
  tableOptions.ageLimit = 10;
  SetTableRoot(0);
  StoreAt(kKeyA, 5, 1, 11, 1000);
  EXPECT_EQ(AgedAt(10, kKeyA).value, 11);  // stamp 0 + 10 is not below 10: still young
  EXPECT_EQ(AgedAt(11, kKeyA).depth, -1);

  // With time stamps a colliding store moves an old first occupant down without a collision,
  // even under Old, whose first occupant would otherwise stay.
  tableOptions.keep = KeepOld;
  SetTableRoot(0);
  StoreAt(kKeyA, 5, 1, 11, 1000);
  SetTableRoot(20);
  board->tableStats.collisions = 0;
  StoreAt(kKeyB, 1, 2, 22, 1);
  EXPECT_EQ(board->tableStats.collisions, 0u);
  int reads = 0;
  EXPECT_EQ(ProbeAt(kKeyB, &reads).value, 22);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(ProbeAt(kKeyA, &reads).value, 11);
  EXPECT_EQ(reads, 2);

  // One level: the old entry is simply overwritten.
  Fresh();
  tableOptions.ageLimit = 10;
  tableOptions.twoLevel = false;
  tableOptions.keep = KeepOld;
  SetTableRoot(0);
  StoreAt(kKeyA, 5, 1, 11, 1000);
  SetTableRoot(20);
  StoreAt(kKeyB, 1, 2, 22, 1);
  EXPECT_EQ(ProbeAt(kKeyB).value, 22);
  EXPECT_EQ(ProbeAt(kKeyA).depth, -1);
}

// Word 0 holds the flag, the depth, the age stamp and key bits side by side. With every field at its
// largest and the key's low word clear where the stamp lies and set elsewhere, each still reads back
// whole, and a key one bit away in any kept part is another position: at the smallest table, the tests'
// size and a large one.
TEST_F(TransTableTest, FlagDepthStampAndKeyShareTheFirstWordWithoutMixing) {
  for (int bits : {MinTableBits, TestTableBits, 21}) {
    SCOPED_TRACE(bits);
    ASSERT_TRUE(AllocateTransTable(bits));
    tableOptions.ageLimit = 10;
    const uint64_t key = 0x80000001FFFF807Full;
    SetTableRoot(255);
    StoreAt(key, 31, BoundLower, -7, 5);
    const TtProbe r = ProbeAt(key);
    EXPECT_EQ(r.depth, 31);
    EXPECT_EQ(r.flag, BoundLower);
    EXPECT_EQ(r.value, -7);
    // The lowest and highest key bits above both the index and the stamp, and the high word's ends.
    const int lowestKept = bits - 1 > 15 ? bits - 1 : 15;
    for (int bit : {lowestKept, 31, 32, 63}) EXPECT_EQ(ProbeAt(key ^ (1ull << bit)).depth, -1) << bit;
    EXPECT_EQ(AgedAt(265, key).depth, 31);  // stamp 255 + 10 is not below 265: still young
    EXPECT_EQ(AgedAt(266, key).depth, -1);
  }
}

TEST_F(TransTableTest, NothingAgesUnderTheStandardLimit) {
  ASSERT_EQ(tableOptions.ageLimit, 720);
  SetTableRoot(0);
  StoreAt(kKeyA, 5, 1, 11, 1000);
  EXPECT_EQ(AgedAt(MaxStartPly, kKeyA).value, 11);
  tableOptions.keep = KeepOld;
  StoreAt(kKeyB, 1, 2, 22, 1);
  EXPECT_EQ(board->tableStats.collisions, 1u);
}

TEST_F(TransTableTest, UsageFigures) {
  EXPECT_EQ(CountUsedEntries(), 0u);
  StoreAt(kKeyA, 1, 1, 1, 1);
  StoreAt(kKeyB, 1, 1, 2, 1);
  StoreAt(0x77, 1, 1, 3, 1);
  EXPECT_EQ(CountUsedEntries(), 3u);
  EXPECT_DOUBLE_EQ(FillPercentage(), 3 * 100.0 / 65536);
  const double c = 65536;
  EXPECT_EQ(ExpectedCollisions(65536), uint32_t(c - c * (1 - std::exp(-1.0))));
  EXPECT_EQ(ExpectedCollisions(0), 0u);
  tableOptions.twoLevel = false;
  EXPECT_DOUBLE_EQ(FillPercentage(), 2 * 100.0 / 32768);  // the second level is not counted
}

// hashfull is read from the first thousand entries: with two levels those are both levels of the first
// slots, so that a table whose second level fills is not shown as less full than it is.
TEST_F(TransTableTest, FillPermilleSamplesBothLevels) {
  for (uint64_t slot = 0; slot < 10; slot++) {
    StoreAt(0xA5A5A5A500000000ull | slot, 1, BoundExact, 1, 1);
    StoreAt(0x5A5A5A5A00010000ull | slot, 1, BoundExact, 2, 1);
  }
  EXPECT_EQ(CountUsedEntries(), 20u);
  EXPECT_EQ(FillPermille(), 20);
  tableOptions.twoLevel = false;
  EXPECT_EQ(FillPermille(), 10);
}

}  // namespace

// Two threads storing into one slot at once can leave an entry whose words come from both stores. Such
// an entry is found under neither key: it would lend one position's bound, value and move to the other.
TEST_F(TransTableTest, AnEntryTornBetweenTwoStoresIsFoundUnderNeitherKey) {
  // The first level of the key's slot: the two levels of a slot lie side by side.
  const uint32_t slot = 2 * (uint32_t(kKeyA) & ((1u << ttIndexBits) - 1));
  StoreAt(kKeyA, 5, BoundExact, 111, 10);
  const TtEntry a = transTable[slot];
  Fresh();
  StoreAt(kKeyD, 7, BoundLower, 222, 20);
  const TtEntry d = transTable[slot];
  // Every mix of the four words that is neither whole entry.
  for (int fromA = 1; fromA < 15; fromA++) {
    SCOPED_TRACE(fromA);
    TtEntry torn = d;
    for (int w = 0; w < 4; w++)
      if (fromA & (1 << w)) torn.word[w] = a.word[w];
    transTable[slot] = torn;
    EXPECT_EQ(ProbeAt(kKeyA).depth, -1);
    EXPECT_EQ(ProbeAt(kKeyD).depth, -1);
  }
  transTable[slot] = a;
  EXPECT_EQ(ProbeAt(kKeyA).value, 111);
  transTable[slot] = d;
  EXPECT_EQ(ProbeAt(kKeyD).value, 222);
}
