// search/threads.cpp — the helper threads: started once, each with its worker, woken for every search.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>
#include "search/search.h"

namespace {
// What the helpers and the main thread meet on. Never destroyed: a process that ends in the middle of
// a search (a "quit" read by its input watch) leaves its helpers running to the last instant, and
// they must find their worker and this state still there.
struct HelperPool {
  std::mutex mutex;
  std::condition_variable wake, settled;
  std::vector<Worker*> workers;
  uint32_t generation = 0;      // counts the searches started, so that a helper tells a new one
  int running = 0;              // helpers still in the current search
  int alive = 0;                // helper threads started and not ended
  int keep = MaxSearchThreads;  // helpers from this place in the list on are asked to end
  int pending = 0;              // a thread count asked for while a search ran: taken by the next one
};
HelperPool& pool = *new HelperPool;

// The moves being searched, a few ways to a slot; 0 is a free way. A key lost to a full slot or
// overwritten only costs the other threads a move searched twice.
constexpr size_t BusySlots = size_t(1) << 15;
constexpr int BusyWays = 4;
std::atomic<uint64_t> busyMoves[BusySlots][BusyWays];
inline std::atomic<uint64_t>* BusySlot(uint64_t key) { return busyMoves[key & (BusySlots - 1)]; }

// A helper's life: wait for a search, search, report done; until asked to end.
void HelperLoop(Worker* w, int index, uint32_t seen) {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(pool.mutex);
      pool.wake.wait(lock, [&] { return index >= pool.keep || pool.generation != seen; });
      if (index >= pool.keep) {
        pool.alive--;
        pool.settled.notify_all();
        return;
      }
      seen = pool.generation;
    }
    HelperSearch(*w);
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (--pool.running == 0) pool.settled.notify_all();
  }
}

// The main search's evaluation terms: its piece values and the tables of the game's phase, which
// the position's sums were made with.
void CopyTerms(IncrementalTerms& to, const IncrementalTerms& from) {
  memcpy(to.pieceValue, from.pieceValue, sizeof(to.pieceValue));
  memcpy(to.pawnEvalTable, from.pawnEvalTable, sizeof(to.pawnEvalTable));
  memcpy(to.knightEvalTable, from.knightEvalTable, sizeof(to.knightEvalTable));
  memcpy(to.bishopEvalTable, from.bishopEvalTable, sizeof(to.bishopEvalTable));
  memcpy(to.rookEvalTable, from.rookEvalTable, sizeof(to.rookEvalTable));
  memcpy(to.queenEvalTable, from.queenEvalTable, sizeof(to.queenEvalTable));
  memcpy(to.kingEvalTable, from.kingEvalTable, sizeof(to.kingEvalTable));
  to.exchangeBonus = from.exchangeBonus;
}

void EndHelpers(int keep) {
  std::unique_lock<std::mutex> lock(pool.mutex);
  if (int(pool.workers.size()) <= keep) return;
  pool.keep = keep;
  pool.wake.notify_all();
  pool.settled.wait(lock, [keep] { return pool.alive == keep; });
  for (int i = keep; i < int(pool.workers.size()); i++) delete pool.workers[i];
  pool.workers.resize(size_t(keep));
  pool.keep = MaxSearchThreads;
}
}  // namespace

void SetSearchThreads(int count) {
  {
    // A search may be running below the input watch that read the command: its helpers stay as they
    // are until it ends.
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (pool.running > 0) {
      pool.pending = count;
      return;
    }
    pool.pending = 0;
  }
  const int helpers = (count < 1 ? 1 : count > MaxSearchThreads ? MaxSearchThreads : count) - 1;
  EndHelpers(helpers);
  std::lock_guard<std::mutex> lock(pool.mutex);
  while (int(pool.workers.size()) < helpers) {
    const int index = int(pool.workers.size());
    // Default-initialised: the large arrays are written before they are read, and stay untouched memory
    // until a search reaches them.
    Worker* w = new Worker;
    w->helper = true;
    pool.workers.push_back(w);
    pool.alive++;
    std::thread(HelperLoop, w, index, pool.generation).detach();
  }
}

int SearchThreads() {
  std::lock_guard<std::mutex> lock(pool.mutex);
  return pool.pending ? pool.pending : int(pool.workers.size()) + 1;
}

namespace {
uint64_t HelperNodes() {
  uint64_t nodes = 0;
  for (const Worker* w : pool.workers) nodes += w->publishedNodes.load(std::memory_order_relaxed);
  return nodes;
}
}  // namespace

uint64_t SearchNodes(const Worker& main) { return main.nodeCount + HelperNodes(); }

void HoldAtNodeLimit(uint64_t limit) {
  for (;;) {
    const uint64_t nodes = searchShared.mainWorker->publishedNodes.load(std::memory_order_relaxed) + HelperNodes();
    if (nodes < limit || searchShared.stopSearch) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int StartHelpers(const Worker& main) {
  int pending = 0;
  {
    std::lock_guard<std::mutex> lock(pool.mutex);
    pending = pool.pending;
  }
  if (pending) SetSearchThreads(pending);
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (pool.workers.empty()) return 0;
  // Odd helpers search each iteration one ply deeper, and so does a lone helper: the main search then
  // always finds some entries ahead of it in the table.
  const int helpers = int(pool.workers.size());
  for (int i = 0; i < helpers; i++) {
    Worker* w = pool.workers[size_t(i)];
    w->depthOffset = (i & 1) || helpers == 1 ? 1 : 0;
    w->sharesTree = true;
    w->position = main.position;
    CopyTerms(w->terms, main.terms);
    w->textSides = main.textSides;
    w->publishedNodes.store(0, std::memory_order_relaxed);
  }
  pool.running = int(pool.workers.size());
  pool.generation++;
  pool.wake.notify_all();
  return pool.running;
}

void StopHelpers() {
  std::unique_lock<std::mutex> lock(pool.mutex);
  if (pool.running == 0) return;
  // The helpers stop on the search's own flag; what it said before is given back once they have.
  const bool stopped = searchShared.stopSearch;
  searchShared.stopSearch = true;
  pool.settled.wait(lock, [] { return pool.running == 0; });
  searchShared.stopSearch = stopped;
}

bool AnotherThreadSearches(uint64_t moveKey) {
  const std::atomic<uint64_t>* slot = BusySlot(moveKey);
  for (int i = 0; i < BusyWays; i++)
    if (slot[i].load(std::memory_order_relaxed) == moveKey) return true;
  return false;
}

void StartMoveSearch(uint64_t moveKey) {
  std::atomic<uint64_t>* slot = BusySlot(moveKey);
  for (int i = 0; i < BusyWays; i++) {
    const uint64_t held = slot[i].load(std::memory_order_relaxed);
    if (held == moveKey) return;
    if (held == 0) {
      slot[i].store(moveKey, std::memory_order_relaxed);
      return;
    }
  }
  slot[0].store(moveKey, std::memory_order_relaxed);
}

void EndMoveSearch(uint64_t moveKey) {
  std::atomic<uint64_t>* slot = BusySlot(moveKey);
  for (int i = 0; i < BusyWays; i++)
    if (slot[i].load(std::memory_order_relaxed) == moveKey) slot[i].store(0, std::memory_order_relaxed);
}
