// xboard/search_input.cpp — what the xboard front end does with input that arrives while the engine searches.
#include <cinttypes>
#include <cstdio>
#include <string>
#include "config/text.h"
#include "search/search.h"
#include "xboard/xboard.h"

namespace {
// Lines of the queue this search has looked at; while it runs the queue only grows at its end.
size_t examinedLines = 0;
// The search that examinedLines belongs to.
uint32_t examinedSearch = 0;
// Lines the loop has still to take before the engine may search again: the command that stopped the
// last search and the lines queued before it. Lines behind them wait for the engine's turn.
size_t linesBeforeSearch = 0;

bool StopsOwnSearch(const std::string& word) {
  static const char* const words[] = {"force", "new", "result", "edit", "setboard", "undo", "remove", "exit"};
  for (const char* w : words)
    if (word == w) return true;
  return false;
}

void PrintStatus(const SearchProgress& p) {
  char move[8];
  EngineMoveWord(p.rootMove, move);
  printf("stat01: %d %" PRIu64 " %d %d %d %s\n", int(ElapsedCentiseconds()), p.nodes, p.depth,
         p.rootMoveCount - p.rootIndex - 1, p.rootMoveCount, p.rootMoveCount ? move : "");
}

// Looks at each newly arrived line once; returns when the search must stop.
void ExamineLines(const SearchProgress& progress) {
  while (examinedLines < xboardInput.lines.size() && !searchShared.stopSearch) {
    const std::string word = FirstWord(xboardInput.lines[examinedLines], QueuedLineBlanks);
    if (word.empty()) {  // blank lines are the loop's to ignore
      examinedLines++;
      continue;
    }
    if (word == "quit") Terminate();
    // While pondering, what the loop would do at once is done here; anything else ends the ponder.
    if (PonderingNow()) {
      if (TakePonderLine(examinedLines, true)) continue;
      StopSearchBefore(examinedLines + 1);
      return;
    }
    if (analyzeMode) {
      // Status requests are answered at once; "?" means nothing while analysing.
      if (word == "." || word == "?") {
        if (word == ".") PrintStatus(progress);
        DropLine(xboardInput, examinedLines);
        continue;
      }
      StopSearchBefore(examinedLines + 1);
      return;
    }
    if (word == "?") {
      DropLine(xboardInput, examinedLines);
      RequestMoveNow();
      return;
    }
    if (StopsOwnSearch(word)) {
      StopSearchBefore(examinedLines + 1);
      return;
    }
    // What follows an "analyze" means something else; it waits for the loop unread.
    if (word == "analyze") {
      examinedLines = xboardInput.lines.size();
      return;
    }
    examinedLines++;
  }
}
}  // namespace

void StopSearchBefore(size_t lines) {
  AbortSearch();
  linesBeforeSearch = lines;
}

bool StopHandled() { return linesBeforeSearch == 0; }

void LineHandled() {
  if (linesBeforeSearch > 0) linesBeforeSearch--;
}

void WatchInputDuringSearch(const SearchProgress& progress) {
  if (examinedSearch != searchShared.searchNumber) {
    examinedSearch = searchShared.searchNumber;
    examinedLines = 0;
  }
  ReadAvailable(xboardInput);
  ExamineLines(progress);
  if (searchShared.stopSearch) return;
  // Nobody can end the search once the input is closed, whatever lines are still queued: an analysis
  // or a ponder stops, a game move is played, and the loop then handles the rest and ends.
  if (xboardInput.ended) {
    if (analyzeMode || PonderingNow())
      StopSearchBefore(xboardInput.lines.size());
    else
      RequestMoveNow();
  }
}
