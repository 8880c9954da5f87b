// Move ordering: the CompareMoves rules, the root sort, the best-first selection and PromoteMove.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include "eval/eval.h"
#include "search/search.h"
#include "support/engine_fixture.h"

namespace {

// Promotions (with and without capture), captures of several victims by several attackers,
// and quiet moves of different pieces.
constexpr const char* kMixedFen = "r3k3/1P6/8/3n1q2/1NP1P3/8/8/R3KB2 w - - 0 1";
constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

// a must come before b, by one rule, in both directions of the comparison.
void ExpectBefore(Worker& worker, const char* a, const char* b) {
  SCOPED_TRACE(std::string(a) + " before " + b);
  const Move ma = FindMove(worker, a), mb = FindMove(worker, b);
  EXPECT_EQ(CompareMoves(worker, ma, mb), -1);
  EXPECT_EQ(CompareMoves(worker, mb, ma), 1);
}

class OrderingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    worker = NewWorker(kMixedFen);
    BuildEvalTables(*worker);
  }
  std::unique_ptr<Worker> worker;
};

TEST_F(OrderingTest, PromotionThenVictimThenCheaperAttacker) {
  ExpectBefore(*worker, "b7b8q", "b7b8n");  // higher promotion
  ExpectBefore(*worker, "b7b8n", "e4f5");   // any promotion before capturing the queen
  ExpectBefore(*worker, "b7a8q", "b7b8q");  // same promotion: the capture first
  ExpectBefore(*worker, "e4f5", "e4d5");    // queen victim before knight victim
  ExpectBefore(*worker, "e4f5", "a1a8");    // queen victim before rook victim, whatever the attacker
  ExpectBefore(*worker, "c4d5", "b4d5");    // same victim: the pawn before the knight
  ExpectBefore(*worker, "c4c5", "b4a6");    // quiet: the cheaper mover first
  // Pieces of equal value (no bishop-pair bonus): the smaller piece code decides.
  worker->terms.pieceValue[White | Bishop] = worker->terms.pieceValue[White | Knight];
  ExpectBefore(*worker, "b4a6", "f1e2");
  ExpectBefore(*worker, "b4c6", "f1h3");
  SetPieceValues(*worker);
}

TEST_F(OrderingTest, HistoryOnlySeparatesMovesOfTheSamePiece) {
  worker->historyTable[White][SquareOf(2, 4)][SquareOf(1, 6)] = 60000;  // Nb4-a6
  ExpectBefore(*worker, "b4a6", "b4c6");
  ExpectBefore(*worker, "c4c5", "b4a6");  // the pawn still comes first
  worker->historyTable[White][SquareOf(2, 4)][SquareOf(3, 6)] = 60001;
  ExpectBefore(*worker, "b4c6", "b4a6");
}

TEST_F(OrderingTest, TableGainDecidesLastAndEqualMovesTie) {
  const Move toA6 = FindMove(*worker, "b4a6"), toC6 = FindMove(*worker, "b4c6");
  const int16_t* table = GetEvalTable(*worker, worker->position.board[toA6.from]);
  const int gainA6 = table[toA6.to] - table[toA6.from], gainC6 = table[toC6.to] - table[toC6.from];
  ASSERT_NE(gainA6, gainC6) << "the position must separate the two knight moves by the table";
  EXPECT_EQ(CompareMoves(*worker, toC6, toA6), gainC6 > gainA6 ? -1 : 1);
  EXPECT_EQ(CompareMoves(*worker, toA6, toC6), gainC6 > gainA6 ? 1 : -1);
  for (const Move& m : LegalMoves(*worker)) EXPECT_EQ(CompareMoves(*worker, m, m), 0);
}

TEST(OrderingRecaptureTest, RecaptureOnTheLastSquareComesFirst) {
  auto worker = NewWorker("4k3/1P6/8/8/3p4/4P2Q/8/4KN2 b - - 0 1");
  BuildEvalTables(*worker);
  MakeMove(*worker, FindMove(*worker, "d4e3"));
  ExpectBefore(*worker, "f1e3", "b7b8q");  // before a queen promotion elsewhere
  ExpectBefore(*worker, "h3e3", "b7b8q");
  ExpectBefore(*worker, "f1e3", "h3e3");  // two recaptures: the smaller mover first
  UnmakeMove(*worker);
}

// No move may stand after one CompareMoves puts before it.
void ExpectInCompareOrder(const Worker& worker, const std::vector<Move>& list) {
  for (size_t i = 0; i < list.size(); i++)
    for (size_t j = i + 1; j < list.size(); j++)
      EXPECT_NE(CompareMoves(worker, list[j], list[i]), -1)
          << Coordinates(list[j]) << " after " << Coordinates(list[i]);
}

bool SameMultiset(std::vector<Move> a, std::vector<Move> b) {
  auto key = [](const Move& m) { return std::make_tuple(m.from, m.to, m.captured, m.promotion, m.flags); };
  auto less = [&](const Move& x, const Move& y) { return key(x) < key(y); };
  std::sort(a.begin(), a.end(), less);
  std::sort(b.begin(), b.end(), less);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameMove);
}

TEST(OrderingSortTest, RootSortAndSelectionFollowCompareMoves) {
  struct Case {
    const char* fen;
    const char* before;  // a move played first, so that recaptures count
  } cases[] = {{kKiwipete, nullptr}, {kMixedFen, nullptr}, {kKiwipete, "e5f7"}, {kKiwipete, "e2a6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + (c.before ? c.before : ""));
    auto worker = NewWorker(c.fen);
    BuildEvalTables(*worker);
    if (c.before) MakeMove(*worker, FindMove(*worker, c.before));
    const std::vector<Move> generated = LegalMoves(*worker);
    ASSERT_GE(generated.size(), 4u);

    std::vector<Move> sorted = generated;
    SortRootMoves(*worker, sorted.data(), int(sorted.size()));
    EXPECT_TRUE(SameMultiset(sorted, generated));
    ExpectInCompareOrder(*worker, sorted);

    // The lazy selection of the tree search takes the same order one move at a time.
    std::vector<Move> taken;
    MoveSelection selection = StartSelection(*worker, generated.data(), int(generated.size()), false);
    while (selection.remaining > 0) taken.push_back(NextBest(*worker, selection));
    EXPECT_TRUE(SameMultiset(taken, generated));
    ExpectInCompareOrder(*worker, taken);
  }
}

// The best-first selection over the moves themselves, each comparison made afresh: what the keyed
// selection must reproduce move for move.
struct PlainSelection {
  const Worker& worker;
  std::vector<Move> heap;
  int remaining;
  PlainSelection(const Worker& w, const std::vector<Move>& moves)
      : worker(w), heap(moves), remaining(int(moves.size())) {
    for (int k = remaining / 2 - 1; k >= 1; k--) SiftDown(k, remaining - 1);
  }
  void SiftDown(int k, int last) {
    const Move held = heap[k];
    for (int c; (c = 2 * k + 1) <= last; k = c) {
      if (c < last && CompareMoves(worker, heap[c + 1], heap[c]) == -1) c++;
      if (CompareMoves(worker, heap[c], held) != -1) break;
      heap[k] = heap[c];
    }
    heap[k] = held;
  }
  Move Next() {
    const int i = --remaining;
    if (i > 0) SiftDown(0, i);
    const Move m = heap[0];
    if (i > 0) heap[0] = heap[i];
    return m;
  }
};

// The subtrees searched between two selections add to the history, and at the first ply of a position
// whose history was dropped the last move's square changes too: every selection reads them as they
// are then, exactly as comparisons of the moves themselves would. A selection told the history stays
// as it is builds its heap only for the second move, and takes the same moves.
TEST(OrderingSelectionTest, KeyedSelectionTakesTheMovesOfAFreshComparison) {
  struct Case {
    const char* fen;
    bool historyFixed, lastSquareChanges;
  } cases[] = {{kMixedFen, false, false}, {kMixedFen, false, true}, {kKiwipete, false, false},
               {kKiwipete, false, true},  {kMixedFen, true, false}, {kKiwipete, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + (c.historyFixed ? " history fixed" : "") +
                 (c.lastSquareChanges ? " last square changes" : ""));
    auto worker = NewWorker(c.fen);
    BuildEvalTables(*worker);
    // Some history from before the node, so that it separates moves from the start.
    const std::vector<Move> generated = LegalMoves(*worker);
    const int n = int(generated.size());
    for (int j = 0; j < n; j += 3)
      worker->historyTable[worker->position.sideToMove][generated[j].from][generated[j].to] = uint16_t(j);
    MoveSelection keyed = StartSelection(*worker, generated.data(), n, c.historyFixed);
    PlainSelection plain(*worker, generated);
    for (int step = 0; step < n; step++) {
      const Move a = NextBest(*worker, keyed), b = plain.Next();
      ASSERT_TRUE(SameMove(a, b)) << "step " << step << ": " << Coordinates(a) << " instead of " << Coordinates(b);
      // Between selections: a move of the list gains history, more than any before it, and the last
      // square moves to another move's target.
      const Move& gainer = generated[(step * 7 + 3) % n];
      if (!c.historyFixed)
        worker->historyTable[worker->position.sideToMove][gainer.from][gainer.to] = uint16_t(100 * (step + 1));
      if (c.lastSquareChanges && step % 3 == 1) worker->position.lastToSquare = generated[(step * 5) % n].to;
    }
  }
}

TEST(OrderingPromoteTest, PromoteMoveShiftsTheOthersBackInOrder) {
  auto worker = NewWorker(kKiwipete);
  const std::vector<Move> original = LegalMoves(*worker);
  ASSERT_GE(original.size(), 6u);
  const int n = int(original.size());

  std::vector<Move> list = original;
  PromoteMove(list.data(), n, original[4]);
  EXPECT_TRUE(SameMove(list[0], original[4]));
  for (int i = 1; i <= 4; i++) EXPECT_TRUE(SameMove(list[i], original[i - 1])) << i;
  for (int i = 5; i < n; i++) EXPECT_TRUE(SameMove(list[i], original[i])) << i;

  list = original;
  PromoteMove(list.data(), n, original[0]);
  EXPECT_TRUE(std::equal(list.begin(), list.end(), original.begin(), SameMove));

  // A move that is not in the list (a stale table move) changes nothing; nor does a near match.
  Move absent = original[3];
  absent.flags ^= MoveCapture;
  list = original;
  PromoteMove(list.data(), n, absent);
  EXPECT_TRUE(std::equal(list.begin(), list.end(), original.begin(), SameMove));
}

}  // namespace
