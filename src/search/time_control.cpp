// search/time_control.cpp — the running search's clock: when it started, what it used, whether it may go on.
#include <sys/time.h>
#include <cstdint>
#include "search/search.h"

namespace {
// How much longer the next iteration is expected to take than the last one: the growth of the last
// iterations, taking the larger of the last two ratios, since odd and even depths grow unevenly. Below
// this duration an iteration's time is mostly noise, and the usual growth is assumed.
constexpr int64_t MeasurableIterationUs = 500;
constexpr int64_t UsualGrowth = 6, MinGrowth = 2, MaxGrowth = 20;

// Durations of the last three iterations, newest first, and when the running one started.
int64_t iterationUs[3];
int64_t iterationStartUs;

void ReadClock(int64_t& seconds, int64_t& microseconds) {
  timeval now;
  gettimeofday(&now, nullptr);
  seconds = now.tv_sec;
  microseconds = now.tv_usec;
}

int64_t Growth(int64_t last, int64_t before) {
  if (before < MeasurableIterationUs) return UsualGrowth;
  const int64_t g = (last + before - 1) / before;
  return g < MinGrowth ? MinGrowth : g > MaxGrowth ? MaxGrowth : g;
}

int64_t ExpectedNextIterationUs() {
  int64_t growth = Growth(iterationUs[0], iterationUs[1]);
  if (iterationUs[2] > 0) {
    const int64_t earlier = Growth(iterationUs[1], iterationUs[2]);
    if (earlier > growth) growth = earlier;
  }
  return iterationUs[0] * growth;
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
  iterationUs[0] = iterationUs[1] = iterationUs[2] = 0;
  iterationStartUs = 0;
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
  const int64_t used = SearchUsedUs();
  iterationUs[2] = iterationUs[1];
  iterationUs[1] = iterationUs[0];
  iterationUs[0] = used > iterationStartUs ? used - iterationStartUs : 0;
  iterationStartUs = used;
  if (TimeIsUp()) return false;
  const SearchLimits& limits = searchShared.limits;
  if (limits.analysis || !limits.clockShare || limits.targetMs == NoTimeLimit) return true;
  const int64_t targetUs = limits.targetMs * 1000;
  if (limits.lastMoveOfControl) return 2 * used <= targetUs;
  return used + ExpectedNextIterationUs() <= targetUs;
}

double ElapsedSeconds() {
  int64_t s, us;
  ReadClock(s, us);
  return double(s) + double(us / 1000) / 1000.0 - searchShared.searchStart;
}

int32_t ElapsedCentiseconds() { return int32_t(ElapsedSeconds() * 100); }
