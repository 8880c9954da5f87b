// tests/support/book_file.cpp — polyglot book files made by tests: entries for positions given by their moves.
#include "support/book_file.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <sstream>
#include "board/notation.h"
#include "engine/book.h"
#include "support/engine_fixture.h"

namespace {
const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Takes the low `count` bytes of `v`, highest first: 0x1234 with a count of 2 gives 0x12, then
// 0x34.
void AppendBigEndian(std::string& bytes, uint64_t v, int count) {
  for (int i = count - 1; i >= 0; i--) bytes += char((v >> (8 * i)) & 0xff);
}
}  // namespace

// Built at the first call rather than at program start, because NewStartBoard needs the tables
// that are set up just before the first test.
BoardContext& LineBoard() {
  static const std::unique_ptr<BoardContext> board = NewStartBoard();
  return *board;
}

uint64_t BookLineKey(const std::string& moves) {
  BoardContext& board = LineBoard();
  // Coordinate moves contain no '/', while a FEN separates its ranks with it.
  if (moves.find('/') != std::string::npos) {
    EXPECT_TRUE(SetupFen(board, moves.c_str())) << moves;
    return PolyglotKey(board.position);
  }
  // The board still holds the previous line's position, so the moves must start again from the
  // initial one.
  EXPECT_TRUE(SetupFen(board, StartFen));
  std::istringstream words(moves);
  for (std::string word; words >> word;) {
    Move m{};
    EXPECT_TRUE(FindCoordinateMove(board, word.c_str(), m)) << word << " in " << moves;
    MakeMove(board, m);
  }
  return PolyglotKey(board.position);
}

uint16_t EncodeBookMove(const std::string& text) {
  const int fromFile = text[0] - 'a', fromRank = text[1] - '1', toFile = text[2] - 'a', toRank = text[3] - '1';
  // A letter's index is its promotion code, and the blank keeps 0 for no promotion: n is 1, q is
  // 4.
  const std::string promotions = " nbrq";
  const size_t promotion = text.size() > 4 ? promotions.find(text[4]) : 0;
  // Squares count from a1 = 0, rank by rank. For e2e4, from is 12 and to is 28, giving 12 * 64 +
  // 28 = 796; e7e8q adds 4 << 12.
  return uint16_t(promotion << 12 | (fromRank * 8 + fromFile) << 6 | (toRank * 8 + toFile));
}

std::string BookBytes(const std::vector<BookLine>& lines) {
  std::vector<std::pair<uint64_t, std::string>> entries;
  for (const BookLine& line : lines) {
    std::string entry;
    AppendBigEndian(entry, BookLineKey(line.moves), 8);
    AppendBigEndian(entry, EncodeBookMove(line.move), 2);
    AppendBigEndian(entry, line.weight, 2);
    // The four learn bytes stay zero and bring the entry to 16 bytes.
    AppendBigEndian(entry, 0, 4);
    entries.emplace_back(BookLineKey(line.moves), entry);
  }
  // Stable, so entries for the same position keep the order the test listed them in.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string bytes;
  for (const auto& entry : entries) bytes += entry.second;
  return bytes;
}
