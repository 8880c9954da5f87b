// tests/board/generation_order_test.cpp — the exact order of generated moves in check, double check, pins, castling.
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "board/board.h"
#include "support/engine_fixture.h"

namespace {

// Each order below is worked out by hand from the generation rules, not read off the
// generator: king steps go up, down, right, left (+16, -16, +1, -1), then up-right,
// up-left, down-right, down-left (+17, +15, -15, -17), then castling short before long;
// a single check is answered by captures of the checker (pawns, with the capture
// toward the h-file side first as seen from the checker, then knights, then bishops
// and queens, then rooks and queens), then blocks square by square outward from the
// king (pawn push, knight, diagonal slider, straight slider), then king moves.
// Outside check the pieces move in piece-list order; a FEN sets pieces up from a1 along
// each rank, rank 1 first, and that is the list order.
struct Case {
  const char* what;
  const char* fen;
  const char* moves;  // in generation order, blank-separated
};

const Case cases[] = {
    {"lone king: straight steps before diagonal ones", "8/8/8/8/4K3/8/8/k7 w - - 0 1",
     "e4e5 e4e3 e4f4 e4d4 e4f5 e4d5 e4f3 e4d3"},
    {"distant rook check: capture, then block, then king moves", "k7/8/4r3/8/2B5/8/8/4K3 w - - 0 1",
     "c4e6 c4e2 e1f1 e1d1 e1f2 e1d2"},
    {"captures of the checker: pawns, knight, bishop, rook; then the block", "k7/6B1/8/4r2R/2NP1P2/8/8/4K3 w - - 0 1",
     "f4e5 d4e5 c4e5 g7e5 h5e5 c4e3 e1f1 e1d1 e1f2 e1d2"},
    {"double check: king moves only, the adjacent checking bishop taken", "7k/8/8/8/8/8/R1n2b2/4K3 w - - 0 1",
     "e1e2 e1f1 e1d1 e1f2 e1d2"},
    {"pins: bishop along the pin line, pawn pushes only, knight not at all", "k3r3/8/8/8/1b5b/5p2/3BPN2/4K3 w - - 0 1",
     "e1f1 e1d1 d2c3 d2b4 e2e3 e2e4"},
    {"check by a pawn that just made a double step: en passant among the captures",
     "7k/8/8/2PpP3/2P1K3/8/8/8 w - d6 0 1", "c4d5 e5d6 c5d6 e4e3 e4f4 e4d4 e4f5 e4d5 e4f3 e4d3"},
    {"promotions while in check: capture, then blocks nearest the king first", "K6r/2P3P1/8/8/8/8/8/4k3 w - - 0 1",
     "g7h8q g7h8n g7h8r g7h8b c7c8q c7c8n c7c8r c7c8b g7g8q g7g8n g7g8r g7g8b a8a7 a8b7"},
    {"Black blocks: double step, then knight on the same square; single steps further out",
     "8/3pn3/5pp1/k6R/8/8/8/7K b - - 0 1", "g6h5 d7d5 e7d5 f6f5 e7f5 g6g5 a5a6 a5a4 a5b6 a5b4"},
    {"castling after the king steps, short before long; an attacked b8 does not stop it",
     "r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1",
     "a8a7 a8a6 a8a5 a8a4 a8a3 a8a2 a8a1 a8b8 a8c8 a8d8 e8e7 e8f8 e8d8 e8f7 e8d7 e8g8 e8c8 "
     "h8h7 h8h6 h8h5 h8h4 h8h3 h8h2 h8h1 h8g8 h8f8"},
};

std::vector<std::string> Words(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(GenerationOrder, TableOfPositions) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
    const std::unique_ptr<BoardContext> board = NewBoard(c.fen);
    std::vector<std::string> got;
    for (const Move& m : LegalMoves(*board)) got.push_back(Coordinates(m));
    EXPECT_EQ(got, Words(c.moves));
  }
}

}  // namespace
