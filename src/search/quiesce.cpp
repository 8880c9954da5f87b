// search/quiesce.cpp — quiescence search: stand pat, then the captures best first.
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"

int16_t Quiesce(Worker& w, int16_t alpha, int16_t beta, int storedDepth, int16_t storedValue, uint8_t storedBound,
                uint32_t storedSize) {
  if (--w.pollCountdown <= 0) PollDuringSearch(w);
  // Stand pat; in check StandPat answers -ScoreInfinity, so the evasions decide
  int16_t stand = StandPat(w, storedDepth, storedValue, storedBound, storedSize);
  // The position arrays end here: the line goes no deeper.
  if (w.position.ply >= MaxPlies - 2) return stand == -ScoreInfinity ? StaticBalance(w) : stand;
  PathLine& line = w.lineOfPly[w.position.ply];
  PathLine& below = w.lineOfPly[w.position.ply + 1];
  // Standing pat already beats beta: a leaf.
  if (stand >= beta) {
    w.leafNodes++;
    w.nodeCount++;
    line.length = 0;
    return stand;
  }
  // Standing pat is the floor of the score; then the captures.
  if (stand > alpha) alpha = stand;
  int16_t best = stand;
  Move* list = nullptr;
  int n = 0;
  GenerateCaptures(w, list, n);
  if (n == 0) {
    w.leafNodes++;
    w.nodeCount++;
    line.length = 0;
    return stand;
  }
  // A node with captures to try.
  w.interiorNodes++;
  w.quiesceNodes++;
  w.nodeCount++;
  // The line move of the previous iteration first
  Move lineMove{};
  bool haveLine = false;
  if (tableOptions.ref && line.length > 0) {
    lineMove = line.moves[0].move;
    haveLine = true;
    HandDown(line, below);
    MakeMove(w, lineMove);
    int16_t v = int16_t(-Quiesce(w, int16_t(-beta), int16_t(-alpha), NotProbed, 0, 0, 0));
    UnmakeMove(w);
    TakeBack(line, below);
    if (searchShared.stopSearch) {
      return stand;
    }
    if (v > stand) {
      best = v;
      if (v >= beta) {
        return v;
      }
      if (v > alpha) alpha = v;
    } else {
      line.length = 0;
    }
  } else {
    line.length = 0;
  }
  // The captures, best first; the quiescence search adds no history
  for (MoveSelection selection = StartSelection(w, list, n, true); selection.remaining > 0;) {
    const Move m = NextBest(w, selection);
    if (haveLine && SameMove(m, lineMove)) continue;
    MakeMove(w, m);
    below.length = 0;
    int16_t v = int16_t(-Quiesce(w, int16_t(-beta), int16_t(-alpha), NotProbed, 0, 0, 0));
    UnmakeMove(w);
    // A command or the clock may stop even a long capture sequence; the result is then unused.
    if (searchShared.stopSearch) return best;
    if (v > best) {
      SetLineMove(w, line, m);  // the position shows the move unmade again
      TakeBack(line, below);
      best = v;
      if (best >= beta) break;
      if (best > alpha) alpha = best;
    }
  }
  return best;
}
