// search/stand_pat.cpp — the score a quiescence node may stand on: mate, stalemate, check, or the balance.
#include "eval/eval.h"
#include "table/table.h"
#include "search/search.h"

int16_t StandPat(Worker& w, int ttDepth, int16_t ttValueArg, uint8_t ttFlag, uint32_t ttSize) {
  // Does the side to move have a legal move at all?
  const bool canMove = SideToMoveCanMove(w);
  // Look the position up unless the caller already did; done after the legality test, which
  // reads only the board, so that the entry MakeMove began to load has had time to arrive.
  if (ttDepth == NotProbed) {
    ttDepth = -1;
    TtProbe probe;
    if (tableOptions.transpo && ProbeTransTable(w, probe)) {
      ttDepth = probe.depth;
      ttValueArg = probe.value;
      ttFlag = probe.flag;
      ttSize = probe.size;
    }
  }
  // Mate, stalemate, or a check the caller must answer by search.
  if (!canMove)
    return w.checksAndPins.checkCount ? int16_t(int(w.position.ply) - int(w.startPly) - MateScore) : int16_t(0);
  if (w.checksAndPins.checkCount) return int16_t(-ScoreInfinity);
  // Material and position, narrowed by a stored bound.
  int16_t score = StaticBalance(w);
  if (tableOptions.value && ttDepth != -1) {
    if (tableOptions.keep == KeepBigAll) {
      w.nodeCount += ttSize;
      w.creditedNodes += ttSize;
    }
    if (ttFlag == BoundExact)
      score = ttValueArg;
    else if (ttFlag == BoundUpper && ttValueArg < score)
      score = ttValueArg;
    else if (ttFlag == BoundLower && ttValueArg > score)
      score = ttValueArg;
  }
  return score;
}
