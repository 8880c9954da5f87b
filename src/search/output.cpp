// search/output.cpp — thinking lines, principal lines and the search statistics.
#include <cstdio>
#include <cstring>
#include <string>
#include "config/config.h"
#include "eval/eval.h"
#include "hash/hash.h"
#include "search/search.h"
#include "shell/shell.h"

int ScoreForGui(int16_t score) {
  if (score >= 9900 || score <= -9900) {
    int plies = MateScore - (score > 0 ? score : -score);
    if (plies < 0) plies = 0;
    int moves = (plies + 1) / 2;
    return score > 0 ? 100000 + moves : -100000 - moves;
  }
  int pawn = pieceValue[White | Pawn];
  if (pawn <= 0) pawn = 100;
  return score * 100 / pawn;
}

namespace {
void AppendPath(std::string& out, const PathMove* first) {
  int n = 0;
  char cell[16];
  for (const PathMove* e = first; e; e = e->next, n++) {
    if (n > 0 && n % 6 == 0) out += "\n                     ";
    snprintf(cell, sizeof(cell), "%-8s", e->text);
    out += cell;
  }
  if (n == 0) return;
  for (int i = (6 - n % 6) % 6; i > 0; i--) out += "        ";
}
}  // namespace

void PrintPath(const PathMove* first) {
  std::string out;
  AppendPath(out, first);
  fputs(out.c_str(), stdout);
}

// One line per iteration; written in one piece so that a GUI never sees half a line.
void PrintThinkingLine(int depth, int16_t score) {
  const int shownPly = depth >= 1 && depth <= 31 ? depth : 0;
  const int shownScore = ScoreForGui(score);
  const int32_t time = ElapsedCentiseconds();
  const PathMove* line = rootLines[0];
  char head[160];
  std::string out;
  if (positionEdited && shortestMateFound) {
    if (!showThinking) return;
    snprintf(head, sizeof(head), "%2d %d %d %lu ", shownPly, shownScore, time, (unsigned long)nodeCount);
    out = head;
    AppendPath(out, line);
    out += " (--> Shortest mate found!)\n";
  } else if (icsMode) {
    snprintf(head, sizeof(head),
             "tellics whisper kibitz %2d tellics whisper kibitz %d tellics whisper kibitz %d "
             "tellics whisper kibitz %lu ",
             shownPly, shownScore, time, (unsigned long)nodeCount);
    out = head;
    AppendPath(out, line);
    out += "\n";
  } else {
    if (!showThinking) return;
    snprintf(head, sizeof(head), "%2d %d %d %lu ", shownPly, shownScore, time, (unsigned long)nodeCount);
    out = head;
    AppendPath(out, line);
    out += "\n";
  }
  fwrite(out.data(), 1, out.size(), stdout);
}

void PrintTableRemaining() {
  printf("[%lu positions remaining in transposition table]\n", (unsigned long)CountUsedEntries());
}

void PrintNodeStatistics(double elapsed) {
  unsigned long nps = (nodeCount == 0 || elapsed <= 0) ? 0 : (unsigned long)(nodeCount / elapsed);
  printf("%lu nodes (int:%lu, leaf:%lu, quies:%lu), %lu n/s\n", (unsigned long)nodeCount,
         (unsigned long)interiorNodes, (unsigned long)leafNodes, (unsigned long)quiesceNodes, nps);
}

void PrintTableStatistics() {
  const uint32_t used = CountUsedEntries();
  printf("%lu filled (%5.2f%%), %lu reads, %lu hits (%5.2f%%) %lu writes\n", (unsigned long)used,
         FillPercentage(), (unsigned long)ttReads, (unsigned long)ttHits,
         ttReads ? ttHits * 100.0 / ttReads : 0.0, (unsigned long)ttWrites);
  printf("%lu collisions, %lu expected\n", (unsigned long)ttCollisions,
         (unsigned long)ExpectedCollisions(used + ttCollisions));
}

void PrintGeneratorStatistics() {
  printf("%lu moves in %lu times (%5.2f)\n", (unsigned long)movesGenerated, (unsigned long)generatorCalls,
         generatorCalls ? double(movesGenerated) / generatorCalls : 0.0);
}
