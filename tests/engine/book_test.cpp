// tests/engine/book_test.cpp — the polyglot key, the book file read by search, its move, and files that are no book.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cstdio>
#include <map>
#include <set>
#include "board/notation.h"
#include "engine/book.h"
#include "support/book_file.h"
#include "support/engine_fixture.h"
#include "support/engine_process.h"

namespace {
const char* const DebianBook = "/usr/share/games/gnuchess/book.bin";

std::string OpenError(const std::string& path) {
  std::string error;
  if (OpenBook(path, error)) return "";
  return error.empty() ? "(no reason given)" : error;
}

}  // namespace

// The keys the format's description publishes, one for each term of the key: the side, castling
// rights lost by a king move, an en-passant file that counts and one that does not.
TEST(PolyglotKey, MatchesThePublishedKeys) {
  struct Case {
    const char* moves;
    uint64_t key;
  } cases[] = {
      {"", 0x463b96181691fc9cull},
      {"e2e4", 0x823c9b50fd114196ull},  // e3 is passed, but no black pawn can take there
      {"e2e4 d7d5", 0x0756b94461c50fb0ull},
      {"e2e4 d7d5 e4e5", 0x662fafb965db29d4ull},
      {"e2e4 d7d5 e4e5 f7f5", 0x22a48b5a8e47ff78ull},  // e5 stands beside f5: the f file counts
      {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652a607ca3f242c1ull},
      {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00fdd303c946bdd9ull},
      {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3c8123ea7b067637ull},
      {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5c3f9b829b279560ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    EXPECT_EQ(BookLineKey(c.moves), c.key);
  }
}

// The entries of a key are the whole run of them, found wherever they lie in the file.
TEST(BookFile, ReadsEveryEntryOfAKeyAndNoOther) {
  TempDir dir;
  std::vector<BookLine> lines = {{"", "e2e4", 30}, {"", "d2d4", 10}, {"", "c2c4", 5}};
  for (const char* reply : {"e7e5", "c7c5", "e7e6", "c7c6", "d7d6", "g7g6"}) lines.push_back({"e2e4", reply, 1});
  lines.push_back({"d2d4", "d7d5", 1});
  dir.WriteFile("book.bin", BookBytes(lines));
  ASSERT_EQ(OpenError(dir.Path() + "/book.bin"), "");
  struct Case {
    const char* moves;
    size_t entries;
  } cases[] = {{"", 3}, {"e2e4", 6}, {"d2d4", 1}, {"c2c4", 0}, {"e2e4 e7e5", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    BookEntry entries[MaxBookEntries];
    const uint64_t key = BookLineKey(c.moves);
    const int n = ReadBookEntries(key, entries, MaxBookEntries);
    EXPECT_EQ(size_t(n), c.entries);
    for (int i = 0; i < n; i++) EXPECT_EQ(entries[i].key, key);
  }
  CloseBook();
}

// The heaviest move with the option; castling written king-takes-rook is the king's step; an entry
// that is not legal in the position (a key collision, a broken book) is never played, nor one of weight 0.
TEST(BookFile, PlaysOnlyLegalWeightedMovesAndMapsCastling) {
  const std::string castles = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
  const std::string blackCastles = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
  TempDir dir;
  dir.WriteFile("book.bin", BookBytes({{"", "e2e4", 30},
                                       {"", "d2d4", 100},
                                       {"", "e2e5", 1000},  // no such move
                                       {"", "g1f3", 0},
                                       {castles, "e1h1", 5},
                                       {blackCastles, "e8a8", 5},
                                       {"e2e4", "e7e5", 0}}));
  ASSERT_EQ(OpenError(dir.Path() + "/book.bin"), "");
  struct Case {
    std::string moves;
    bool found;
    const char* best;
  } cases[] = {{"", true, "d2d4"}, {castles, true, "e1g1"}, {blackCastles, true, "e8c8"}, {"e2e4", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moves);
    BookLineKey(c.moves);
    Move m{};
    ASSERT_EQ(FindBookMove(LineBoard(), true, m), c.found);
    if (c.found) EXPECT_EQ(Coordinates(m), c.best);
  }
  // Drawn by weight, the position's moves are the two legal ones with a weight.
  BookLineKey("");
  std::set<std::string> drawn;
  for (int i = 0; i < 200; i++) {
    Move m{};
    ASSERT_TRUE(FindBookMove(LineBoard(), false, m));
    drawn.insert(Coordinates(m));
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"e2e4", "d2d4"}));
  CloseBook();
}

// Draws follow the weights: 3 to 1 gives e2e4 about three times in four.
TEST(BookFile, DrawsInProportionToTheWeights) {
  TempDir dir;
  dir.WriteFile("book.bin", BookBytes({{"", "e2e4", 300}, {"", "d2d4", 100}}));
  ASSERT_EQ(OpenError(dir.Path() + "/book.bin"), "");
  SeedBookDraws(7);
  BookLineKey("");
  std::map<std::string, int> counts;
  for (int i = 0; i < 4000; i++) {
    Move m{};
    ASSERT_TRUE(FindBookMove(LineBoard(), false, m));
    counts[Coordinates(m)]++;
  }
  // 3000 expected, with a standard deviation of 27.
  EXPECT_GT(counts["e2e4"], 2850);
  EXPECT_LT(counts["e2e4"], 3150);
  EXPECT_EQ(counts["e2e4"] + counts["d2d4"], 4000);
  CloseBook();
}

// Whatever is no book is refused with its reason, and leaves no book open.
TEST(BookFile, FilesThatAreNoBookAreRefusedWithTheReason) {
  TempDir dir;
  const std::string good = BookBytes({{"", "e2e4", 1}, {"e2e4", "e7e5", 1}, {"e2e4 e7e5", "g1f3", 1}});
  dir.WriteFile("cut.bin", good.substr(0, good.size() - 5));
  dir.WriteFile("empty.bin", "");
  dir.WriteFile("zeros.bin", std::string(64, '\0'));
  dir.WriteFile("text.bin", std::string("This is a text file and no book at all, written in 64 bytes!!!!\n"));
  // Entries out of key order: the file's own entries reversed.
  std::string reversed;
  for (size_t at = good.size(); at >= 16; at -= 16) reversed += good.substr(at - 16, 16);
  dir.WriteFile("reversed.bin", reversed);
  mkdir((dir.Path() + "/folder").c_str(), 0700);
  mkfifo((dir.Path() + "/fifo").c_str(), 0600);
  struct Case {
    const char* name;
    const char* reason;
  } cases[] = {
      {"missing.bin", "cannot be opened: No such file or directory"},
      {"folder", "is a directory"},
      {"fifo", "is not a regular file"},
      {"empty.bin", "is empty"},
      {"cut.bin", "is truncated"},
      {"zeros.bin", "is not a polyglot book"},
      {"text.bin", "is not a polyglot book"},
      {"reversed.bin", "is not a polyglot book"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path() + "/" + c.name;
    const std::string error = OpenError(path);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(BookIsOpen());
  }
}

// Debian's book, read with these keys: from the start, every position its moves lead to for four
// plies is in it again, and every move it gives there is legal.
TEST(BookFile, DebiansBookAgreesWithTheKeys) {
  struct stat info;
  if (stat(DebianBook, &info) != 0) GTEST_SKIP() << DebianBook << " is not installed (Debian: gnuchess-book)";
  ASSERT_EQ(OpenError(DebianBook), "");
  std::vector<std::string> level = {""};
  int positions = 0;
  for (int ply = 0; ply < 4; ply++) {
    std::vector<std::string> next;
    for (const std::string& moves : level) {
      BookEntry entries[MaxBookEntries];
      const int n = ReadBookEntries(BookLineKey(moves), entries, MaxBookEntries);
      EXPECT_GT(n, 0) << "not in the book: " << moves;
      positions++;
      for (int i = 0; i < n; i++) {
        char text[8];
        BookMoveText(entries[i].move, text);
        std::string coordinates = text;
        if (coordinates == "e1h1" || coordinates == "e8h8") coordinates[2] = 'g';
        if (coordinates == "e1a1" || coordinates == "e8a8") coordinates[2] = 'c';
        BookLineKey(moves);
        Move m{};
        EXPECT_TRUE(FindCoordinateMove(LineBoard(), coordinates.c_str(), m)) << text << " after " << moves;
        // The heaviest replies only, to keep the walk small.
        if (entries[i].weight * 4 >= entries[0].weight && next.size() < 40)
          next.push_back(moves.empty() ? coordinates : moves + " " + coordinates);
      }
    }
    level = next;
  }
  EXPECT_GT(positions, 20);
  CloseBook();
}
