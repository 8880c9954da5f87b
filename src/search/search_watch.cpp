// search/search_watch.cpp — how a running search is stopped: by its clock and by the front end's input watch.
#include <cstdint>
#include "search/search.h"

void (*searchInputWatch)(const SearchProgress& progress) = nullptr;

namespace {
// Nodes between looks at the input and the clock: a few thousand, well under a millisecond.
constexpr int PollInterval = 2048;

void Interrupt(bool abort) {
  searchShared.stopSearch = true;
  searchShared.searchInterrupted = true;
  if (abort) searchShared.searchAborted = true;
}

// How long a move asked for waits for the first root move's search: in any sane position that takes
// microseconds, but a board full of queens can keep the quiescence search busy for minutes.
constexpr int64_t FirstMoveGraceMs = 100;
constexpr uint64_t FirstMoveGraceNodes = PollInterval / 2;
int64_t moveNowAskedAt = 0;

// Until the first root move of the first iteration is searched there is no move worth playing.
bool FirstMoveSearched() {
  const Worker* w = searchShared.mainWorker;
  return w && (w->currentDepth > 1 || w->currentRootIndex > 0);
}

constexpr uint64_t NoNodeLimit = UINT64_MAX;

// An analysis has no hard limit: the limits' one holds once it ends (a ponder hit starts the clock anew).
int64_t HardLimitMs() { return searchShared.limits.analysis ? NoTimeLimit : searchShared.limits.hardLimitMs; }

// The nodes this search may visit: "go nodes", or the hard limit of a clock that runs on nodes ("nps").
uint64_t NodeLimit() {
  uint64_t limit = searchShared.limits.nodes ? searchShared.limits.nodes : NoNodeLimit;
  const int64_t hardLimit = HardLimitMs();
  if (searchShared.limits.nodesPerSecond > 0 && hardLimit != NoTimeLimit) {
    const uint64_t clockNodes = (uint64_t(hardLimit) * uint64_t(searchShared.limits.nodesPerSecond) + 999) / 1000;
    if (clockNodes < limit) limit = clockNodes;
  }
  return limit;
}

// Every search call counts at most one node and looks at the countdown once, so a countdown no
// longer than the nodes left stops the search on its target, not up to a poll interval past it.
void CountDownTo(Worker& w, uint64_t visited, uint64_t target) {
  if (target == NoNodeLimit || visited + PollInterval <= target) return;
  w.pollCountdown = visited >= target ? 1 : int(target - visited);
}
}  // namespace

void RequestMoveNow() {
  if (!searchShared.moveNowRequested) moveNowAskedAt = SearchUsedMs();
  searchShared.moveNowRequested = true;
  if (FirstMoveSearched() || SearchUsedMs() - moveNowAskedAt >= FirstMoveGraceMs) Interrupt(false);
}

void AbortSearch() { Interrupt(true); }

void EndAnalysis() { searchShared.limits.analysis = false; }

void TimeRunningSearch(const SearchLimits& plan) {
  SearchLimits& limits = searchShared.limits;
  limits.targetMs = plan.targetMs;
  limits.hardLimitMs = plan.hardLimitMs;
  limits.clockShare = plan.clockShare;
  EndAnalysis();
  StartClock();
}

void PollDuringSearch(Worker& w) {
  w.pollCountdown = PollInterval;
  // A helper only tells the main search how far it has come: the input and the clock are the main
  // thread's. Each thread publishes its count for the others.
  w.publishedNodes.store(w.nodeCount, std::memory_order_relaxed);
  if (w.helper) {
    // A node limit is the main thread's to apply: the helper waits there, for a helper that counted on
    // while the main thread waited for a core would take the search far past the limit.
    if (searchShared.limits.nodes) HoldAtNodeLimit(searchShared.limits.nodes);
    return;
  }
  if (searchShared.stopSearch) return;
  // A node limit waits half a poll interval at most for the first root move; then the first move is
  // played (the unwinding of the search adds a few nodes more). The limit counts every thread's nodes.
  const uint64_t visited = SearchNodes(w);
  const uint64_t limit = NodeLimit();
  if (limit != NoNodeLimit && visited >= limit + FirstMoveGraceNodes) {
    Interrupt(false);
    return;
  }
  CountDownTo(w, visited, limit == NoNodeLimit || visited < limit ? limit : limit + FirstMoveGraceNodes);
  if (searchShared.moveNowRequested) {
    RequestMoveNow();
    return;
  }
#ifndef MIRVANE_NO_INPUT_WATCH
  if (searchInputWatch)
    searchInputWatch({visited, w.currentDepth, w.currentRootIndex, w.rootMoveCount, w.currentRootMove});
  if (searchShared.stopSearch) return;
#endif
  // A hard limit guards the clock; the first root move of the first iteration is always searched.
  const int64_t hardLimit = HardLimitMs();
  if (hardLimit != NoTimeLimit && SearchUsedMs() >= hardLimit) {
    searchShared.hardLimitReached = true;
    RequestMoveNow();
  }
  if (visited >= limit) RequestMoveNow();
}
