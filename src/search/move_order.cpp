// search/move_order.cpp — the order moves are searched in: the comparison, history and best-first selection.
#include <cstddef>
#include <cstring>
#include "eval/eval.h"
#include "search/search.h"

void ClearHistoryTable() { memset(searchState.historyTable, 0, sizeof(searchState.historyTable)); }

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
  // A recapture on the square of the last move first
  if (aToLast != bToLast) return aToLast ? -1 : 1;
  const uint8_t pa = position.board[a.from], pb = position.board[b.from];
  if (!aToLast) {
    // Then the higher promotion and the higher captured piece: one comparison of the two bytes read as
    // promotion * 256 + captured
    const int victimsA = PromotionThenCaptured(a), victimsB = PromotionThenCaptured(b);
    if (victimsA != victimsB) return victimsA > victimsB ? -1 : 1;
    // With the same victim, the greater gain: the cheaper mover (the victim's value cancels)
    const int valueA = terms.pieceValue[pa], valueB = terms.pieceValue[pb];
    if (valueA != valueB) return valueA < valueB ? -1 : 1;
  }
  // Then the smaller mover code
  if (pa != pb) return pa < pb ? -1 : 1;
  // Then the move that cut off more often (history)
  const int s = position.sideToMove;
  const uint16_t ha = searchState.historyTable[s][a.from][a.to], hb = searchState.historyTable[s][b.from][b.to];
  if (ha != hb) return ha > hb ? -1 : 1;
  // Then the greater piece-square gain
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
