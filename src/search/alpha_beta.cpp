// search/alpha_beta.cpp — principal-variation alpha-beta search; each node keeps its principal line.
#include <cstdio>
#include <cstring>
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"

namespace {
inline int Distance(const Worker& w) { return int(w.position.ply) - int(w.startPly); }

// A line move made by the quiescence search directly below a depth-0 node starts with ".".
void AddQuiescenceMarker(PathMove& e) {
  if (e.text[0] == '.') return;
  memmove(e.text + 1, e.text, 6);
  e.text[0] = '.';
  e.text[7] = 0;
}

void RemoveQuiescenceMarker(PathMove& e) {
  if (e.text[0] != '.') return;
  memmove(e.text, e.text + 1, 6);
  // The marker pushed out the last column: a promotion gets its letter back.
  e.text[6] = e.move.promotion ? PromotionLetter(e.move.promotion) : ' ';
  e.text[7] = 0;
}

void WriteMoveInto(BoardContext& ctx, PathLine& line, const Move& m) {
  MoveToText(ctx, m, line.moves[0].text);
  line.moves[0].move = m;
}

// Two moves are worth separating only when the position repeats: walk back over
// this side's earlier positions since the last pawn move or capture.
bool IsDrawn(BoardContext& ctx) {
  const int p = ctx.position.ply, last = ctx.position.lastIrreversible[p];
  const int reversible = p - last + (last == 0 ? ctx.position.setupHalfmoveClock : 0);
  if (reversible >= 100) return true;
  const uint64_t key = ctx.position.hashKey[p];
  for (int q = p - 2; q >= last; q -= 2)
    if (ctx.position.hashKey[q] == key) return true;
  return false;
}

inline void AddHistory(Worker& w, const Move& m, int depth) {
  if (!(m.flags & MoveCapture) && depth < 16)
    w.historyTable[w.position.sideToMove][m.from][m.to] = uint16_t(w.historyTable[w.position.sideToMove][m.from][m.to] +
                                                                   (1u << depth));
}
}  // namespace

namespace {
// The null-window search of a move already made, from an empty line below. When it beats best,
// that line becomes the node's continuation, and a result below beta is searched again with the
// window (v, ScoreInfinity) from it. Returns whether the move was better.
bool LaterMoveSearch(Worker& w, int depth, int16_t alpha, int16_t beta, int16_t best, PathLine& line, PathLine& below,
                     int16_t& v) {
  below.length = 0;
  v = int16_t(-AlphaBeta(w, depth - 1, int16_t(-alpha - 1), int16_t(-alpha)));
  const bool better = v > best && !searchShared.stopSearch;
  if (better) {
    TakeBack(line, below);
    if (v < beta) {
      v = int16_t(-AlphaBeta(w, depth - 1, int16_t(-ScoreInfinity), int16_t(-v)));
      TakeBack(line, below);
    }
  }
  return better;
}

// How a move of the list left its node: searched, with a cut, or stopped.
enum class MoveEnd { Next, Cut, Stop };

// Nodes at least this deep tell the other threads which moves they search.
constexpr int DeferDepth = 3;

void DeferMove(Worker& w, int& count, const Move& m) {
  std::vector<Move>& moves = w.deferredOfPly[w.position.ply];
  if (size_t(count) == moves.size())
    moves.push_back(m);
  else
    moves[size_t(count)] = m;
  count++;
}
}  // namespace

int16_t AlphaBeta(Worker& w, int depth, int16_t alpha, int16_t beta) {
  if (--w.pollCountdown <= 0) PollDuringSearch(w);
  const int16_t entryAlpha = alpha;
  int16_t best = 0;
  Move bestMove{};
  const uint64_t startNodes = w.nodeCount;

  // Repetition and fifty-move draws
  if (IsDrawn(w)) {
    w.leafNodes++;
    w.nodeCount++;
    return 0;
  }
  // The position arrays end here: the line goes no deeper.
  if (w.position.ply >= MaxPlies - 2) return StaticBalance(w);
  PathLine& line = w.lineOfPly[w.position.ply];
  PathLine& below = w.lineOfPly[w.position.ply + 1];

  // The table probe
  TtProbe probe{-1, 0, 0, 0, {}};
  if (tableOptions.transpo && ProbeTransTable(w, probe) && !MoveIsLegal(w, probe.move)) {
    // The output is the main thread's: a helper only counts what it refused.
    if (!w.helper) {
      char text[8];
      MoveToText(w, probe.move, text);
      Say("# Illegal move: %s\n", text);
      Say("# Error (Illegal move): %s\n", text);
    }
    w.illegalTtMoves++;
    probe.depth = -1;
  }

  // A table entry deep enough with a fitting bound ends the node
  if (tableOptions.value && probe.depth >= depth) {
    if (tableOptions.keep == KeepBigAll) {
      w.nodeCount += probe.size;
      w.creditedNodes += probe.size;
    }
    bool cut = probe.flag == BoundExact;
    if (probe.flag == BoundLower) {
      if (probe.value > alpha) alpha = probe.value;
    } else if (probe.flag != BoundExact) {
      if (probe.value < beta) beta = probe.value;
    }
    if (cut || alpha >= beta) {
      w.leafNodes++;
      w.nodeCount++;
      SetLineMove(w, line, probe.move);
      return probe.value;
    }
  }

  // The horizon: the quiescence search takes over
  if (depth == 0) {
    int16_t v = Quiesce(w, alpha, beta, probe.depth, probe.value, probe.flag, probe.size);
    if (line.length > 0) AddQuiescenceMarker(line.moves[0]);
    return v;
  }

  // An interior node.
  w.nodeCount++;
  w.interiorNodes++;
  bool firstMove = true;
  Move* list = nullptr;
  int n = 0;
  int deferred = 0;
  // Beside other threads, a node this deep tells them its moves by their keys (0: it tells nothing).
  const bool tellsMoves = w.sharesTree && depth >= DeferDepth;
  // One move of the list after the line and table moves: the first with the full window, later ones on
  // a null window first. A move with a key is marked as searched while its subtree runs.
  auto searchMove = [&](const Move& m, uint64_t key) {
    if (key) StartMoveSearch(key);
    bool better;
    int16_t v;
    if (firstMove) {
      SetLineMove(w, line, m);
      below.length = 0;
      MakeMove(w, m);
      v = int16_t(-AlphaBeta(w, depth - 1, int16_t(-beta), int16_t(-alpha)));
      TakeBack(line, below);
      firstMove = false;
      better = true;
    } else {
      MakeMove(w, m);
      better = LaterMoveSearch(w, depth, alpha, beta, best, line, below, v);
    }
    UnmakeMove(w);
    if (key) EndMoveSearch(key);
    if (searchShared.stopSearch) return MoveEnd::Stop;
    if (better) {
      best = v;
      bestMove = m;
      WriteMoveInto(w, line, m);
      if (best >= beta) return MoveEnd::Cut;
      if (best > alpha) alpha = best;
    }
    return MoveEnd::Next;
  };

  // The line move: what the previous iteration found best here
  Move lineMove{};
  bool haveLine = false;
  if (tableOptions.ref && line.length > 0) {
    RemoveQuiescenceMarker(line.moves[0]);
    lineMove = line.moves[0].move;
    haveLine = true;
    HandDown(line, below);
    MakeMove(w, lineMove);
    int16_t v = int16_t(-AlphaBeta(w, depth - 1, int16_t(-beta), int16_t(-alpha)));
    UnmakeMove(w);
    TakeBack(line, below);
    best = v;
    bestMove = lineMove;
    if (searchShared.stopSearch) return int16_t(-ScoreInfinity);
    if (v >= beta) goto endOfNode;
    firstMove = false;
    if (v > alpha) alpha = v;
  } else {
    line.length = 0;
  }

  // The table move
  if (tableOptions.move && probe.depth >= 0 && !(haveLine && SameMove(probe.move, lineMove))) {
    const Move t = probe.move;
    if (firstMove) {
      SetLineMove(w, line, t);
      below.length = 0;
      MakeMove(w, t);
      best = int16_t(-AlphaBeta(w, depth - 1, int16_t(-beta), int16_t(-alpha)));
      UnmakeMove(w);
      TakeBack(line, below);
      bestMove = t;
      WriteMoveInto(w, line, t);
      if (searchShared.stopSearch) return int16_t(-ScoreInfinity);
      if (best >= beta) goto endOfNode;
      firstMove = false;
      if (best > alpha) alpha = best;
    } else {
      MakeMove(w, t);
      int16_t v;
      const bool better = LaterMoveSearch(w, depth, alpha, beta, best, line, below, v);
      UnmakeMove(w);
      // A re-search cut short by a stop has no score: leave before it reaches the table.
      if (searchShared.stopSearch) return int16_t(-ScoreInfinity);
      if (better) {
        best = v;
        bestMove = t;
        WriteMoveInto(w, line, t);
        if (best >= beta) goto endOfNode;
        if (best > alpha) alpha = best;
      }
    }
  }

  // The remaining moves
  GenerateMoves(w, list, n);
  if (n == 0) {
    w.leafNodes++;
    w.interiorNodes--;
    return IsAttacked(w, w.position.kingSquare[w.position.sideToMove], 1 - w.position.sideToMove)
               ? int16_t(Distance(w) - MateScore)
               : int16_t(0);
  }

  // Searched best first. Up to depth 2 the subtrees add history for the other side only: their nodes
  // of this side are at depth 0, which hand over to the quiescence search and add none.
  for (MoveSelection selection = StartSelection(w, list, n, depth <= 2); selection.remaining > 0;) {
    const Move m = NextBest(w, selection);
    if ((haveLine && SameMove(m, lineMove)) || (tableOptions.move && probe.depth >= 0 && SameMove(m, probe.move)))
      continue;
    // A move another thread is searching waits: its subtree may be in the table by the time it is taken up.
    const uint64_t key = tellsMoves ? MoveKey(w, m) : 0;
    if (key && !firstMove && AnotherThreadSearches(key)) {
      DeferMove(w, deferred, m);
      continue;
    }
    const MoveEnd end = searchMove(m, key);
    if (end == MoveEnd::Stop) return int16_t(-ScoreInfinity);
    if (end == MoveEnd::Cut) goto endOfNode;
  }
  for (int i = 0; i < deferred; i++) {
    const Move& m = w.deferredOfPly[w.position.ply][size_t(i)];
    const MoveEnd end = searchMove(m, MoveKey(w, m));
    if (end == MoveEnd::Stop) return int16_t(-ScoreInfinity);
    if (end == MoveEnd::Cut) break;
  }

endOfNode:
  // The best move earns history; the node's bound and best move go to the table
  AddHistory(w, bestMove, depth);
  {
    const int bound = entryAlpha >= best ? BoundUpper : best >= beta ? BoundLower : BoundExact;
    if (tableOptions.transpo)
      StoreTransTable(w, depth > 31 ? 31 : depth, bound, bestMove, best, w.nodeCount - startNodes);
  }
  return best;
}
