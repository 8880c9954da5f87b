// tests/eval/evaluate_test.cpp — StandPat's mate, stalemate and check answers, its static score and table bounds.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "board/board.h"
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"
#include "support/engine_fixture.h"

namespace {

// Checks the static evaluation twice: on chosen positions with known verdicts, and at every node
// of small move trees against the legal move generator. The fixture loads a position into a fresh
// worker and builds its evaluation tables; StandPat then answers with a mate distance, 0 for
// stalemate, -16000 for a check that can be met, or the balance seen by the side to move. Its
// check and pin analysis stays in the worker, where the tree walk uses it to test KingCanMove and
// CanInterpose.
constexpr int Sq(const char* name) { return SquareOf(name[0] - 'a' + 1, name[1] - '0'); }

// Depth -1 stands for no usable table entry; the bounds test below shows that even an exact value
// is ignored at that depth.
int16_t EvaluateWithoutTable(Worker& w) { return StandPat(w, -1, 0, 0, 0); }

// Material and table values of the side to move minus the opponent's, read from the board.
int16_t BalanceFromBoard(BoardContext& board) {
  // The lowest bit of a piece code is its colour, numbered as sideToMove is, so one index serves
  // both. Adding up square by square avoids the running totals in the position, so a wrong total
  // cannot hide behind itself.
  int sum[2] = {0, 0};
  for (int s = 0; s < BoardSize; s++) {
    const uint8_t code = board.position.board[s];
    if (code == Empty || code == OffBoard) continue;
    sum[code & 1] += board.terms.pieceValue[code] + GetEvalTable(board, code)[s];
  }
  return int16_t(sum[board.position.sideToMove] - sum[1 - board.position.sideToMove]);
}

class Evaluation : public ::testing::Test {
 protected:
  // Each call replaces the worker, so references into the previous one must not be kept. The
  // tables are built after loading because they belong to the worker's board.
  void SetUpPosition(const char* fen) {
    worker = NewWorker(fen);
    BuildEvalTables(*worker);
    worker->startPly = 0;
  }
  std::unique_ptr<Worker> worker;
};

TEST_F(Evaluation, FoolsMateScoresTheDistanceFromTheRoot) {
  SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Each move is looked up in the position the previous one left, so finding and making must
  // alternate.
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) MakeMove(*worker, FindMove(*worker, m));
  worker->startPly = 0;
  EXPECT_EQ(EvaluateWithoutTable(*worker), 4 - 10000);
  // The score counts plies from startPly, not from the start of the game: with four plies played,
  // a root at 0 gives -9996 and a root at 2 gives -9998.
  worker->startPly = 2;
  EXPECT_EQ(EvaluateWithoutTable(*worker), 2 - 10000);
  worker->startPly = 0;
}

TEST_F(Evaluation, RecognisesMateStalemateAndCheckExactly) {
  enum Kind { Mate, Stalemate, CheckWithEscape, Static };
  struct Row {
    const char* fen;
    Kind kind;
    const char* why;
  };
  // The two rows with the king on a5 and the pawn on e5 differ only in the rook. Taking on d6
  // clears both d5 and e5, so a rook on h5 would then hit the king and the capture is illegal,
  // while a rook on h4 leaves it legal.
  const Row rows[] = {
      {"8/8/8/8/8/5k2/5p2/5K2 w - - 0 1", Stalemate, "king boxed in, nothing else"},
      {"8/8/8/8/8/5k2/P4p2/5K2 w - - 0 1", Static, "a pawn that can still push"},
      {"4k3/8/8/8/8/8/8/Q3K2r w - - 0 1", CheckWithEscape, "in check, however much material"},
      {"k5r1/8/4p3/3pP3/8/8/r7/7K w - d6 0 1", Static, "en passant is the only move"},
      {"2b4k/2p5/4p3/K2pP3/7r/b1n5/8/8 w - d6 0 1", Static, "en passant with the king on the rank, nothing behind"},
      {"2b4k/2p5/4p3/K2pP2r/8/b1n5/8/8 w - d6 0 1", Stalemate, "en passant would expose the king along the rank"},
      {"8/8/1k6/8/K6r/8/b3P3/1n6 w - - 0 1", CheckWithEscape, "only the double step interposes"},
      {"8/8/3ppp2/3pkp2/2pP1N2/2P1PP2/8/7K b - d3 0 1", CheckWithEscape, "only en passant removes the checking pawn"},
      {"8/8/1k6/8/K6r/4p3/b3P3/1n6 w - - 0 1", Mate, "the double step is blocked"},
      {"7r/K6r/8/1k2P3/8/8/8/8 w - - 0 1", Mate, "a pawn on the fifth rank cannot reach the seventh"},
      {"8/8/8/8/2k5/8/2q5/K7 w - - 0 1", Stalemate, "king alone in the corner"},
      {"4k3/8/8/8/8/6n1/3PPP2/3QK2R w K - 0 1", Static, "king cannot move, other pieces can"},
      {"6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", Mate, "smothered mate"},
      {"r3k3/p7/8/8/8/8/8/4K2R b q - 0 1", Static, "Black to move"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fen) + " (" + row.why + ")");
    SetUpPosition(row.fen);
    uint8_t before[BoardSize];
    memcpy(before, worker->position.board, sizeof(worker->position.board));
    const int16_t score = EvaluateWithoutTable(*worker);
    EXPECT_EQ(memcmp(before, worker->position.board, sizeof(worker->position.board)), 0)
        << "pieces lifted for a test must be put back";
    switch (row.kind) {
      // A freshly loaded position is itself the root, so the mate distance is 0 and the score
      // exactly -10000.
      case Mate: EXPECT_EQ(score, -10000); break;
      case Stalemate: EXPECT_EQ(score, 0); break;
      case CheckWithEscape: EXPECT_EQ(score, -16000); break;
      case Static:
        EXPECT_EQ(score, BalanceFromBoard(*worker));
        // A balance of 0 would look the same as a stalemate answer, so a new static row needs
        // unequal sides.
        EXPECT_NE(score, 0) << "every static row has unequal material";
        break;
    }
  }
}

// King side: f1 attacked by the knight, so neither the step nor castling is possible.
TEST_F(Evaluation, KingCanMoveCountsCastlingOnlyThroughSafeSquares) {
  SetUpPosition("4k3/8/8/8/8/6n1/3PPP2/3QK2R w K - 0 1");
  // KingCanMove is called here without StandPat before it, so the check and pin analysis is run by
  // hand for each new position.
  FindChecksAndPins(*worker);
  EXPECT_EQ(KingCanMove(*worker, e1), 0);
  SetUpPosition("4k3/8/8/8/8/7n/3PPP2/3QK2R w K - 0 1");
  FindChecksAndPins(*worker);
  EXPECT_EQ(KingCanMove(*worker, e1), 1) << "g1 attacked, f1 free and safe";
  SetUpPosition("1r2k3/8/8/8/8/8/3PPP2/R3KB2 w Q - 0 1");
  FindChecksAndPins(*worker);
  EXPECT_EQ(KingCanMove(*worker, e1), 1) << "b1 attacked does not matter";
}

TEST_F(Evaluation, StoredBoundsNarrowTheStaticScore) {
  SetUpPosition("8/8/8/8/8/5k2/P4p2/5K2 w - - 0 1");
  const int16_t s = EvaluateWithoutTable(*worker);
  struct Row {
    int depth;
    int flag;
    int value;
    int expected;
  };
  // Flag 2 gives the smaller of the static score and the stored value, flag 3 the larger: a stored
  // s - 50 yields s - 50 under flag 2 but s under flag 3.
  const Row rows[] = {
      {0, 1, s - 50, s - 50}, {5, 1, s + 50, s + 50},  // exact, whatever the depth
      {0, 2, s + 50, s},      {0, 2, s - 50, s - 50},  // upper bound
      {0, 3, s + 50, s + 50}, {0, 3, s - 50, s},       // lower bound
      {0, 0, s + 50, s},      {-1, 1, s - 50, s},      // no usable entry
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "depth " << row.depth << " flag " << row.flag << " value " << row.value);
    EXPECT_EQ(StandPat(*worker, row.depth, int16_t(row.value), uint8_t(row.flag), 7), row.expected);
  }
  // The option outlives this test, so it must be switched on again. EXPECT rather than ASSERT lets
  // a failing check still reach that line.
  tableOptions.value = false;
  EXPECT_EQ(StandPat(*worker, 0, int16_t(s - 50), 1, 7), s) << "bounds are used only with the value option on";
  tableOptions.value = true;

  const int savedKeep = tableOptions.keep;
  tableOptions.keep = KeepBigAll;
  // The counters already hold earlier calls, so only their growth is compared. With KeepBigAll the
  // last argument, 123, is added to both.
  const uint32_t nodes = worker->nodeCount, credited = worker->creditedNodes;
  StandPat(*worker, 0, int16_t(s), 1, 123);
  EXPECT_EQ(worker->nodeCount, nodes + 123);
  EXPECT_EQ(worker->creditedNodes, credited + 123);
  tableOptions.keep = savedKeep;
}

// At every node of these trees Evaluate's verdict must agree with the full move generator.
void Agree(Worker& w, int depth, std::vector<std::string>& path) {
  // A failed ASSERT leaves only the current call. This test makes the remaining calls return at
  // once, so the first bad position is reported without a flood of others.
  if (::testing::Test::HasFailure()) return;
  const std::vector<Move> moves = LegalMoves(w);
  const int s = w.position.sideToMove;
  uint8_t before[BoardSize];
  memcpy(before, w.position.board, sizeof(w.position.board));
  const int16_t score = EvaluateWithoutTable(w);
  const bool inCheck = w.checksAndPins.checkCount > 0;
  std::string where;
  for (const std::string& m : path) where += " " + m;

  // The root has startPly 0, so ply is the mate distance: mate at ply 3 must score -9997. The
  // static case compares with the running sums, which MakeMove and UnmakeMove have to keep right
  // along the path.
  if (moves.empty())
    ASSERT_EQ(score, inCheck ? int16_t(int(w.position.ply) - 10000) : 0) << where;
  else if (inCheck)
    ASSERT_EQ(score, -16000) << where;
  else
    ASSERT_EQ(score, int16_t(w.position.positionalSum[s] + w.position.material[s] - w.position.positionalSum[1 - s] -
                             w.position.material[1 - s]))
        << where;
  ASSERT_EQ(memcmp(before, w.position.board, sizeof(w.position.board)), 0) << where;

  // Evaluate left the check and pin analysis of this position in place.
  bool kingMove = false, interposition = false;
  const int k = w.position.kingSquare[s];
  for (const Move& m : moves) {
    kingMove |= m.from == k;
    // Walks from the king towards a single line checker, stopping before its square. With the king
    // on a4 and a rook on h4 the squares are b4 to g4, so e2e4 counts as an interposition.
    // Captures and king moves do not.
    if (w.checksAndPins.checkCount == 1 && w.checksAndPins.checkers[0].direction && m.from != k && !m.captured)
      for (int b = k + w.checksAndPins.checkers[0].direction; b != w.checksAndPins.checkers[0].square;
           b += w.checksAndPins.checkers[0].direction)
        interposition |= m.to == b;
  }
  ASSERT_EQ(KingCanMove(w, k), int(kingMove)) << where;
  // CanInterpose is asked only where at least one square lies between king and checker; double
  // checks, checkers without a direction and adjacent ones are left out.
  if (w.checksAndPins.checkCount == 1 && w.checksAndPins.checkers[0].direction &&
      k + w.checksAndPins.checkers[0].direction != w.checksAndPins.checkers[0].square) {
    ASSERT_EQ(CanInterpose(w), int(interposition)) << where;
  }

  // Leaves are checked before this return, so depth 4 covers positions from ply 0 to ply 4.
  if (depth == 0) return;
  // StandPat and the checks above are finished with this node's analysis by now; the moves are a
  // local copy, so deeper calls cannot disturb the loop.
  for (const Move& m : moves) {
    path.push_back(Coordinates(m));
    MakeMove(w, m);
    Agree(w, depth - 1, path);
    UnmakeMove(w);
    path.pop_back();
  }
}

TEST_F(Evaluation, AgreesWithTheMoveGeneratorThroughoutPerftTrees) {
  struct Row {
    const char* fen;
    int depth;
  };
  const Row rows[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3},
      {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 3},
      {"7k/8/5K2/6Q1/8/8/8/8 w - - 0 1", 4},
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 4},
      {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 5},
      {"8/8/8/4k3/2pP4/8/8/4K3 b - d3 0 1", 5},
      {"8/8/1k6/8/K6r/8/b3P3/1n6 w - - 0 1", 4},
      {"8/8/3ppp2/3pkp2/2pP1N2/2P1PP2/8/7K b - d3 0 1", 4},
      {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fen);
    SetUpPosition(row.fen);
    std::vector<std::string> path;
    Agree(*worker, row.depth, path);
    // The failure inside Agree does not end this test, so it stops here before the next position.
    if (HasFailure()) return;
  }
}

}  // namespace
