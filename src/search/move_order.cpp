// search/move_order.cpp — the order moves are searched in: the comparison, history and best-first selection.
#include <cstddef>
#include <cstring>
#include <vector>
#include "eval/eval.h"
#include "search/search.h"

void ClearHistoryTable(Worker& w) { memset(w.historyTable, 0, sizeof(w.historyTable)); }

namespace {
static_assert(offsetof(Move, promotion) == offsetof(Move, captured) + 1, "promotion follows captured");
inline int PromotionThenCaptured(const Move& m) {
  uint16_t bytes;
  memcpy(&bytes, &m.captured, sizeof(bytes));
  return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? bytes : m.promotion * 256 + m.captured;
}

// The rules in their order, the first ones packed into the rank, whose highest field decides first (a
// higher rank is searched first):
//   bit 40       a recapture on the square of the last move;
//   bits 39..24  unless it is one, the promotion and the captured piece (promotion * 256 + captured);
//   bits 23..8   unless it is one, the cheaper mover: 0x7fff - its value (the victim's value cancels);
//   bits 7..0    the smaller mover code: 255 - the code.
// Then the move that cut off more often (history), then the greater piece-square gain.
OrderKey KeyOf(const BoardContext& ctx, const Move& m, int lastTo, int index) {
  const uint8_t mover = ctx.position.board[m.from];
  uint64_t rank = uint64_t(255 - mover);
  if (m.to == lastTo)
    rank |= uint64_t(1) << 40;
  else
    rank |= uint64_t(PromotionThenCaptured(m)) << 24 | uint64_t(uint16_t(0x7fff - ctx.terms.pieceValue[mover])) << 8;
  const int16_t* table = GetEvalTable(ctx, mover);
  return {rank, table[m.to] - table[m.from], uint16_t(m.from * SquareCount + m.to), uint16_t(index)};
}

// -1 when a should be searched before b, 1 when b before a, 0 when nothing tells them apart. The history
// is read now: the subtrees searched since the keys were made have added to it.
inline __attribute__((always_inline)) int Compare(const OrderKey& a, const OrderKey& b, const uint16_t* history) {
  if (a.rank != b.rank) return a.rank > b.rank ? -1 : 1;
  const uint16_t ha = history[a.historySlot], hb = history[b.historySlot];
  if (ha != hb) return ha > hb ? -1 : 1;
  if (a.tableGain != b.tableGain) return a.tableGain > b.tableGain ? -1 : 1;
  return 0;
}

inline const uint16_t* SideHistory(const Worker& w) { return &w.historyTable[w.position.sideToMove][0][0]; }

void MakeKeys(BoardContext& ctx, MoveSelection& s) {
  s.keyedLastTo = ctx.position.lastToSquare;
  for (int j = 0; j < s.remaining; j++) s.heap[j] = KeyOf(ctx, s.list[s.heap[j].index], s.keyedLastTo, s.heap[j].index);
}
}  // namespace

int CompareMoves(const Worker& w, const Move& a, const Move& b) {
  const int lastTo = w.position.lastToSquare;
  return Compare(KeyOf(w, a, lastTo, 0), KeyOf(w, b, lastTo, 0), SideHistory(w));
}

namespace {
void SiftDownBest(OrderKey* heap, int k, int last, const uint16_t* history) {
  const OrderKey held = heap[k];
  for (;;) {
    int c = 2 * k + 1;
    if (c > last) break;
    if (c < last && Compare(heap[c + 1], heap[c], history) == -1) c++;
    if (Compare(heap[c], held, history) != -1) break;
    heap[k] = heap[c];
    k = c;
  }
  heap[k] = held;
}

void BuildHeap(MoveSelection& s) {
  const int n = s.remaining;
  // The root joins the heap as the first move is taken.
  for (int k = n / 2 - 1; k >= 1; k--) SiftDownBest(s.heap, k, n - 1, s.history);
}

// The first move when it is the one best move: then it is what the heap would give first. -1 when
// several share the top place, where the heap's own order among them decides. `runnerUp`: a guess at
// the second move, -1 for none.
int OneBest(const MoveSelection& s, int& runnerUp) {
  const uint16_t* history = s.history;
  int best = 0;
  bool alone = true;
  runnerUp = -1;
  for (int j = 1; j < s.remaining; j++) {
    const int c = Compare(s.heap[j], s.heap[best], history);
    if (c == -1) {
      runnerUp = best;
      best = j;
      alone = true;
    } else if (c == 0) {
      alone = false;
    }
  }
  return alone ? best : -1;
}
}  // namespace

MoveSelection StartSelection(Worker& w, const Move* list, int n, bool historyFixed) {
  std::vector<OrderKey>& keys = w.keysOfPly[w.position.ply];
  if (keys.size() < size_t(n)) keys.resize(size_t(n));
  MoveSelection s{list, keys.data(), SideHistory(w), n, n, 0, -1};
  for (int i = 0; i < n; i++) s.heap[i].index = uint16_t(i);
  MakeKeys(w, s);
  // Most nodes need one move only. When nothing can reorder the moves before the second is taken, the
  // heap waits until then: built at that time it is the heap it would have been now.
  int runnerUp = -1;
  if (historyFixed && (s.firstBest = OneBest(s, runnerUp)) >= 0) {
    if (runnerUp >= 0) PrefetchAfter(w, list[runnerUp]);
    return s;
  }
  BuildHeap(s);
  return s;
}

namespace {
// Takes the best of the moves left as the keys stand.
Move TakeTop(MoveSelection& s) {
  const int i = --s.remaining;
  if (i > 0) SiftDownBest(s.heap, 0, i, s.history);
  const Move m = s.list[s.heap[0].index];
  if (i > 0) s.heap[0] = s.heap[i];
  return m;
}
}  // namespace

Move NextBest(BoardContext& ctx, MoveSelection& s) {
  if (s.firstBest >= 0) {
    if (s.remaining == s.listLength) {
      s.remaining--;
      return s.list[s.firstBest];
    }
    // The second move: the heap as it would have been built, and the first move taken from it.
    s.remaining = s.listLength;
    s.firstBest = -1;
    BuildHeap(s);
    TakeTop(s);
  }
  // The last move's square comes back with the position, except at the first ply of a position whose
  // history was dropped: there the recapture rule reads the square it has now.
  if (ctx.position.lastToSquare != s.keyedLastTo) MakeKeys(ctx, s);
  const Move m = TakeTop(s);
  // The next move is most likely the better child of the root: its table entry starts to load
  // while this move's subtree is searched.
  const int i = s.remaining;
  if (i > 1) {
    const int c = i > 2 && Compare(s.heap[2], s.heap[1], s.history) == -1 ? 2 : 1;
    PrefetchAfter(ctx, s.list[s.heap[c].index]);
  }
  return m;
}
