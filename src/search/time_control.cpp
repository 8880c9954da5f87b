// search/time_control.cpp — the running search's clock: when it started, what it used, whether it may go on.
#include <sys/time.h>
#include <cstdint>
#include "search/search.h"

namespace {
// An iteration starts while at most this share of the target is used. The next one takes several
// times the last, so it often runs on into the hard limit; what it proved by then is played. Waiting
// for an iteration expected to end within the target left 70% of a short game's plan unused.
constexpr int64_t IterationStartPercent = 50;

void ReadClock(int64_t& seconds, int64_t& microseconds) {
  timeval now;
  gettimeofday(&now, nullptr);
  seconds = now.tv_sec;
  microseconds = now.tv_usec;
}

// Nodes as time under "nps": whole seconds and the rest apart, so that no count of nodes overflows.
int64_t NodeTimeUs(uint64_t nodes, int64_t rate) {
  const uint64_t perSecond = uint64_t(rate);
  return int64_t(nodes / perSecond * 1000000 + nodes % perSecond * 1000000 / perSecond);
}

}  // namespace

int64_t NowMs() {
  int64_t s, us;
  ReadClock(s, us);
  return s * 1000 + us / 1000;
}

void StartClock() {
  int64_t s, us;
  ReadClock(s, us);
  searchShared.searchStartMs = s * 1000 + us / 1000;
  searchShared.searchStart = double(s) + double(us / 1000) / 1000.0;
}

int64_t SearchUsedUs() {
  // Under "nps" the engine's clock runs on nodes: the rate given is one second.
  const int64_t rate = searchShared.limits.nodesPerSecond;
  if (rate > 0) return NodeTimeUs(searchShared.mainWorker ? SearchNodes(*searchShared.mainWorker) : 0, rate);
  int64_t s, us;
  ReadClock(s, us);
  return (s * 1000 + us / 1000 - searchShared.searchStartMs) * 1000 + us % 1000;
}

int64_t SearchUsedMs() { return SearchUsedUs() / 1000; }

bool TimeIsUp() {
  if (searchShared.limits.analysis) return false;
  return SearchUsedMs() >= searchShared.limits.targetMs;
}

bool IterationMayStart() {
  if (TimeIsUp()) return false;
  const SearchLimits& limits = searchShared.limits;
  if (limits.analysis || !limits.clockShare || limits.targetMs == NoTimeLimit) return true;
  return SearchUsedUs() * 100 <= limits.targetMs * 1000 * IterationStartPercent;
}

double ElapsedSeconds() {
  int64_t s, us;
  ReadClock(s, us);
  return double(s) + double(us / 1000) / 1000.0 - searchShared.searchStart;
}

int32_t ElapsedCentiseconds() { return int32_t(ElapsedSeconds() * 100); }
