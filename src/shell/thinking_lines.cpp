// shell/thinking_lines.cpp — the xboard form of what a search reports: thinking lines and mate announcements.
#include <cstdio>
#include <string>
#include "search/search.h"
#include "shell/shell.h"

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
void PrintThinkingLine(int depth, int16_t score, int index) {
  const int shownPly = depth >= 1 && depth <= 31 ? depth : 0;
  const int shownScore = ScoreForGui(score);
  const int32_t time = ElapsedCentiseconds();
  const PathMove* line = rootLines[index];
  char head[160];
  std::string out;
  // The mark belongs to the best line: the other lines of an analysis are no mates.
  if (positionEdited && shortestMateFound && index == 0) {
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


namespace {
// xboard shows one line per iteration, when its first root move is searched.
bool ShowFirstRootMove(int depth, int16_t score) {
  PrintThinkingLine(depth, score);
  return true;
}

bool ShowNothing(int, int16_t) { return false; }

// With several lines, each is shown once its score is exact; GUIs sort the lines of a depth by score.
bool ShowFinishedLine(int depth, int16_t score, int index) {
  PrintThinkingLine(depth, score, index);
  return true;
}

void AnnounceNoLegalMove(bool mated) {
  if (mated) {
    printf("[Mirvane] Mate\n");
    // The result, not an old-style claim: the side to move is the one mated.
    if (!analyzeMode) printf(position.sideToMove == White ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
  } else {
    printf("[Mirvane] Stalemate\n");
    // Clients that read only results need the result line besides the old claim.
    if (!analyzeMode) printf("game is a draw\n1/2-1/2 {Stalemate}\n");
  }
  if (!analyzeMode) {
    engineSide = Black;
    forceMode = 1;
  }
}
}  // namespace

const SearchReporter xboardReporter = {ShowFirstRootMove, ShowNothing, ShowNothing, AnnounceNoLegalMove,
                                       ShowFinishedLine};
