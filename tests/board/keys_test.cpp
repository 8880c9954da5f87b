// tests/board/keys_test.cpp — the key generator, the 781 keys, the duplicate check and position keys.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "board/board.h"
#include "board/keys.h"
#include "support/engine_fixture.h"

namespace {

// Checks hashing from the bottom up: the random number generator, the keys drawn from it, the
// report of duplicates, and the position key that moves update by xor. The key tables are global,
// so a test that reseeds or alters them would affect later ones; the fixture draws the test keys
// again after each test. A board keeps one key per ply, which lets a test compare the keys before
// and after a move without taking it back.
constexpr int Sq(const char* name) { return SquareOf(name[0] - 'a' + 1, name[1] - '0'); }

// Every key in one list, for the checks that treat them alike.
std::vector<uint64_t> AllKeys() {
  // The count is 6 tables * 2 colours * 64 squares = 768, plus 8 en-passant files, 4 castling
  // rights and 1 side key, 781 in total. Padding entries are left out, because they are zero and
  // would look like duplicates.
  std::vector<uint64_t> keys;
  uint64_t(*const tables[6])[153] = {zobrist.pawnHashTable, zobrist.knightHashTable, zobrist.bishopHashTable,
                                     zobrist.rookHashTable, zobrist.queenHashTable,  zobrist.kingHashTable};
  for (auto table : tables)
    for (int c = 0; c < 2; c++)
      for (int file = 1; file <= 8; file++)
        for (int rank = 1; rank <= 8; rank++) keys.push_back(table[c][SquareOf(file, rank)]);
  for (int file = 1; file <= 8; file++) keys.push_back(zobrist.enPassantHashTable[file]);
  for (int c = 0; c < 2; c++)
    for (int side = 0; side < 2; side++) keys.push_back(zobrist.castlingHashTable[c][side]);
  keys.push_back(zobrist.movedHash);
  return keys;
}

// Some of these draw keys from other seeds: each leaves the test seed's keys behind it for the tests after.
class HashKeys : public ::testing::Test {
 protected:
  void TearDown() override { DrawTestKeys(); }
};

TEST_F(HashKeys, GeneratorFollowsTheCLibraryDrand48) {
  for (uint32_t seed : {0u, 1734567890u}) {
    SCOPED_TRACE(seed);
    // Both generators must start from the same seed. The values are compared exactly, which is
    // sound because a 48-bit fraction fits a double without rounding.
    srand48(long(seed));
    SeedRandom48(seed);
    for (int i = 0; i < 5000; i++) ASSERT_EQ(NextRandom48(), drand48()) << "value " << i;
  }
}

TEST_F(HashKeys, NoWordOfAnyKeyIsZeroAndOffBoardEntriesAre) {
  for (uint32_t seed : {0u, 1u, 42u, 1734567890u}) {
    SCOPED_TRACE(seed);
    InitHashKeysWithSeed(seed);
    const std::vector<uint64_t> keys = AllKeys();
    ASSERT_EQ(keys.size(), 781u);
    for (uint64_t key : keys) {
      // The halves are tested separately, since a key with one zero word would still be non-zero
      // as a whole.
      EXPECT_NE(key & 0xffffffffu, 0u);
      EXPECT_NE(key >> 32, 0u);
    }
    for (int s = 0; s < 153; s++) {
      // Skips the playable squares. The file alone is not enough, because the padding rows below
      // a1 have files 1 to 8 too; no upper limit is needed, as the last index, 152, is h8.
      if (FileOf(s) >= 1 && FileOf(s) <= 8 && s >= a1) continue;
      // The six entries are joined by or, so the result is 0 only if every one of them is 0.
      for (int c = 0; c < 2; c++)
        EXPECT_EQ(zobrist.pawnHashTable[c][s] | zobrist.knightHashTable[c][s] | zobrist.bishopHashTable[c][s] |
                      zobrist.rookHashTable[c][s] | zobrist.queenHashTable[c][s] | zobrist.kingHashTable[c][s],
                  0u)
            << "square " << s;
    }
  }
}

// Each word is the integer part of a drand48 value times 4294967295, low word first.
TEST_F(HashKeys, FirstKeyIsDrawnLowWordFirst) {
  InitHashKeysWithSeed(7);
  srand48(7);
  // The declarators are evaluated from left to right, so low takes the first draw and high the
  // second. Swapping them would exchange the halves of the expected key.
  const uint64_t low = uint64_t(drand48() * 4294967295.0), high = uint64_t(drand48() * 4294967295.0);
  EXPECT_EQ(zobrist.pawnHashTable[White][a1], (high << 32) | low);
}

TEST_F(HashKeys, CheckIsSilentOnFreshKeysAndNamesDuplicates) {
  InitHashKeysWithSeed(99);
  testing::internal::CaptureStdout();
  CheckHashKeys();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // Two pairs of equal keys are planted. Both members of a pair are reported, in the order in
  // which the check visits the tables, which puts the side key before the castling keys.
  zobrist.knightHashTable[Black][Sq("e4")] = zobrist.pawnHashTable[White][a1];
  zobrist.castlingHashTable[Black][1] = zobrist.movedHash;
  testing::internal::CaptureStdout();
  CheckHashKeys();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: pawnHashTable[ White ][ a1 ] not unique\n"
            "ERROR: knightHashTable[ Black ][ e4 ] not unique\n"
            "ERROR: movedHash not unique\n"
            "ERROR: castlingHashTable[ Black ][ 1 ] not unique\n");

  // Drawing the keys again removes the planted pairs, so the zero key is the only one left to
  // report. It is named although no other key equals it, and file 3 is printed as the letter C.
  InitHashKeysWithSeed(99);
  zobrist.enPassantHashTable[3] = 0;
  testing::internal::CaptureStdout();
  CheckHashKeys();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: enPassantHashTable[ C ] not unique\n");
}

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// With White to move and no en-passant square, neither the side key nor a file key belongs in the
// expected value.
TEST_F(HashKeys, InitialPositionKeyIsPiecesAndFourRights) {
  const auto board = NewStartBoard();
  const Position& position = board->position;
  uint64_t expected = zobrist.castlingHashTable[White][0] ^ zobrist.castlingHashTable[White][1] ^
                      zobrist.castlingHashTable[Black][0] ^ zobrist.castlingHashTable[Black][1];
  for (int c = 0; c < 2; c++)
    for (int i = 0; i < position.pieceCount[c]; i++)
      expected ^= GetHashTable(position.pieceList[c][i].piece)[position.pieceList[c][i].square];
  EXPECT_EQ(position.hashKey[0], expected);
}

TEST_F(HashKeys, DoubleStepAddsItsFileKeyForOnePly) {
  const auto board = NewBoard(StartFen);
  const Position& position = board->position;
  const uint64_t start = position.hashKey[0];
  // The file key goes in with every double step, whether or not an enemy pawn could capture; here
  // no black pawn stands near e3.
  MakeMove(*board, FindMove(*board, "e2e4"));
  EXPECT_EQ(position.hashKey[1], start ^ zobrist.pawnHashTable[White][Sq("e2")] ^
                                     zobrist.pawnHashTable[White][Sq("e4")] ^ zobrist.enPassantHashTable[5] ^
                                     zobrist.movedHash);
  EXPECT_EQ(position.enPassantSquare[1], Sq("e3"));
  EXPECT_EQ(position.lastIrreversible[1], 1);
  EXPECT_EQ(position.sideToMove, Black);
  MakeMove(*board, FindMove(*board, "g8f6"));
  // Xoring the file key a second time takes it out again, and the side key cancels likewise after
  // two plies. The knight move is reversible, so the last irreversible ply stays 1.
  EXPECT_EQ(position.hashKey[2], position.hashKey[1] ^ zobrist.knightHashTable[Black][g8] ^
                                     zobrist.knightHashTable[Black][Sq("f6")] ^ zobrist.enPassantHashTable[5] ^
                                     zobrist.movedHash);
  EXPECT_EQ(position.lastIrreversible[2], 1);
}

// Keys are equal exactly when placement, rights, en-passant square and side to move agree.
TEST_F(HashKeys, TranspositionsShareAKey) {
  struct Row {
    std::vector<const char*> first, second;
    bool equal;
  };
  // In the fourth row both rooks return home but have lost their rights, so equal placement still
  // gives different keys.
  const Row rows[] = {
      {{"g1f3", "g8f6", "b1c3", "b8c6"}, {"b1c3", "b8c6", "g1f3", "g8f6"}, true},
      {{"e2e4", "e7e5", "g1f3"}, {"g1f3", "e7e5", "e2e4"}, false},  // e4 last: en-passant file still set
      {{"e2e4", "e7e5", "g1f3", "b8c6"}, {"g1f3", "e7e5", "e2e4", "b8c6"}, true},
      {{"g1f3", "g8f6", "h1g1", "h8g8", "g1h1", "g8h8"}, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6"}, false},
      {{"g1f3"}, {"g1h3", "b8c6", "h3g1", "c6b8", "g1f3"}, true},  // a detour of four moves keeps the side key
  };
  for (const Row& row : rows) {
    const auto one = NewBoard(StartFen), other = NewBoard(StartFen);
    for (const char* m : row.first) MakeMove(*one, FindMove(*one, m));
    for (const char* m : row.second) MakeMove(*other, FindMove(*other, m));
    // Keys are read at each board's own ply, as the lines may differ in length: in the last row
    // they end at plies 1 and 5. The equality itself is compared with the flag, so rows that must
    // differ are checked too.
    EXPECT_EQ(one->position.hashKey[one->position.ply] == other->position.hashKey[other->position.ply], row.equal)
        << row.first.front() << " ... vs " << row.second.front() << " ...";
  }
}

// A position set up with Black to move carries the side key just like one reached by a move.
TEST_F(HashKeys, SetUpPositionMatchesThePlayedOne) {
  const auto board = NewBoard(StartFen);
  MakeMove(*board, FindMove(*board, "e2e4"));
  const uint64_t played = board->position.hashKey[board->position.ply];
  EXPECT_EQ(NewBoard("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1")->position.hashKey[0], played);
  // White to move and no en-passant field differ from the played position by exactly two keys;
  // file 5 is the e-file.
  EXPECT_EQ(NewBoard("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1")->position.hashKey[0],
            played ^ zobrist.movedHash ^ zobrist.enPassantHashTable[5]);
}

}  // namespace
