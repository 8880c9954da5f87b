// tests/board/make_unmake_test.cpp — make/unmake round trips, incremental key and sums, and the quiescence generator, at every node of perft trees.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include "board/board.h"
#include "config/config.h"
#include "eval/eval.h"
#include "table/table.h"
#include "support/engine_fixture.h"

namespace {

// Key tables and evaluation tables chosen by the type bit, without the engine's own selectors.
const uint64_t* KeyTable(uint8_t code) {
  // The lowest bit of a piece code is its colour. The king is the fallback of the tests below, so
  // callers must filter out empty and off-board codes, which would otherwise get the king's table.
  const int c = code & 1;
  if (code & Pawn) return zobrist.pawnHashTable[c];
  if (code & Knight) return zobrist.knightHashTable[c];
  if (code & Bishop) return zobrist.bishopHashTable[c];
  if (code & Rook) return zobrist.rookHashTable[c];
  if (code & Queen) return zobrist.queenHashTable[c];
  return zobrist.kingHashTable[c];
}

// Uses the same fallback as the key tables: a code without one of the five tested bits is treated
// as a king.
const int16_t* ValueTable(const BoardContext& board, uint8_t code) {
  const int c = code & 1;
  if (code & Pawn) return board.terms.pawnEvalTable[c];
  if (code & Knight) return board.terms.knightEvalTable[c];
  if (code & Bishop) return board.terms.bishopEvalTable[c];
  if (code & Rook) return board.terms.rookEvalTable[c];
  if (code & Queen) return board.terms.queenEvalTable[c];
  return board.terms.kingEvalTable[c];
}

// Two different codes mean that no piece is there, because the loops over the whole array also
// meet the padding around the playable squares.
bool Occupied(const BoardContext& board, int s) {
  return board.position.board[s] != Empty && board.position.board[s] != OffBoard;
}

// The key as defined from the board itself: pieces, rights, en-passant file, side to move.
uint64_t KeyFromBoard(const BoardContext& board) {
  uint64_t key = 0;
  for (int s = 0; s < BoardSize; s++)
    if (Occupied(board, s)) key ^= KeyTable(board.position.board[s])[s];
  const uint8_t rights = board.position.castlingRights[board.position.ply];
  if (rights & CastleWhiteShort) key ^= zobrist.castlingHashTable[White][0];
  if (rights & CastleWhiteLong) key ^= zobrist.castlingHashTable[White][1];
  if (rights & CastleBlackShort) key ^= zobrist.castlingHashTable[Black][0];
  if (rights & CastleBlackLong) key ^= zobrist.castlingHashTable[Black][1];
  // The file counts whenever the square is set, even if no pawn can capture there. The rule must
  // match the one used by the moves, or keys would differ after a plain double step.
  if (board.position.enPassantSquare[board.position.ply] != NoSquare)
    key ^= zobrist.enPassantHashTable[FileOf(board.position.enPassantSquare[board.position.ply])];
  if (board.position.sideToMove == Black) key ^= zobrist.movedHash;
  return key;
}

// Adds up table values only. Castling incentives and exchange bonuses depend on the moves played
// and cannot be seen on the board, so the tree walk adds them separately. The sum is narrowed to
// 16 bits to match the stored one.
int16_t SumFromBoard(const BoardContext& board, int colour) {
  int16_t sum = 0;
  for (int s = 0; s < BoardSize; s++)
    if (Occupied(board, s) && (board.position.board[s] & 1) == colour)
      sum = int16_t(sum + ValueTable(board, board.position.board[s])[s]);
  return sum;
}

// A copy by value of the state a move may change, so later moves cannot alter it. Of the arrays
// kept per ply it holds only the entry for the current ply.
struct Snapshot {
  uint8_t board[BoardSize];
  uint8_t side, count[2];
  std::vector<std::pair<int, int>> list[2];  // (square, piece) in slot order
  uint16_t ply, lastTo, king[2], ep, irreversible;
  int32_t material[2];
  int16_t sum[2];
  uint8_t rights;
  uint64_t key;
};

Snapshot Take(const BoardContext& board) {
  Snapshot s;
  memcpy(s.board, board.position.board, sizeof(board.position.board));
  s.side = board.position.sideToMove;
  for (int c = 0; c < 2; c++) {
    s.count[c] = board.position.pieceCount[c];
    for (int i = 0; i < board.position.pieceCount[c]; i++)
      s.list[c].push_back({board.position.pieceList[c][i].square, board.position.pieceList[c][i].piece});
    s.king[c] = board.position.kingSquare[c];
    s.material[c] = board.position.material[c];
    s.sum[c] = board.position.positionalSum[c];
  }
  s.ply = board.position.ply;
  s.lastTo = board.position.lastToSquare;
  s.ep = board.position.enPassantSquare[board.position.ply];
  s.irreversible = board.position.lastIrreversible[board.position.ply];
  s.rights = board.position.castlingRights[board.position.ply];
  s.key = board.position.hashKey[board.position.ply];
  return s;
}

std::string Describe(const Move& m) { return Coordinates(m) + " flags " + std::to_string(m.flags); }

bool Same(const Move& a, const Move& b) { return SameMove(a, b); }
// Gives moves an order over their five fields, so that two lists can be sorted alike and compared
// pair by pair.
auto Tie(const Move& m) { return std::make_tuple(m.from, m.to, m.captured, m.promotion, m.flags); }

// Takes the list by value and sorts the copy, leaving the snapshot's slot order intact for other
// comparisons.
std::vector<std::pair<int, int>> AsSet(std::vector<std::pair<int, int>> list) {
  std::sort(list.begin(), list.end());
  return list;
}

template <typename Where>
void ExpectRestored(const Snapshot& before, const Snapshot& after, Where where) {
  // The piece lists are not compared here except for their counts, because their order may change
  // legitimately; the caller checks them. A failed ASSERT leaves only this helper, so the walk
  // itself must look for failures afterwards. The path text comes from a callable and is built
  // only when a check fails.
  ASSERT_EQ(memcmp(before.board, after.board, sizeof(before.board)), 0) << where();
  ASSERT_EQ(after.side, before.side) << where();
  ASSERT_EQ(after.ply, before.ply) << where();
  EXPECT_EQ(after.lastTo, before.lastTo) << where();
  EXPECT_EQ(after.key, before.key) << where();
  EXPECT_EQ(after.rights, before.rights) << where();
  EXPECT_EQ(after.ep, before.ep) << where();
  EXPECT_EQ(after.irreversible, before.irreversible) << where();
  for (int c = 0; c < 2; c++) {
    EXPECT_EQ(after.king[c], before.king[c]) << where();
    EXPECT_EQ(after.material[c], before.material[c]) << where();
    EXPECT_EQ(after.sum[c], before.sum[c]) << "colour " << c << " " << where();
    EXPECT_EQ(after.count[c], before.count[c]) << where();
  }
}

// Rights may only be held while king and rook stand at home.
template <typename Where>
void ExpectRightsBackedByPieces(const BoardContext& board, Where where) {
  // The check goes one way: a held right needs its king and rook at home, but pieces at home do
  // not imply a right, as they may have moved and returned.
  const uint8_t r = board.position.castlingRights[board.position.ply];
  if (r & CastleWhiteShort) {
    EXPECT_TRUE(board.position.board[e1] == (King | White) && board.position.board[h1] == (Rook | White)) << where();
  }
  if (r & CastleWhiteLong) {
    EXPECT_TRUE(board.position.board[e1] == (King | White) && board.position.board[a1] == (Rook | White)) << where();
  }
  if (r & CastleBlackShort) {
    EXPECT_TRUE(board.position.board[e8] == (King | Black) && board.position.board[h8] == (Rook | Black)) << where();
  }
  if (r & CastleBlackLong) {
    EXPECT_TRUE(board.position.board[e8] == (King | Black) && board.position.board[a8] == (Rook | Black)) << where();
  }
}

// Checks one node, then recurses. sumOffset holds what castling incentives and exchange bonuses
// along the path have added to the incremental sums on top of the table values.
void Walk(BoardContext& board, int depth, int sumOffset[2], std::vector<std::string>& path) {
  // A fatal check returns from one function only, so this keeps the recursion from going on with a
  // broken board.
  if (::testing::Test::HasFailure()) return;
  // Built only when a check fails.
  auto where = [&] {
    std::string p = "path";
    for (const std::string& m : path) p += " " + m;
    return p;
  };

  ASSERT_TRUE(PositionIsConsistent(board)) << where();
  ASSERT_EQ(board.position.hashKey[board.position.ply], KeyFromBoard(board)) << where();
  ASSERT_EQ(board.position.hashKey[board.position.ply], ComputeKeyFromScratch(board)) << where();
  // The expected sum is the table values on the board plus what this path has added. It is cast to
  // 16 bits, so both sides of the comparison wrap alike.
  for (int c = 0; c < 2; c++)
    ASSERT_EQ(board.position.positionalSum[c], int16_t(SumFromBoard(board, c) + sumOffset[c]))
        << "colour " << c << " " << where();
  ExpectRightsBackedByPieces(board, where);

  // Any recognisable address would do: it only serves to show whether the generator changed the
  // pointer when it produced nothing, and it is not read in that case.
  Move* const untouched = reinterpret_cast<Move*>(&path);
  Move* list = untouched;
  int n = 0;
  GenerateMoves(board, list, n);
  if (n == 0) {
    EXPECT_EQ(list, untouched) << "an empty result must leave the caller's pointer alone " << where();
  }
  // The moves are copied out before the next generator call and the recursion, so the loop below
  // does not depend on the generator's own storage. An empty result uses a null range instead of
  // the marker address.
  std::vector<Move> moves(n ? list : nullptr, n ? list + n : nullptr);

  // The quiescence generator reads the check and pin analysis as it stands.
  FindChecksAndPins(board);
  const bool inCheck = board.checksAndPins.checkCount > 0;
  Move* clist = untouched;
  int cn = 0;
  GenerateCaptures(board, clist, cn);
  if (cn == 0) {
    EXPECT_EQ(clist, untouched) << where();
  }
  std::vector<Move> captures(cn ? clist : nullptr, cn ? clist + cn : nullptr);
  // In check, the quiescence generator must return the full list in the same order, quiet evasions
  // included. Otherwise the order is free, and the two lists are sorted before they are compared.
  if (inCheck) {
    ASSERT_EQ(captures.size(), moves.size()) << "in check the evasions must be the full list " << where();
    for (size_t i = 0; i < moves.size(); i++)
      ASSERT_TRUE(Same(captures[i], moves[i])) << "evasion " << i << " " << where();
  } else {
    // Promotions belong here even without a capture, and en passant is included because its
    // captured code is set although the target square is empty.
    std::vector<Move> expected;
    for (const Move& m : moves)
      if (m.captured || (m.flags & MovePromotion)) expected.push_back(m);
    auto byFields = [](const Move& a, const Move& b) { return Tie(a) < Tie(b); };
    std::sort(expected.begin(), expected.end(), byFields);
    std::sort(captures.begin(), captures.end(), byFields);
    ASSERT_EQ(captures.size(), expected.size()) << where();
    for (size_t i = 0; i < expected.size(); i++)
      ASSERT_TRUE(Same(captures[i], expected[i]))
          << Describe(captures[i]) << " vs " << Describe(expected[i]) << " " << where();
  }
  // Leaves are checked like inner nodes, including both generators; only making moves stops here.
  if (depth == 0) return;

  for (const Move& m : moves) {
    // Both sides are fixed before the move, since making it flips the side to move.
    const int s = board.position.sideToMove, o = 1 - s;
    path.push_back(Coordinates(m));

    // A round trip on its own: everything comes back, the lists in a known order.
    const Snapshot before = Take(board);
    // The slot must be read before the move removes the piece. In en passant the victim stands one
    // step behind the target: for White's e5d6 it is Black's single push from d6, which is d5.
    // Without a capture the slot is -1.
    const int captureSlot =
        m.captured ? board.position.pieceIndex[(m.flags & MoveEnPassant) ? pawnPushes[o][m.to].single : m.to] : -1;
    MakeMove(board, m);
    ASSERT_EQ(board.position.ply, before.ply + 1) << where();
    ASSERT_EQ(board.position.sideToMove, o) << where();
    EXPECT_EQ(board.position.lastToSquare, m.to) << where();
    // After a double step this is the square passed over, for instance e3 after e2e4; any other
    // move clears it.
    EXPECT_EQ(board.position.enPassantSquare[board.position.ply],
              (m.flags & MoveDoublePush) ? pawnPushes[s][m.from].single : NoSquare)
        << where();
    // Only pawn moves and captures count as irreversible, so castling or losing a right keeps the
    // earlier ply. The mover is looked up in the snapshot, because its square on the board is
    // empty by now.
    EXPECT_EQ(board.position.lastIrreversible[board.position.ply],
              ((before.board[m.from] & Pawn) || m.captured) ? board.position.ply : before.irreversible)
        << where();
    UnmakeMove(board);
    const Snapshot after = Take(board);
    ExpectRestored(before, after, where);
    // The mover's list keeps its order; a captured piece comes back in the last slot and the
    // piece that filled its slot stays there.
    EXPECT_EQ(after.list[s], before.list[s]) << where();
    // The expected order is a swap of the captured slot with the last one. If B is captured from
    // A, B, C, D, then D fills slot 1 and B returns at the end, giving A, D, C, B. Capturing the
    // last piece changes nothing.
    std::vector<std::pair<int, int>> expected = before.list[o];
    if (captureSlot >= 0) std::swap(expected[captureSlot], expected.back());
    EXPECT_EQ(after.list[o], expected) << where();

    // The same move with its subtree: captures below may reorder the lists, never change them.
    const Snapshot& beforeTree = after;
    // A fresh copy for this move: the array is passed on by pointer, so changing the caller's
    // would carry a bonus over to the sibling moves.
    int offset[2] = {sumOffset[0], sumOffset[1]};
    // The incentive goes to the mover, in full on the king side and halved on the queen side. An
    // ordinary capture is charged to the opponent instead, and en passant is exempt.
    if (m.flags & MoveCastleShort) offset[s] += settings.castlingIncentive;
    if (m.flags & MoveCastleLong) offset[s] += settings.castlingIncentive / 2;
    if ((m.flags & MoveCapture) && !(m.flags & MoveEnPassant)) offset[o] -= board.terms.exchangeBonus;
    MakeMove(board, m);
    Walk(board, depth - 1, offset, path);
    UnmakeMove(board);
    const Snapshot afterTree = Take(board);
    ExpectRestored(beforeTree, afterTree, where);
    // Deeper captures may have left the slots in another order, so the lists are compared after
    // sorting.
    for (int c = 0; c < 2; c++) EXPECT_EQ(AsSet(afterTree.list[c]), AsSet(beforeTree.list[c])) << where();
    ASSERT_TRUE(PositionIsConsistent(board)) << where();
    // Keeps the path in step with the board, so that a later message names only the moves that
    // lead to its node.
    path.pop_back();
    if (::testing::Test::HasFailure()) return;
  }
}

struct TreeRow {
  const char* fen;
  // Depth in plies below the position; the root itself is checked as well.
  int depth;
};

// No node counts are compared; the positions matter for the moves they contain. With the king on
// a4 and the queen on h4, the capture e4xd3 would clear both pawns from the rank and expose the
// king. With the king on e5, the capture c4xd3 removes the pawn that gives check.
const TreeRow treeRows[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3},
    {"r3k2r/1b6/8/8/8/8/8/R3K2R b KQkq - 0 1", 3},
    {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 4},
    {"3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 4},
    {"8/8/8/4k3/2pP4/8/8/4K3 b - d3 0 1", 4},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 4},
    {"4r1k1/8/8/8/8/3n4/8/R3K3 w Q - 0 1", 3},
};

TEST(MakeUnmake, EveryNodeOfPerftTreesRoundTrips) {
  for (const TreeRow& row : treeRows) {
    SCOPED_TRACE(row.fen);
    const std::unique_ptr<BoardContext> board = NewBoard(row.fen);
    BuildEvalTables(*board);  // non-zero piece-square values, so the sums are really exercised
    // At the root the sums consist of table values alone, so both offsets start at 0 whatever
    // moves led to the position.
    int offset[2] = {0, 0};
    std::vector<std::string> path;
    Walk(*board, row.depth, offset, path);
    // The failure state covers the whole test, so further positions would return from the walk
    // without being checked.
    if (HasFailure()) return;
  }
}

}  // namespace
