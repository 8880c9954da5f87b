// tests/board/move_order_test.cpp — the order in which the generators list moves.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "board/board.h"
#include "support/engine_fixture.h"

namespace {

// Pins the exact sequence in which the generators hand out moves, so a reordering fails here even
// when the set of moves is right. The first three cases turn the moves into coordinate text, so a
// mismatch prints two readable lists. The last two give GenerateMoves a list pointer and a count
// of their own, to see what it leaves in them when it has no move to offer.
std::vector<std::string> Texts(const std::vector<Move>& moves) {
  std::vector<std::string> texts;
  for (const Move& m : moves) texts.push_back(Coordinates(m));
  return texts;
}

TEST(MoveOrder, InitialPositionKnightsFirstThenPawnsAToH) {
  auto board = NewStartBoard();
  const std::vector<std::string> expected = {"b1c3", "b1a3", "g1h3", "g1f3", "a2a3", "a2a4", "b2b3",
                                             "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                                             "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  const std::vector<Move> moves = LegalMoves(*board);
  EXPECT_EQ(Texts(moves), expected);
  for (const Move& m : moves)
    if (board->position.board[m.from] & Pawn) {
      // The difference is 2 only for a white double step: a2a4 gives 4 - 2 = 2 and a2a3 gives 1.
      // Black's would give -2, so this check relies on White being to move.
      EXPECT_EQ(m.flags, RankOf(m.to) - RankOf(m.from) == 2 ? MoveDoublePush : 0);
    }
}

// Every promotion comes as queen, knight, rook, bishop, for the push and for each capture.
TEST(MoveOrder, PromotionsQueenKnightRookBishop) {
  struct Row {
    const char* fen;
    std::vector<std::string> pawnMoves;  // the pawn's moves, in generator order
  };
  const Row rows[] = {
      {"1r2r3/3P4/8/8/8/8/8/k5K1 w - - 0 1", {"d7d8q", "d7d8n", "d7d8r", "d7d8b", "d7e8q", "d7e8n", "d7e8r", "d7e8b"}},
      {"7k/8/8/8/8/8/1p6/R1N3K1 b - - 0 1",
       {"b2b1q", "b2b1n", "b2b1r", "b2b1b", "b2c1q", "b2c1n", "b2c1r", "b2c1b", "b2a1q", "b2a1n", "b2a1r", "b2a1b"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fen);
    auto board = NewBoard(row.fen);
    std::vector<Move> pawnMoves;
    for (const Move& m : LegalMoves(*board))
      if (board->position.board[m.from] & Pawn) pawnMoves.push_back(m);
    EXPECT_EQ(Texts(pawnMoves), row.pawnMoves);
    for (const Move& m : pawnMoves) {
      // The low bit of a piece code is its colour; the first row tests this for White, the second
      // for Black.
      EXPECT_EQ(m.promotion & 1, board->position.sideToMove);
      EXPECT_EQ(m.flags, m.captured ? (MovePromotion | MoveCapture) : MovePromotion);
    }
  }
}

// The quiescence generator lists the promotion push too, in the same piece order.
TEST(MoveOrder, QuiescencePromotionPushesInTheSameOrder) {
  auto board = NewBoard("4k3/8/8/8/8/8/1p6/4K3 b - - 0 1");
  // GenerateCaptures is called directly here, so the checks and pins of this position are computed
  // beforehand.
  FindChecksAndPins(*board);
  Move* list = nullptr;
  int n = 0;
  GenerateCaptures(*board, list, n);
  std::vector<Move> moves(list, list + n);
  std::vector<std::string> pawnMoves;
  for (const Move& m : moves)
    if (m.from == SquareOf(2, 2)) pawnMoves.push_back(Coordinates(m));
  EXPECT_EQ(pawnMoves, (std::vector<std::string>{"b2b1q", "b2b1n", "b2b1r", "b2b1b"}));
}

TEST(MoveOrder, NoLegalMoveReturnsZeroAndLeavesTheListPointer) {
  auto board = NewBoard("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  const uint32_t calls = board->moveCounters.generatorCalls;
  // A pointer to a local array shows whether the call replaced it, and -1 in n shows that the 0
  // was really written.
  Move sentinel[1];
  Move* list = sentinel;
  int n = -1;
  GenerateMoves(*board, list, n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list, sentinel);
  EXPECT_EQ(board->moveCounters.generatorCalls, calls + 1) << "an empty result still counts as a call";
}

TEST(MoveOrder, MoreThanTwoCheckersIsReportedWithoutMoves) {
  auto board = NewBoard("4k3/8/8/8/8/3n1n2/8/r3K3 w - - 0 1");
  Move sentinel[1];
  Move* list = sentinel;
  int n = -1;
  // The rook on a1 and the knights on d3 and f3 all attack e1. The report goes to standard output,
  // so it is captured around the call.
  testing::internal::CaptureStdout();
  GenerateMoves(*board, list, n);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error (times in check): 3\n");
  EXPECT_EQ(n, 0);
  EXPECT_EQ(list, sentinel);
}

}  // namespace
