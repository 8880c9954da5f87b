// search/output.cpp — scores as GUIs show them and the search statistics.
#include <cstdio>
#include <cstring>
#include "config/config.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "search/search.h"

// Turns internal scores into GUI numbers and passes the engine's counters to Say as lines starting
// with #. ScoreForGui sends scores of 9900 and beyond, on either side, through MateMoves, which
// takes the distance from MateScore in plies and rounds it up to moves: 3 plies become 2. Other
// scores are scaled by the pawn's value.
int MateMoves(int16_t score) {
  int plies = MateScore - (score > 0 ? score : -score);
  if (plies < 0) plies = 0;
  const int moves = (plies + 1) / 2;
  return score > 0 ? moves : -moves;
}

int ScoreForGui(int16_t score) {
  if (score >= 9900 || score <= -9900) {
    const int moves = MateMoves(score);
    // The sign carries over: 2 moves give 100002, -2 gives -100002.
    return moves > 0 ? 100000 + moves : -100000 + moves;
  }
  // Dividing by the current pawn value makes one pawn 100: with a pawn of 120, a score of 60 shows
  // as 50.
  int pawn = terms.pieceValue[White | Pawn];
  if (pawn <= 0) pawn = 100;
  return score * 100 / pawn;
}

void PrintTableRemaining() {
  Say("# [%lu positions remaining in transposition table]\n", (unsigned long)CountUsedEntries());
}

void PrintNodeStatistics(double elapsed) {
  // No nodes or no elapsed time gives a speed of 0.
  unsigned long nps = (nodeCount == 0 || elapsed <= 0) ? 0 : (unsigned long)(nodeCount / elapsed);
  Say("# %lu nodes (int:%lu, leaf:%lu, quies:%lu), %lu n/s\n", (unsigned long)nodeCount,
         (unsigned long)interiorNodes, (unsigned long)leafNodes, (unsigned long)quiesceNodes, nps);
}

void PrintTableStatistics() {
  const uint32_t used = CountUsedEntries();
  Say("# %lu filled (%5.2f%%), %lu reads, %lu hits (%5.2f%%) %lu writes\n", (unsigned long)used,
         FillPercentage(), (unsigned long)tableStats.reads, (unsigned long)tableStats.hits,
         tableStats.reads ? tableStats.hits * 100.0 / tableStats.reads : 0.0, (unsigned long)tableStats.writes);
  Say("# %lu collisions, %lu expected\n", (unsigned long)tableStats.collisions,
         (unsigned long)ExpectedCollisions(used + tableStats.collisions));
}

void PrintGeneratorStatistics() {
  Say("# %lu moves in %lu times (%5.2f)\n", (unsigned long)movesGenerated, (unsigned long)generatorCalls,
         generatorCalls ? double(movesGenerated) / generatorCalls : 0.0);
}
