// search/quiesce.cpp — quiescence search, the move-ordering comparison, history and best-first selection.
#include <cstddef>
#include <cstring>
#include "eval/eval.h"
#include "hash/hash.h"
#include "search/search.h"
#include "search/search_internal.h"

uint16_t historyTable[2][153][153];

void ClearHistoryTable() { memset(historyTable, 0, sizeof(historyTable)); }

namespace {
static_assert(offsetof(Move, promotion) == offsetof(Move, captured) + 1, "promotion follows captured");
inline int PromotionThenCaptured(const Move& m) {
  uint16_t bytes;
  memcpy(&bytes, &m.captured, sizeof(bytes));
  return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? bytes : m.promotion * 256 + m.captured;
}

// -1 when a should be searched before b, 1 when b before a, 0 when nothing tells them apart.
inline __attribute__((always_inline)) int Compare(const Move& a, const Move& b) {
  const int x = position.lastToSquare;
  const bool aToLast = a.to == x, bToLast = b.to == x;
  // 1. a recapture on the square of the last move first
  if (aToLast != bToLast) return aToLast ? -1 : 1;
  const uint8_t pa = position.board[a.from], pb = position.board[b.from];
  if (!aToLast) {
    // 2. higher promotion, 3. higher captured piece: one comparison of the two bytes read as
    // promotion * 256 + captured
    const int victimsA = PromotionThenCaptured(a), victimsB = PromotionThenCaptured(b);
    if (victimsA != victimsB) return victimsA > victimsB ? -1 : 1;
    // 4. with the same victim, the greater gain: the cheaper mover (the victim's value cancels)
    const int valueA = terms.pieceValue[pa], valueB = terms.pieceValue[pb];
    if (valueA != valueB) return valueA < valueB ? -1 : 1;
  }
  // 5. the smaller mover code
  if (pa != pb) return pa < pb ? -1 : 1;
  // 6. history
  const int s = position.sideToMove;
  const uint16_t ha = historyTable[s][a.from][a.to], hb = historyTable[s][b.from][b.to];
  if (ha != hb) return ha > hb ? -1 : 1;
  // 7. the greater piece-square gain
  const int16_t* ta = GetEvalTable(pa);
  const int16_t* tb = GetEvalTable(pb);
  const int tableA = ta[a.to] - ta[a.from], tableB = tb[b.to] - tb[b.from];
  if (tableA != tableB) return tableA > tableB ? -1 : 1;
  return 0;
}
}  // namespace

int CompareMoves(const Move& a, const Move& b) { return Compare(a, b); }

void SiftDownBest(Move* list, int k, int last) {
  const Move held = list[k];
  for (;;) {
    int c = 2 * k + 1;
    if (c > last) break;
    if (c < last && Compare(list[c + 1], list[c]) == -1) c++;
    if (Compare(list[c], held) != -1) break;
    list[k] = list[c];
    k = c;
  }
  list[k] = held;
}

void BuildSelectionHeap(Move* list, int n) {
  for (int k = n / 2 - 1; k >= 1; k--) SiftDownBest(list, k, n - 1);
}

int16_t Quiesce(int16_t alpha, int16_t beta, PathMove** slot, int storedDepth, int16_t storedValue,
                uint8_t storedBound, uint32_t storedSize) {
  if (--pollCountdown <= 0) PollDuringSearch();
  // 1. stand pat; in check StandPat answers -ScoreInfinity, so the evasions decide
  int16_t stand = StandPat(storedDepth, storedValue, storedBound, storedSize);
  // The position arrays end here: the line goes no deeper.
  if (position.ply >= MaxPlies - 2) return stand == -ScoreInfinity ? StaticBalance() : stand;
  // 2.
  if (stand >= beta) {
    leafNodes++;
    nodeCount++;
    FreePath(*slot);
    *slot = nullptr;
    return stand;
  }
  // 3.-4.
  if (stand > alpha) alpha = stand;
  int16_t best = stand;
  Move* list = nullptr;
  int n = 0;
  GenerateCaptures(list, n);
  if (n == 0) {
    leafNodes++;
    nodeCount++;
    FreePath(*slot);
    *slot = nullptr;
    return stand;
  }
  // 5.
  interiorNodes++;
  quiesceNodes++;
  nodeCount++;
  // 6. the line move of the previous iteration
  Move lineMove{};
  bool haveLine = false;
  if (tableOptions.ref && *slot) {
    lineMove = (*slot)->move;
    haveLine = true;
    MakeMove(lineMove);
    int16_t v = int16_t(-Quiesce(int16_t(-beta), int16_t(-alpha), &(*slot)->next, NotProbed, 0, 0, 0));
    UnmakeMove();
    if (stopSearch) {
      ReleaseMoveList(list);
      return stand;
    }
    if (v > stand) {
      best = v;
      if (v >= beta) {
        ReleaseMoveList(list);
        return v;
      }
      if (v > alpha) alpha = v;
    } else {
      FreePath(*slot);
      *slot = nullptr;
    }
  } else if (*slot) {
    FreePath(*slot);
    *slot = nullptr;
  }
  // 7. the captures, best first
  BuildSelectionHeap(list, n);
  for (int i = n - 1; i >= 0; i--) {
    if (i > 0) SiftDownBest(list, 0, i);
    const Move m = list[0];
    if (i > 0) list[0] = list[i];
    if (haveLine && SameMove(m, lineMove)) continue;
    MakeMove(m);
    PathMove* temp = nullptr;
    int16_t v = int16_t(-Quiesce(int16_t(-beta), int16_t(-alpha), &temp, NotProbed, 0, 0, 0));
    UnmakeMove();
    // A command or the clock may stop even a long capture sequence; the result is then unused.
    if (stopSearch) {
      FreePath(temp);
      ReleaseMoveList(list);
      return best;
    }
    if (v > best) {
      char text[8];
      MoveToText(m, text);  // the position shows the move unmade again
      FreePath(*slot);
      *slot = NewPathMove(text, m, temp);
      best = v;
      if (best >= beta) break;
      if (best > alpha) alpha = best;
    } else {
      FreePath(temp);
    }
  }
  // 8.
  ReleaseMoveList(list);
  return best;
}
