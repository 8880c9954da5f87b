// search/statistics.cpp — the search's figures as comment lines: nodes, table use and move generation.
#include <cinttypes>
#include <cstdio>
#include "table/table.h"
#include "search/game.h"

// Think calls this after any ageing of the table and before the first iteration, so the count is
// what earlier searches left.
void PrintTableRemaining() {
  Say("# [%lu positions remaining in transposition table]\n", (unsigned long)CountUsedEntries());
}

// Think takes the credited nodes off nodeCount first, so the rate covers visited nodes only, and
// only this worker's. No nodes or no elapsed time gives 0 instead of a division by zero.
void PrintNodeStatistics(const Worker& w, double elapsed) {
  const uint64_t nps = (w.nodeCount == 0 || elapsed <= 0) ? 0 : uint64_t(w.nodeCount / elapsed);
  Say("# %" PRIu64 " nodes (int:%" PRIu64 ", leaf:%" PRIu64 ", quies:%" PRIu64 "), %" PRIu64 " n/s\n", w.nodeCount,
      w.interiorNodes, w.leafNodes, w.quiesceNodes, nps);
}

void PrintTableStatistics(const Worker& w) {
  const TableStats& stats = w.tableStats;
  const uint32_t used = CountUsedEntries();
  Say("# %lu filled (%5.2f%%), %lu reads, %lu hits (%5.2f%%) %lu writes\n", (unsigned long)used, FillPercentage(),
      (unsigned long)stats.reads, (unsigned long)stats.hits, stats.reads ? stats.hits * 100.0 / stats.reads : 0.0,
      (unsigned long)stats.writes);
  // The estimate takes entries in use plus collisions: 900 used and 100 collisions ask for 1000.
  Say("# %lu collisions, %lu expected\n", (unsigned long)stats.collisions,
      (unsigned long)ExpectedCollisions(used + stats.collisions));
}

void PrintGeneratorStatistics() {
  // The cast keeps the fraction: 7 moves in 2 calls print 3.50.
  Say("# %lu moves in %lu times (%5.2f)\n", (unsigned long)moveCounters.movesGenerated,
      (unsigned long)moveCounters.generatorCalls,
      moveCounters.generatorCalls ? double(moveCounters.movesGenerated) / moveCounters.generatorCalls : 0.0);
}
